/*
 * Tests how the statement form becomes an import or analysis request, which folder and files
 * belong to a source, the listing of unmatched or divergent lines, analysis mode with its lock
 * against concurrent imports, and the export of the listing. The helpers write workbooks that
 * follow a layout's own columns and seed fixed rows: insurer 7, administrators 3 (active) and 4
 * (inactive), seller 10, producer 11, a product, an insured and a bank account. Import or analysis
 * fills retorno, which statementListing then reads. Analysis must leave conta_produtor and
 * docreceber untouched.
 */
#include "commissions/StatementAnalysis.h"
#include "commissions/StatementImport.h"
#include "commissions/StatementListing.h"
#include "commissions/StatementSources.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/WorkbookWriter.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;

namespace {

// Defaults are installment 1, base 1000 and paid 800; each test overrides only what it checks.
struct Line
{
    QString key;
    int parc = 1;
    double base = 1000;
    double paid = 800;
    QString name = QStringLiteral("JOSE DA SILVA");
};

// Writes only the cells the layout reads, starting at l.firstRow. Only the first base column is
// filled, and the name is written only when the layout has a name column.
QString writeStatement(const QString& path, const StatementLayout& l, const QList<Line>& lines)
{
    WorkbookWriter w(path);
    w.write(1, 1, QStringLiteral("Extrato"));
    int row = l.firstRow;
    for (const Line& line : lines) {
        w.write(row, l.keyColumn, line.key);
        w.write(row, l.installmentColumn, line.parc);
        w.write(row, l.baseColumns.first(), line.base);
        w.write(row, l.paidColumn, line.paid);
        w.write(row, l.dateColumn, QStringLiteral("10/05/2024"));
        if (l.nameColumn > 0)
            w.write(row, l.nameColumn, line.name);
        ++row;
    }
    if (!w.save())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Like the helper in the other test, with named parameters bound to the statement.
void run(Db& db, const QString& sql, const Params& p = {})
{
    auto r = db.exec(sql, p);
    if (!r)
        qFatal("%s", qPrintable(r.error().text()));
}

int count(Db& db, const QString& sql)
{
    return db.scalar(sql).value().toInt();
}

/// An insurer, a seller, a producer without production charge, a product and an insured.
struct Fixture
{
    // Holds the insurer's code, which fixture always sets to 7.
    int insurer = 0;
};

// Code 7 is fixed because request() and addProposal refer to the insurer by that code. taxaInd is
// the insurer's fee that the legacy import deducts.
Fixture fixture(Db& db, const QString& insurer, double taxaInd = 0)
{
    run(db, QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia, taxaInd) VALUES (7, :n, :n, :t)"),
        {{QStringLiteral("n"), insurer}, {QStringLiteral("t"), taxaInd}});
    // ANTIGA is inactive, so a form naming it is refused as not registered.
    run(db, QStringLiteral("INSERT INTO adma (codigo, nome, ativo) VALUES (3, 'QUALICORP', 'S'), "
                           "(4, 'ANTIGA', 'N')"));
    // Producer 11 has debencargos 0, so these imports write no charge rows.
    run(db, QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, fantasia, "
                           "debencargos) VALUES (10, 'F', 'ANA', 'ANINHA', NULL, 0), "
                           "(11, 'J', 'REPASSE', NULL, 'REPASSE', 0)"));
    run(db, QStringLiteral("INSERT INTO produtos (codigo, nome) VALUES (1, 'PLANO')"));
    run(db, QStringLiteral("INSERT INTO seguros_clientes (codigo, nome) VALUES (1, 'JOSE DA SILVA')"));
    // A form gives the account by its description; the prepared request carries the number
    // "00002".
    run(db, QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES ('00002', 'BANCO DO BRASIL')"));
    return {7};
}

// Uses the same rate for all six installments and administrator 3. vlrcomissionado is the value
// that analysis compares with the statement's base.
void addProposal(Db& db, const QString& proposta, const QString& contrato, double com,
                 double vlrcomissionado = 0)
{
    run(db, QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, contrato, seguradora, "
                           "vendedor, producao, efetivacao, com1, com2, com3, com4, com5, com6, "
                           "produtor, tipo, administradora, vlrcomissionado) VALUES (1, 1, :p, :c, "
                           "7, 10, '2024/01/02', '2024/01/10', :m, :m, :m, :m, :m, :m, 11, '02', 3, :v)"),
        {{QStringLiteral("p"), proposta},
         {QStringLiteral("c"), contrato},
         {QStringLiteral("m"), com},
         {QStringLiteral("v"), vlrcomissionado}});
}

