/*
 * Tests statement layouts kept as database rows: the seeded rows rebuild the in-code layouts, an
 * upgrade reseeds a dropped table, an insurer name selects the layouts offered, invalid
 * definitions are refused, an office layout drives a full import, copies are audited and deleted,
 * layouts travel between databases through the command-line tool, and a preview reads a sheet line
 * by line. The helpers build the office layout "PORTO" and write workbooks in its exact shape, so
 * the import and preview tests read the cells writePorto puts down. Each test opens its own
 * database through ARVO_TEST_DB. A layout must be saved before an import can pick it, and that
 * import then counts as a use that blocks deletion.
 */
#include "commissions/StatementImport.h"
#include "commissions/StatementLayouts.h"
#include "commissions/StatementPreview.h"
#include "commissions/StatementSources.h"
#include "core/DatabaseBootstrap.h"
#include "platform/sheet/WorkbookWriter.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;

namespace {

// Aborts the whole test run when setup SQL fails, so a broken fixture stops at once instead of
// showing up later as an unrelated mismatch.
void run(Db& db, const QString& sql)
{
    auto r = db.exec(sql);
    if (!r)
        qFatal("%s", qPrintable(r.error().text()));
}

// Joins the cells of each row with '|' so that a whole result compares against one QStringList
// literal; a COUNT(*) query gives, for example, {"10"}.
QStringList rowsOf(Db& db, const QString& sql)
{
    auto rows = db.select(sql);
    if (!rows)
        qFatal("%s", qPrintable(rows.error().text()));
    QStringList out;
    for (const Row& r : *rows) {
        QStringList cells;
        for (const QVariant& v : r.values())
            cells << v.toString();
        out << cells.join(u'|');
    }
    return out;
}

/// A layout of the office's own for an insurer none of the built-in layouts knows: the key
/// after "PS-", two base columns summed, commission on installments 1 to 3.
LayoutDefinition portoLayout()
{
    // Starts from the Custom layout so that only the rules of a custom layout apply, then sets
    // every column the test sheet uses.
    LayoutDefinition d;
    d.layout = layoutById(LayoutId::Custom);
    d.layout.name = QStringLiteral("PORTO");
    d.layout.auditName = QStringLiteral("Porto");
    d.origin = LayoutOrigin::Insurer;
    d.source = QStringLiteral("PORTO SAUDE");
    // Matches writePorto: row 1 holds a title, row 2 the headings, and data starts on row 3.
    d.layout.firstRow = 3;
    d.layout.dateColumn = 2;
    d.layout.keyColumn = 3;
    d.layout.nameColumn = 4;
    d.layout.installmentColumn = 5;
    // Both base columns are summed: base1 600 plus base2 400 gives the base 1000 that the import
    // and preview tests expect.
    d.layout.baseColumns = {6, 7};
    d.layout.paidColumn = 8;
    // With the prefix, "PS-P500 " is read as "P500" once keyTrim drops the trailing space, while
    // "P777" has no prefix and stays whole, as the import test expects.
    d.layout.keyPrefix = QStringLiteral("PS-");
    d.layout.keyStart = 4;
    d.layout.keyTrim = true;
    // Sets both the PME and the individual limit, so installment 4 on this layout is recorded as
    // not commissionable.
    d.layout.lastRatedInstallmentPme = d.layout.lastRatedInstallment = 3;
    return d;
}

// One statement line. installment and base1 are QVariant so that a test can put text such as "UM"
// in a number cell and provoke a refusal.
struct PortoLine
{
    QString key;
    QVariant installment;
    QVariant base1;
    double base2 = 0;
    double paid = 0;
};

// Writes porto.xlsx in the layout's shape, with a fixed date of 10/05/2024 and a fixed insured
// name on every line; it aborts if the workbook cannot be saved.
QString writePorto(const QTemporaryDir& dir, const QList<PortoLine>& lines)
{
    const QString path = dir.filePath(QStringLiteral("porto.xlsx"));
    WorkbookWriter w(path);
    w.write(1, 1, QStringLiteral("Extrato de comissões"));
    const QStringList headings{"Seq", "Data", "Proposta", "Nome", "Parc", "Base", "Taxa", "Pago"};
    for (int c = 0; c < headings.size(); ++c)
        w.write(2, c + 1, headings[c]);
    int row = 3;
    for (const PortoLine& l : lines) {
        // The sequence column counts from 1 on the first data row (row 3 - 2).
        w.write(row, 1, row - 2);
        w.write(row, 2, QStringLiteral("10/05/2024"));
        w.write(row, 3, l.key);
        w.write(row, 4, QStringLiteral("JOSE DA SILVA"));
        w.write(row, 5, l.installment);
        w.write(row, 6, l.base1);
        w.write(row, 7, l.base2);
        w.write(row, 8, l.paid);
        ++row;
    }
    if (!w.save())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Runs the arvo tool built beside the tests and waits up to 120 s. It returns stdout on exit 0;
// otherwise it returns text naming the timeout or the exit code and stderr, so a failed QCOMPARE
// shows the reason.
QString runArvo(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(ARVO_BINARY_DIR "/cli/arvo"), args);
    if (!p.waitForFinished(120000))
        return QStringLiteral("timed out");
    if (p.exitCode() != 0)
        return QStringLiteral("exit %1: %2").arg(p.exitCode()).arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Each slot is a Qt Test case; a slot with a _data twin runs once for each row its _data adds.
class TestStatementLayouts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void seededRowsAreTheBuiltInLayouts_data();
    void seededRowsAreTheBuiltInLayouts();
    void upgradeAddsTheSeededTable();
    void sourceChoosesItsLayouts_data();
    void sourceChoosesItsLayouts();
    void refusedDefinitions_data();
    void refusedDefinitions();
    void newInsurerLayoutImportsExactRowsAndIsKept();
    void copiedUnusedLayoutIsDeletedWithAudit();
    void exportImportRoundTrip();
    void previewShowsEachRowAndTheRefusal();
};

void TestStatementLayouts::seededRowsAreTheBuiltInLayouts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("pme");
    // One row for every layout id from Qualicorp up to but not including Custom, all without PME.
    // HAPVIDA is added again with the PME flag set, because layoutById takes that flag.
    for (int id = int(LayoutId::Qualicorp); id < int(LayoutId::Custom); ++id)
        QTest::newRow(qPrintable(layoutById(LayoutId(id)).name)) << id << false;
    QTest::newRow("HAPVIDA with PME") << int(LayoutId::Hapvida) << true;
}

