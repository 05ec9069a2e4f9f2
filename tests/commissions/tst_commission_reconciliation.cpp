/*
 * Tests the month-end commission reconciliation against a month built by setUpMonth, which sets up
 * three insurers, their proposals, their expected installments and two imported statements.
 * reconcileCommissions is then checked per line, per insurer and for the office, both with a
 * tolerance and strictly for one insurer. A second test adds a payment that no installment
 * expects, then undoes an import and checks that its receivables count as open again. The third
 * test runs the command-line reconcile command and reads the PDF it writes through pdftotext, so
 * the report's visible text is compared.
 */
#include "commissions/CommissionReconciliation.h"
#include "commissions/ImportUndo.h"
#include "tests/commissions/ImportFixture.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QTest>

using namespace arvo;
using namespace arvo::test;

namespace {

/// "insurer|status|doc|parc|expected|received|difference" a line.
QStringList linesOf(const Reconciliation& rec)
{
    // Each line becomes one text with amounts fixed at two decimals, so whole result lists can be
    // compared exactly; the order is the order rec.lines already has.
    QStringList out;
    for (const ReconciliationLine& l : rec.lines)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(l.insurerName, reconciliationStatusText(l.status), l.doc)
                   .arg(l.installment)
                   .arg(l.expected, 0, 'f', 2)
                   .arg(l.received, 0, 'f', 2)
                   .arg(l.difference, 0, 'f', 2);
    return out;
}

// Same two-decimal text for a totals row, with its name first, used for both the per-insurer rows
// and the office row.
QString totalsOf(const ReconciliationTotals& t)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(t.name)
        .arg(t.expected, 0, 'f', 2)
        .arg(t.received, 0, 'f', 2)
        .arg(t.difference, 0, 'f', 2);
}

/// May 2024: ten installments expected from three insurers. HUMANA (its statement replaces the
/// receivables) pays its four, one of them 0.50 short, and sends a line no proposal has;
/// MEDPLAN (its statement settles them) pays three of four in full and one 50.00 short; GEAP
/// sends nothing.
struct Month
{
    // The statement files are written here, so they live exactly as long as the Month that imports
    // them.
    QTemporaryDir dir;
    Office humana;
    Office medplan;
    Office geap;
};

// Proposals and expected installments must exist before the imports run; X9 has no proposal at
// all, so it can only appear as an unexpected line.
void setUpMonth(Db& db, Month& m)
{
    m.humana = office(db, QStringLiteral("HUMANA SAUDE"));
    m.medplan = office(db, QStringLiteral("MEDPLAN"));
    m.geap = office(db, QStringLiteral("GEAP SAUDE"));
    for (const char* n : {"A1", "A2", "A3", "A4"}) {
        proposal(db, m.humana, QLatin1String(n));
        expected(db, m.humana, QLatin1String(n), 1, 100);
    }
    for (const char* n : {"B1", "B2", "B3", "B4"}) {
        proposal(db, m.medplan, QLatin1String(n));
        expected(db, m.medplan, QLatin1String(n), 1, 200);
    }
    for (const char* n : {"C1", "C2"}) {
        proposal(db, m.geap, QLatin1String(n));
        expected(db, m.geap, QLatin1String(n), 1, 300);
    }
    const StatementLayout humana = layoutById(LayoutId::HumanaNew);
    imported(db, request(humana, m.humana,
                         statement(m.dir, humana,
                                   {{QStringLiteral("A1"), 1, 100}, {QStringLiteral("A2"), 1, 100},
                                    {QStringLiteral("A3"), 1, 100}, {QStringLiteral("A4"), 1, 99.5},
                                    {QStringLiteral("X9"), 1, 40}},
                                   QStringLiteral("humana.xlsx"))));
    const StatementLayout medplan = layoutById(LayoutId::Medplan);
    imported(db, request(medplan, m.medplan,
                         statement(m.dir, medplan,
                                   {{QStringLiteral("B1"), 1, 200}, {QStringLiteral("B2"), 1, 200},
                                    {QStringLiteral("B3"), 1, 200}, {QStringLiteral("B4"), 1, 150}},
                                   QStringLiteral("medplan.xlsx"))));
}

