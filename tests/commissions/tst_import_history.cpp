/*
 * Tests listing and undoing statement imports, both through the library and through the
 * command-line tool. setUp gives an office three proposals, open receivables for P1 and P2, a
 * first import that pays P3, and a second request that is prepared but not yet run. snapshot reads
 * every row of the four tables an import writes, so an undo can be compared with the earlier state
 * row for row. The cases check that undo restores those tables in both layout modes, that undo is
 * refused while a later payment run, a manual change or a later import depends on the import, that
 * a connection killed mid-undo leaves the import in place, and that the CLI refuses a re-import,
 * lists runs and undoes one.
 */
#include "commissions/ImportHistory.h"
#include "commissions/ImportUndo.h"
#include "commissions/PaymentRun.h"
#include "commissions/StatementImport.h"
#include "tests/commissions/ImportFixture.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;
using namespace arvo::test;

namespace {

/// Every row of the tables an import writes, in key order, one text a row.
QStringList snapshot(Db& db)
{
    return test::snapshot(db, {"conta_produtor", "docreceber", "retorno", "financeiro"});
}

/// An office with two proposals and their open receivables, after a first import: the state
/// the import under test starts from.
struct Scene
{
    QTemporaryDir dir;
    Office o;
    StatementLayout layout;
    StatementImportRequest second; ///< P1 and P2 parc 1 and a key no proposal has
};

void setUp(Db& db, Scene& s, LayoutId layout)
{
    // The Medplan layout gets a MEDPLAN office; every other layout gets AMIL.
    s.o = office(db, layout == LayoutId::Medplan ? QStringLiteral("MEDPLAN") : QStringLiteral("AMIL"));
    s.layout = layoutById(layout);
    for (const char* number : {"P1", "P2", "P3"})
        proposal(db, s.o, QLatin1String(number));
    expected(db, s.o, QStringLiteral("P1"), 1, 90);
    expected(db, s.o, QStringLiteral("P2"), 1, 95);
    // This first import becomes run 1; P3 has a proposal but no receivable.
    imported(db, request(s.layout, s.o,
                         statement(s.dir, s.layout, {{QStringLiteral("P3"), 1}}, QStringLiteral("a.xlsx"))));
    // Only built here, so each test decides when it runs; P9 matches no proposal.
    s.second = request(s.layout, s.o,
                       statement(s.dir, s.layout,
                                 {{QStringLiteral("P1"), 1}, {QStringLiteral("P2"), 1},
                                  {QStringLiteral("P9"), 1}},
                                 QStringLiteral("b.xlsx")));
}

// Socket and database are appended, so callers pass only the command; stdout and stderr come back
// joined.
QString arvoOutput(const test::TestDatabase& t, QStringList args, int* exitCode)
{
    QProcess p;
    args << QStringLiteral("--socket") << test::serverSocket() << QStringLiteral("--database") << t.name();
    p.start(QStringLiteral(ARVO_BINARY_DIR "/cli/arvo"), args);
    // On timeout, *exitCode is left untouched, so callers preset it.
    if (!p.waitForFinished(120000))
        return QStringLiteral("timed out");
    *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace

class TestImportHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void undoRestoresEveryTable_data();
    void undoRestoresEveryTable();
    void undoRefusedWhenSomethingDependsOnIt_data();
    void undoRefusedWhenSomethingDependsOnIt();
    void killedConnectionDuringUndoLeavesTheImport();
    void commandLineWarnsListsAndUndoes();
};

void TestImportHistory::undoRestoresEveryTable_data()
{
    QTest::addColumn<int>("layout");
    // The row names follow the Scene modes: Qualicorp replaces the receivables, Medplan settles
    // them.
    QTest::newRow("replace mode") << int(LayoutId::Qualicorp);
    QTest::newRow("settle mode") << int(LayoutId::Medplan);
}

// Undo puts the ledger, the receivables, retorno and the cash rows back exactly as they were,
// keeps the run's audit rows and adds one.
void TestImportHistory::undoRestoresEveryTable()
{
    QFETCH(int, layout);
    ARVO_TEST_DB(t);
    Db& db = t.db();
    Scene s;
    setUp(db, s, LayoutId(layout));
    const QStringList before = snapshot(db);
    const int audits = count(db, QStringLiteral("SELECT COUNT(*) FROM rastro"));

    auto out = importStatement(db, s.second);
    QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()));
    // P1 and P2 match open receivables and give two credits and two charges; P9 is the one line
    // without a match.
    QCOMPARE(out->credits, 2);
    QCOMPARE(out->charges, 2);
    QVERIFY(snapshot(db) != before);
    auto run = importRun(db, out->run);
    QVERIFY(run && run->has_value());
    // State 'C' after the import; after the undo, 'D'.
    QCOMPARE((*run)->state, QLatin1Char('C'));
    QCOMPARE((*run)->outcomes.value(kCommissionWritten), 2);
    QCOMPARE((*run)->outcomes.value(kNotFound), 1);
    auto lines = importLines(db, out->run);
    QCOMPARE(lines->size(), qsizetype(3));
    // The lines keep file order, so P9 is the third and is the one not found.
    QCOMPARE((*lines)[2]["resultado"].toString(), kNotFound);
    QVERIFY((*lines)[0]["producao"].toInt() > 0);
    const int importAudits = count(db, QStringLiteral("SELECT COUNT(*) FROM rastro"));

    auto undone = undoImport(db, out->run, QStringLiteral("JOAO"));
    QVERIFY2(undone, qPrintable(undone.ok() ? QString() : undone.error().text()));
    QVERIFY(undone->retornoRestored);
    QCOMPARE(snapshot(db), before);
    // The import added audit rows; the undo keeps them and adds exactly one, an 'E' row naming
    // JOAO and the run.
    QVERIFY(importAudits > audits);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM rastro")), importAudits + 1);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM rastro WHERE operacao = 'E' AND "
                                      "operador = 'JOAO' AND historico = 'Desfazer Importação Nº %1'")
                           .arg(out->run)),
             1);
    QCOMPARE((*importRun(db, out->run))->state, QLatin1Char('D'));
    // A second undo of the same run is refused with its own message.
    auto again = undoImport(db, out->run, QStringLiteral("JOAO"));
    QVERIFY(!again);
    QCOMPARE(again.error().message, QStringLiteral("A importação Nº %1 já foi desfeita.").arg(out->run));
    // The first import can be undone in turn, down to the office as it was set up.
    QVERIFY(undoImport(db, out->run - 1, QStringLiteral("JOAO")));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE pgto IS NULL")), 2);
}