// Today's layouts are rows now: each row must build exactly the layout the import had.
void TestStatementLayouts::seededRowsAreTheBuiltInLayouts()
{
    QFETCH(int, id);
    QFETCH(bool, pme);
    ARVO_TEST_DB(t);
    const StatementLayout builtIn = layoutById(LayoutId(id), pme);
    // findLayout yields a result that holds an optional: the first check catches a query error,
    // the next one a missing row.
    auto found = findLayout(t.db(), builtIn.name);
    QVERIFY2(found, qPrintable(found.ok() ? QString() : found.error().text()));
    QVERIFY(found->has_value());
    StatementLayout fromRow = statementLayout(**found, pme);
    // A seeded row must carry a positive code. The code is then cleared so that the comparison
    // with the in-code layout ignores it.
    QVERIFY(fromRow.code > 0);
    fromRow.code = 0;
    LayoutDefinition seeded;
    seeded.layout = fromRow;
    LayoutDefinition expected;
    expected.layout = builtIn;
    // Compared column by column first, so a difference names its column.
    QCOMPARE(layoutColumns(seeded), layoutColumns(expected));
    // Whole-value equality also catches any member that layoutColumns leaves out.
    QVERIFY(fromRow == builtIn);
}

void TestStatementLayouts::upgradeAddsTheSeededTable()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    // Dropping the table stands for a database that has no layout rows yet; the upgrade must
    // recreate it with the 10 seeded layouts.
    run(db, QStringLiteral("DROP TABLE layoutsextrato"));
    QVERIFY(upgradeDatabase(db).ok());
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT COUNT(*) FROM layoutsextrato")), QStringList{"10"});
    // A second upgrade keeps what the office changed.
    run(db, QStringLiteral("DELETE FROM layoutsextrato WHERE nome = 'ADMS'"));
    // Seeding does not bring back a seeded row the office deleted, so the count drops to 9.
    QVERIFY(upgradeDatabase(db).ok());
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT COUNT(*) FROM layoutsextrato")), QStringList{"9"});
}

