/*
 * Exercises the PME receivable writer through two entry points: the one-proposal path
 * (loadPmeProposal, then writePmeReceivables) and the batch path (writeAllPmeReceivables). The
 * helpers in the anonymous namespace seed insurers, insured companies, proposals, holders and
 * commission schedules, and storedRows renders docreceber into a compact string for the
 * expectations to match. Each test starts with ARVO_TEST_DB, seeds rows, runs a writer with the
 * fixed context(), then checks installment rows, rastro audit rows, stop messages and counts. Two
 * tests run writers on two seats through test::onSeats, and one takes the receivable named lock
 * directly to watch it from a second connection.
 */
#include "production/PmeReceivables.h"
#include "tests/support/TestDatabase.h"

#include "production/ReceivableLock.h"

#include <QMutex>
#include <QTest>

using namespace arvo;

namespace {

// Stores the name in both nome and fantasia and returns the new row's id, which the proposal uses
// as its seguradora and which storedRows expects in docreceber.cliente.
int addInsurer(Db& db, const QString& name)
{
    db.exec(QStringLiteral("INSERT INTO clientes (nome, fantasia) VALUES (:n, :n)"),
            {{QStringLiteral("n"), name}})
        .value();
    return int(db.lastInsertId().value());
}

/// A PME proposal of the insurer `cia` for the company "ACME LTDA"; returns its code.
int proposalOf(Db& db, int cia, const QString& number, double premium, const QString& effective,
               int holders = 0)
{
    // Every call inserts a fresh insured company with the same name, so two proposals never share
    // a company row, while the audit historico always ends in " ACME LTDA".
    db.exec(QStringLiteral("INSERT INTO seguros_clientes (nome) VALUES ('ACME LTDA')")).value();
    const int company = int(db.lastInsertId().value());
    db.exec(QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, seguradora, "
                           "vendedor, vlrcomissionado, producao, efetivacao, tipo) VALUES "
                           "(:s, 1, :p, :c, 1, :v, '2024/01/02', :e, '01')"),
            {{QStringLiteral("s"), company},
             {QStringLiteral("p"), number},
             {QStringLiteral("c"), cia},
             {QStringLiteral("v"), premium},
             {QStringLiteral("e"), effective}})
        .value();
    const int code = int(db.lastInsertId().value());
    // Each holder row gets favorecido 100, 101, and so on, so `holders` equals 3 adds favorecidos
    // 100 to 102.
    for (int i = 0; i < holders; ++i)
        db.exec(QStringLiteral("INSERT INTO seguros_idclientes (seguro, favorecido) VALUES (:s, :f)"),
                {{QStringLiteral("s"), code}, {QStringLiteral("f"), 100 + i}})
            .value();
    return code;
}

/// An insurer, an insured company and a PME proposal; returns the proposal code.
int addProposal(Db& db, const QString& insurer, double premium, const QString& effective,
                int holders = 0)
{
    const int cia = addInsurer(db, insurer);
    return proposalOf(db, cia, QStringLiteral("PR-%1").arg(cia), premium, effective, holders);
}

// The tipo '01' matches the tipo every proposalOf row gets, and the five commission columns are
// always 100/80/60/40/20; only `vitalicio` ('S' or 'N') varies.
void addSchedule(Db& db, int cia, const QString& vitalicio)
{
    db.exec(QStringLiteral("INSERT INTO com_segur_corretora (seguradora, tipo, com1, com2, com3, "
                           "com4, com5, vitalicio) VALUES (:c, '01', 100, 80, 60, 40, 20, :v)"),
            {{QStringLiteral("c"), cia}, {QStringLiteral("v"), vitalicio}})
        .value();
}