// Builds a request directly, bypassing form preparation, with a payment date of 15/05/2024 and a
// fixed date for today.
StatementImportRequest request(const StatementLayout& layout, const QString& path)
{
    StatementImportRequest r;
    r.filePath = path;
    r.paymentDate = QDate(2024, 5, 15);
    r.layout = layout;
    r.insurer = 7;
    r.administrator = 3;
    r.user = QStringLiteral("MARIA");
    r.today = QDate(2024, 5, 20);
    return r;
}

// Collects one named column in row order, for comparison as a list.
QStringList column(const Rows& rows, const QString& name)
{
    QStringList out;
    for (const Row& r : rows)
        out << r[name].toString();
    return out;
}

} // namespace

// Each slot is a Qt Test case; a slot with a _data twin runs once for each row its _data adds.
class TestStatementListing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void insurerFolders_data();
    void insurerFolders();
    void statementFilesOfAFolder();
    void formIsReadIntoARequest_data();
    void formIsReadIntoARequest();
    void legacyXlsStatementImports();
    void notFoundLinesAreListed();
    void analysisListsDivergences();
    void analysisOfABadFileKeepsRetorno();
    void analysisWaitsForAnImport();
    void exportReadsBack();
};

void TestStatementListing::insurerFolders_data()
{
    QTest::addColumn<QString>("insurer");
    QTest::addColumn<QString>("folder");
    // Names compared by their first characters.
    QTest::newRow("amil") << "AMIL ASSISTENCIA" << "AMIL";
    QTest::newRow("humana") << "HUMANA SAUDE" << "HUMANA";
    QTest::newRow("hapvida") << "HAPVIDA NDI" << "HAPVIDA";
    QTest::newRow("medplan") << "MEDPLAN PME" << "MEDPLAN";
    QTest::newRow("cnu") << "CNU SAUDE" << "CNU";
    // Whole names.
    QTest::newRow("geap") << "GEAP SAUDE" << "GEAP SAUDE";
    QTest::newRow("hdi") << "HDI SEGUROS" << "HDI";
    QTest::newRow("sul america") << "SUL AMERICA" << "SUL AMERICA";
    // A name matched as a whole gets no folder when it is shorter ("GEAP") or longer ("BRADESCO
    // SAUDE") than the known name.
    QTest::newRow("geap alone") << "GEAP" << "";
    QTest::newRow("bradesco longer") << "BRADESCO SAUDE" << "";
    QTest::newRow("other") << "PORTO SEGURO" << "";
}

void TestStatementListing::insurerFolders()
{
    QFETCH(QString, insurer);
    QFETCH(QString, folder);
    // The folder is derived from the name alone, with no database.
    QCOMPARE(insurerStatementFolder(insurer), folder);
}