void TestStatementLayouts::sourceChoosesItsLayouts_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("newLayout");
    QTest::addColumn<QString>("offered"); // names, the default first
    QTest::addColumn<QString>("refusal");
    const int ins = int(LayoutOrigin::Insurer);
    // No layout has the exact name "HUMANA SAUDE", so layouts whose name is a prefix of it are
    // offered. With newLayout ticked HUMANA is the default; unticked, HUMANA ANTIGO comes first.
    QTest::newRow("name prefix, new layout") << ins << "HUMANA SAUDE" << "" << true
                                             << "HUMANA,HUMANA ANTIGO,HUMANA 2025" << "";
    QTest::newRow("old layout first when unticked") << ins << "HUMANA SAUDE" << "" << false
                                                    << "HUMANA ANTIGO,HUMANA,HUMANA 2025" << "";
    QTest::newRow("chosen by name") << ins << "HUMANA SAUDE" << "HUMANA 2025" << true
                                    << "HUMANA,HUMANA ANTIGO,HUMANA 2025" << "";
    // Naming a layout that belongs to another source is refused rather than silently replaced by
    // the default.
    QTest::newRow("name of another source") << ins << "HUMANA SAUDE" << "GEAP" << true
        << "HUMANA,HUMANA ANTIGO,HUMANA 2025" << "O layout GEAP não se aplica a este extrato.";
    // Although it starts with "GEAP", this source is offered no layout and the import is refused.
    QTest::newRow("exact name only") << ins << "GEAP SAUDE 2" << "" << true << ""
        << "Não há layout de extrato para a seguradora GEAP SAUDE 2; nada foi importado.";
    QTest::newRow("administrator") << int(LayoutOrigin::Administrator) << "AFFIX" << "" << true
                                   << "AFFIX" << "";
    QTest::newRow("multi-insurer sheet") << int(LayoutOrigin::MultiInsurer) << "" << "" << true
                                         << "ADMS" << "";
}

void TestStatementLayouts::sourceChoosesItsLayouts()
{
    QFETCH(int, origin);
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(bool, newLayout);
    QFETCH(QString, offered);
    QFETCH(QString, refusal);
    ARVO_TEST_DB(t);
    Db& db = t.db();
    // The HUMANA 2025 copy exists in every row, so it appears among the offered Humana layouts,
    // after the built-in ones.
    QVERIFY(copyLayout(db, QStringLiteral("HUMANA"), QStringLiteral("HUMANA 2025"),
                       QStringLiteral("MARIA")).ok());
    auto layouts = layoutsFor(db, LayoutOrigin(origin), source, newLayout);
    QVERIFY(layouts);
    QStringList names;
    for (const LayoutDefinition& d : *layouts)
        names << d.layout.name;
    QCOMPARE(names.join(u','), offered);
    auto choice = chooseLayout(db, LayoutOrigin(origin), source, name, newLayout, false);
    QVERIFY(choice);
    QCOMPARE(choice->refusal, refusal);
    // When nothing is refused and no name is given, the choice is the first layout offered, that
    // is, the default.
    if (refusal.isEmpty())
        QCOMPARE(choice->layout.name, name.isEmpty() ? names.first() : name);
}

void TestStatementLayouts::refusedDefinitions_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no name") << "name" << "Informe o nome do layout.";
    QTest::newRow("name taken") << "taken" << "Já existe um layout com o nome GEAP.";
    QTest::newRow("no source") << "source" << "Informe a seguradora ou administradora a que o layout se aplica.";
    QTest::newRow("no base") << "base" << "Informe a coluna do valor base (uma ou mais, separadas por vírgula).";
    QTest::newRow("administrator match for an insurer")
        << "match" << "Um layout de seguradora não busca a proposta pela administradora.";
    QTest::newRow("installment beyond the rate columns") << "last" << "A última parcela comissionada vai de 0 a 6.";
}

void TestStatementLayouts::refusedDefinitions()
{
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    ARVO_TEST_DB(t);
    Db& db = t.db();
    // Each row spoils one field of an otherwise valid PORTO definition; the final else covers
    // "last", where 7 lies outside the allowed 0 to 6.
    LayoutDefinition d = portoLayout();
    if (change == QLatin1String("name"))
        d.layout.name.clear();
    else if (change == QLatin1String("taken"))
        d.layout.name = QStringLiteral("GEAP");
    else if (change == QLatin1String("source"))
        d.source.clear();
    else if (change == QLatin1String("base"))
        d.layout.baseColumns.clear();
    else if (change == QLatin1String("match"))
        d.layout.match = ProposalMatch::AdministratorProposal;
    else
        d.layout.lastRatedInstallment = 7;
    auto saved = saveLayout(db, d, QStringLiteral("MARIA"));
    QVERIFY(!saved);
    QCOMPARE(saved.error().text(), refusal);
    // A refused save writes nothing: the 10 seeded rows remain and there is no audit row.
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT COUNT(*) FROM layoutsextrato")), QStringList{"10"});
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT COUNT(*) FROM rastro")), QStringList{"0"});
}

