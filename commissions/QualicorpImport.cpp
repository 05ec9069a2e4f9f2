/*
 * Imports an administrator's spreadsheet of lifetime contracts into docreceber. readContracts
 * walks the sheet from a fixed first row and follows the current section through the header rows
 * in the contract column. Each row of the paid or recovered sections becomes a checked
 * ContractRow, and the first blank contract cell ends the sheet. importQualicorp reads the whole
 * file before it touches the database, then takes the RetornoLock, opens one transaction and, for
 * each row, resolves the insurer by name prefix, inserts or updates the contract's second
 * installment and audits it. The smaller helpers list branches, find a branch code, list Vital*
 * files and report receivables due on a date.
 */
#include "commissions/QualicorpImport.h"

#include "commissions/RetornoLock.h"
#include "core/Audit.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/TextValues.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTime>

#include <optional>

namespace arvo {

namespace {

// Sheet coordinates passed to Sheet as they are: scanning starts at kFirstRow, and the other
// constants are the columns read for each contract row.
constexpr int kFirstRow = 9;
constexpr int kContractColumn = 6;
constexpr int kEmissionColumn = 8;
constexpr int kInsurerColumn = 14;
constexpr int kGrossColumn = 35;
constexpr int kNetColumn = 40;

// Header labels that open a section in the contract column; a row whose key equals one of them
// changes the current section instead of being read as a contract. Only the last two are treated
// as paid.
const QStringList& sectionNames()
{
    static const QStringList names{QStringLiteral("Cancelada"), QStringLiteral("Continua Inadimplente"),
                                   QStringLiteral("Inadimplente"), kQualicorpRecovered, kQualicorpPaid};
    return names;
}

// One validated contract row; row is kept so the skip message for an unknown insurer can point at
// the sheet line.
struct ContractRow
{
    int row = 0;
    QString contract;
    QDate emission;
    QString insurerText;
    double gross = 0;
    double net = 0;
};

// Every read failure goes through here, so the user sees the file, sheet, row and column. The
// promise that nothing was written holds because importQualicorp finishes reading before its first
// write.
Error cellError(const QString& fileName, const Sheet& sheet, int row, int column, const QString& why)
{
    return Error{QStringLiteral("O arquivo %1 não pôde ser importado: na planilha \"%2\", a célula da "
                                "linha %3, coluna %4 %5. Nada foi gravado.")
                     .arg(fileName, sheet.name(), QString::number(row), QString::number(column), why),
                 {}};
}

const QString kUnreadable = QStringLiteral("tem uma fórmula cujo resultado não foi gravado no "
                                           "arquivo (abra-o numa planilha eletrônica, salve-o e "
                                           "importe de novo)");

// A number cell is taken as is, and a text cell only when amountFromText parses it. A formula
// without a stored result gets its own message. Empty, date and unparseable text cells all fall
// through to "não tem um valor".
Result<double> amountAt(const QString& fileName, const Sheet& sheet, int row, int column)
{
    switch (sheet.kind(row, column)) {
    case Sheet::Kind::Number:
        return sheet.number(row, column);
    case Sheet::Kind::Text:
        if (auto v = amountFromText(sheet.text(row, column)))
            return *v;
        break;
    case Sheet::Kind::Unreadable:
        return cellError(fileName, sheet, row, column, kUnreadable);
    case Sheet::Kind::Empty:
    case Sheet::Kind::Date:
        break;
    }
    return cellError(fileName, sheet, row, column, QStringLiteral("não tem um valor"));
}

/// The contract rows of the paid sections, each checked; `ignored` counts the others.
Result<QList<ContractRow>> readContracts(const QString& path, int& ignored)
{
    auto read = readSheet(path);
    if (!read)
        return read.error();
    const Sheet& sheet = *read;
    const QString fileName = QFileInfo(path).fileName();
    QList<ContractRow> rows;
    QString section;
    // Open-ended loop: it stops at the first row whose trimmed contract cell is empty, so rows
    // after such a blank are never read.
    for (int r = kFirstRow;; ++r) {
        // Checked before text() so a formula cell aborts the import instead of being handled as a
        // key or as the end of the data.
        if (sheet.kind(r, kContractColumn) == Sheet::Kind::Unreadable)
            return cellError(fileName, sheet, r, kContractColumn, kUnreadable);
        const QString key = sheet.text(r, kContractColumn).trimmed();
        if (key.isEmpty())
            break;
        if (sectionNames().contains(key)) {
            section = key;
            continue;
        }
        // Rows under the three other sections, and rows before any header (section still empty),
        // are only counted.
        if (section != kQualicorpPaid && section != kQualicorpRecovered) {
            ++ignored;
            continue;
        }
        ContractRow c;
        c.row = r;
        c.contract = key;
        // Emission must be a real, valid date; an unreadable formula and a missing date get
        // different messages.
        if (sheet.kind(r, kEmissionColumn) == Sheet::Kind::Unreadable)
            return cellError(fileName, sheet, r, kEmissionColumn, kUnreadable);
        const auto emission = sheet.date(r, kEmissionColumn);
        if (!emission || !emission->isValid())
            return cellError(fileName, sheet, r, kEmissionColumn, QStringLiteral("não tem uma data"));
        c.emission = *emission;
        if (sheet.kind(r, kInsurerColumn) == Sheet::Kind::Unreadable)
            return cellError(fileName, sheet, r, kInsurerColumn, kUnreadable);
        c.insurerText = sheet.text(r, kInsurerColumn).trimmed();
        // Both amounts must be readable before the row is kept; the first failure aborts the whole
        // read.
        auto gross = amountAt(fileName, sheet, r, kGrossColumn);
        if (!gross)
            return gross.error();
        auto net = amountAt(fileName, sheet, r, kNetColumn);
        if (!net)
            return net.error();
        c.gross = *gross;
        c.net = *net;
        rows << c;
    }
    return rows;
}

// Escapes the LIKE wildcards and the backslash escape itself, then appends %, so the text matches
// only as a literal prefix: "A_B" becomes "A\_B%" and no longer matches "AXB". The backslash is
// replaced first, otherwise the escapes added for % and _ would be doubled.
QString likePrefix(const QString& text)
{
    QString k = text;
    k.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    k.replace(QLatin1Char('%'), QLatin1String("\\%"));
    k.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return k + QLatin1Char('%');
}

} // namespace

// DISTINCT because several empresas rows may share a fantasia; qualicorpBranch then picks the
// lowest code among them.
Result<QStringList> qualicorpBranchNames(Db& db)
{
    auto rows = db.select(QStringLiteral("SELECT DISTINCT fantasia FROM empresas WHERE fantasia <> '' "
                                         "ORDER BY fantasia"));
    if (!rows)
        return rows.error();
    QStringList names;
    for (const Row& r : *rows)
        names << r.value(0).toString();
    return names;
}

// Sorted by name with case ignored.
QStringList lifetimeStatementFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("Vital*.xls"), QStringLiteral("Vital*.xlsx"),
                                   QStringLiteral("Vital*.ods")},
                                  QDir::Files, QDir::Name | QDir::IgnoreCase);
}