void TestStatementListing::statementFilesOfAFolder()
{
    QTemporaryDir dir;
    // The sub-folder must not be listed as a file.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("HUMANA/antigos")));
    // The files are empty because only names matter. The expected order abril, Junho, maio shows
    // the sort ignores case. In the source folder every file is listed, .csv included, but
    // leia-me.txt at the top level is not.
    for (const char* name : {"HUMANA/maio.xlsx", "HUMANA/abril.xls", "HUMANA/Junho.csv",
                             "multi.xlsx", "leia-me.txt"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Every file of the source's folder, by name; sub-folders are not files.
    QCOMPARE(statementFileNames(dir.path(), QStringLiteral("HUMANA")),
             (QStringList{QStringLiteral("abril.xls"), QStringLiteral("Junho.csv"),
                          QStringLiteral("maio.xlsx")}));
    // No source: the workbooks of the program folder itself.
    QCOMPARE(statementFileNames(dir.path(), QString()), QStringList{QStringLiteral("multi.xlsx")});
    // A source with no folder on disk gives an empty list.
    QCOMPARE(statementFileNames(dir.path(), QStringLiteral("GEAP SAUDE")), QStringList());
}

void TestStatementListing::formIsReadIntoARequest_data()
{
    QTest::addColumn<QString>("insurer");
    QTest::addColumn<QString>("administrator");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("analysis");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("path");  // below the program folder
    QTest::addColumn<int>("layout");

    // Values shared by the rows; none is an empty string, meaning the field was left blank.
    const QString f = QStringLiteral("extrato.xlsx");
    const QString d = QStringLiteral("15/05/2024");
    const QString none;
    // Refused, with the message the screen shows.
    QTest::newRow("impossible date") << "HUMANA" << none << f << "31/02/2024" << none << false
                                     << "Data Inválida!" << none << 0;
    // A date mask left blank is refused like an impossible date.
    QTest::newRow("empty date") << "HUMANA" << none << f << "  /  /    " << none << false
                                << "Data Inválida!" << none << 0;
    QTest::newRow("unknown insurer") << "HUMANAS" << none << f << d << none << false
                                     << "Seguradora não Cadastrada!" << none << 0;
    // AMIL is registered by the test body but has no layout, so the import is refused.
    QTest::newRow("insurer without layout") << "AMIL" << none << f << d << none << false
        << "Não há layout de extrato para a seguradora AMIL; nada foi importado." << none << 0;
    QTest::newRow("inactive administrator") << none << "ANTIGA" << f << d << none << false
                                            << "Administradora não Cadastrada!" << none << 0;
    QTest::newRow("no file") << "HUMANA" << none << "" << d << none << false
                             << "Selecione o Nome do Arquivo!" << none << 0;
    QTest::newRow("unknown account") << "HUMANA" << none << f << d << "CAIXA" << false
                                     << "Conta não Cadastrada" << none << 0;
    // Analysis needs an insurer that has an analysis reader; an administrator alone is refused
    // with the list of those insurers.
    QTest::newRow("analysis without insurer") << none << "QUALICORP" << f << d << none << true
        << "Escolha a seguradora do extrato a analisar: UNIHOSP, HUMANA, GEAP SAUDE, SUL AMERICA, "
           "HAPVIDA ou MEDPLAN." << none << 0;
    QTest::newRow("analysis without reader") << "AMIL" << none << f << d << none << true
        << "Não há análise de extrato para a seguradora AMIL." << none << 0;
    // Ready: the file in the source's folder, the layout of the source.
    QTest::newRow("insurer") << "HUMANA" << none << f << d << "BANCO DO BRASIL" << false << none
                             << "HUMANA/extrato.xlsx" << int(LayoutId::HumanaNew);
    // When both are given, the insurer decides the folder and the layout.
    QTest::newRow("insurer wins") << "HUMANA" << "QUALICORP" << f << d << none << true << none
                                  << "HUMANA/extrato.xlsx" << int(LayoutId::HumanaNew);
    QTest::newRow("administrator") << none << "QUALICORP" << f << d << none << false << none
                                   << "QUALICORP/extrato.xlsx" << int(LayoutId::Qualicorp);
    // With neither given, the file lies in the program folder itself and uses the multi-insurer
    // layout.
    QTest::newRow("multi-insurer sheet") << none << none << f << d << none << false << none
                                         << "extrato.xlsx" << int(LayoutId::MultiInsurer);
}

void TestStatementListing::formIsReadIntoARequest()
{
    QFETCH(QString, insurer);
    QFETCH(QString, administrator);
    QFETCH(QString, file);
    QFETCH(QString, date);
    QFETCH(QString, account);
    QFETCH(bool, analysis);
    QFETCH(QString, refusal);
    QFETCH(QString, path);
    QFETCH(int, layout);

    ARVO_TEST_DB(t);
    Db& db = t.db();
    fixture(db, QStringLiteral("HUMANA"));
    // AMIL gets an automatic code, distinct from insurer 7.
    run(db, QStringLiteral("INSERT INTO clientes (nome, fantasia) VALUES ('AMIL', 'AMIL')"));
    run(db, QStringLiteral("UPDATE parametros SET encPME = 10, encInd = 5"));
    StatementImportForm form;
    form.programFolder = QStringLiteral("/dados/velmor");
    form.insurer = insurer;
    form.administrator = administrator;
    form.fileName = file;
    form.paymentDate = date;
    form.account = account;
    form.user = QStringLiteral("MARIA");
    // Both preparations return the same shape: a refusal text or a ready request.
    auto p = analysis ? prepareStatementAnalysis(db, form) : prepareStatementImport(db, form);
    QVERIFY2(p, qPrintable(p.ok() ? QString() : p.error().text()));
    QCOMPARE(p->refusal, refusal);
    if (!refusal.isEmpty())
        return;
    QCOMPARE(p->request.filePath, QStringLiteral("/dados/velmor/") + path);
    QCOMPARE(int(p->request.layout.id), layout);
    QCOMPARE(p->request.paymentDate, QDate(2024, 5, 15));
    // The account's description is resolved to its number; with no account the request's account
    // is empty.
    QCOMPARE(p->request.account, account.isEmpty() ? QString() : QStringLiteral("00002"));
    QCOMPARE(p->request.insurer, insurer.isEmpty() ? 0 : 7);
    // The charge rates come from parametros, updated above to 10 and 5.
    QCOMPARE(p->request.encPme, 10.0);
    QCOMPARE(p->request.encInd, 5.0);
    QCOMPARE(p->request.user, QStringLiteral("MARIA"));
}

void TestStatementListing::legacyXlsStatementImports()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    // A fee of 5 on the insurer is deducted from the installment-2 credit checked below.
    fixture(db, QStringLiteral("UNIHOSP"), 5);
    addProposal(db, QStringLiteral("P1"), QStringLiteral("0000012345"), 10);
    addProposal(db, QStringLiteral("P2"), QStringLiteral("C-777"), 10);
    // QFINDTESTDATA returns an empty path when the workbook cannot be found, which the next check
    // turns into a clear failure.
    const QString file = QFINDTESTDATA("data/unihosp.xls");
    QVERIFY(!file.isEmpty());

    auto out = importStatement(db, request(layoutById(LayoutId::Unihosp), file));
    QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()));
    // Four lines: two commissions written, one proposal not found and one not commissionable.
    // totalPaid sums the paid amounts of all four lines.
    QCOMPARE(out->lines, 4);
    QCOMPARE(out->outcomes.value(kCommissionWritten), 2);
    QCOMPARE(out->outcomes.value(kNotFound), 1);
    QCOMPARE(out->outcomes.value(kNoCommission), 1);
    QCOMPARE(out->totalPaid, 1450.25);

    // A date cell and a date written as text read alike; the "ODC" key is cleaned.
    auto ret = db.select(QStringLiteral("SELECT apolice, parcela, data_baixa, valor_base, valor_doc "
                                        "FROM retorno ORDER BY codigo"));
    QCOMPARE(column(*ret, QStringLiteral("apolice")),
             (QStringList{"0000012345", "C-777", "C-999", "C-777"}));
    QCOMPARE((*ret)[0]["data_baixa"].toDate(), QDate(2024, 5, 10));
    QCOMPARE((*ret)[1]["data_baixa"].toDate(), QDate(2024, 5, 10));
    QCOMPARE((*ret)[2]["data_baixa"].toDate(), QDate(2024, 5, 11));
    QCOMPARE((*ret)[1]["valor_base"].toDouble(), 500.5);
    QCOMPARE((*ret)[1]["valor_doc"].toDouble(), 400.25);

    // On the paid amount; installment 2 less the insurer's fee.
    auto ledger = db.select(QStringLiteral("SELECT proposta, credito, desconto FROM conta_produtor "
                                           "ORDER BY proposta"));
    QCOMPARE(ledger->size(), qsizetype(2));
    QCOMPARE((*ledger)[0]["credito"].toDouble(), 80.0);
    // 400.25 × 10% = 40.025, less the fee of 5, gives 35.025; the first proposal's credit is 800 ×
    // 10% = 80.
    QCOMPARE((*ledger)[1]["credito"].toDouble(), 400.25 * 10 / 100 - 5);
    QCOMPARE((*ledger)[1]["desconto"].toDouble(), 5.0);

    // Default options list only C-999, the line with no proposal; the not-commissionable C-777
    // line is left out.
    auto listed = statementListing(db, {});
    QVERIFY(listed);
    QCOMPARE(column(*listed, QStringLiteral("apolice")), QStringList{QStringLiteral("C-999")});
}

