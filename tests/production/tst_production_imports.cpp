/*
 * Exercises the production importers against a test database: policy sheets that attach policy
 * numbers and receivables to existing PME proposals, PME proposal sheets, and platform sheets of
 * sellers and proposals. Each test seeds the registries the imports join on, writes its rows into
 * a real workbook through sheetOf, reads it back, runs one import and then checks both the
 * returned per-row outcomes and the tables that were touched. Outcome row numbers are sheet rows,
 * so the firstRow given to sheetOf fixes the numbers that the expected messages quote. Several
 * tests import a sheet twice or add a server trigger that refuses one row, to show that repeats
 * are not duplicated and that a refused row is undone alone while the rest of the import goes on.
 */
#include "platform/sheet/WorkbookWriter.h"
#include "production/PolicyUpdate.h"
#include "production/ProductionImports.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QTest>

using namespace arvo;

namespace {

// Runs one seed statement and marks the current test failed with the server's text if the
// statement does not succeed.
void run(Db& db, const QString& sql, const Params& params = {})
{
    auto done = db.exec(sql, params);
    // The error text is only built in the failing branch, where error() has something to report.
    // QVERIFY2 returns from this helper, not from the calling test, so the caller goes on with the
    // failure already recorded.
    QVERIFY2(done, done ? "" : qPrintable(done.error().text()));
}

// Runs an INSERT through run and returns the key the server generated for it, narrowed to int; the
// tests use these keys as codes for insurers, insured companies and proposals.
int insertId(Db& db, const QString& sql, const Params& params = {})
{
    run(db, sql, params);
    return int(db.lastInsertId().value());
}

/// Writes `rows` into a workbook starting at `firstRow` (earlier rows are headings) and reads it.
Sheet sheetOf(const QTemporaryDir& dir, int firstRow, const QList<QVariantList>& rows)
{
    // Counter shared by every call in the process, so each workbook gets a new name (plan1.xlsx,
    // plan2.xlsx, ...) and a test that writes several sheets into one directory never overwrites
    // an earlier file.
    static int files = 0;
    const QString path = dir.filePath(QStringLiteral("plan%1.xlsx").arg(++files));
    WorkbookWriter w(path);
    // Rows 1 to firstRow-1 get filler text in column 1 only, so with firstRow 4 the data starts on
    // sheet row 4 and skipped-line messages quote "Linha 4" for the first data row.
    for (int r = 1; r < firstRow; ++r)
        w.write(r, 1, QStringLiteral("CABEÇALHO"));
    for (int i = 0; i < rows.size(); ++i)
        for (int c = 0; c < rows[i].size(); ++c)
            if (!rows[i][c].isNull())
                w.write(firstRow + i, c + 1, rows[i][c]);
    // Setup failures stop the whole test binary with qFatal, since no later check means anything
    // without a readable sheet.
    if (!w.save().ok())
        qFatal("workbook not written");
    // The file is read back through readSheet rather than a Sheet being built in memory, so every
    // cell value goes through a real save and load.
    auto sheet = readSheet(path);
    if (!sheet)
        qFatal("%s", qPrintable(sheet.error().text()));
    return *sheet;
}

/// A PME proposal of insurer `insurer` for company `company`; returns its code.
int pmeProposal(Db& db, int insurer, const QString& company, const QString& number, double premium)
{
    // Each call creates a new insured company, so two proposals made here never share one. The
    // proposal always uses seller 1 and product 1, which baseRegistries must have created first,
    // and tipo '01', the kind the PME import is later shown to write.
    const int segurado = insertId(db, QStringLiteral("INSERT INTO seguros_clientes (nome) VALUES (:n)"),
                                  {{QStringLiteral("n"), company}});
    return insertId(db,
                    QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, seguradora, vendedor, "
                                   "vlrcomissionado, tipo) VALUES (:s, 1, :p, :c, 1, :v, '01')"),
                    {{QStringLiteral("s"), segurado},
                     {QStringLiteral("p"), number},
                     {QStringLiteral("c"), insurer},
                     {QStringLiteral("v"), premium}});
}

int insurer(Db& db, const QString& name)
{
    // Insurers are stored in clientes with the same text as nome and fantasia; the import requests
    // and the receivable rules name the insurer by this text.
    return insertId(db, QStringLiteral("INSERT INTO clientes (nome, fantasia) VALUES (:n, :n)"),
                    {{QStringLiteral("n"), name}});
}

/// The registries every proposal join needs: seller 1, product 1.
void baseRegistries(Db& db)
{
    // Seller 1 and product 1 are the codes pmeProposal hard-codes; the product's name is the one
    // the import requests pass.
    run(db, QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido) VALUES (1, 'F', 'JOAO', 'JOAO')"));
    run(db, QStringLiteral("INSERT INTO produtos (codigo, nome, ativo) VALUES (1, 'PLANO A', 'S')"));
    // The account set here is what the first receivable's conta column is expected to hold after a
    // policy import.
    run(db, QStringLiteral("UPDATE parametros SET ContaBanco = '001'"));
}

Rows receivables(Db& db, const QString& doc)
{
    // Ordered by installment so index 0 is the first installment; the tests index these rows
    // directly.
    return db.select(QStringLiteral("SELECT parc, vencto, valor, liquido, valorpago, conta, pgto, nf, "
                                    "tipo, emissao FROM docreceber WHERE doc = :d ORDER BY parc"),
                     {{QStringLiteral("d"), doc}})
        .value();
}

} // namespace