/// "n:valor/liquido" per stored row in installment order, "=valorpago" on a row recorded as
/// received; a row whose shared columns or dates are not what proposal `code` of insurer
/// `cia`, effective on the 10th of January 2024, gives is marked "!".
QString storedRows(Db& db, int cia, int code)
{
    QStringList out;
    const QDate effective(2024, 1, 10);
    const Rows rows = db.select(QStringLiteral("SELECT * FROM docreceber ORDER BY parc")).value();
    for (const Row& r : rows) {
        const int n = r["parc"].toInt();
        QString one = QStringLiteral("%1:%2/%3").arg(n).arg(r["valor"].toDouble(), 0, 'f', 2)
                          .arg(r["liquido"].toDouble(), 0, 'f', 2);
        // A non-null pgto is what marks a row as received; only then is valorpago appended after
        // "=".
        const bool settled = !r["pgto"].isNull();
        if (settled)
            one += QLatin1Char('=') + QString::number(r["valorpago"].toDouble(), 'f', 2);
        // cliente must be the insurer id, not the insured company, and the due date steps one
        // month per installment: for n = 24, 10 Jan 2024 plus 23 months gives 10 Dec 2025.
        const bool shared = r["cliente"].toInt() == cia && r["empresa"].toInt() == 1 &&
                            r["tipo"].toString() == QLatin1String("OU") &&
                            r["producao"].toInt() == code && r["emissao"].toDate() == effective &&
                            r["vencto"].toDate() == effective.addMonths(n - 1);
        // A received row must carry the context's account and a payment date equal to the
        // effective date. An open row must leave both conta and valorpago null.
        const bool received = settled ? r["conta"].toString() == QLatin1String("00002") &&
                                            r["pgto"].toDate() == effective
                                      : r["conta"].isNull() && r["valorpago"].isNull();
        // The expected strings never contain "!", so a single mismatched column or date fails the
        // comparison even when the amounts are right.
        if (!shared || !received)
            one += QLatin1Char('!');
        out << one;
    }
    return out.join(QLatin1Char(' '));
}

/// Installments `from` to `to` expecting `liquido` of `valor`, as storedRows writes them.
QString span(int from, int to, double valor, double liquido)
{
    // For example, span(2, 3, 1000, 1000) gives "2:1000.00/1000.00 3:1000.00/1000.00", the same
    // layout storedRows produces for rows without payment.
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << QStringLiteral("%1:%2/%3").arg(n).arg(valor, 0, 'f', 2).arg(liquido, 0, 'f', 2);
    return out.join(QLatin1Char(' '));
}

// Every test passes this same context. bankAccount is the conta that storedRows and the Bradesco
// test expect on received rows, and user is the operador expected in rastro.
PmeRunContext context()
{
    PmeRunContext c;
    c.user = QStringLiteral("MARIA");
    c.bankAccount = QStringLiteral("00002");
    c.today = QDate(2024, 6, 1);
    return c;
}

} // namespace

// Each foo_data slot supplies rows that QTest feeds one at a time into the slot foo of the same
// name.
class TestPmeReceivables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bradescoWritesTwentyFourRows();
    void secondRunWritesNothing();
    void stopsAtTheFirstInstallmentWithoutAmount();
    void hapvidaCountsLives_data();
    void hapvidaCountsLives();
    void twoSeatsAtOnceWriteEachInstallmentOnce();
    void bothPathsStoreTheRowsOfEveryRule_data();
    void bothPathsStoreTheRowsOfEveryRule();
    void percentSignsInNumbers_data();
    void percentSignsInNumbers();
    void twoWritersNeverWriteAnInstallmentTwice_data();
    void twoWritersNeverWriteAnInstallmentTwice();
};