void TestStatementListing::notFoundLinesAreListed()
{
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    Db& db = t.db();
    fixture(db, QStringLiteral("HUMANA"));
    addProposal(db, QStringLiteral("P1"), QStringLiteral("C1"), 10);
    const StatementLayout l = layoutById(LayoutId::HumanaNew);
    // P1 takes every default; the others match no proposal, and B7 is on installment 0.
    const QString path = writeStatement(dir.filePath(QStringLiteral("humana.xlsx")), l,
                                        {{QStringLiteral("Z9"), 2, 10, 10, QStringLiteral("ANA")},
                                         {QStringLiteral("P1"), 1},
                                         {QStringLiteral("Z9"), 1, 20, 20, QStringLiteral("ANA")},
                                         {QStringLiteral("A5"), 1, 30, 30, QStringLiteral("ZECA")},
                                         {QStringLiteral("B7"), 0, 40, 40, QStringLiteral("BETO")}});
    QVERIFY(importStatement(db, request(l, path)));

    // Only the groups that found no proposal; the installment 0 line is not among them.
    auto byProposal = statementListing(db, {false, false});
    QVERIFY(byProposal);
    // The rows are sorted by proposal, then installment: A5/1, Z9/1, Z9/2.
    QCOMPARE(column(*byProposal, QStringLiteral("apolice")),
             (QStringList{QStringLiteral("A5"), QStringLiteral("Z9"), QStringLiteral("Z9")}));
    QCOMPARE(column(*byProposal, QStringLiteral("parcela")),
             (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")}));
    // The same three rows ordered by insured name.
    auto byName = statementListing(db, {false, true});
    QCOMPARE(column(*byName, QStringLiteral("nome")),
             (QStringList{QStringLiteral("ANA"), QStringLiteral("ANA"), QStringLiteral("ZECA")}));

    // Without the divergence flag the title is the plain commission report; with it, the title
    // names the insurer.
    QCOMPARE(statementListingTitle(false, QString()), QStringLiteral("Relatório de Comissões"));
    QCOMPARE(statementListingTitle(true, QStringLiteral("HUMANA")),
             QStringLiteral("Relatório de Valores Divergentes: Valor Base X Valor Comissionado - "
                            "Seguradora: HUMANA"));
}

void TestStatementListing::analysisListsDivergences()
{
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    Db& db = t.db();
    fixture(db, QStringLiteral("HUMANA"));
    // Base 1000.004 against 1000 is not counted as divergent. C2 is found by its contract once "
    // C2 " is trimmed, and 950 against 900 diverges.
    addProposal(db, QStringLiteral("P1"), QStringLiteral("C1"), 10, 1000);  // same value
    addProposal(db, QStringLiteral("P2"), QStringLiteral("C2"), 10, 900);   // by contract
    const StatementLayout l = layoutById(LayoutId::HumanaNew);
    const QString path = writeStatement(dir.filePath(QStringLiteral("humana.xlsx")), l,
                                        {{QStringLiteral("P1"), 1, 1000.004},
                                         {QStringLiteral(" C2 "), 1, 950},
                                         {QStringLiteral("X1"), 1, 500},
                                         {QStringLiteral("P1"), 2, 1000}});
    int calls = 0;
    QString lastStatus;
    // Progress callback; only the call count and the last status are checked.
    auto out = analyseStatement(db, request(l, path), [&](qint64, qint64, const QString& s) {
        ++calls;
        lastStatus = s;
    });
    QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()));
    QCOMPARE(out->lines, 4);
    QCOMPARE(out->notFound, 1);
    // The two divergent lines are C2 and the unmatched X1, the same two that the divergence
    // listing shows below.
    QCOMPARE(out->divergent, 2);
    QVERIFY(calls >= 2);
    QCOMPARE(lastStatus, QStringLiteral("Dados Importados..."));

    auto ret = db.select(QStringLiteral("SELECT apolice, obs, vlrcomissionado, data_pgto FROM "
                                        "retorno ORDER BY codigo"));
    // In analysis every line is marked "OK", even the unmatched one.
    QCOMPARE(column(*ret, QStringLiteral("obs")), QStringList(4, QStringLiteral("OK")));
    // The line after a found one keeps no stale value: 0 when it matches nothing.
    QCOMPARE(column(*ret, QStringLiteral("vlrcomissionado")),
             (QStringList{"1000", "900", "0", "1000"}));
    // data_pgto is the request's payment date.
    QCOMPARE((*ret)[0]["data_pgto"].toDate(), QDate(2024, 5, 15));
    // Analysis writes neither ledger nor receivable rows.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 0);

    auto listed = statementListing(db, {true, false});
    QVERIFY(listed);
    QCOMPARE(column(*listed, QStringLiteral("apolice")),
             (QStringList{QStringLiteral("C2"), QStringLiteral("X1")}));
}