class TestProductionImports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each _data slot supplies the rows for the slot of the same name, which QTest then runs once
    // per row.
    void dueDates_data();
    void dueDates();
    void bradescoPolicyGetsSixtyFiveReceivablesOnce();
    void writtenReceivablesAreTheRulesRows_data();
    void writtenReceivablesAreTheRulesRows();
    void amilGetsFourAndOtherNamesNone();
    void policyRowsThatCannotBeTrustedAreSkipped();
    void policyRowRefusedByTheServerIsUndoneAlone();
    void pmeImportCreatesThenOnlyUpdatesTheProducer();
    void pmeImportNeverMergesCompaniesWithoutCnpj();
    void pmeImportRefusesToStartWithoutRegistries();
    void platformImportsOnlyImplantedRowsUntilTheLoopStops();
    void platformSellersAndCleanBase();
    void platformRowsRepeatingAnInsuredOrNumberAndARefusedRow();
};

void TestProductionImports::dueDates_data()
{
    QTest::addColumn<QDate>("effective");
    QTest::addColumn<int>("n");
    QTest::addColumn<QDate>("due");
    QTest::newRow("first") << QDate(2024, 1, 10) << 1 << QDate(2024, 1, 10);
    // Installment 65 lies 64 months after the effective date: January 2024 plus 5 years and 4
    // months gives 10 May 2029, on the same day of the month.
    QTest::newRow("65th") << QDate(2024, 1, 10) << 65 << QDate(2029, 5, 10);
    // When the effective day does not exist in the target month the due day falls back to the
    // 28th, not the month's last day: even in leap-year February 2024 the 29th is not used, and
    // the April row shows the same for a 30-day month.
    QTest::newRow("31 Jan to Feb: the 28th") << QDate(2024, 1, 31) << 2 << QDate(2024, 2, 28);
    QTest::newRow("31 Jan to Apr: the 28th") << QDate(2024, 1, 31) << 4 << QDate(2024, 4, 28);
    // Crossing a year boundary moves only the month and year; the day is kept.
    QTest::newRow("December to January") << QDate(2023, 12, 5) << 2 << QDate(2024, 1, 5);
}

// policyDueDate is checked as a pure function of the effective date and installment n, with n = 1
// giving the effective date itself.
void TestProductionImports::dueDates()
{
    QFETCH(QDate, effective);
    QFETCH(int, n);
    QFETCH(QDate, due);
    QCOMPARE(policyDueDate(effective, n), due);
}

void TestProductionImports::bradescoPolicyGetsSixtyFiveReceivablesOnce()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    baseRegistries(db);
    const int bradesco = insurer(db, QStringLiteral("BRADESCO"));
    // The stored company name is longer than the sheet's "ACME"; the import is expected to find
    // the proposal from that shorter text.
    const int code = pmeProposal(db, bradesco, QStringLiteral("ACME COMERCIO LTDA"), QStringLiteral("P-50"), 1000);
    QTemporaryDir dir;
    // Policy row columns used: 3 policy number, 4 company name, 7 first payment date and 8
    // effective date; column 1 is filled in every test row and the rest stay blank.
    const Sheet sheet = sheetOf(dir, 4, {{QStringLiteral("X"), {}, QStringLiteral("POL123"),
                                          QStringLiteral("ACME"), {}, {}, QStringLiteral("05/01/2024"),
                                          QStringLiteral("10/01/2024")}});
    // The same sheet is imported twice and the second pass must leave exactly the same 65 rows, so
    // a policy that already has its receivables gets none added.
    for (int pass = 0; pass < 2; ++pass) {
        auto out = importPolicies(db, sheet, {QStringLiteral("ADMIN"), false, {}});
        QVERIFY2(out, out ? "" : qPrintable(out.error().text()));
        QCOMPARE(out->doneCount(), 1);
        const Rows rows = receivables(db, QStringLiteral("P-50"));
        QCOMPARE(rows.size(), 65);
        // Only the first installment is settled: paid in full from the account set in
        // baseRegistries, dated on the effective date, typed OU and tagged with the policy number;
        // the third has no payment date.
        QCOMPARE(rows[0]["valorpago"].toDouble(), 1000.0);
        QCOMPARE(rows[0]["conta"].toString(), QStringLiteral("001"));
        QCOMPARE(rows[0]["pgto"].toDate(), QDate(2024, 1, 10));
        QCOMPARE(rows[0]["tipo"].toString(), QStringLiteral("OU"));
        QCOMPARE(rows[0]["nf"].toString(), QStringLiteral("POL123"));
        QCOMPARE(rows[1]["liquido"].toDouble(), 1000.0);
        QCOMPARE(rows[2]["liquido"].toDouble(), 1000.0);
        QVERIFY(rows[2]["pgto"].isNull());
        // With a 1000 premium the net value is 1000 for installments 1 to 3 and 20 from
        // installment 4 through 65.
        QCOMPARE(rows[3]["liquido"].toDouble(), 20.0);
        QCOMPARE(rows[64]["liquido"].toDouble(), 20.0);
        // The last due date matches the 65th case in dueDates, while the issue date of every row
        // stays the effective date.
        QCOMPARE(rows[64]["vencto"].toDate(), QDate(2029, 5, 10));
        QCOMPARE(rows[64]["emissao"].toDate(), QDate(2024, 1, 10));
    }
    auto p = db.selectOne(QStringLiteral("SELECT apolice, pgto1a, efetivacao FROM seguros WHERE codigo = :c"),
                          {{QStringLiteral("c"), code}})
                 .value();
    QCOMPARE((*p)["apolice"].toString(), QStringLiteral("POL123"));
    // The proposal itself takes the policy number, the column 7 date as its first payment and the
    // column 8 date as its effective date.
    QCOMPARE((*p)["pgto1a"].toDate(), QDate(2024, 1, 5));
    QCOMPARE((*p)["efetivacao"].toDate(), QDate(2024, 1, 10));
}