void TestPmeReceivables::bradescoWritesTwentyFourRows()
{
    ARVO_TEST_DB(t);
    const int code = addProposal(t.db(), QStringLiteral("BRADESCO"), 1000.0, QStringLiteral("2024/01/10"));
    auto p = loadPmeProposal(t.db(), code);
    // Both the load result and the optional inside it must hold before the proposal is
    // dereferenced below.
    QVERIFY(p && p->has_value());
    auto out = writePmeReceivables(t.db(), **p, context());
    // error() is read only when the result failed, so the message is built only for a failing
    // call.
    QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()));
    QCOMPARE(out->written, 24);
    QVERIFY(out->stopMessage.isEmpty());

    auto rows = t.db().select(QStringLiteral("SELECT * FROM docreceber ORDER BY parc"));
    QVERIFY(rows);
    QCOMPARE(rows->size(), qsizetype(24));
    const Row& first = (*rows)[0];
    QCOMPARE(first["tipo"].toString(), QStringLiteral("OU"));
    QCOMPARE(first["doc"].toString(), (**p).number);
    QCOMPARE(first["producao"].toInt(), code);
    QCOMPARE(first["empresa"].toInt(), 1);
    QCOMPARE(first["emissao"].toDate(), QDate(2024, 1, 10));
    // Only the first installment is stored as received: its valorpago is the full premium, paid on
    // the effective date into the context's account.
    QCOMPARE(first["valorpago"].toDouble(), 1000.0);
    QCOMPARE(first["conta"].toString(), QStringLiteral("00002"));
    QCOMPARE(first["pgto"].toDate(), QDate(2024, 1, 10));
    QCOMPARE(first["vencto"].toDate(), QDate(2024, 1, 10));
    // Installments 2 and 3 keep the whole premium as liquido, installments 4 and 5 drop to 520,
    // and installments 6 to 24 drop to 20, matching the Bradesco row of the data table.
    QCOMPARE((*rows)[1]["liquido"].toDouble(), 1000.0);
    QVERIFY((*rows)[1]["pgto"].isNull());
    QCOMPARE((*rows)[4]["liquido"].toDouble(), 520.0);
    QCOMPARE((*rows)[5]["liquido"].toDouble(), 20.0);
    // The last due date is the effective date plus 23 months.
    QCOMPARE((*rows)[23]["vencto"].toDate(), QDate(2025, 12, 10));

    // Ordering by obs is textual, so "Parc: 10" sorts before "Parc: 2", but "Parc: 1" still comes
    // first and row 0 belongs to installment 1.
    auto audit = t.db().select(QStringLiteral("SELECT * FROM rastro ORDER BY obs"));
    QVERIFY(audit);
    QCOMPARE(audit->size(), qsizetype(24));
    QCOMPARE((*audit)[0]["rotina"].toString(), QStringLiteral("DOC. RECEBER"));
    QCOMPARE((*audit)[0]["operacao"].toString(), QStringLiteral("I"));
    QCOMPARE((*audit)[0]["operador"].toString(), QStringLiteral("MARIA"));
    QCOMPARE((*audit)[0]["historico"].toString(), QStringLiteral("P: ") + (**p).number + " ACME LTDA");
    QCOMPARE((*audit)[0]["valor"].toDouble(), 1000.0);
    QCOMPARE((*audit)[0]["obs"].toString(), QStringLiteral("Geração das Parcelas - Parc: 1"));
}

// Rerunning a writer over a proposal that already has its rows stores nothing, whichever path runs
// second.
void TestPmeReceivables::secondRunWritesNothing()
{
    ARVO_TEST_DB(t);
    const int code = addProposal(t.db(), QStringLiteral("CNU"), 100.0, QStringLiteral("2024/01/31"));
    auto p = loadPmeProposal(t.db(), code);
    QVERIFY(writePmeReceivables(t.db(), **p, context()));
    auto again = writePmeReceivables(t.db(), **p, context());
    QVERIFY(again);
    QCOMPARE(again->written, 0);
    // The second one-proposal run reports all four CNU installments under alreadyThere instead of
    // writing them again.
    QCOMPARE(again->alreadyThere, 4);
    auto batch = writeAllPmeReceivables(t.db(), context());
    QVERIFY(batch);
    QCOMPARE(batch->written, 0);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber"))->toInt(), 4);
    // For a proposal effective on 31 January, the test pins installment 2's due date at 28
    // February 2024.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT vencto FROM docreceber WHERE parc = 2"))->toDate(),
             QDate(2024, 2, 28));
}