Result<int> qualicorpBranch(Db& db, const QString& name)
{
    auto code = db.scalar(QStringLiteral("SELECT codigo FROM empresas WHERE fantasia = :n "
                                         "ORDER BY codigo LIMIT 1"),
                          {{QStringLiteral("n"), name.trimmed()}});
    if (!code)
        return code.error();
    // The query also runs for a blank name. This check turns a blank name and a name with no row
    // into the same message.
    if (name.trimmed().isEmpty() || code->isNull())
        return Error{QStringLiteral("Filial não Cadastrada!"), {}};
    return code->toInt();
}

Result<QualicorpImportOutcome> importQualicorp(Db& db, const QualicorpImportRequest& req,
                                               const Progress& progress)
{
    // Both request checks come before the file is read, so a bad request does no work.
    if (!req.creditDate.isValid())
        return Error{QStringLiteral("Data Inválida!"), {}};
    if (req.branch <= 0)
        return Error{QStringLiteral("Filial não Cadastrada!"), {}};

    QualicorpImportOutcome out;
    reportProgress(progress, 0, 0, QStringLiteral("Aguarde...Lendo o arquivo"));
    // The file is read and validated before the lock and the transaction, so a bad cell returns
    // with no lock held and nothing written.
    auto contracts = readContracts(req.filePath, out.ignored);
    if (!contracts)
        return contracts.error();

    // Declared before tx, so tx is destroyed first and the lock is released only after the
    // transaction has ended, on every return path.
    RetornoLock lock(db);
    if (auto st = lock.acquire(); !st)
        return st.error();
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();

    // One stamp for every audit row of this import.
    const AuditStamp stamp{req.today.isValid() ? req.today : QDate::currentDate(),
                           QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))};
    const QString routine = QStringLiteral("DOC. RECEBER");
    const QString obs = QStringLiteral("ARQ. QUALICORP");
    // A miss is cached as nullopt, so each unknown prefix costs one query.
    QHash<QString, std::optional<int>> insurers; // by the name's first three letters
    const qsizetype total = contracts->size();
    for (qsizetype i = 0; i < total; ++i) {
        const ContractRow& c = (*contracts)[i];
        reportProgress(progress, i, total, QStringLiteral("Aguarde...Processando Contrato: ") + c.contract);
        // Three upper-cased letters: "abcde" gives "ABC", and a blank insurer text gives an empty
        // prefix.
        const QString prefix = c.insurerText.left(3).toUpper();
        if (!insurers.contains(prefix)) {
            // The lowest code among the insurers whose name starts alike, always the same one.
            auto code = db.scalar(QStringLiteral("SELECT codigo FROM clientes WHERE fantasia LIKE :p "
                                                 "ORDER BY codigo LIMIT 1"),
                                  {{QStringLiteral("p"), likePrefix(prefix)}});
            if (!code)
                return code.error();
            // An empty prefix is stored as nullopt without using the result, because
            // likePrefix("") is just "%" and would match any client.
            insurers.insert(prefix, prefix.isEmpty() || code->isNull()
                                        ? std::nullopt
                                        : std::optional<int>(code->toInt()));
        }
        const std::optional<int> insurer = insurers.value(prefix);
        // An unknown insurer does not abort the import: the row is reported in skipped and the
        // rest go on.
        if (!insurer) {
            out.skipped << QStringLiteral("Linha %1, contrato %2: seguradora \"%3\" não cadastrada; "
                                          "linha não importada.")
                               .arg(QString::number(c.row), c.contract, c.insurerText);
            continue;
        }
        // The second installment only: other installments of the contract stay as they are.
        auto found = db.scalar(QStringLiteral("SELECT cod FROM docreceber WHERE cliente = :c AND "
                                              "doc = :d AND parc = 2 ORDER BY cod LIMIT 1 FOR UPDATE"),
                               {{QStringLiteral("c"), *insurer},
                                {QStringLiteral("d"), c.contract.left(20)}});
        // found is the cod of the contract's existing second installment, or null. The document is
        // cut to 20 characters both in this lookup and on insert, so a later import finds the row
        // it stored. FOR UPDATE keeps the row locked until the transaction ends.
        if (!found)
            return found.error();
        QString operation;
        // With no second installment yet, a new OU row is created for the request's branch, due on
        // the credit date and carrying the sheet's emission. An existing row keeps its emission
        // and branch, and only its due date and amounts change.
        if (found->isNull()) {
            auto done = db.exec(
                QStringLiteral("INSERT INTO docreceber (cliente, empresa, tipo, doc, emissao, "
                               "vencto, valor, liquido, parc) VALUES (:c, :e, 'OU', :d, :em, :v, "
                               ":g, :n, 2)"),
                {{QStringLiteral("c"), *insurer},
                 {QStringLiteral("e"), req.branch},
                 {QStringLiteral("d"), c.contract.left(20)},
                 {QStringLiteral("em"), c.emission},
                 {QStringLiteral("v"), req.creditDate},
                 {QStringLiteral("g"), c.gross},
                 {QStringLiteral("n"), c.net}});
            if (!done)
                return done.error();
            operation = QStringLiteral("I");
            ++out.inserted;
        } else {
            auto done = db.exec(QStringLiteral("UPDATE docreceber SET vencto = :v, valor = :g, "
                                               "liquido = :n WHERE cod = :cod"),
                                {{QStringLiteral("v"), req.creditDate},
                                 {QStringLiteral("g"), c.gross},
                                 {QStringLiteral("n"), c.net},
                                 {QStringLiteral("cod"), *found}});
            if (!done)
                return done.error();
            operation = QStringLiteral("A");
            ++out.updated;
        }
        // One audit row per written contract, naming the contract and the insurer text, with the
        // insurer as the favoured party and the net amount as the value.
        if (auto st = writeAudit(db, {stamp, req.user, routine, operation,
                                      c.contract + QStringLiteral(" - ") + c.insurerText, *insurer,
                                      c.net, obs});
            !st)
            return st.error();
    }
    // A dry run makes every write and audit but skips the commit, so the transaction ends without
    // them while out still reports the counts.
    if (!req.dryRun) {
        if (auto st = tx.commit(); !st)
            return st.error();
    }
    reportProgress(progress, total, total, QStringLiteral("Dados Importados..."));
    return out;
}

