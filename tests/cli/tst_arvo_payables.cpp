/*
 * Exercises the `late-charges` and `report payables` commands of the built `arvo` binary as a
 * subprocess. The database is seeded through the payables fixture with creditors, bills and
 * settlements. `arvoRun` starts the binary with the server socket and database name, waits up to
 * 60 seconds, and returns the exit code, the trimmed stdout and the raw stderr. `runLateCharges`
 * wraps it for the single command whose count line the first test compares exactly. The second
 * test settles one bill and then checks a PDF through `pdftotext`, an xlsx file and a refused
 * option.
 */
#include "finance/Payables.h"
#include "finance/ReceivablesQuery.h"
#include "tests/finance/PayablesFixture.h"
#include "tests/support/TestDatabase.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;
using namespace arvo::test;

namespace {

struct Ran
{
    int code = -1;
    QString out;
    QString err;
};

Ran arvoRun(const test::TestDatabase& t, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(ARVO_BINARY_DIR "/cli/arvo"),
            QStringList{"--socket", test::serverSocket(), "--database", t.name()} + args);
    p.waitForFinished(60000);
    // Stdout is trimmed so callers can compare a whole one-line summary with `QCOMPARE`. Stderr is
    // kept as is and only searched.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(p.readAllStandardError())};
}

QString runLateCharges(const test::TestDatabase& t)
{
    const Ran r = arvoRun(t, {"late-charges"});
    // A failed run stops the whole test binary here, since the callers only get the output string
    // back and could not tell a failure apart.
    if (r.code != 0)
        qFatal("arvo late-charges: %s", qPrintable(r.err));
    return r.out;
}

} // namespace

class TestArvoPayables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lateChargeCommandChangesNothingTwice();
    void reportCommand();
};

void TestArvoPayables::lateChargeCommandChangesNothingTwice()
{
    ARVO_TEST_DB(t);
    const QDate today = serverToday(t.db()).value();
    const qint64 f = addCreditor(t.db(), QStringLiteral("ALUGUEL"));
    addBill(t.db(), {f, QStringLiteral("A1"), today.addDays(-10), 1000, 3, 2});
    addBill(t.db(), {f, QStringLiteral("A2"), today.addDays(-3), 200, 1, 0});
    addBill(t.db(), {f, QStringLiteral("A3"), today.addDays(5), 300, 1, 0});
    // Three bills are added: one due 10 days ago, one 3 days ago and one in 5 days. The first run
    // alters 3 documents, and an immediate second run must alter none.
    QCOMPARE(runLateCharges(t), QStringLiteral("documentos alterados: 3"));
    QCOMPARE(runLateCharges(t), QStringLiteral("documentos alterados: 0"));
    // A document that stops being overdue (its due date moved) is reset on the next run.
    QVERIFY(t.db().exec(QStringLiteral("UPDATE docpagar SET vencto = vencto + INTERVAL 30 DAY "
                                       "WHERE doc = 'A2'")));
    // Moving A2's due date 30 days ahead makes the next run touch only that document. Its
    // `valoratraso` is back to 200, the amount it was added with.
    QCOMPARE(runLateCharges(t), QStringLiteral("documentos alterados: 1"));
    QCOMPARE(value(t.db(), QStringLiteral("SELECT valoratraso FROM docpagar WHERE doc = 'A2'"))
                 .toDouble(),
             200.0);
}

void TestArvoPayables::reportCommand()
{
    ARVO_TEST_DB(t);
    const qint64 f = addCreditor(t.db(), QStringLiteral("GRÁFICA ÁGIL"));
    const qint64 cod = addBill(t.db(), {f, QStringLiteral("G1"), QDate(2024, 1, 10), 300, 0, 0});
    addBill(t.db(), {f, QStringLiteral("G2"), QDate(2024, 1, 20), 200, 0, 0});
    // G1 is paid on 12/01/2024 with 310, of which 10 is interest. G2 stays open, so the paid
    // report below finds one document liquidated at 310,00 and the open report one document.
    PayableSettlement s = paying(cod, 310, QDate(2024, 1, 12));
    s.juros = 10;
    QVERIFY(settlePayable(t.db(), s, QStringLiteral("ANA")));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("pagos.pdf"));
    // The paid window covers all of January 2024 and the creditor filter uses the accented name
    // exactly as registered.
    const Ran paid = arvoRun(t, {"report", "payables", "--option", "geral", "--paid",
                                 "01/01/2024:31/01/2024", "--creditor", "GRÁFICA ÁGIL", "--pdf", pdf});
    QVERIFY2(paid.code == 0, qPrintable(paid.err));
    QVERIFY(paid.out.contains(QStringLiteral("documentos: 1")));
    QVERIFY(paid.out.contains(QStringLiteral("liquidados: 310,00")));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(30000);
    const QString body = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY(body.contains(QStringLiteral("Documentos Pagos em 01/01/2024 à 31/01/2024")));
    QVERIFY(body.contains(QStringLiteral("VELMOR FINANCEIRO")));

    const QString xlsx = dir.filePath(QStringLiteral("abertos.xlsx"));
    const Ran open = arvoRun(t, {"report", "payables", "--option", "em-aberto", "--xlsx", xlsx});
    QVERIFY2(open.code == 0, qPrintable(open.err));
    QVERIFY(open.out.contains(QStringLiteral("documentos: 1")));
    QVERIFY(QFileInfo(xlsx).size() > 0);

    // `todas` is not accepted for payables. The command must fail and ask for `--option` on
    // stderr.
    const Ran refused = arvoRun(t, {"report", "payables", "--option", "todas", "--pdf", pdf});
    QVERIFY(refused.code != 0);
    QVERIFY(refused.err.contains(QStringLiteral("Informe --option")));
}

QTEST_GUILESS_MAIN(TestArvoPayables)
#include "tst_arvo_payables.moc"
