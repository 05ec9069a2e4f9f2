/*
 * Runs the built `arvo` binary's `individual-receivables` command against a test database and
 * checks three things: the exit code, a text fragment in the output, and how many `docreceber`
 * rows exist afterwards. Before starting the process, each data row seeds one commission rule in
 * `com_prod_filial` and one proposal in `seguros`. The rule's insurer, seller, product and type
 * equal the proposal's, which is what the command works from.
 */
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QTest>

using namespace arvo;

class TestArvoIndividualReceivables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheMissingInstallments_data();
    void writesTheMissingInstallments();
};

void TestArvoIndividualReceivables::writesTheMissingInstallments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("output");
    // The only seeded proposal has code 1, so `--all` and `--proposal 1` both write the same 22
    // installments.
    QTest::newRow("all") << QStringList{"--all"} << 0 << 22 << "parcelas gravadas: 22";
    QTest::newRow("one proposal") << QStringList{"--proposal", "1"} << 0 << 22 << "parcelas gravadas: 22";
    // A rejected run is expected to leave the table at 0 rows. Nothing may be written before the
    // command fails on its input.
    QTest::newRow("unknown proposal") << QStringList{"--proposal", "99"} << 1 << 0 << "não encontrada";
    QTest::newRow("neither option") << QStringList{} << 1 << 0 << "--proposal";
}

void TestArvoIndividualReceivables::writesTheMissingInstallments()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(int, rows);
    QFETCH(QString, output);
    ARVO_TEST_DB(t);
    QVERIFY(t.db().execRaw(QStringLiteral(
        "INSERT INTO com_prod_filial (seguradora, vendedor, filial, produto, com1, com2, com3, "
        "com4, com5, com6, tipo, adma) VALUES (7, 1, 1, 3, 0, 0, 40, 5, 0, 0, '02', 0)")));
    QVERIFY(t.db().execRaw(QStringLiteral(
        "INSERT INTO seguros (segurado, produto, proposta, seguradora, vendedor, vlrcomissionado, "
        "producao, efetivacao, tipo) VALUES (1, 3, 'C-1', 7, 1, 450, '2024/01/02', '2024/01/31', '02')")));

    QProcess p;
    p.start(QStringLiteral(ARVO_BINARY_DIR "/cli/arvo"),
            QStringList{"--socket", test::serverSocket(), "--database", t.name(),
                        "individual-receivables"} + args);
    QVERIFY(p.waitForFinished(60000));
    // Both streams are joined so the expected text is found whether it arrives as a normal message
    // or as an error.
    const QString all = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY2(all.contains(output), qPrintable(all));
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber"))->toInt(), rows);
}

QTEST_GUILESS_MAIN(TestArvoIndividualReceivables)
#include "tst_arvo_individual_receivables.moc"