void TestImportHistory::undoRefusedWhenSomethingDependsOnIt_data()
{
    QTest::addColumn<QString>("later");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a payment run paid its credits")
        << "payment" << "o pagamento de comissão de 31/05/2024 a REPASSE incluiu créditos dela";
    QTest::newRow("a receivable settled again by hand")
        << "by hand" << "o título a receber da proposta P2, parcela 1, foi alterado depois dela";
    QTest::newRow("a later import of the same installments")
        << "import" << "a importação Nº 3 (b.xlsx, ";
}

void TestImportHistory::undoRefusedWhenSomethingDependsOnIt()
{
    QFETCH(QString, later);
    QFETCH(QString, reason);
    ARVO_TEST_DB(t);
    Db& db = t.db();
    Scene s;
    setUp(db, s, LayoutId::Medplan);
    // setUp's import is run 1, so this run is 2 and a later import would be 3, matching the "Nº 3"
    // reason.
    const int run = imported(db, s.second);
    if (later == QLatin1String("payment")) {
        PaymentRunRequest pay;
        pay.filter.start = QDate(2024, 5, 1);
        pay.filter.end = QDate(2024, 5, 31);
        pay.paymentDate = QDate(2024, 5, 31);
        pay.record = true;
        pay.contaCaixa = QStringLiteral("00001");
        pay.user = QStringLiteral("MARIA");
        // Pays May 2024 and records it; the callback ignores its arguments.
        auto paid = runPaymentStatements(db, pay, {}, [](const QString&, const Rows&) { return Status(); });
        QVERIFY2(paid && paid->recorded, qPrintable(paid.ok() ? QString() : paid.error().text()));
    } else if (later == QLatin1String("by hand")) {
        // Changes P2's receivable directly, as a manual settlement would.
        QVERIFY(db.exec(QStringLiteral("UPDATE docreceber SET valorpago = 95, pgto = '2024/06/01' "
                                       "WHERE doc = 'P2'")));
    } else {
        imported(db, s.second);
    }
    // Taken after the dependent change, so the refused undo must leave even that change untouched.
    const QStringList state = snapshot(db);

    auto undone = undoImport(db, run, QStringLiteral("JOAO"));
    QVERIFY(!undone);
    QVERIFY2(undone.error().message.startsWith(
                 QStringLiteral("A importação Nº %1 não pode ser desfeita: ").arg(run)),
             qPrintable(undone.error().message));
    QVERIFY2(undone.error().message.contains(reason), qPrintable(undone.error().message));
    QCOMPARE(snapshot(db), state);
    QCOMPARE((*importRun(db, run))->state, QLatin1Char('C'));
    if (later == QLatin1String("import")) {
        // Once the later import is undone, nothing stands in the way.
        QVERIFY(undoImport(db, run + 1, QStringLiteral("JOAO")));
        QVERIFY(undoImport(db, run, QStringLiteral("JOAO")));
    }
}