// With a non-lifetime schedule the run writes the five schedule amounts and then stops, putting
// the insurer's name into stopMessage.
void TestPmeReceivables::stopsAtTheFirstInstallmentWithoutAmount()
{
    ARVO_TEST_DB(t);
    const int code = addProposal(t.db(), QStringLiteral("OUTRA SAUDE"), 100.0, QStringLiteral("2024/03/05"));
    const int cia = t.db().scalar(QStringLiteral("SELECT seguradora FROM seguros WHERE codigo = :c"),
                                  {{QStringLiteral("c"), code}})->toInt();
    QVERIFY(t.db().exec(QStringLiteral("INSERT INTO com_segur_corretora (seguradora, tipo, com1, "
                                       "com2, com3, com4, com5, vitalicio) VALUES (:c, '01', 100, "
                                       "80, 60, 40, 20, 'N')"),
                        {{QStringLiteral("c"), cia}}));
    auto p = loadPmeProposal(t.db(), code);
    auto out = writePmeReceivables(t.db(), **p, context());
    QVERIFY(out);
    // Five rows, one per commission column; the run stops before installment 6.
    QCOMPARE(out->written, 5);
    QCOMPARE(out->stopMessage, QStringLiteral("OUTRA SAUDE"));
    // The liquido values are 100 + 80 + 60 + 40 + 20 = 300, so the stored rows are exactly the
    // schedule amounts.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT SUM(liquido) FROM docreceber"))->toDouble(), 300.0);

    // Without a schedule and without a rule nothing is stored.
    const int other = addProposal(t.db(), QStringLiteral("UNIHOSP"), 100.0, QStringLiteral("2024/03/05"));
    out = writePmeReceivables(t.db(), *loadPmeProposal(t.db(), other).value(), context());
    QVERIFY(out);
    QCOMPARE(out->written, 0);
    // When nothing can be computed, the stop message is still the insurer name, with zero rows
    // written.
    QCOMPARE(out->stopMessage, QStringLiteral("UNIHOSP"));
}

void TestPmeReceivables::hapvidaCountsLives_data()
{
    QTest::addColumn<int>("lives");
    QTest::addColumn<double>("fifth");
    QTest::newRow("30 lives") << 30 << 50.0;
    QTest::newRow("29 lives") << 29 << 10.0;
}

void TestPmeReceivables::hapvidaCountsLives()
{
    QFETCH(int, lives);
    QFETCH(double, fifth);
    ARVO_TEST_DB(t);
    // The proposal gets lives - 1 holders, and the seguros_idterceiros row added next brings the
    // count the test means by `lives`. For "30 lives" that is 29 holders plus that row.
    const int code = addProposal(t.db(), QStringLiteral("HAPVIDA"), 100.0, QStringLiteral("2024/01/10"), lives - 1);
    // This row is attached to favorecido 100, the first holder added by proposalOf.
    QVERIFY(t.db().exec(QStringLiteral("INSERT INTO seguros_idterceiros (seguro, favorecido, terceiro) "
                                       "VALUES (:s, 100, 500)"),
                        {{QStringLiteral("s"), code}}));
    auto batch = writeAllPmeReceivables(t.db(), context());
    QVERIFY(batch);
    // Hapvida gets eight installments. Only the fifth one's liquido depends on the life count, at
    // 50 for 30 lives and 10 for 29.
    QCOMPARE(batch->written, 8);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT liquido FROM docreceber WHERE parc = 5"))->toDouble(), fifth);
}