void TestProductionImports::writtenReceivablesAreTheRulesRows_data()
{
    QTest::addColumn<QString>("insurer");
    QTest::addColumn<QDate>("effective");
    // Effective days past the 28th, a leap day and two year-ends, where the day fallback and year
    // rollover show up in the schedule.
    QTest::newRow("BRADESCO from the 31st") << QStringLiteral("BRADESCO") << QDate(2024, 1, 31);
    QTest::newRow("SULAMÉRICA from 29 February") << QStringLiteral("SULAMÉRICA") << QDate(2024, 2, 29);
    QTest::newRow("SULAMÉRICA from the 30th") << QStringLiteral("SULAMÉRICA") << QDate(2023, 12, 30);
    QTest::newRow("AMIL from the 29th") << QStringLiteral("AMIL") << QDate(2023, 11, 29);
}

void TestProductionImports::writtenReceivablesAreTheRulesRows()
{
    QFETCH(QString, insurer);
    QFETCH(QDate, effective);
    ARVO_TEST_DB(t);
    Db& db = t.db();
    baseRegistries(db);
    // A premium with cents, so split values need rounding; the comparisons below work in whole
    // cents.
    const double premium = 1234.57;
    // ::insurer names the helper function, because the local QString insurer hides it inside this
    // slot.
    pmeProposal(db, ::insurer(db, insurer), QStringLiteral("ACME LTDA"), QStringLiteral("P-9"), premium);
    QTemporaryDir dir;
    const Sheet sheet = sheetOf(dir, 4, {{QStringLiteral("X"), {}, QStringLiteral("POL9"), QStringLiteral("ACME"), {}, {},
                                          QStringLiteral("05/01/2024"), effective.toString(QStringLiteral("dd/MM/yyyy"))}});
    auto out = importPolicies(db, sheet, {QStringLiteral("ADMIN"), false, {}});
    QVERIFY2(out, out ? "" : qPrintable(out.error().text()));
    // policyReceivables is the rule the import is expected to apply; the written rows must match
    // it one for one in count, installment, due date, gross and net value and whether each was
    // received.
    const QList<PolicyReceivable> expected = policyReceivables(insurer, premium, effective);
    const Rows rows = receivables(db, QStringLiteral("P-9"));
    QCOMPARE(rows.size(), expected.size());
    // Values from the database and from the rule are compared as rounded cents, so 1234.57 reached
    // through different arithmetic still compares equal.
    auto cents = [](double v) { return qRound64(v * 100); };
    for (int i = 0; i < rows.size(); ++i) {
        const PolicyReceivable& e = expected[i];
        QCOMPARE(rows[i]["parc"].toInt(), e.parc);
        QCOMPARE(rows[i]["vencto"].toDate(), e.vencto);
        QCOMPARE(cents(rows[i]["valor"].toDouble()), cents(e.valor));
        QCOMPARE(cents(rows[i]["liquido"].toDouble()), cents(e.liquido));
        QCOMPARE(rows[i]["pgto"].isNull(), !e.received);
        // A received installment must be paid at its full gross value; any other must show a zero
        // paid amount.
        QCOMPARE(cents(rows[i]["valorpago"].toDouble()), e.received ? cents(e.valor) : 0);
    }
    // Written in installment order.
    QStringList order;
    for (const PolicyReceivable& e : expected)
        order << QString::number(e.parc);
    // cod is read as insertion order, so the comma list of parc ordered by cod must equal the
    // rule's installment list.
    QCOMPARE(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(parc ORDER BY cod) FROM docreceber")).value().toString(),
             order.join(QLatin1Char(',')));
}

void TestProductionImports::amilGetsFourAndOtherNamesNone()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    baseRegistries(db);
    pmeProposal(db, insurer(db, QStringLiteral("AMIL")), QStringLiteral("BETA SA"), QStringLiteral("A-1"), 500);
    // The second insurer's name only starts with the first's, and its proposal gets no
    // receivables, so the four-installment rule is picked by the exact insurer name.
    const int other = pmeProposal(db, insurer(db, QStringLiteral("AMIL SAUDE")), QStringLiteral("GAMA SA"),
                                  QStringLiteral("G-1"), 500);
    QTemporaryDir dir;
    const Sheet sheet = sheetOf(dir, 4,
                                {{QStringLiteral("X"), {}, QStringLiteral("POL-A"), QStringLiteral("BETA"), {}, {},
                                  QStringLiteral("31/01/2024"), QStringLiteral("31/01/2024")},
                                 {QStringLiteral("X"), {}, QStringLiteral("POL-G"), QStringLiteral("GAMA"), {}, {},
                                  QStringLiteral("31/01/2024"), QStringLiteral("31/01/2024")}});
    auto out = importPolicies(db, sheet, {QStringLiteral("ADMIN"), false, {}});
    QVERIFY(out);
    QCOMPARE(out->doneCount(), 2);
    const Rows amil = receivables(db, QStringLiteral("A-1"));
    QCOMPARE(amil.size(), 4);
    // Due days from the 31st: February and April fall back to the 28th, while March, which has a
    // 31st, keeps it.
    const QList<QDate> due{{2024, 1, 31}, {2024, 2, 28}, {2024, 3, 31}, {2024, 4, 28}};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(amil[i]["vencto"].toDate(), due[i]);
        // With a 500 premium the first installment nets 500 and the other three 350.
        QCOMPARE(amil[i]["liquido"].toDouble(), i == 0 ? 500.0 : 350.0);
    }
    QCOMPARE(amil[0]["valorpago"].toDouble(), 500.0);
    // No receivables for the other insurer, yet its row still counts as done and its proposal
    // still takes the policy number.
    QCOMPARE(receivables(db, QStringLiteral("G-1")).size(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT apolice FROM seguros WHERE codigo = :c"),
                       {{QStringLiteral("c"), other}})
                 .value()
                 .toString(),
             QStringLiteral("POL-G"));
}