// Month is the first of May 2024 and today is fixed in June, so the result does not depend on the
// real clock.
ReconciliationRequest may(double tolerance)
{
    ReconciliationRequest r;
    r.month = QDate(2024, 5, 1);
    r.tolerance = tolerance;
    r.today = QDate(2024, 6, 10);
    return r;
}

} // namespace

class TestCommissionReconciliation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void monthOfThreeInsurers();
    void paidWithoutExpectationAndUndoneImports();
    void commandLineWritesTheReport();
};

void TestCommissionReconciliation::monthOfThreeInsurers()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    Month m;
    setUpMonth(db, m);

    // With tolerance 1.0, A4's shortfall of 100 − 99.50 = 0.50 counts as received, while B4's 200
    // − 150 = 50.00 exceeds it and is reported as underpaid.
    auto rec = reconcileCommissions(db, may(1.0));
    QVERIFY2(rec, qPrintable(rec.ok() ? QString() : rec.error().text()));
    QCOMPARE(linesOf(*rec), QStringList({
        "GEAP SAUDE|Não recebido|C1|1|300.00|0.00|300.00",
        "GEAP SAUDE|Não recebido|C2|1|300.00|0.00|300.00",
        "HUMANA SAUDE|Recebido|A1|1|100.00|100.00|0.00",
        "HUMANA SAUDE|Recebido|A2|1|100.00|100.00|0.00",
        "HUMANA SAUDE|Recebido|A3|1|100.00|100.00|0.00",
        "HUMANA SAUDE|Recebido|A4|1|100.00|99.50|0.50",
        "HUMANA SAUDE|Não esperado|X9|1|0.00|40.00|-40.00",
        "MEDPLAN|Recebido|B1|1|200.00|200.00|0.00",
        "MEDPLAN|Recebido|B2|1|200.00|200.00|0.00",
        "MEDPLAN|Recebido|B3|1|200.00|200.00|0.00",
        "MEDPLAN|Recebido a menor|B4|1|200.00|150.00|50.00",
    }));
    QStringList totals;
    for (const ReconciliationTotals& tt : rec->insurers)
        totals << totalsOf(tt);
    // HUMANA's difference is 0.50, not 400 − 439.50 = −39.50, so X9's −40.00 does not offset
    // shortfalls; the office row likewise sums 600 + 0.50 + 50 = 650.50.
    QCOMPARE(totals, QStringList({"GEAP SAUDE|600.00|0.00|600.00", "HUMANA SAUDE|400.00|439.50|0.50",
                                  "MEDPLAN|800.00|750.00|50.00"}));
    QCOMPARE(totalsOf(rec->office), QStringLiteral("Total do escritório|1800.00|1189.50|650.50"));
    // Seven received: A1–A4 (A4 within tolerance) and B1–B3; B4 is underpaid and is not counted
    // here.
    QCOMPARE(rec->office.counts[int(ReconciliationStatus::Received)], 7);
    // GEAP expects installments but imported nothing, so it is the only insurer missing a
    // statement.
    QCOMPARE(rec->missingStatements, QStringList{QStringLiteral("GEAP SAUDE")});

    // Without a tolerance the 0.50 shortfall is an underpayment; one insurer alone.
    auto strict = reconcileCommissions(db, [&] {
        // Zero tolerance, restricted to HUMANA, leaves five lines (A1–A4 and X9), with A4 at index
        // 3.
        ReconciliationRequest r = may(0);
        r.insurer = m.humana.insurer;
        return r;
    }());
    QVERIFY(strict);
    QCOMPARE(strict->lines.size(), qsizetype(5));
    QCOMPARE(strict->lines[3].status, ReconciliationStatus::Underpaid);
    // HUMANA did import, so restricting to it leaves no statement missing.
    QCOMPARE(strict->missingStatements, QStringList());
}