void TestPmeReceivables::twoSeatsAtOnceWriteEachInstallmentOnce()
{
    ARVO_TEST_DB(t);
    const int code = addProposal(t.db(), QStringLiteral("BRADESCO"), 10.0, QStringLiteral("2024/01/10"));
    const PmeProposal p = *loadPmeProposal(t.db(), code).value();
    int written[2] = {0, 0};
    // Both seats run the same proposal three times each. Each seat adds only to its own slot of
    // `written`, indexed by the seat number onSeats passes.
    test::onSeats(t, 2, [&](Db& db, int seat) {
        for (int round = 0; round < 3; ++round) {
            auto out = writePmeReceivables(db, p, context());
            if (out)
                written[seat] += out->written;
        }
    });
    // Across six runs exactly 24 rows are written in total, and the distinct parc count shows no
    // installment was stored twice.
    QCOMPARE(written[0] + written[1], 24);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber"))->toInt(), 24);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(DISTINCT parc) FROM docreceber"))->toInt(), 24);
}

// Each row gives the expected storedRows string for one insurer rule. `stops` says whether a stop
// message is expected, and an empty `schedule` means no schedule row.
void TestPmeReceivables::bothPathsStoreTheRowsOfEveryRule_data()
{
    QTest::addColumn<QString>("insurer");
    QTest::addColumn<double>("premium");
    QTest::addColumn<int>("lives");
    QTest::addColumn<QString>("schedule"); // vitalicio of a schedule 100/80/60/40/20; empty: none
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("stops");
    const auto join = [](const QStringList& parts) { return parts.join(QLatin1Char(' ')); };
    // This matches the Bradesco test above: 2 to 3 keep 1000, 4 to 5 are 520 and 6 to 24 are 20,
    // with only installment 1 received.
    QTest::newRow("BRADESCO") << "BRADESCO" << 1000.0 << 0 << ""
                              << join({"1:1000.00/1000.00=1000.00", span(2, 3, 1000, 1000),
                                       span(4, 5, 1000, 520), span(6, 24, 1000, 20)})
                              << false;
    QTest::newRow("HAPVIDA 30 lives") << "HAPVIDA" << 100.0 << 30 << ""
                                      << join({"1:100.00/100.00=100.00", span(2, 8, 100, 50)}) << false;
    QTest::newRow("HAPVIDA 29 lives")
        << "HAPVIDA" << 100.0 << 29 << ""
        << join({"1:100.00/100.00=100.00", span(2, 4, 100, 50), span(5, 8, 100, 10)}) << false;
    QTest::newRow("ODONTOPREV") << "ODONTOPREV" << 100.0 << 0 << ""
                                << join({"1:100.00/100.00=100.00", span(2, 3, 100, 100),
                                         span(4, 24, 100, 2)})
                                << false;
    QTest::newRow("SULAMÉRICA") << "SULAMÉRICA" << 100.0 << 0 << ""
                                << join({"1:100.00/100.00=100.00", span(2, 3, 100, 100),
                                         span(4, 24, 100, 5)})
                                << false;
    // An insurer name that only starts with AMIL still gets the AMIL rule. Its first row is
    // received with valorpago 0.00, and rows 2 to 4 are 70.
    QTest::newRow("AMIL and further words") << "AMIL SAUDE PME" << 100.0 << 0 << ""
                                            << join({"1:100.00/100.00=0.00", span(2, 4, 100, 70)})
                                            << false;
    QTest::newRow("HAPVIDA AFFIX") << "HAPVIDA AFFIX" << 100.0 << 0 << ""
                                   << join({"1:100.00/100.00=0.00", span(2, 3, 100, 100)}) << false;
    // CNU rows carry valor 300.00 for a premium of 100, none of them is received, and each liquido
    // differs from the premium.
    QTest::newRow("CNU") << "CNU" << 100.0 << 0 << ""
                         << "1:300.00/99.00 2:300.00/75.00 3:300.00/75.00 4:300.00/51.00" << false;
    // A schedule takes precedence over the AMIL rule. The liquido values come from the schedule,
    // the first row is not received, and only four rows are stored, without a stop.
    QTest::newRow("schedule before the AMIL rule")
        << "AMIL" << 100.0 << 0 << "N"
        << "1:100.00/100.00 2:100.00/80.00 3:100.00/60.00 4:100.00/40.00" << false;
    // A lifetime schedule ('S') writes its five amounts and then continues with 2 per installment
    // up to 24, without stopping.
    QTest::newRow("lifetime schedule")
        << "PLENA SAUDE" << 100.0 << 0 << "S"
        << join({"1:100.00/100.00 2:100.00/80.00 3:100.00/60.00 4:100.00/40.00 5:100.00/20.00",
                 span(6, 24, 100, 2)})
        << false;
    // The same schedule with 'N' ends after installment 5, and a stop message is expected.
    QTest::newRow("schedule not lifetime stops at 6")
        << "PLENA SAUDE" << 100.0 << 0 << "N"
        << "1:100.00/100.00 2:100.00/80.00 3:100.00/60.00 4:100.00/40.00 5:100.00/20.00" << true;
    QTest::newRow("UNIHOSP without schedule") << "UNIHOSP" << 100.0 << 0 << "" << "" << true;
    QTest::newRow("no schedule and no rule") << "OUTRA SAUDE" << 100.0 << 0 << "" << "" << true;
}