Result<QList<DueReceivable>> receivablesDueOn(Db& db, const QDate& date, int branch)
{
    // The subquery takes the seller of the lowest-coded seguros row whose insurer and proposal
    // match the receivable; with no match it yields NULL, which toString makes an empty seller.
    // The inner join leaves out receivables whose cliente has no clientes row.
    auto rows = db.select(
        QStringLiteral("SELECT D.parc, D.doc, D.liquido, D.cliente, D.emissao, D.vencto, "
                       "C.fantasia, (SELECT F.nome FROM seguros S JOIN fornecedores F ON "
                       "F.codigo = S.vendedor WHERE S.seguradora = D.cliente AND S.proposta = D.doc "
                       "ORDER BY S.codigo LIMIT 1) AS repasse FROM docreceber D JOIN clientes C ON "
                       "D.cliente = C.codigo WHERE D.vencto = :d AND D.empresa = :e "
                       "ORDER BY C.fantasia, D.doc, D.parc"),
        {{QStringLiteral("d"), date}, {QStringLiteral("e"), branch}});
    if (!rows)
        return rows.error();
    QList<DueReceivable> out;
    // Column positions follow the SELECT list in the order of DueReceivable's fields.
    for (const Row& r : *rows)
        out << DueReceivable{r.value(0).toInt(),   r.value(1).toString(), r.value(2).toDouble(),
                             r.value(3).toInt(),   r.value(4).toDate(),   r.value(5).toDate(),
                             r.value(6).toString(), r.value(7).toString()};
    return out;
}

} // namespace arvo