void TestProductionImports::policyRowsThatCannotBeTrustedAreSkipped()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    baseRegistries(db);
    pmeProposal(db, insurer(db, QStringLiteral("BRADESCO")), QStringLiteral("ACME LTDA"), QStringLiteral("P-1"), 100);
    // Starts the proposal with a blank policy number, so the final check shows what the import
    // does to blanks even when no row gets through.
    run(db, QStringLiteral("UPDATE seguros SET apolice = ''"));
    QTemporaryDir dir;
    // Four rows, each refused for its own reason before anything is written: no company name, a 31
    // February effective date, a name with no proposal, and a name holding a percent sign.
    const Sheet sheet = sheetOf(dir, 4,
                                {// An empty name would match every PME proposal.
                                 {QStringLiteral("X"), {}, QStringLiteral("POL-1"), QStringLiteral(""), {}, {},
                                  QStringLiteral("05/01/2024"), QStringLiteral("10/01/2024")},
                                 {QStringLiteral("X"), {}, QStringLiteral("POL-2"), QStringLiteral("ACME"), {}, {},
                                  QStringLiteral("05/01/2024"), QStringLiteral("31/02/2024")},
                                 {QStringLiteral("X"), {}, QStringLiteral("POL-3"), QStringLiteral("NINGUEM"), {}, {},
                                  QStringLiteral("05/01/2024"), QStringLiteral("10/01/2024")},
                                 {QStringLiteral("X"), {}, QStringLiteral("POL-4"), QStringLiteral("50%"), {}, {},
                                  QStringLiteral("05/01/2024"), QStringLiteral("10/01/2024")}});
    auto out = importPolicies(db, sheet, {QStringLiteral("ADMIN"), false, {}});
    QVERIFY(out);
    QCOMPARE(out->doneCount(), 0);
    // Skipped lines quote the sheet row, the policy number in brackets and the reason; a bad date
    // is reported with its column number, 8, and the raw cell text.
    QCOMPARE(out->skippedLines(),
             QStringList({QStringLiteral("Linha 4 (POL-1): sem nome de empresa"),
                          QStringLiteral("Linha 5 (POL-2): data inválida na coluna 8: \"31/02/2024\""),
                          QStringLiteral("Linha 6 (POL-3): nenhuma proposta PME da empresa \"NINGUEM\""),
                          QStringLiteral("Linha 7 (POL-4): nenhuma proposta PME da empresa \"50%\"")}));
    // No receivables at all, so a skipped row writes nothing to the ledger.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber")).value().toInt(), 0);
    // The empty policy number still became NULL.
    QVERIFY(db.scalar(QStringLiteral("SELECT apolice FROM seguros")).value().isNull());
}

void TestProductionImports::policyRowRefusedByTheServerIsUndoneAlone()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    baseRegistries(db);
    const int bradesco = insurer(db, QStringLiteral("BRADESCO"));
    pmeProposal(db, bradesco, QStringLiteral("ALFA LTDA"), QStringLiteral("P-1"), 100);
    pmeProposal(db, bradesco, QStringLiteral("BETA LTDA"), QStringLiteral("P-2"), 100);
    pmeProposal(db, bradesco, QStringLiteral("GAMA LTDA"), QStringLiteral("P-3"), 100);
    // Builds a policy row for a company with fixed first-payment and effective dates.
    auto row = [](const QString& policy, const QString& company) {
        return QVariantList{QStringLiteral("X"), {}, policy, company, {}, {}, QStringLiteral("05/01/2024"),
                            QStringLiteral("10/01/2024")};
    };
    QTemporaryDir dir;
    // ALFA's policy twice, then another one: the proposal ends with the last row's number, and
    // each policy gets its receivables once.
    auto out = importPolicies(db,
                              sheetOf(dir, 4,
                                      {row(QStringLiteral("POL-A"), QStringLiteral("ALFA")),
                                       row(QStringLiteral("POL-A"), QStringLiteral("ALFA")),
                                       row(QStringLiteral("POL-A2"), QStringLiteral("ALFA"))}),
                              {QStringLiteral("ADMIN"), false, {}});
    QVERIFY2(out, out ? "" : qPrintable(out.error().text()));
    // All three rows count as done, even the repeat that adds nothing.
    QCOMPARE(out->doneCount(), 3);
    QCOMPARE(out->rows[0].reason, QStringLiteral("proposta P-1, 65 parcelas a receber"));
    // The repeated row reports 0 receivables, while the third row, a new policy number for the
    // same proposal, gets its own 65, as the totals at the end show.
    QCOMPARE(out->rows[1].reason, QStringLiteral("proposta P-1, 0 parcelas a receber"));

    // The server refuses P-2's receivables, after its policy number was written.
    QVERIFY(db.execRaw(QStringLiteral("CREATE TRIGGER refuse_p2 BEFORE INSERT ON docreceber FOR EACH ROW "
                                      "IF NEW.doc = 'P-2' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                      "'recusado'; END IF")));
    // The trigger installed just above makes the server reject any receivable for P-2, which comes
    // after that row has already written its policy number.
    out = importPolicies(db,
                         sheetOf(dir, 4,
                                 {row(QStringLiteral("POL-B"), QStringLiteral("BETA")),
                                  row(QStringLiteral("POL-G"), QStringLiteral("GAMA"))}),
                         {QStringLiteral("ADMIN"), false, {}});
    QVERIFY2(out, out ? "" : qPrintable(out.error().text()));
    // The import as a whole still succeeds; the refused row is a not-done outcome for sheet row 4
    // carrying the server's message, and the next row is imported.
    QCOMPARE(out->rows.size(), 2);
    QCOMPARE(out->doneCount(), 1);
    QCOMPARE(out->rows[0].row, 4);
    QVERIFY(out->rows[0].reason.contains(QStringLiteral("recusado")));
    // codigo <> 0 leaves out the proposal with code 0, which the clean-base test expects to
    // survive; ordered by number, the three rows are P-1, P-2 and P-3.
    const Rows policies = db.select(QStringLiteral("SELECT proposta, apolice FROM seguros WHERE codigo <> 0 "
                                                   "ORDER BY proposta")).value();
    QCOMPARE(policies[0]["apolice"].toString(), QStringLiteral("POL-A2"));
    QVERIFY(policies[1]["apolice"].isNull()); // the refused row left nothing behind
    QCOMPARE(policies[2]["apolice"].toString(), QStringLiteral("POL-G"));
    // Receivables grouped by proposal and policy number: each policy has exactly 65, P-1 holds two
    // sets and P-2 none.
    QCOMPARE(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(doc, ' ', nf, ' ', n) ORDER BY doc, nf) FROM "
                                      "(SELECT doc, nf, COUNT(*) AS n FROM docreceber GROUP BY doc, nf) R"))
                 .value()
                 .toString(),
             QStringLiteral("P-1 POL-A 65,P-1 POL-A2 65,P-3 POL-G 65"));
}