// The one-proposal path and the batch store the same rows, each with its audit row.
void TestPmeReceivables::bothPathsStoreTheRowsOfEveryRule()
{
    QFETCH(QString, insurer);
    QFETCH(double, premium);
    QFETCH(int, lives);
    QFETCH(QString, schedule);
    QFETCH(QString, rows);
    QFETCH(bool, stops);
    ARVO_TEST_DB(t);
    Db& db = t.db();
    const int cia = addInsurer(db, insurer);
    if (!schedule.isEmpty())
        addSchedule(db, cia, schedule);
    const int code = proposalOf(db, cia, QStringLiteral("PME-1"), premium,
                                QStringLiteral("2024/01/10"), lives);
    // The one-proposal path reports just the insurer name, while the batch below appends "
    // (proposta PME-1)".
    const QString stop = stops ? insurer : QString();

    auto one = writePmeReceivables(db, *loadPmeProposal(db, code).value(), context());
    QVERIFY2(one, qPrintable(one.ok() ? QString() : one.error().text()));
    QCOMPARE(storedRows(db, cia, code), rows);
    QCOMPARE(one->stopMessage, stop);
    // Both tables are emptied so that the batch writes the same installments from scratch and its
    // audit rows can be counted on their own.
    QVERIFY(db.execRaw(QStringLiteral("DELETE FROM docreceber")));
    QVERIFY(db.execRaw(QStringLiteral("DELETE FROM rastro")));

    auto batch = writeAllPmeReceivables(db, context());
    QVERIFY2(batch, qPrintable(batch.ok() ? QString() : batch.error().text()));
    QCOMPARE(storedRows(db, cia, code), rows);
    QCOMPARE(batch->written, one->written);
    // The batch collects one stop message per stopped proposal, naming its number, and collects
    // none when no proposal stops.
    QCOMPARE(batch->stopMessages,
             stops ? QStringList{insurer + QStringLiteral(" (proposta PME-1)")} : QStringList());
    auto audit = db.select(QStringLiteral("SELECT obs FROM rastro WHERE rotina = 'DOC. RECEBER' "
                                          "AND operacao = 'I' AND historico = 'P: PME-1 ACME LTDA' "
                                          "AND valor = :v ORDER BY obs"),
                           {{QStringLiteral("v"), premium}});
    // Every written installment must have an audit row carrying the routine, the operation, the
    // history text and the premium value.
    QCOMPARE(audit->size(), qsizetype(one->written));
    // The total count must also equal one->written, so the batch adds no audit rows beyond one per
    // installment.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM rastro"))->toInt(), one->written);
}

// Each row puts percent signs into the proposal number, including "%1" and "%5" patterns.
void TestPmeReceivables::percentSignsInNumbers_data()
{
    QTest::addColumn<QString>("number");
    QTest::newRow("%5") << QStringLiteral("PME%5");
    QTest::newRow("%1") << QStringLiteral("PME%1");
    QTest::newRow("%%") << QStringLiteral("PME%%");
    QTest::newRow("several") << QStringLiteral("%1%2 50%");
}

