/*
 * Keeps the audit history of statement imports: each run gets a row in importacoes, its statement
 * lines go to importacoes_linhas, and each table row the run inserts or changes gets a record in
 * importacoes_alteracoes holding the row's prior contents as JSON and an MD5 digest of it
 * afterwards. An ImportRecorder drives one run, and begin() must come first because it sets m_id,
 * which every later write tags. captureRows() is called before rows change, recordInserted() or
 * recordLastInsert() after inserts, and groupOutcome() queues per-group results. flush() then
 * writes the queued outcomes and the digests of captured rows, which wait in a temporary table of
 * the connection, and finish() or addToCounts() store the run's totals. The free functions read
 * the history back: runs with their outcome counts, a run's lines, and earlier runs of the same
 * file found by its SHA-256.
 */
#include "commissions/ImportHistory.h"
#include "commissions/StatementLayouts.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <utility>

namespace arvo {

namespace {

/// Columns whose change is no change of the row: the ledger listing rewrites the running
/// balance every time a period is shown.
bool digested(const QString& table, const QString& column)
{
    // False only for that one table and column pair; historyTable uses it to fill digestColumns,
    // while the before-image JSON still takes every column.
    return !(table == QLatin1String("conta_produtor") && column == QLatin1String("saldo"));
}

/// The columns a docreceber row's record keeps apart for the reconciliation (importacoes_receber):
/// the receivable it was. NULLs for the rows of other tables.
QString receivableColumns(const QString& table)
{
    // The four expressions fill the cliente, doc, parc and vencto columns of arvo_history_captured
    // in captureRows; the NULLs keep the SELECT list the same width for every other table.
    return table == QLatin1String("docreceber") ? QStringLiteral("T.cliente, T.doc, T.parc, T.vencto")
                                                : QStringLiteral("NULL, NULL, NULL, NULL");
}

/// retorno is the work table of the latest import: every import and analysis rewrites it, and
/// the undo judges it by whether it still holds the run's lines, so its rows take no digest.
bool digestedTable(const QString& table)
{
    // Sets HistoryTable::digested. For such a table captureRows writes straight into
    // importacoes_alteracoes and recordInserted stores NULL as the digest.
    return table != QLatin1String("retorno");
}

// Builds the text of an SQL IN list, e.g. {12, 7} gives "12,7"; an empty list gives an empty
// string, so callers must not pass one.
QString joinInts(const QList<int>& values)
{
    QStringList out;
    out.reserve(values.size());
    for (int v : values)
        out << QString::number(v);
    return out.join(QLatin1Char(','));
}

// Any column absent from the row reads as 0 or empty. An empty situacao becomes 'A', which
// importStateText shows as interrupted.
ImportRun runFrom(const Row& r)
{
    ImportRun run;
    run.id = r["codigo"].toInt();
    run.when = r["momento"].toDateTime();
    run.user = r["operador"].toString();
    run.file = r["arquivo"].toString();
    run.source = r["origem"].toString();
    run.layout = r["layout"].toString();
    run.paymentDate = r["data_pgto"].toDate();
    run.lines = r["linhas"].toInt();
    run.groups = r["grupos"].toInt();
    run.credits = r["creditos"].toInt();
    run.charges = r["encargos"].toInt();
    run.receivablesWritten = r["receber_gravados"].toInt();
    run.receivablesSettled = r["receber_baixados"].toInt();
    run.totalPaid = r["total_pago"].toDouble();
    const QString state = r["situacao"].toString();
    run.state = state.isEmpty() ? QLatin1Char('A') : state.at(0);
    return run;
}

// These names must match the ones runFrom reads.
const char* kRunColumns = "codigo, momento, operador, arquivo, origem, layout, data_pgto, linhas, "
                          "grupos, creditos, encargos, receber_gravados, receber_baixados, "
                          "total_pago, situacao";

/// Adds each run's outcome counts (groups per outcome).
Status addOutcomes(Db& db, QList<ImportRun>& runs)
{
    // Returns early because an empty list would make "IN ()", which is invalid SQL.
    if (runs.isEmpty())
        return {};
    QList<int> ids;
    // Maps each run's code to its index in runs, so each count row is added to its own run; the
    // query only returns codes taken from this list.
    QHash<int, qsizetype> at;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        ids << runs[i].id;
        at.insert(runs[i].id, i);
    }
    // Counts distinct groups, so a group of several lines counts once per outcome. For example,
    // lines of run 5 in groups 1, 1 and 2, all marked "X", give outcomes["X"] = 2. Lines with no
    // outcome yet are left out.
    auto rows = db.select(QStringLiteral("SELECT importacao, resultado, COUNT(DISTINCT grupo) AS n "
                                         "FROM importacoes_linhas WHERE importacao IN (%1) AND "
                                         "resultado IS NOT NULL GROUP BY importacao, resultado")
                              .arg(joinInts(ids)));
    if (!rows)
        return rows.error();
    for (const Row& r : *rows)
        runs[at.value(r["importacao"].toInt())].outcomes.insert(r["resultado"].toString(),
                                                                r["n"].toInt());
    return {};
}

Result<QList<ImportRun>> selectRuns(Db& db, const QString& where, const Params& params)
{
    // The where text is either empty or a WHERE clause whose named parameters come in params. Runs
    // come newest first, and their outcome counts are added by a second query.
    auto rows = db.select(QStringLiteral("SELECT %1 FROM importacoes %2 ORDER BY codigo DESC")
                              .arg(QLatin1String(kRunColumns), where),
                          params);
    if (!rows)
        return rows.error();
    QList<ImportRun> runs;
    for (const Row& r : *rows)
        runs << runFrom(r);
    if (auto st = addOutcomes(db, runs); !st)
        return st.error();
    return runs;
}

} // namespace