void TestStatementListing::analysisOfABadFileKeepsRetorno()
{
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    Db& db = t.db();
    fixture(db, QStringLiteral("HUMANA"));
    // A row left from an earlier run must survive a failed analysis.
    run(db, QStringLiteral("INSERT INTO retorno (data_pgto, valor_doc, apolice, obs) VALUES "
                           "('2024/01/01', 1, 'OLD', 'NÃO LOC.')"));
    const StatementLayout l = layoutById(LayoutId::HumanaNew);
    const QString path = writeStatement(dir.filePath(QStringLiteral("humana.xlsx")), l,
                                        {{QStringLiteral("P1")}, {QStringLiteral("P2")}});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Cutting the workbook to half its size makes it unreadable; the error names the file.
    QVERIFY(file.resize(file.size() / 2));
    file.close();
    auto out = analyseStatement(db, request(l, path));
    QVERIFY(!out);
    QCOMPARE(out.error().message, QStringLiteral("O arquivo humana.xlsx está danificado e não pôde ser lido."));
    // The old row is still there, so a file that cannot be read leaves retorno as it was.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM retorno WHERE apolice = 'OLD'")), 1);
}

void TestStatementListing::analysisWaitsForAnImport()
{
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    fixture(t.db(), QStringLiteral("HUMANA"));
    run(t.db(), QStringLiteral("INSERT INTO retorno (data_pgto, valor_doc, apolice) VALUES "
                               "('2024/01/01', 1, 'OLD')"));
    // A second connection takes the database-wide named lock with a zero timeout; GET_LOCK returns
    // 1 when it gets the lock.
    auto other = t.connectAgain(QStringLiteral("importing_seat"));
    QVERIFY(other);
    QCOMPARE(other->scalar(QStringLiteral("SELECT GET_LOCK(CONCAT('arvo_retorno_', DATABASE()), 0)"))->toInt(), 1);
    const StatementLayout l = layoutById(LayoutId::HumanaNew);
    const QString path = writeStatement(dir.filePath(QStringLiteral("humana.xlsx")), l,
                                        {{QStringLiteral("P1")}});
    // While the other seat holds the lock, analysis is refused and retorno is left alone.
    auto out = analyseStatement(t.db(), request(l, path));
    QVERIFY(!out);
    QCOMPARE(out.error().message, QStringLiteral("Outra estação está importando um extrato de "
                                                 "comissões. Aguarde o fim da importação e tente de novo."));
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM retorno WHERE apolice = 'OLD'")), 1);
    // And an analysis holds it against an import in turn, until it ends.
    QVERIFY(other->scalar(QStringLiteral("SELECT RELEASE_LOCK(CONCAT('arvo_retorno_', DATABASE()))")));
    // Once the lock is free the analysis runs, and afterwards the other seat can take the lock
    // again, so the analysis released it when it finished.
    QVERIFY(analyseStatement(t.db(), request(l, path)));
    QCOMPARE(other->scalar(QStringLiteral("SELECT GET_LOCK(CONCAT('arvo_retorno_', DATABASE()), 0)"))->toInt(), 1);
}