// An insurer without a layout in the program: the office maps its statement through the rules,
// the import picks the layout by the insurer's name and writes the exact rows; the layout an
// import used is then kept.
void TestStatementLayouts::newInsurerLayoutImportsExactRowsAndIsKept()
{
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    Db& db = t.db();
    auto saved = saveLayout(db, portoLayout(), QStringLiteral("MARIA"));
    QVERIFY2(saved, qPrintable(saved.ok() ? QString() : saved.error().text()));

    // Sets the production-charge rates. Producer 41 below has debencargos 1, so a charge row is
    // expected: 5 debited on the 100 credit.
    run(db, QStringLiteral("UPDATE parametros SET encPME = 10, encInd = 5"));
    run(db, QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) VALUES (30, 'PORTO', "
                           "'PORTO SAUDE')"));
    run(db, QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido) VALUES "
                           "(40, 'F', 'ANA', 'ANINHA')"));
    run(db, QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, fantasia, debencargos) "
                           "VALUES (41, 'J', 'REPASSE', 'REPASSE', 1)"));
    run(db, QStringLiteral("INSERT INTO produtos (codigo, nome) VALUES (50, 'PLANO')"));
    run(db, QStringLiteral("INSERT INTO seguros_clientes (codigo, nome) VALUES (60, 'JOSE DA SILVA')"));
    // Proposal P500 / contract C500 pays 10% on installments 1 to 6, with seller 40, producer 41
    // and insurer 30 ("PORTO SAUDE").
    run(db, QStringLiteral("INSERT INTO seguros (codigo, segurado, produto, proposta, contrato, "
                           "seguradora, vendedor, producao, com1, com2, com3, com4, com5, com6, "
                           "produtor, tipo) VALUES (70, 60, 50, 'P500', 'C500', 30, 40, "
                           "'2024/01/02', 10, 10, 10, 10, 10, 10, 41, '02')"));
    const QString path = writePorto(dir, {
        {QStringLiteral("PS-P500 "), 1, 600, 400, 800},   // credit on both bases summed
        {QStringLiteral("PS-P500"), 4, 500, 0, 400},      // beyond the layout's installments
        {QStringLiteral("PS-X999"), 1, 100, 0, 90},       // no such proposal
        {QStringLiteral("P777"), 1, 100, 0, 90},          // no prefix: the key is kept whole
    });

    StatementImportForm form;
    form.insurer = QStringLiteral("PORTO SAUDE");
    form.fileName = path;
    form.paymentDate = QStringLiteral("15/05/2024");
    form.user = QStringLiteral("MARIA");
    // The form names only the insurer; preparation must find PORTO because its source is "PORTO
    // SAUDE".
    auto prepared = prepareStatementImport(db, form);
    QVERIFY(prepared);
    QCOMPARE(prepared->refusal, QString());
    QCOMPARE(prepared->request.layout.name, QStringLiteral("PORTO"));
    StatementImportRequest req = prepared->request;
    // A fixed date keeps the written rows the same from run to run.
    req.today = QDate(2024, 5, 20);
    auto out = importStatement(db, req);
    QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()));

    // P500/1 has base 600+400=1000 and paid 800, so a commission is generated. Installment 4 is
    // past lastRatedInstallment 3, and X999 and P777 match no proposal. data_baixa comes from the
    // date column.
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT apolice, parcela, valor_base, valor_doc, "
                                       "data_baixa, nome, obs FROM retorno ORDER BY apolice, parcela")),
             (QStringList{"P500|1|1000|800|2024-05-10|JOSE DA SILVA|COM.GERADA",
                          "P500|4|500|400|2024-05-10|JOSE DA SILVA|NÃO COMISSIONÁVEL",
                          "P777|1|100|90|2024-05-10|JOSE DA SILVA|NÃO LOC.",
                          "X999|1|100|90|2024-05-10|JOSE DA SILVA|NÃO LOC."}));
    // The credit is 10% of the base 1000, giving 100, not 10% of the paid 800. The charge row
    // debits 5 on it. Only the credit row carries the file name as docorigem.
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT producao, parcelas, seguradora, vendedor, repasse, "
                                       "premio, comissao, credito, debito, historico, apolice, "
                                       "proposta, docorigem FROM conta_produtor ORDER BY historico")),
             (QStringList{"70|1|30|40|41|100|5|0|5|Encargos de produção|C500|P500|",
                          "70|1|30|40|41|1000|10|100|0|Pgto Com. Parc. 1|C500|P500|porto.xlsx"}));
    // Both P500 lines become receivables, installment 4 included: valor is the base, liquido and
    // valorpago are the paid amount, and pgto is the form's payment date.
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT cliente, doc, nf, parc, valor, liquido, valorpago, "
                                       "pgto, producao FROM docreceber ORDER BY parc")),
             (QStringList{"30|P500|P500|1|1000|800|800|2024-05-15|70",
                          "30|P500|P500|4|500|400|400|2024-05-15|70"}));
    // The audit text is "Baixar " followed by the layout's auditName, with the file name as obs.
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT historico, obs FROM rastro WHERE rotina = 'Retorno'")),
             QStringList{"Baixar Porto|porto.xlsx"});

    // The import counted as a use of the layout, which now stays.
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT importacoes FROM layoutsextrato WHERE nome = 'PORTO'")),
             QStringList{"1"});
    // Refused because importacoes is now 1.
    const auto refused = deleteLayout(db, QStringLiteral("PORTO"), QStringLiteral("MARIA"));
    QVERIFY(!refused);
    QCOMPARE(refused.error().text(),
             QStringLiteral("O layout PORTO já foi usado em importações e não pode ser excluído."));
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT COUNT(*) FROM layoutsextrato WHERE nome = 'PORTO'")),
             QStringList{"1"});
    // Imports made before layouts were counted are known by their audit row.
    run(db, QStringLiteral("INSERT INTO rastro (rotina, operacao, historico) VALUES ('Retorno', "
                           "'I', 'Baixar MEDPLAN')"));
    // MEDPLAN has no counted import, yet the audit row "Baixar MEDPLAN" marks it as used, so
    // deletion is refused.
    QVERIFY(!deleteLayout(db, QStringLiteral("MEDPLAN"), QStringLiteral("MARIA")));
}