// The server drops the connection in the middle of the undo: nothing of it stays.
void TestImportHistory::killedConnectionDuringUndoLeavesTheImport()
{
    ARVO_TEST_DB(t);
    Scene s;
    setUp(t.db(), s, LayoutId::Qualicorp);
    const int run = imported(t.db(), s.second);
    const QStringList after = snapshot(t.db());
    // The undo runs on a second connection, so the first can kill it while it works.
    auto seat = t.connectAgain(QStringLiteral("seat1"));
    QVERIFY(seat);
    const int id = seat->scalar(QStringLiteral("SELECT CONNECTION_ID()"))->toInt();
    auto undone = undoImport(*seat, run, QStringLiteral("JOAO"), false,
                             [&](qint64 done, qint64, const QString&) {
                                 // Kills the seat once progress reports two steps done, which is
                                 // partway through the undo.
                                 if (done == 2)
                                     (void)t.db().exec(QStringLiteral("KILL CONNECTION %1").arg(id));
                             });
    QVERIFY(!undone);
    QCOMPARE(snapshot(t.db()), after);
    QCOMPARE((*importRun(t.db(), run))->state, QLatin1Char('C'));
    QVERIFY(waitUntilEnded(t.db(), id)); // the killed seat holds the import lock until then
    QVERIFY(undoImport(t.db(), run, QStringLiteral("JOAO")));
}

// The same file twice is refused without --again; the runs are listed; the last one undone.
void TestImportHistory::commandLineWarnsListsAndUndoes()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    Scene s;
    setUp(db, s, LayoutId::Qualicorp);
    // This is the CLI form of the second statement, b.xlsx.
    const QStringList import{QStringLiteral("import-statement"), QStringLiteral("--administrator"),
                             QStringLiteral("QUALICORP"), QStringLiteral("--file"), s.second.filePath,
                             QStringLiteral("--date"), QStringLiteral("15/05/2024"),
                             QStringLiteral("--operator"), QStringLiteral("MARIA")};
    int code = -1;
    QString out = arvoOutput(t, import, &code);
    QCOMPARE(code, 0);
    // The printed number is the new run, 2, since setUp's import is 1.
    QVERIFY2(out.startsWith(QStringLiteral("importação: 2\n")), qPrintable(out));

    // The same file again is refused, and the message names when and by whom run 2 imported it.
    out = arvoOutput(t, import, &code);
    QCOMPARE(code, 1);
    const QString when = (*importRun(db, 2))->when.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    QCOMPARE(out, QStringLiteral("arvo: Este arquivo já foi importado em %1 por MARIA. Use --again "
                                 "para importá-lo de novo.\n")
                      .arg(when));
    // With --again the file is imported anyway, as run 3.
    out = arvoOutput(t, import + QStringList{QStringLiteral("--again")}, &code);
    QCOMPARE(code, 0);
    QVERIFY2(out.startsWith(QStringLiteral("importação: 3\n")), qPrintable(out));

    out = arvoOutput(t, {QStringLiteral("imports"), QStringLiteral("--month"), QStringLiteral("05/2024")}, &code);
    QCOMPARE(code, 0);
    const QStringList listed = out.trimmed().split(u'\n');
    QCOMPARE(listed.size(), 3);
    // Newest first: run 3 leads, and its installments were already credited by run 2.
    QVERIFY2(listed[0].startsWith(QStringLiteral("3  ")), qPrintable(listed[0]));
    QVERIFY2(listed[0].contains(QStringLiteral("MARIA  b.xlsx  QUALICORP  pgto 15/05/2024  linhas 3")),
             qPrintable(listed[0]));
    QVERIFY2(listed[0].contains(QStringLiteral("JÁ CREDITADA 2")), qPrintable(listed[0]));
    QVERIFY2(listed[0].endsWith(QStringLiteral("concluída")), qPrintable(listed[0]));
    // No run falls in June, so only the empty message prints.
    out = arvoOutput(t, {QStringLiteral("imports"), QStringLiteral("--month"), QStringLiteral("06/2024")}, &code);
    QCOMPARE(out, QStringLiteral("nenhuma importação\n"));

    const QStringList state = snapshot(db);
    // A dry run reports a simulation and leaves every table as it was.
    out = arvoOutput(t, {QStringLiteral("undo-import"), QStringLiteral("--last"), QStringLiteral("--dry-run")}, &code);
    QCOMPARE(code, 0);
    QVERIFY2(out.contains(QStringLiteral("simulação: nada foi desfeito")), qPrintable(out));
    QCOMPARE(snapshot(db), state);
    // Run 2 cannot be undone while run 3 covers the same installments.
    out = arvoOutput(t, {QStringLiteral("undo-import"), QStringLiteral("--id"), QStringLiteral("2")}, &code);
    QCOMPARE(code, 1);
    QVERIFY2(out.startsWith(QStringLiteral("arvo: A importação Nº 2 não pode ser desfeita: a "
                                           "importação Nº 3 (b.xlsx, ")),
             qPrintable(out));
    // --last picks run 3, which nothing depends on.
    out = arvoOutput(t, {QStringLiteral("undo-import"), QStringLiteral("--last")}, &code);
    QCOMPARE(code, 0);
    QVERIFY2(out.contains(QStringLiteral("importação desfeita")), qPrintable(out));
    QCOMPARE((*importRun(db, 3))->state, QLatin1Char('D'));
}

QTEST_GUILESS_MAIN(TestImportHistory)
#include "tst_import_history.moc"