// A proposal number is data: whatever it holds, each path stores it as it stands, once.
void TestPmeReceivables::percentSignsInNumbers()
{
    QFETCH(QString, number);
    ARVO_TEST_DB(t);
    Db& db = t.db();
    const int cia = addInsurer(db, QStringLiteral("CNU"));
    const int code = proposalOf(db, cia, number, 100.0, QStringLiteral("2024/01/10"));
    // A second proposal of the same insurer gets rows of its own; docsOf leaves it out, so only
    // the number under test is counted.
    proposalOf(db, cia, QStringLiteral("PME9"), 100.0, QStringLiteral("2024/01/10"));
    const auto docsOf = [&db] {
        QStringList docs;
        const Rows rows = db.select(QStringLiteral("SELECT doc, COUNT(*) FROM docreceber "
                                                   "WHERE doc <> 'PME9' GROUP BY doc"))
                              .value();
        for (const Row& r : rows)
            docs << r.value(0).toString() + QLatin1Char('x') + r.value(1).toString();
        return docs;
    };
    // For example, "PME%5" must appear as "PME%5x4", meaning four rows under that exact doc and no
    // row under any altered text.
    const QStringList expected{number + QStringLiteral("x4")};

    const PmeProposal p = *loadPmeProposal(db, code).value();
    auto one = writePmeReceivables(db, p, context());
    QVERIFY2(one, qPrintable(one.ok() ? QString() : one.error().text()));
    QCOMPARE(one->written, 4);
    // A second run must find the four rows under the same number and write none.
    QCOMPARE(writePmeReceivables(db, p, context())->written, 0);
    QCOMPARE(docsOf(), expected);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM rastro WHERE historico = :h"),
                       {{QStringLiteral("h"), QStringLiteral("P: ") + number + QStringLiteral(" ACME LTDA")}})
                 ->toInt(),
             4);

    QVERIFY(db.execRaw(QStringLiteral("DELETE FROM docreceber")));
    auto batch = writeAllPmeReceivables(db, context());
    QVERIFY2(batch, qPrintable(batch.ok() ? QString() : batch.error().text()));
    // The batch writes both proposals of the insurer, 4 + 4 = 8 rows, and a second batch right
    // after writes none.
    QCOMPARE(batch->written, 8);
    QCOMPARE(writeAllPmeReceivables(db, context())->written, 0);
    QCOMPARE(docsOf(), expected);

    // The lock is the proposal's own: another seat sees it taken under the number as it is.
    NamedLocks held(db);
    // The first connection holds the lock of this proposal, so the checks below see it from the
    // seat2 connection.
    QVERIFY(held.take({receivableLockName(cia, number)}));
    auto seat = t.connectAgain(QStringLiteral("seat2"));
    QVERIFY(seat);
    const auto used = [&](const QString& n) {
        // IS_USED_LOCK is the MySQL function that returns NULL when no connection holds the named
        // lock.
        return !seat->scalar(QStringLiteral("SELECT IS_USED_LOCK(:n)"),
                             {{QStringLiteral("n"), QStringLiteral("arvo_docreceber_%1_").arg(cia) + n}})
                    ->isNull();
    };
    // The server-side lock name carries the number case-folded, so "PME%5" is held as
    // "arvo_docreceber_<cia>_pme%5".
    QVERIFY(used(number.toCaseFolded()));
    // Holding one proposal's lock leaves the other proposal of the same insurer free.
    QVERIFY(!used(QStringLiteral("pme9")));
    NamedLocks theirs(*seat);
    // With 0 as the second argument the take returns false while the first connection holds the
    // lock, and the same call succeeds once release() has run.
    QVERIFY(!theirs.take({receivableLockName(cia, number)}, 0));
    held.release();
    QVERIFY(theirs.take({receivableLockName(cia, number)}, 0));
}