// Reads the table's columns from the current schema in their declared order. The key is the column
// marked PRI; with a composite key the last such column wins, because the loop overwrites it. A
// missing table, or one without a primary key, yields the error.
Result<HistoryTable> historyTable(Db& db, const QString& table)
{
    auto rows = db.select(QStringLiteral("SELECT COLUMN_NAME, COLUMN_KEY FROM "
                                         "information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                         "DATABASE() AND TABLE_NAME = :t ORDER BY ORDINAL_POSITION"),
                          {{QStringLiteral("t"), table}});
    if (!rows)
        return rows.error();
    HistoryTable t;
    t.name = table;
    t.digested = digestedTable(table);
    for (const Row& r : *rows) {
        const QString column = r.value(0).toString();
        t.columns << column;
        if (digested(table, column))
            t.digestColumns << column;
        if (r.value(1).toString() == QLatin1String("PRI"))
            t.key = column;
    }
    if (t.key.isEmpty())
        return Error{QStringLiteral("A tabela %1 não tem chave para o histórico de importações.")
                         .arg(table),
                     {}};
    return t;
}

// Builds JSON_OBJECT('a', alias.a, 'b', alias.b, ...), with each value column quoted by
// Db::quoteName. It serves both the full before-images and, inside MD5, the digests over
// digestColumns.
QString jsonOfColumns(const QStringList& columns, const QString& alias)
{
    QStringList parts;
    parts.reserve(columns.size());
    for (const QString& c : columns)
        parts << QStringLiteral("'%1', %2.%3").arg(c, alias, Db::quoteName(c));
    return QStringLiteral("JSON_OBJECT(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Streams the whole file through the hash and returns it as lowercase hex. begin stores it in
// importacoes.sha256, and previousImportOf matches on it.
Result<QString> fileSha256(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Error{QStringLiteral("Não foi possível ler o arquivo %1.").arg(path), f.errorString()};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return Error{QStringLiteral("Não foi possível ler o arquivo %1.").arg(path), f.errorString()};
    return QString::fromLatin1(hash.result().toHex());
}

// Caches per recorder only the lookups that succeed, so a failed table is looked up again on the
// next call.
Result<HistoryTable> ImportRecorder::table(const QString& name)
{
    if (auto it = m_tables.constFind(name); it != m_tables.cend())
        return *it;
    auto t = historyTable(m_db, name);
    if (t)
        m_tables.insert(name, *t);
    return t;
}

// The source is the insurer's fantasia, else the administrator's name; when neither exists it is
// the multi-insurer spreadsheet label. Codes of 0 and an empty account are stored as NULL. Texts
// are cut to the column widths. situacao is not set here; only finish() sets 'C'.
Status ImportRecorder::begin(const ImportRunInfo& info)
{
    auto sha = fileSha256(info.filePath);
    if (!sha)
        return sha.error();
    auto source = m_db.scalar(
        QStringLiteral("SELECT COALESCE((SELECT fantasia FROM clientes WHERE codigo = :c), "
                       "(SELECT nome FROM adma WHERE codigo = :a))"),
        {{QStringLiteral("c"), info.insurer}, {QStringLiteral("a"), info.administrator}});
    if (!source)
        return source.error();
    auto inserted = m_db.exec(
        QStringLiteral("INSERT INTO importacoes (momento, operador, arquivo, sha256, seguradora, "
                       "administradora, origem, layout, data_pgto, conta, layout_def, empresa, "
                       "enc_pme, enc_ind) VALUES (NOW(), :u, :f, :h, NULLIF(:c, 0), NULLIF(:a, 0), "
                       ":o, :l, :d, NULLIF(:k, ''), :j, :e, :ep, :ei)"),
        {{QStringLiteral("u"), info.user.left(30)},
         {QStringLiteral("f"), QFileInfo(info.filePath).fileName().left(255)},
         {QStringLiteral("h"), *sha},
         {QStringLiteral("c"), info.insurer},
         {QStringLiteral("a"), info.administrator},
         {QStringLiteral("o"), source->isNull() ? QStringLiteral("PLANILHA MULTI-SEGURADORAS")
                                                : source->toString().left(70)},
         {QStringLiteral("l"), info.layout.auditName.left(30)},
         {QStringLiteral("d"), info.paymentDate},
         {QStringLiteral("k"), info.account},
         {QStringLiteral("j"), layoutJson(info.layout)},
         {QStringLiteral("e"), info.company},
         {QStringLiteral("ep"), info.encPme},
         {QStringLiteral("ei"), info.encInd}});
    if (!inserted)
        return inserted.error();
    // The new importacoes code becomes m_id; every later method of the recorder relies on it.
    auto id = m_db.lastInsertId();
    if (!id)
        return id.error();
    m_id = int(*id);
    return {};
}

// retornoCodes and groupCodes are read at the same index as lines, so both must be at least as
// long. Rows go 1000 per INSERT: 2500 lines make three statements (1000, 1000, 500), and no lines
// make none. A failed chunk stops the loop, leaving earlier chunks written.
Status ImportRecorder::recordLines(const QList<StatementLine>& lines, const QList<int>& retornoCodes,
                                   const QList<int>& groupCodes)
{
    constexpr qsizetype chunk = 1000;
    const QString run = QString::number(m_id);
    for (qsizetype from = 0; from < lines.size(); from += chunk) {
        QStringList values;
        // std::min stops the last chunk at the end of lines.
        for (qsizetype i = from; i < std::min(lines.size(), from + chunk); ++i) {
            const StatementLine& l = lines[i];
            // Joined, not substituted: the key and the name are data and may hold "%".
            values << QLatin1Char('(') +
                          QStringList{run, QString::number(l.sheetRow),
                                      QString::number(retornoCodes[i]),
                                      QString::number(groupCodes[i]), m_db.quote(l.key.left(20)),
                                      QString::number(l.installment), m_db.quote(l.base),
                                      m_db.quote(l.paid),
                                      l.date ? m_db.quote(*l.date) : QStringLiteral("NULL"),
                                      m_db.quote(l.name.left(50))}
                              .join(QLatin1Char(',')) +
                          QLatin1Char(')');
        }
        if (auto st = m_db.execRaw(QStringLiteral("INSERT INTO importacoes_linhas (importacao, "
                                                  "linha, retorno, grupo, apolice, parcela, "
                                                  "valor_base, valor_doc, data_baixa, nome) VALUES ") +
                                   values.join(QLatin1Char(',')));
            !st)
            return st;
    }
    return {};
}

// Runs once per recorder, guarded by m_captureTable. The (tabela, chave) key means a row captured
// twice keeps its first before-image.
Status ImportRecorder::makeCaptureTable()
{
    if (m_captureTable)
        return {};
    // InnoDB, so that a rolled-back chunk takes its captures with it. Made anew by each
    // recorder: a table left by an earlier one on this connection holds nothing of ours.
    for (const char* sql :
         {"DROP TEMPORARY TABLE IF EXISTS arvo_history_captured",
          "CREATE TEMPORARY TABLE arvo_history_captured (tabela VARCHAR(30) NOT NULL, chave INT "
          "NOT NULL, operacao CHAR(1) NOT NULL, antes LONGTEXT, cliente INT, doc VARCHAR(20), "
          "parc INT, vencto DATE, PRIMARY KEY (tabela, chave)) ENGINE=InnoDB"}) {
        if (auto st = m_db.execRaw(QString::fromLatin1(sql)); !st)
            return st;
    }
    m_captureTable = true;
    return {};
}

// from is SQL text placed after the SELECT list: a FROM clause that aliases the table as T and
// picks the rows about to change. It must run before the change, since it stores their current
// contents. For a table without digest the record goes straight to importacoes_alteracoes, and a
// row the run already recorded keeps its first record.
Status ImportRecorder::captureRows(const QString& name, const QString& from, QChar operation)
{
    auto t = table(name);
    if (!t)
        return t.error();
    const QString json = jsonOfColumns(t->columns, QStringLiteral("T"));
    if (!t->digested) {
        return m_db.execRaw(
            QStringLiteral("INSERT INTO importacoes_alteracoes (importacao, tabela, chave, "
                           "operacao, antes, pendente) SELECT %1, '%2', T.%3, '%4', %5, 0 %6 ON "
                           "DUPLICATE KEY "
                           "UPDATE chave = chave")
                .arg(QString::number(m_id), name, Db::quoteName(t->key), QString(operation), json,
                     from));
    }
    // Held apart until flush(), which records them with the digest of the row as the run left
    // it: recording them now would mean writing every record twice.
    if (auto st = makeCaptureTable(); !st)
        return st;
    // Placeholders are replaced by number, not by position in the text, so %6 (the receivable
    // columns) lands in the SELECT list ahead of the %5 FROM clause.
    auto captured = m_db.exec(
        QStringLiteral("INSERT INTO arvo_history_captured (tabela, chave, operacao, antes, "
                       "cliente, doc, parc, vencto) SELECT '%1', T.%2, '%3', %4, %6 %5 ON "
                       "DUPLICATE KEY UPDATE chave = chave")
            .arg(name, Db::quoteName(t->key), QString(operation), json, from,
                 receivableColumns(name)));
    if (!captured)
        return captured.error();
    // A table is queued for flush() only when the insert reports affected rows; captures of rows
    // already held leave it as it was.
    if (*captured > 0)
        m_pending.insert(name);
    return {};
}

// Finds up to three runs with a higher code, not undone ('D'), that also recorded a change to a
// row captured since the last flush(), listed oldest first. It returns an empty result before any
// capture, and after flush() has emptied the table.
Result<Rows> ImportRecorder::laterRunsOfCaptured()
{
    if (!m_captureTable)
        return Rows();
    return m_db.select(QStringLiteral("SELECT DISTINCT I.codigo, I.arquivo, I.momento FROM "
                                      "arvo_history_captured C JOIN importacoes_alteracoes B ON "
                                      "B.tabela = C.tabela AND B.chave = C.chave AND B.importacao "
                                      "> :id JOIN importacoes I ON I.codigo = B.importacao AND "
                                      "I.situacao <> 'D' ORDER BY I.codigo LIMIT 3"),
                       {{QStringLiteral("id"), m_id}});
}

// Assumes the inserted keys run consecutively from first to last inclusive. An empty range writes
// nothing. If the run already has a record for a key, only its digest is replaced; its operation
// and before-image stay.
Status ImportRecorder::recordInserted(const QString& name, qint64 first, qint64 last)
{
    if (last < first)
        return {};
    auto t = table(name);
    if (!t)
        return t.error();
    const QString key = Db::quoteName(t->key);
    // The digest is taken here, in the same statement: a row just inserted is as the run leaves
    // it unless the run captures it again, and a later flush() then takes it anew. Taking it at
    // flush() instead would write every inserted record twice.
    const QString digest = t->digested
                               ? QStringLiteral("MD5(") +
                                     jsonOfColumns(t->digestColumns, QStringLiteral("T")) +
                                     QLatin1Char(')')
                               : QStringLiteral("NULL");
    return m_db.execRaw(
        QStringLiteral("INSERT INTO importacoes_alteracoes (importacao, tabela, chave, operacao, "
                       "depois, pendente) SELECT %1, '%2', T.%3, 'I', %6, 0 FROM %2 T WHERE "
                       "T.%3 BETWEEN %4 AND %5 ON DUPLICATE KEY UPDATE depois = VALUES(depois)")
            .arg(QString::number(m_id), name, key, QString::number(first), QString::number(last),
                 digest));
}

// LAST_INSERT_ID() gives the first generated key of the connection's latest INSERT, so this must
// follow that statement directly, with its row count. For example, 500 with count 3 records keys
// 500 to 502.
Status ImportRecorder::recordLastInsert(const QString& name, qint64 count)
{
    if (count <= 0)
        return {};
    auto first = m_db.scalar(QStringLiteral("SELECT LAST_INSERT_ID()"));
    if (!first)
        return first.error();
    const qint64 a = first->toLongLong();
    return recordInserted(name, a, a + count - 1);
}

// Queued until flush(). The marker is cut to 30 characters, and a proposal of 0 or less means
// none.
void ImportRecorder::groupOutcome(int groupCode, const QString& marker, int proposal)
{
    m_outcomes.push_back({groupCode, marker.left(30), proposal});
}

Status ImportRecorder::flush()
{
    const QString run = QString::number(m_id);
    if (!m_outcomes.isEmpty()) {
        // One statement for the chunk, through the (importacao, grupo) index. The outcome is
        // picked by constant IN lists, which the server searches by halves; a CASE of one arm
        // per group would be walked arm by arm for every line.
        QMap<QString, QStringList> byMarker;
        // Collects " WHEN group THEN proposal" arms; groups without a proposal fall through the
        // CASE to NULL.
        QString proposal;
        QStringList groups;
        groups.reserve(m_outcomes.size());
        for (const Outcome& o : std::as_const(m_outcomes)) {
            groups << QString::number(o.group);
            byMarker[o.marker] << groups.last();
            if (o.proposal > 0)
                proposal += QStringLiteral(" WHEN ") + groups.last() + QStringLiteral(" THEN ") +
                            QString::number(o.proposal);
        }
        // For example, outcomes (7, "OK", 120), (8, "OK", 0) and (9, "ERR", 0) give resultado =
        // CASE WHEN grupo IN (7,8) THEN 'OK' WHEN grupo IN (9) THEN 'ERR' END and producao = CASE
        // grupo WHEN 7 THEN 120 END. A group queued twice takes the marker that sorts first and
        // the first positive proposal queued.
        QString marker = QStringLiteral("CASE");
        for (auto it = byMarker.cbegin(); it != byMarker.cend(); ++it)
            marker += QStringLiteral(" WHEN grupo IN (") + it.value().join(QLatin1Char(',')) +
                      QStringLiteral(") THEN ") + m_db.quote(it.key());
        if (auto st = m_db.execRaw(QStringLiteral("UPDATE importacoes_linhas SET resultado = ") +
                                   marker + QStringLiteral(" END, producao = ") +
                                   (proposal.isEmpty() ? QStringLiteral("NULL")
                                                       : QStringLiteral("CASE grupo") + proposal +
                                                             QStringLiteral(" END")) +
                                   QStringLiteral(" WHERE importacao = ") + run +
                                   QStringLiteral(" AND grupo IN (") +
                                   groups.join(QLatin1Char(',')) + QLatin1Char(')'));
            !st)
            return st;
    }
    // Reached only when the update succeeded; on failure the earlier return keeps the queue.
    m_outcomes.clear();
    // Only captured rows wait for their digest; the tables they are in are known here. A row
    // the run recorded already keeps its first record and takes the new digest.
    const QSet<QString> pending = std::exchange(m_pending, {});
    for (const QString& name : pending) {
        auto t = table(name);
        if (!t)
            return t.error();
        const QString key = Db::quoteName(t->key);
        // The temporary table holds captures of several tables, so C.tabela picks this one. The
        // LEFT JOIN gives a NULL digest to a captured row that no longer exists. An existing
        // record keeps its operation and before-image, takes the new digest and has pendente
        // cleared.
        if (auto st = m_db.execRaw(
                QStringLiteral("INSERT INTO importacoes_alteracoes (importacao, tabela, chave, "
                               "operacao, antes, depois, pendente) SELECT %4, C.tabela, C.chave, "
                               "C.operacao, C.antes, IF(T.%2 IS NULL, NULL, MD5(%3)), 0 FROM "
                               "arvo_history_captured "
                               "C LEFT JOIN %1 T ON T.%2 = C.chave WHERE C.tabela = '%1' ORDER BY "
                               "C.chave ON DUPLICATE KEY UPDATE depois = VALUES(depois), pendente = 0")
                    .arg(t->name, key, jsonOfColumns(t->digestColumns, QStringLiteral("T")), run));
            !st)
            return st;
        // A record made now (not one the run had already) keeps the receivable apart.
        if (name == QLatin1String("docreceber")) {
            // Joins on this run's records and ignores duplicates, so a record keeps the first
            // receivable stored for it.
            if (auto st = m_db.execRaw(
                    QStringLiteral("INSERT INTO importacoes_receber (alteracao, cliente, doc, parc, "
                                   "vencto) SELECT A.codigo, C.cliente, C.doc, C.parc, C.vencto FROM "
                                   "arvo_history_captured C JOIN importacoes_alteracoes A ON "
                                   "A.importacao = %1 AND A.tabela = C.tabela AND A.chave = C.chave "
                                   "WHERE C.tabela = 'docreceber' AND A.antes IS NOT NULL ON "
                                   "DUPLICATE KEY UPDATE alteracao = alteracao")
                        .arg(run));
                !st)
                return st;
        }
    }
    // Empties the captures once every pending table is written, so the next flush() sees only new
    // ones; the statement is skipped when nothing was pending.
    if (!pending.isEmpty()) {
        if (auto st = m_db.execRaw(QStringLiteral("DELETE FROM arvo_history_captured")); !st)
            return st;
    }
    return {};
}

// Overwrites the totals and marks the run 'C', which importStateText shows as completed.
Status ImportRecorder::finish(int lines, int groups, int credits, int charges, int written,
                              int settled, double totalPaid)
{
    auto st = m_db.exec(QStringLiteral("UPDATE importacoes SET linhas = :l, grupos = :g, creditos "
                                       "= :c, encargos = :e, receber_gravados = :w, "
                                       "receber_baixados = :s, total_pago = :t, situacao = 'C' "
                                       "WHERE codigo = :id"),
                        {{QStringLiteral("l"), lines},
                         {QStringLiteral("g"), groups},
                         {QStringLiteral("c"), credits},
                         {QStringLiteral("e"), charges},
                         {QStringLiteral("w"), written},
                         {QStringLiteral("s"), settled},
                         {QStringLiteral("t"), totalPaid},
                         {QStringLiteral("id"), m_id}});
    if (!st)
        return st.error();
    return {};
}

// Adds to the stored counts, with NULL read as 0: NULL plus 3 gives 3, and a later call with 2
// gives 5. It leaves situacao as it is.
Status ImportRecorder::addToCounts(int credits, int charges, int written, int settled)
{
    auto st = m_db.exec(QStringLiteral("UPDATE importacoes SET creditos = COALESCE(creditos, 0) + "
                                       ":c, encargos = COALESCE(encargos, 0) + :e, "
                                       "receber_gravados = COALESCE(receber_gravados, 0) + :w, "
                                       "receber_baixados = COALESCE(receber_baixados, 0) + :s "
                                       "WHERE codigo = :id"),
                        {{QStringLiteral("c"), credits},
                         {QStringLiteral("e"), charges},
                         {QStringLiteral("w"), written},
                         {QStringLiteral("s"), settled},
                         {QStringLiteral("id"), m_id}});
    if (!st)
        return st.error();
    return {};
}

// Wraps the layout in a LayoutDefinition and writes layoutColumns of it as compact JSON; begin
// stores this in layout_def, and layoutFromJson reads it back.
QString layoutJson(const StatementLayout& layout)
{
    LayoutDefinition definition;
    definition.layout = layout;
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(layoutColumns(definition))).toJson(QJsonDocument::Compact));
}

// Any text that does not parse to a JSON object, including invalid JSON, returns the error with
// the parser's message.
Result<StatementLayout> layoutFromJson(const QString& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (!doc.isObject())
        return Error{QStringLiteral("O layout guardado com a importação não pôde ser lido."),
                     error.errorString()};
    auto definition = layoutFromColumns(doc.object().toVariantMap());
    if (!definition)
        return definition.error();
    return definition->layout;
}

// 'C' and 'D' have their own texts; every other state, including 'A' for an empty one, reads as
// interrupted.
QString importStateText(QChar state)
{
    if (state == QLatin1Char('C'))
        return QStringLiteral("concluída");
    if (state == QLatin1Char('D'))
        return QStringLiteral("desfeita");
    return QStringLiteral("interrompida");
}

// A month is given as any day of it and becomes the range from the 1st to the day before the next
// month's 1st, whatever the month's length. Runs with no payment date never match a month.
Result<QList<ImportRun>> importRuns(Db& db, std::optional<QDate> month)
{
    if (!month)
        return selectRuns(db, {}, {});
    const QDate first(month->year(), month->month(), 1);
    return selectRuns(db, QStringLiteral("WHERE data_pgto BETWEEN :a AND :b"),
                      {{QStringLiteral("a"), first},
                       {QStringLiteral("b"), first.addMonths(1).addDays(-1)}});
}

// An empty optional means no run has that code.
Result<std::optional<ImportRun>> importRun(Db& db, int id)
{
    auto runs = selectRuns(db, QStringLiteral("WHERE codigo = :id"), {{QStringLiteral("id"), id}});
    if (!runs)
        return runs.error();
    if (runs->isEmpty())
        return std::optional<ImportRun>();
    return std::optional<ImportRun>(runs->first());
}

// MAX over no rows is NULL, which becomes an empty optional. Interrupted runs count; only undone
// ones are skipped.
Result<std::optional<int>> lastImportRun(Db& db)
{
    auto id = db.scalar(QStringLiteral("SELECT MAX(codigo) FROM importacoes WHERE situacao <> 'D'"));
    if (!id)
        return id.error();
    if (id->isNull())
        return std::optional<int>();
    return std::optional<int>(id->toInt());
}

// Takes the newest run of that hash, since selectRuns lists the highest code first. Undone runs do
// not count, so a file whose run was undone can be imported again.
Result<std::optional<ImportRun>> previousImportOf(Db& db, const QString& sha256)
{
    auto runs = selectRuns(db, QStringLiteral("WHERE sha256 = :h AND situacao <> 'D'"),
                           {{QStringLiteral("h"), sha256}});
    if (!runs)
        return runs.error();
    if (runs->isEmpty())
        return std::optional<ImportRun>();
    return std::optional<ImportRun>(runs->first());
}

Result<std::optional<ImportRun>> previousImportOfFile(Db& db, const QString& path)
{
    auto sha = fileSha256(path);
    if (!sha)
        return sha.error();
    return previousImportOf(db, *sha);
}

QString alreadyImportedText(const ImportRun& run)
{
    return QStringLiteral("Este arquivo já foi importado em %1 por %2.")
        .arg(run.when.toString(QStringLiteral("dd/MM/yyyy hh:mm")), run.user);
}

// The run's lines ordered by their own codigo, with the outcome and proposal that flush() wrote.
Result<Rows> importLines(Db& db, int id)
{
    return db.select(QStringLiteral("SELECT linha, apolice, parcela, valor_base, valor_doc, "
                                    "data_baixa, nome, resultado, producao, grupo FROM "
                                    "importacoes_linhas WHERE importacao = :id ORDER BY codigo"),
                     {{QStringLiteral("id"), id}});
}

} // namespace arvo