void TestProductionImports::pmeImportCreatesThenOnlyUpdatesTheProducer()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    baseRegistries(db);
    const int cia = insurer(db, QStringLiteral("BRADESCO"));
    // The IMPLANTADA status is given a prefixed name and code 6, and the new proposal is expected
    // to take code 6.
    run(db, QStringLiteral("INSERT INTO statusprop (codigo, nome) VALUES (6, '06-IMPLANTADA')"));
    // Two producers known only by their fantasia; the first import must pick 12 and the second 13.
    run(db, QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, fantasia) VALUES (12, 'J', 'CX', 'CORRETORA X'), (13, 'J', 'CY', 'CORRETORA Y')"));
    // Two commission lines for the same insurer, seller and branch; the one typed '02' holds 99
    // everywhere, so any 99 in the proposal would show the wrong line was read.
    run(db, QStringLiteral("INSERT INTO com_prod_filial (seguradora, vendedor, filial, produto, com1, com2, com3, com4, com5, com6, tipo) VALUES "
                           "(:s, 1, 1, 0, 99, 99, 99, 99, 99, 99, '02'), (:s, 1, 1, 0, 100, 50, 30, 0, 0, 0, '01')"),
        {{QStringLiteral("s"), cia}});
    QTemporaryDir dir;
    // PME sheet columns used: 1 producer, 2 seller, 3 proposal number, 5 company, 6 CNPJ as a
    // number, 10 a count stored in v18, 11 premium, 12 date, 14 e-mail and 15 phone.
    QVariantList row{QStringLiteral("CORRETORA X"), QStringLiteral("JOAO"), QStringLiteral("PME-1"), {},
                     QStringLiteral("NOVA EMPRESA LTDA"), 1234567000190.0, {}, {}, {}, 7.0,
                     QStringLiteral("1.500,00"), QStringLiteral("15/03/2024"), {}, QStringLiteral("a@b.com"),
                     QStringLiteral("(98) 3221-1234")};
    // Request fields: the insurer's text, the product's name, the operator written to operador,
    // then two more fields left at false and empty.
    auto out = importPmeProposals(db, sheetOf(dir, 3, {row}),
                                  {QStringLiteral("BRADESCO"), QStringLiteral("PLANO A"), QStringLiteral("ANA"), false, {}});
    QVERIFY2(out, out ? "" : qPrintable(out.error().text()));
    QCOMPARE(out->doneCount(), 1);
    auto p = db.selectOne(QStringLiteral(
                              "SELECT S.*, F.cnpj_cpf, F.nome AS empresa, F.email, F.fone1 FROM seguros S "
                              "JOIN seguros_clientes F ON F.codigo = S.segurado WHERE S.codigo <> 0"))
                 .value();
    QVERIFY(p.has_value());
    const Row& s = *p;
    QCOMPARE(s["tipo"].toString(), QStringLiteral("01"));
    QCOMPARE(s["proposta"].toString(), QStringLiteral("PME-1"));
    QCOMPARE(s["seguradora"].toInt(), cia);
    QCOMPARE(s["vendedor"].toInt(), 1);
    QCOMPARE(s["produtor"].toInt(), 12);
    QCOMPARE(s["produto"].toInt(), 1);
    QCOMPARE(s["status_prop"].toInt(), 6);
    QCOMPARE(s["v18"].toInt(), 7);
    // "1.500,00" reads as 1500, dot for thousands and comma for decimals, and the same value fills
    // the first-payment and installment values.
    QCOMPARE(s["vlrcomissionado"].toDouble(), 1500.0);
    QCOMPARE(s["valor1a"].toDouble(), 1500.0);
    QCOMPARE(s["vlrparcelas"].toDouble(), 1500.0);
    QCOMPARE(s["producao"].toDate(), QDate(2024, 3, 15));
    QCOMPARE(s["efetivacao"].toDate(), QDate(2024, 3, 15));
    QCOMPARE(s["operador"].toString(), QStringLiteral("ANA"));
    QCOMPARE(s["ntitular"].toString(), QStringLiteral("1"));
    QCOMPARE(s["tipoAdesao"].toString(), QStringLiteral("O"));
    // The PME line's rates, never another line's.
    QCOMPARE(s["com1"].toDouble(), 100.0);
    QCOMPARE(s["com2"].toDouble(), 50.0);
    QCOMPARE(s["com3"].toDouble(), 30.0);
    // The CNPJ read as the number 1234567000190 is stored as 14 digits with the leading zero
    // restored.
    QCOMPARE(s["cnpj_cpf"].toString(), QStringLiteral("01234567000190"));
    QCOMPARE(s["empresa"].toString(), QStringLiteral("NOVA EMPRESA LTDA"));
    QCOMPARE(s["email"].toString(), QStringLiteral("a@b.com"));
    // The phone is kept as digits only: "(98) 3221-1234" becomes 9832211234.
    QCOMPARE(s["fone1"].toString(), QStringLiteral("9832211234"));

    // The same proposal with another producer: only the producer changes.
    row[0] = QStringLiteral("CORRETORA Y");
    row[10] = QStringLiteral("9.999,00");
    // Same proposal number with a new producer and premium: still one proposal, the producer moves
    // to 13 and the premium keeps its first value, 1500.
    out = importPmeProposals(db, sheetOf(dir, 3, {row}),
                             {QStringLiteral("BRADESCO"), QStringLiteral("PLANO A"), QStringLiteral("ANA"), false, {}});
    QVERIFY(out);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM seguros WHERE codigo <> 0")).value().toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT produtor FROM seguros WHERE codigo <> 0")).value().toInt(), 13);
    QCOMPARE(db.scalar(QStringLiteral("SELECT vlrcomissionado FROM seguros WHERE codigo <> 0")).value().toDouble(), 1500.0);
}