void TestPmeReceivables::twoWritersNeverWriteAnInstallmentTwice_data()
{
    QTest::addColumn<bool>("secondIsBatch");
    QTest::newRow("two batches") << true;
    QTest::newRow("a batch and one proposal at a time") << false;
}

// Numbers that differ only in case or trailing blanks are one proposal for the server.
void TestPmeReceivables::twoWritersNeverWriteAnInstallmentTwice()
{
    // In both rows seat 0 runs the batch; seat 1 runs either the batch too or every proposal one
    // at a time.
    QFETCH(bool, secondIsBatch);
    ARVO_TEST_DB(t);
    Db& db = t.db();
    // Installments each insurer gets: 24, 4, 4, 24 and none.
    const QList<int> cias{addInsurer(db, QStringLiteral("BRADESCO")), addInsurer(db, QStringLiteral("CNU")),
                          addInsurer(db, QStringLiteral("AMIL PME")), addInsurer(db, QStringLiteral("PLENA")),
                          addInsurer(db, QStringLiteral("OUTRA"))};
    // Only PLENA gets a schedule, and it is a lifetime one, hence its 24 installments. OUTRA has
    // neither a rule nor a schedule, hence none.
    addSchedule(db, cias[3], QStringLiteral("S"));
    QList<int> codes;
    // Insurers are picked by i % 5, so each of the five gets six proposals.
    for (int i = 0; i < 30; ++i) {
        const int cia = cias[i % 5];
        // At i = 7, 17 and 27, arg replaces only %1, so the number keeps a literal %5, as in
        // "P%5-7".
        const QString number = i % 10 == 7 ? QStringLiteral("P%5-%1").arg(i) : QStringLiteral("P-%1").arg(i);
        codes << proposalOf(db, cia, number, 100.0, QStringLiteral("2024/01/10"));
        // At i = 3, 13 and 23 the insurer is always PLENA. The extra proposal's number differs
        // from the original only by lowercase and a trailing blank, as in "p-3 ".
        if (i % 10 == 3)
            codes << proposalOf(db, cia, number.toLower() + QStringLiteral(" "), 100.0,
                                QStringLiteral("2024/01/10"));
    }
    QList<PmeProposal> proposals;
    for (int code : codes)
        proposals << *loadPmeProposal(db, code).value();

    int written[2] = {0, 0};
    QStringList errors;
    // Both seats append to `written` and `errors`, so each update is made while holding this
    // mutex.
    QMutex mutex;
    test::onSeats(t, 2, [&](Db& seat, int n) {
        for (int round = 0; round < 2; ++round) {
            if (n == 0 || secondIsBatch) {
                auto out = writeAllPmeReceivables(seat, context());
                const QMutexLocker lock(&mutex);
                if (out)
                    written[n] += out->written;
                else
                    errors << out.error().text();
                continue;
            }
            for (const PmeProposal& p : proposals) {
                auto out = writePmeReceivables(seat, p, context());
                const QMutexLocker lock(&mutex);
                if (out)
                    written[n] += out->written;
                else
                    errors << out.error().text();
            }
        }
    });
    QCOMPARE(errors, QStringList());
    // That is six counted proposals per insurer: 6 × (24 + 4 + 4 + 24) = 336. The three extra
    // PLENA proposals add nothing, since they are the same proposal as their originals.
    const int expected = 6 * (24 + 4 + 4 + 24);
    QCOMPARE(written[0] + written[1], expected);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber"))->toInt(), expected);
    // Counts (cliente, doc, parc) groups stored more than once; the test requires none.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT cliente, doc, parc FROM docreceber "
                                      "GROUP BY cliente, doc, parc HAVING COUNT(*) > 1) x"))
                 ->toInt(),
             0);
    // Exactly one audit row per stored installment, even with two writers racing.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM rastro"))->toInt(), expected);
}

// Builds main without a GUI application. The moc include follows because the Q_OBJECT test class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPmeReceivables)
#include "tst_pme_receivables.moc"