void TestStatementLayouts::copiedUnusedLayoutIsDeletedWithAudit()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    const QString user = QStringLiteral("MARIA");
    auto copy = copyLayout(db, QStringLiteral("GEAP"), QStringLiteral("GEAP 2025"), user);
    QVERIFY(copy);
    // The copy keeps the columns and the rules kept in code; its audit text is its own.
    QCOMPARE(copy->layout.id, LayoutId::Geap);
    QCOMPARE(copy->layout.baseColumns, (QList<int>{13, 16}));
    QCOMPARE(copy->layout.auditName, QStringLiteral("GEAP 2025"));
    LayoutDefinition changed = *copy;
    // Changing keyColumn from 5 to 6 is audited as "colchave 5>6".
    changed.layout.keyColumn = 6;
    QVERIFY(saveLayout(db, changed, user));
    QVERIFY(deleteLayout(db, QStringLiteral("GEAP 2025"), user));
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT operador, rotina, operacao, historico, obs FROM rastro")),
             (QStringList{"MARIA|LAYOUT EXTRATO|I|GEAP 2025|CÓPIA DE GEAP",
                          "MARIA|LAYOUT EXTRATO|A|GEAP 2025|colchave 5>6",
                          "MARIA|LAYOUT EXTRATO|E|GEAP 2025|LAYOUT EXCLUÍDO"}));
    // After the copy is deleted, only the 10 seeded layouts remain.
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT COUNT(*) FROM layoutsextrato")), QStringList{"10"});
}