// A statement that pays an installment nobody expected shows it; an undone import no longer
// counts, and its receivables are expected again.
void TestCommissionReconciliation::paidWithoutExpectationAndUndoneImports()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    Month m;
    setUpMonth(db, m);
    // B5 gets a proposal but no expected installment, so its payment has nothing to match.
    proposal(db, m.medplan, QStringLiteral("B5"));
    const StatementLayout medplan = layoutById(LayoutId::Medplan);
    const int run = imported(db, request(medplan, m.medplan,
                                         statement(m.dir, medplan, {{QStringLiteral("B5"), 1, 60}},
                                                   QStringLiteral("medplan2.xlsx"))));
    auto rec = reconcileCommissions(db, may(1.0));
    QVERIFY(rec);
    QVERIFY(linesOf(*rec).contains(QStringLiteral("MEDPLAN|Não esperado|B5|1|0.00|60.00|-60.00")));
    // B5's line comes last and carries the number of the import that paid it.
    QCOMPARE(rec->lines.last().importRun, run);

    // Undone, the HUMANA import counts no more: its receivables are open again and its
    // statement is missing.
    QVERIFY(undoImport(db, 1, QStringLiteral("JOAO")));
    auto after = reconcileCommissions(db, may(1.0));
    QVERIFY(after);
    // Six not received: C1, C2 and A1–A4 reopened; only B5 stays unexpected, because X9 left with
    // the undone import.
    QCOMPARE(after->office.counts[int(ReconciliationStatus::NotReceived)], 6);
    QCOMPARE(after->office.counts[int(ReconciliationStatus::Unexpected)], 1);
    QCOMPARE(after->missingStatements,
             QStringList({QStringLiteral("GEAP SAUDE"), QStringLiteral("HUMANA SAUDE")}));
}

void TestCommissionReconciliation::commandLineWritesTheReport()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    Month m;
    setUpMonth(db, m);
    const QString pdf = m.dir.filePath(QStringLiteral("conciliacao.pdf"));
    QProcess p;
    // The socket and database name point the CLI at this test's database; the month is given as
    // MM/YYYY.
    p.start(QStringLiteral(ARVO_BINARY_DIR "/cli/arvo"),
            {"reconcile", "--socket", serverSocket(), "--database", t.name(), "--month", "05/2024",
             "--tolerance", "1", "--pdf", pdf});
    QVERIFY(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // On failure, stderr is appended to stdout so the message shows why the CLI exited.
    QVERIFY2(p.exitCode() == 0, qPrintable(out + QString::fromUtf8(p.readAllStandardError())));
    QVERIFY2(out.contains(QStringLiteral("extrato não recebido: GEAP SAUDE\n")), qPrintable(out));
    QProcess text;
    // pdftotext must be on PATH; -layout keeps the report's line structure and "-" sends the text
    // to stdout.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(shown.contains(QStringLiteral("Conciliação de Comissões - 05/2024")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("Extratos não recebidos: GEAP SAUDE")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("Recebido a menor")), qPrintable(shown));
    // The temporary dir is removed with the Month, so ARVO_KEEP_REPORT gives a path to copy the
    // PDF to for inspection.
    if (!qEnvironmentVariableIsEmpty("ARVO_KEEP_REPORT"))
        QFile::copy(pdf, qEnvironmentVariable("ARVO_KEEP_REPORT"));

    // A month written wrong is refused before anything is read.
    p.start(QStringLiteral(ARVO_BINARY_DIR "/cli/arvo"),
            {"reconcile", "--socket", serverSocket(), "--database", t.name(), "--month", "13/2024",
             "--pdf", pdf});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The error may be all of stderr or only its last line after other output, so both shapes are
    // accepted.
    QVERIFY2(err.endsWith(QStringLiteral("\narvo: Mês inválido em --month: 13/2024 (use MM/AAAA).\n")) ||
                 err == QStringLiteral("arvo: Mês inválido em --month: 13/2024 (use MM/AAAA).\n"),
             qPrintable(err));
}

QTEST_GUILESS_MAIN(TestCommissionReconciliation)
#include "tst_commission_reconciliation.moc"