void TestProductionImports::pmeImportNeverMergesCompaniesWithoutCnpj()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    baseRegistries(db);
    insurer(db, QStringLiteral("AMIL"));
    run(db, QStringLiteral("INSERT INTO statusprop (nome) VALUES ('IMPLANTADA')"));
    QTemporaryDir dir;
    // Rows 3 to 6: ALFA without a CNPJ, BETA with CNPJ 0, GAMA naming an unknown product in column
    // 7, and DELTA with an unreadable date.
    const QList<QVariantList> rows = {
        {QStringLiteral("X"), {}, QStringLiteral("N-1"), {}, QStringLiteral("ALFA"), {}, {}, {}, {}, {}, {}, QStringLiteral("01/02/2024")},
        {QStringLiteral("X"), {}, QStringLiteral("N-2"), {}, QStringLiteral("BETA"), 0.0, {}, {}, {}, {}, {}, QStringLiteral("01/02/2024")},
        {QStringLiteral("X"), {}, QStringLiteral("N-3"), {}, QStringLiteral("GAMA"), {}, QStringLiteral("PLANO Z"), {}, {}, {}, {}, QStringLiteral("01/02/2024")},
        {QStringLiteral("X"), {}, QStringLiteral("N-4"), {}, QStringLiteral("DELTA"), {}, {}, {}, {}, {}, {}, QStringLiteral("xx/02/2024")},
    };
    auto out = importPmeProposals(db, sheetOf(dir, 3, rows),
                                  {QStringLiteral("AMIL"), QStringLiteral("PLANO A"), QStringLiteral("ANA"), false, {}});
    QVERIFY2(out, out ? "" : qPrintable(out.error().text()));
    // Only the first two rows are imported; the others appear as skipped lines with their sheet
    // row and proposal number.
    QCOMPARE(out->doneCount(), 2);
    QCOMPARE(out->skippedLines(),
             QStringList({QStringLiteral("Linha 5 (N-3): Produto não Cadastrado! (PLANO Z)"),
                          QStringLiteral("Linha 6 (N-4): data inválida na coluna 12: \"xx/02/2024\"")}));
    // Two distinct insured companies: a missing or zero CNPJ is not used as a key that would join
    // ALFA and BETA into one.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT segurado) FROM seguros WHERE codigo <> 0")).value().toInt(), 2);
    QCOMPARE(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(nome ORDER BY nome) FROM seguros_clientes WHERE codigo <> 0")).value().toString(),
             QStringLiteral("ALFA,BETA"));
    // An empty premium is 0.
    QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(vlrcomissionado) FROM seguros WHERE codigo <> 0")).value().toDouble(), 0.0);
}

void TestProductionImports::pmeImportRefusesToStartWithoutRegistries()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    baseRegistries(db);
    insurer(db, QStringLiteral("AMIL"));
    QTemporaryDir dir;
    const Sheet sheet = sheetOf(dir, 3, {{QStringLiteral("X"), {}, QStringLiteral("N-1"), {}, QStringLiteral("ALFA"), {}, {}, {}, {}, {}, {}, QStringLiteral("01/02/2024")}});
    // Each case leaves exactly one registry missing: the insurer, the product, then the IMPLANTADA
    // status, which this test never inserts.
    struct Case { QString insurer, product, message; };
    const QList<Case> cases = {
        {QStringLiteral("NINGUEM"), QStringLiteral("PLANO A"), QStringLiteral("Seguradora não Cadastrada!")},
        {QStringLiteral("AMIL"), QStringLiteral("PLANO Z"), QStringLiteral("Produto não Cadastrado!")},
        {QStringLiteral("AMIL"), QStringLiteral("PLANO A"),
         QStringLiteral("Cadastre o status IMPLANTADA (Cadastro ▸ Status da Proposta) antes de importar.")},
    };
    // A missing registry fails the whole call with a message instead of producing per-row
    // outcomes.
    for (const Case& c : cases) {
        auto out = importPmeProposals(db, sheet, {c.insurer, c.product, QStringLiteral("ANA"), false, {}});
        QVERIFY(!out);
        QCOMPARE(out.error().message, c.message);
    }
    // None of the three attempts wrote a proposal.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM seguros WHERE codigo <> 0")).value().toInt(), 0);
}