// From one installation to another with the command-line tool: what arrives is what left.
void TestStatementLayouts::exportImportRoundTrip()
{
    ARVO_TEST_DB(from);
    ARVO_TEST_DB(to);
    QTemporaryDir dir;
    // firstRow changes from 24 to 30, which the destination's audit later shows as "linhainicial
    // 24>30".
    LayoutDefinition changedGeap = *findLayout(from.db(), QStringLiteral("GEAP")).value();
    changedGeap.layout.firstRow = 30;
    QVERIFY(saveLayout(from.db(), changedGeap, QStringLiteral("MARIA")));
    QVERIFY(saveLayout(from.db(), portoLayout(), QStringLiteral("MARIA")));
    const QString file = dir.filePath(QStringLiteral("layouts.json"));
    // Each run targets one test database on the shared server, so export and import move data
    // between two separate databases.
    auto arvo = [](const test::TestDatabase& t, const QStringList& args) {
        return runArvo(QStringList{"layouts", "--socket", test::serverSocket(), "--database",
                                   t.name()} + args);
    };
    QCOMPARE(arvo(from, {"--export", file}),
             QStringLiteral("layouts exportados para %1\n").arg(file));
    // PORTO is new, and all 10 seeded layouts count as altered, including HUMANA, which is audited
    // as "SEM ALTERAÇÃO".
    QCOMPARE(arvo(to, {"--import", file, "--operator", "JOAO"}),
             QStringLiteral("criados: 1\nalterados: 10\n"));

    auto definitions = [](Db& db) {
        QList<QVariantMap> out;
        const QList<LayoutDefinition> layouts = listLayouts(db).value();
        for (const LayoutDefinition& d : layouts)
            out << layoutColumns(d);
        return out;
    };
    // The layout lists of both databases must match column by column.
    QCOMPARE(definitions(to.db()), definitions(from.db()));
    QCOMPARE(rowsOf(to.db(), QStringLiteral("SELECT operacao, historico, obs FROM rastro WHERE "
                                            "historico IN ('PORTO', 'GEAP', 'HUMANA') ORDER BY historico")),
             (QStringList{"A|GEAP|linhainicial 24>30", "A|HUMANA|SEM ALTERAÇÃO",
                          "I|PORTO|IMPORTADO DE layouts.json"}));
    // With no arguments the tool lists each layout with its origin, its source and its use count.
    QVERIFY(arvo(to, {}).contains(QStringLiteral("PORTO\tseguradora PORTO SAUDE\timportações: 0\n")));

    // A document with one bad layout changes nothing.
    auto bad = importLayoutsJson(to.db(), R"({"layoutsextrato": [{"nome": "X", "origem": "S",
        "fonte": "X", "historico": "X", "colbase": "3", "colparcela": 2, "colpago": 4},
        {"nome": "Y", "modo": "Z"}]})", QStringLiteral("JOAO"), QStringLiteral("ruim.json"));
    QVERIFY(!bad);
    QCOMPARE(bad.error().text(), QStringLiteral("Valor inválido na coluna modo do layout: \"Z\"."));
    QCOMPARE(definitions(to.db()).size(), 11);
}

void TestStatementLayouts::previewShowsEachRowAndTheRefusal()
{
    QTemporaryDir dir;
    const QString path = writePorto(dir, {
        {QStringLiteral("PS-P500"), 1, 600, 400, 800},
        {QStringLiteral("PS-P600"), QStringLiteral("UM"), 100, 0, 90},
        {QStringLiteral("PS-P700"), 2, 100, 0, 90},
    });
    // A preview works on the sheet alone, with no database.
    auto sheet = readSheet(path);
    QVERIFY(sheet);
    const StatementPreview p = previewStatement(*sheet, portoLayout().layout, QStringLiteral("porto.xlsx"));
    // Five rows: the title, the headings and three lines.
    QCOMPARE(p.cells.size(), 5);
    // cells is indexed from zero ([2][2] is row 3, column 3) and holds the raw key with its
    // prefix; fields is keyed by sheet column number.
    QCOMPARE(p.cells[2][2], QStringLiteral("PS-P500"));
    QCOMPARE(p.fields.value(3), QStringLiteral("Chave"));
    // Column 7 is labelled "Base" because it is the second base column.
    QCOMPARE(p.fields.value(7), QStringLiteral("Base"));
    QCOMPARE(p.lines.size(), 3);
    QVERIFY(p.lines[0].line);
    QCOMPARE(p.lines[0].line->key, QStringLiteral("P500"));
    // Base 600 + 400.
    QCOMPARE(p.lines[0].line->base, 1000.0);
    QCOMPARE(p.lines[0].line->date, std::optional<QDate>(QDate(2024, 5, 10)));
    // "UM" is not an installment number: that line has no parsed line, and its problem names row
    // 4, column 5.
    QVERIFY(!p.lines[1].line);
    QVERIFY2(p.lines[1].problem.contains(QStringLiteral("linha 4, coluna 5")), qPrintable(p.lines[1].problem));
    // A bad line does not stop the lines after it from being read.
    QVERIFY(p.lines[2].line);
    // The whole file is refused with the import's own message.
    QCOMPARE(p.refusal, p.lines[1].problem);
    // A refused preview counts no importable lines.
    QCOMPARE(p.lineCount, 0);
}

QTEST_GUILESS_MAIN(TestStatementLayouts)
#include "tst_statement_layouts.moc"
