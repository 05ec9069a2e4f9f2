#pragma once

#include "commissions/StatementLayout.h"
#include "core/Progress.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace arvo {

/// The columns of a table and its key, as the history stores them.
struct HistoryTable
{
    QString name;
    QString key;
    QStringList columns; ///< every column, the key included
    QStringList digestColumns; ///< the columns whose change counts as a change of the row
    bool digested = true; ///< whether the history keeps a digest of its rows (not for retorno)
};
/// What an import run is about, as it starts.
struct ImportRunInfo
{
    QString filePath;
    int insurer = 0;       ///< clientes.codigo; 0 for none
    int administrator = 0; ///< adma.codigo; 0 for none
    StatementLayout layout; ///< kept whole, so one of the run's groups can be written again
    QDate paymentDate;
    QString account;
    QString user;
    int company = 1;       ///< empresa of the rows written
    double encPme = 0;     ///< production charges in force, percent
    double encInd = 0;
};

/// Records one statement import run in the history tables: the run, its statement lines with
/// their outcomes, and every row the run inserts, changes or deletes with the values the row had
/// before. The import calls it at each of its writes, inside the transaction of that write, so
/// the history holds exactly what was committed.
class ImportRecorder
{
public:
    explicit ImportRecorder(Db& db) : m_db(db) {}

    /// Starts the run (an importacoes row); the file's SHA-256 is taken here.
    Status begin(const ImportRunInfo& info);
    /// Records further writes into run `id`, which exists already.
    void resume(int id) { m_id = id; }
    /// The run's number (importacoes.codigo); 0 before begin().
    int id() const { return m_id; }

    /// Stores the statement lines; `retornoCodes[i]` is the retorno row of line i and
    /// `groupCodes[i]` the retorno row of its group's first line.
    Status recordLines(const QList<StatementLine>& lines, const QList<int>& retornoCodes,
                       const QList<int>& groupCodes);

    /// Captures the rows of `table` that `from` selects (an SQL "FROM ... WHERE ..." naming the
    /// table's rows `T`) as they are now, before the run changes (operation 'A') or deletes
    /// ('E') them; flush() records them. A row the run already recorded keeps its first record.
    Status captureRows(const QString& table, const QString& from, QChar operation);
    /// The runs after this one, not undone, that recorded a row captured since the last
    /// flush(): codigo, arquivo, momento, up to three.
    Result<Rows> laterRunsOfCaptured();
    /// Records the rows of `table` with keys `first` to `last` as inserted by the run, with the
    /// digest of each as it is now: a row the run changes afterwards must be captured again.
    Status recordInserted(const QString& table, qint64 first, qint64 last);
    /// Records the `count` rows the last insert of this connection wrote into `table`: an
    /// insert of several rows gets consecutive keys from LAST_INSERT_ID().
    Status recordLastInsert(const QString& table, qint64 count);
    /// The outcome of the group whose first line is retorno row `groupCode`, and the proposal
    /// it matched (0 for none); stored at the next flush().
    void groupOutcome(int groupCode, const QString& marker, int proposal);
    /// Forgets the outcomes not yet stored (their transaction was rolled back).
    void dropOutcomes() { m_outcomes.clear(); }
    /// Stores the pending outcomes and takes the digest of every row captured since the last
    /// flush as it stands now. Call it before committing each transaction of the run.
    Status flush();
    /// Marks the run complete with its counts.
    Status finish(int lines, int groups, int credits, int charges, int written, int settled,
                  double totalPaid);
    /// Adds rows written later for one of the run's groups to its counts.
    Status addToCounts(int credits, int charges, int written, int settled);

private:
    Result<HistoryTable> table(const QString& name);
    Status makeCaptureTable();

    Db& m_db;
    int m_id = 0;
    QHash<QString, HistoryTable> m_tables;
    struct Outcome
    {
        int group;
        QString marker;
        int proposal;
    };
    QList<Outcome> m_outcomes; ///< group outcomes not yet stored
    QSet<QString> m_pending; ///< tables with rows captured since the last flush()
    bool m_captureTable = false; ///< arvo_history_captured made on this connection
};

/// The description of a table of the database.
Result<HistoryTable> historyTable(Db& db, const QString& table);
/// "JSON_OBJECT('a', T.a, ...)" over `columns` of the table aliased `alias`.
QString jsonOfColumns(const QStringList& columns, const QString& alias);

/// A layout as the history keeps it (its layoutsextrato columns as JSON), and back.
QString layoutJson(const StatementLayout& layout);
Result<StatementLayout> layoutFromJson(const QString& json);

/// SHA-256 of a file's bytes, in lower-case hex; an Error when it cannot be read.
Result<QString> fileSha256(const QString& path);

/// One import run as the history lists it.
struct ImportRun
{
    int id = 0;
    QDateTime when;
    QString user;
    QString file;
    QString source; ///< insurer or administrator
    QString layout;
    QDate paymentDate;
    int lines = 0;
    int groups = 0;
    int credits = 0;
    int charges = 0;
    int receivablesWritten = 0;
    int receivablesSettled = 0;
    double totalPaid = 0;
    QChar state;                 ///< 'A' stopped, 'C' complete, 'D' undone
    QMap<QString, int> outcomes; ///< marker -> groups
};

/// The state of a run in words: "concluída", "interrompida", "desfeita".
QString importStateText(QChar state);

/// The runs, newest first; with a month, those whose payment date falls in it.
Result<QList<ImportRun>> importRuns(Db& db, std::optional<QDate> month = std::nullopt);
/// One run; nothing when there is no such run.
Result<std::optional<ImportRun>> importRun(Db& db, int id);
/// The newest run not undone; nothing when there is none.
Result<std::optional<int>> lastImportRun(Db& db);

/// The newest run, not undone, of a file with this checksum; nothing when there is none.
Result<std::optional<ImportRun>> previousImportOf(Db& db, const QString& sha256);
/// As previousImportOf, for the checksum of the file at `path`.
Result<std::optional<ImportRun>> previousImportOfFile(Db& db, const QString& path);
/// "Este arquivo já foi importado em dd/mm/yyyy hh:mm por USUÁRIO."
QString alreadyImportedText(const ImportRun& run);

/// The statement lines of a run, in sheet order: linha, apolice, parcela, valor_base,
/// valor_doc, data_baixa, nome, resultado, producao, grupo.
Result<Rows> importLines(Db& db, int id);

} // namespace arvo