void TestProductionImports::platformImportsOnlyImplantedRowsUntilTheLoopStops()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    baseRegistries(db);
    run(db, QStringLiteral("INSERT INTO statusprop (codigo, nome) VALUES (6, '06-IMPLANTADA')"));
    run(db, QStringLiteral("INSERT INTO fornecedores (tipo, nome, fantasia) VALUES ('J', 'CX', 'CORRETORA X')"));
    QTemporaryDir dir;
    // Platform proposal columns: 1 producer, 2 seller name, 3 seller CPF, 4 number, 5 insured, 6
    // product, 7 lives, 8 date, 12 premium, 14 status and 16 effective date.
    auto row = [](const QString& number, double lives, const QString& status, const QVariant& producer,
                  const QVariant& cpf) {
        return QVariantList{producer, QStringLiteral("PEDRO SILVA"), cpf, number, QStringLiteral("CLIENTE ") + number,
                            QStringLiteral("PLANO A"), lives, QStringLiteral("02/03/2024"), {}, {}, {},
                            QStringLiteral("250,00"), {}, status, {}, QStringLiteral("01/04/2024")};
    };
    // Row 102 is cancelled and passed over; row 104 has zero lives, which ends the read, so 105 is
    // never imported although it is implanted.
    const QList<QVariantList> rows = {
        row(QStringLiteral("101"), 2, QStringLiteral("IMPLANTADA"), QStringLiteral("CORRETORA"), 12345678901.0),
        row(QStringLiteral("102"), 1, QStringLiteral("CANCELADA"), {}, {}),
        row(QStringLiteral("103"), 1, QStringLiteral("IMPLANTADA"), {}, {}),
        row(QStringLiteral("104"), 0, QStringLiteral("IMPLANTADA"), {}, {}),   // the loop stops here
        row(QStringLiteral("105"), 1, QStringLiteral("IMPLANTADA"), {}, {}),
    };
    const Sheet sheet = sheetOf(dir, 2, rows);
    // Request fields as the clean-base test shows them: the sheet kind, whether to clean the base
    // first, then, after the operator text, whether this is a dry run.
    auto out = importPlatform(db, sheet, {PlatformImportRequest::Proposals, false, QStringLiteral("ANA"), false, {}});
    QVERIFY2(out, out ? "" : qPrintable(out.error().text()));
    QCOMPARE(out->doneCount(), 2);
    const Rows props = db.select(QStringLiteral("SELECT proposta, produtor, status_prop, vidas, vlrcomissionado, "
                                                "efetivacao FROM seguros WHERE codigo <> 0 ORDER BY proposta")).value();
    QCOMPARE(props.size(), 2);
    QCOMPARE(props[0]["proposta"].toString(), QStringLiteral("101"));
    // The producer cell "CORRETORA" is only the start of the registered fantasia "CORRETORA X" and
    // still finds it.
    QCOMPARE(props[0]["produtor"].toInt() > 0, true);
    QCOMPARE(props[0]["status_prop"].toInt(), 6);
    QCOMPARE(props[0]["vidas"].toInt(), 2);
    QCOMPARE(props[0]["vlrcomissionado"].toDouble(), 250.0);
    // The effective date comes from column 16, not from the column 8 date.
    QCOMPARE(props[0]["efetivacao"].toDate(), QDate(2024, 4, 1));
    // An empty producer cell matches nobody.
    QCOMPARE(props[1]["produtor"].toInt(), 0);
    // One seller for both rows, found again by name when the CPF is missing.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM fornecedores WHERE nome = 'PEDRO SILVA'")).value().toInt(), 1);

    // A second import of the same sheet reports each implanted row before the stop as already
    // registered and adds nothing; the cancelled row gives no outcome at all.
    out = importPlatform(db, sheet, {PlatformImportRequest::Proposals, false, QStringLiteral("ANA"), false, {}});
    QVERIFY(out);
    QCOMPARE(out->rows.size(), 2);
    QCOMPARE(out->rows[0].reason, QStringLiteral("Cadastrada: 101"));
    QCOMPARE(out->rows[1].reason, QStringLiteral("Cadastrada: 103"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM seguros WHERE codigo <> 0")).value().toInt(), 2);
}

void TestProductionImports::platformSellersAndCleanBase()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    baseRegistries(db);
    run(db, QStringLiteral("INSERT INTO statusprop (nome) VALUES ('IMPLANTADA')"));
    const int old = pmeProposal(db, insurer(db, QStringLiteral("AMIL")), QStringLiteral("VELHA"), QStringLiteral("OLD"), 1);
    run(db, QStringLiteral("INSERT INTO seguros_idclientes (seguro, favorecido) VALUES (:s, 1)"), {{QStringLiteral("s"), old}});
    run(db, QStringLiteral("INSERT INTO seguros_idterceiros (seguro, favorecido, terceiro) VALUES (:s, 1, 2)"), {{QStringLiteral("s"), old}});
    QTemporaryDir dir;
    // Seller sheet columns: CPF, name and agency; both rows carry the same CPF, once punctuated
    // and once as bare digits.
    const Sheet sellers = sheetOf(dir, 2, {{QStringLiteral("111.222.333-44"), QStringLiteral("LUCAS"), QStringLiteral("AGENCIA SUL")},
                                           {QStringLiteral("11122233344"), QStringLiteral("LUCAS"), QStringLiteral("AGENCIA")}});
    auto out = importPlatform(db, sellers, {PlatformImportRequest::Sellers, false, QStringLiteral("ANA"), false, {}});
    QVERIFY2(out, out ? "" : qPrintable(out.error().text()));
    // The CPF is stored as digits only, and the second row finds the seller made by the first
    // instead of adding another.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM fornecedores WHERE cpf = '11122233344'")).value().toInt(), 1);
    // The agency is registered as a supplier of type J with the agency text as its fantasia.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM fornecedores WHERE tipo = 'J' AND fantasia = 'AGENCIA SUL'")).value().toInt(), 1);

    // A dry run with a clean base keeps everything.
    const Sheet props = sheetOf(dir, 2, {{{}, QStringLiteral("LUCAS"), {}, QStringLiteral("201"), QStringLiteral("ZE"),
                                          QStringLiteral("PLANO A"), 1.0, QStringLiteral("02/03/2024"), {}, {}, {}, {}, {},
                                          QStringLiteral("IMPLANTADA")}});
    // Dry run with a clean base: the row is counted as done, yet the old proposal is still the
    // only one stored.
    out = importPlatform(db, props, {PlatformImportRequest::Proposals, true, QStringLiteral("ANA"), true, {}});
    QVERIFY(out);
    QCOMPARE(out->doneCount(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(proposta) FROM seguros WHERE codigo <> 0")).value().toString(), QStringLiteral("OLD"));
    // For real: every proposal and both kinds of links go.
    out = importPlatform(db, props, {PlatformImportRequest::Proposals, true, QStringLiteral("ANA"), false, {}});
    QVERIFY(out);
    // The real run removed the old proposal and kept only the imported one.
    QCOMPARE(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(proposta) FROM seguros WHERE codigo <> 0")).value().toString(), QStringLiteral("201"));
    // The placeholder proposal that manual ledger rows point to stays.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM seguros WHERE codigo = 0")).value().toInt(), 1);
    // The removed proposal's link rows in both link tables are gone as well.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM seguros_idclientes")).value().toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM seguros_idterceiros")).value().toInt(), 0);
}

void TestProductionImports::platformRowsRepeatingAnInsuredOrNumberAndARefusedRow()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    baseRegistries(db);
    run(db, QStringLiteral("INSERT INTO statusprop (nome) VALUES ('IMPLANTADA')"));
    // The server rejects any proposal numbered 303 on insert, failing that row in the middle of
    // the import.
    QVERIFY(db.execRaw(QStringLiteral("CREATE TRIGGER refuse_303 BEFORE INSERT ON seguros FOR EACH ROW "
                                      "IF NEW.proposta = '303' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                      "'recusado'; END IF")));
    // Platform rows with only seller, number, insured, product, lives, date and status filled.
    auto row = [](const QString& number, const QString& insured) {
        return QVariantList{{}, QStringLiteral("PEDRO"), {}, number, insured, QStringLiteral("PLANO A"), 1.0,
                            QStringLiteral("02/03/2024"), {}, {}, {}, {}, {}, QStringLiteral("IMPLANTADA")};
    };
    QTemporaryDir dir;
    const Sheet sheet = sheetOf(dir, 2,
                                {row(QStringLiteral("301"), QStringLiteral("JOSÉ LIMA")),
                                 row(QStringLiteral("302"), QStringLiteral("jose lima")), // the same person
                                 row(QStringLiteral("301"), QStringLiteral("ANA")),       // the same proposal
                                 row(QStringLiteral("303"), QStringLiteral("BIA")),       // refused
                                 row(QStringLiteral("304"), QStringLiteral("CAIO"))});
    auto out = importPlatform(db, sheet, {PlatformImportRequest::Proposals, false, QStringLiteral("ANA"), false, {}});
    QVERIFY2(out, out ? "" : qPrintable(out.error().text()));
    QStringList reasons;
    for (const ImportRowOutcome& o : out->rows)
        reasons << QString::number(o.row) + (o.done ? QStringLiteral(" ") : QStringLiteral(" ignorada: ")) + o.reason;
    // Rows 2 and 3 are new proposals; row 4 repeats number 301, is reported as already registered
    // yet counted done; row 5 is not done and carries the server's message.
    QCOMPARE(reasons, QStringList({QStringLiteral("2 proposta cadastrada"), QStringLiteral("3 proposta cadastrada"),
                                   QStringLiteral("4 Cadastrada: 301"),
                                   QStringLiteral("5 ignorada: Erro no banco de dados: recusado"),
                                   QStringLiteral("6 proposta cadastrada")}));
    // Proposals 301 and 302 share the first spelling of the insured, so the lower-case unaccented
    // name found the existing insured instead of creating one.
    QCOMPARE(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(S.proposta, '=', F.nome ORDER BY S.proposta) FROM "
                                      "seguros S JOIN seguros_clientes F ON F.codigo = S.segurado"))
                 .value()
                 .toString(),
             QStringLiteral("301=JOSÉ LIMA,302=JOSÉ LIMA,304=CAIO"));
    // The refused row's insured person went with it; the repeated proposal's was created.
    QCOMPARE(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(nome ORDER BY codigo) FROM seguros_clientes WHERE "
                                      "codigo <> 0"))
                 .value()
                 .toString(),
             QStringLiteral("JOSÉ LIMA,ANA,CAIO"));

    // Names the server takes for one although they are spelt apart: one insured person, and
    // the second proposal number is found as the first.
    QVERIFY(db.execRaw(QStringLiteral("DROP TRIGGER refuse_303")));
    // The first sheet holds two insured names the server compares as equal; the second, two
    // proposal numbers it compares as equal.
    const QList<QList<QVariantList>> sheets = {
        {row(QStringLiteral("401"), QStringLiteral("RUA STRASSE")), row(QStringLiteral("402"), QStringLiteral("RUA STRAßE"))},
        {row(QStringLiteral("40ß"), QStringLiteral("DUDA")), row(QStringLiteral("40SS"), QStringLiteral("EVA"))}};
    QStringList notes;
    // Each sheet is imported on its own and the reasons from both are gathered in order.
    for (const QList<QVariantList>& rows : sheets) {
        out = importPlatform(db, sheetOf(dir, 2, rows),
                             {PlatformImportRequest::Proposals, false, QStringLiteral("ANA"), false, {}});
        QVERIFY2(out, out ? "" : qPrintable(out.error().text()));
        for (const ImportRowOutcome& o : out->rows)
            notes << o.reason;
    }
    QCOMPARE(notes, QStringList({QStringLiteral("proposta cadastrada"), QStringLiteral("proposta cadastrada"),
                                 QStringLiteral("proposta cadastrada"), QStringLiteral("Cadastrada: 40SS")}));
    // Only one insured exists for the two street-like spellings.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM seguros_clientes WHERE nome LIKE 'RUA STRA%'")).value().toInt(), 1);
}

// Runs the tests with a core application only, no GUI.
QTEST_GUILESS_MAIN(TestProductionImports)
#include "tst_production_imports.moc"