void TestStatementListing::exportReadsBack()
{
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    Db& db = t.db();
    // The first row has a NULL vlrcomissionado and a name whose quote is doubled for SQL. The
    // second has no data_baixa and an empty name.
    run(db, QStringLiteral("INSERT INTO retorno (data_pgto, valor_doc, data_baixa, apolice, parcela, "
                           "obs, valor_base, vlrcomissionado, nome) VALUES ('2024/05/15', 800.5, "
                           "'2024/05/10', '00123', 2, 'NÃO LOC.', 1000.25, NULL, 'JOSÉ D''ÁVILA'), "
                           "('2024/05/15', 10, NULL, 'B1', 1, 'NÃO LOC.', 20, NULL, '')"));
    auto rows = statementListing(db, {});
    QVERIFY(rows);
    const QString path = dir.filePath(QStringLiteral("relatorio.xlsx"));
    QVERIFY(exportStatementListing(path, *rows));

    auto sheet = readSheet(path);
    QVERIFY2(sheet, qPrintable(sheet.ok() ? QString() : sheet.error().text()));
    QStringList headings;
    // The first eight cells of row 1 must be exactly the export's headings.
    for (int c = 1; c <= 8; ++c)
        headings << sheet->text(1, c);
    QCOMPARE(headings, statementExportHeadings());
    QCOMPARE(sheet->date(2, 1), std::optional<QDate>(QDate(2024, 5, 15)));
    QCOMPARE(sheet->number(2, 2), 1000.25);
    // A NULL vlrcomissionado is exported as the number 0, not as an empty cell.
    QCOMPARE(sheet->kind(2, 3), Sheet::Kind::Number);
    QCOMPARE(sheet->number(2, 3), 0.0);
    QCOMPARE(sheet->date(2, 4), std::optional<QDate>(QDate(2024, 5, 10)));
    // Column order is data_pgto, valor_base, vlrcomissionado, data_baixa, valor_doc, apolice,
    // parcela, nome.
    QCOMPARE(sheet->number(2, 5), 800.5);
    // A proposal number stays text, leading zeros and all.
    QCOMPARE(sheet->kind(2, 6), Sheet::Kind::Text);
    QCOMPARE(sheet->text(2, 6), QStringLiteral("00123"));
    QCOMPARE(sheet->kind(2, 7), Sheet::Kind::Number);
    QCOMPARE(sheet->integer(2, 7), qint64(2));
    // The doubled quote in the SQL reads back as a single apostrophe.
    QCOMPARE(sheet->text(2, 8), QStringLiteral("JOSÉ D'ÁVILA"));
    QVERIFY(sheet->isEmpty(3, 4)); // no date
    QCOMPARE(sheet->text(3, 6), QStringLiteral("B1"));
    // Only two data rows were exported, so row 4 is empty.
    QVERIFY(sheet->isEmpty(4, 6));
}

QTEST_GUILESS_MAIN(TestStatementListing)
#include "tst_statement_listing.moc"
