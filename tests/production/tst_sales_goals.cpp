/*
 * Checks that sales goals and call-center goals are parsed, stored, listed and deleted, and that
 * each add and each delete writes a row to the rastro audit table. Deletes take a row loaded back
 * by the load functions, and the audit helper reads the trail so it can be compared whole. Refused
 * input must leave both goal tables and the trail empty.
 */
#include "production/SalesGoals.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace arvo;

class TestSalesGoals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addAndDeleteWriteTheirAuditRows();
    void callCenterGoal();
    void refusals_data();
    void refusals();
};

namespace {

// Flattens every audit row into "rotina|operacao|historico|obs", in the order the select returns
// them; value() assumes the select succeeds.
QStringList audit(Db& db)
{
    QStringList out;
    const Rows rows =
        db.select(QStringLiteral("SELECT rotina, operacao, historico, obs FROM rastro")).value();
    for (const Row& r : rows)
        out << QStringList{r["rotina"].toString(), r["operacao"].toString(),
                           r["historico"].toString(), r["obs"].toString()}
                   .join(QLatin1Char('|'));
    return out;
}

} // namespace

void TestSalesGoals::addAndDeleteWriteTheirAuditRows()
{
    ARVO_TEST_DB(t);
    QVERIFY(addGoal(t.db(), {QStringLiteral("03/2016"), QStringLiteral("02-INDIVIDUAL"), QStringLiteral("150")},
                    QStringLiteral("ADMIN")));
    QVERIFY(addGoal(t.db(), {QStringLiteral("03/2016"), QStringLiteral("02-INDIVIDUAL"), QStringLiteral("4,5")},
                    QStringLiteral("ADMIN")));
    // Inserted directly, with a line code outside the named range, for the check on the third row.
    QVERIFY(t.db().execRaw(QStringLiteral("INSERT INTO metas VALUES ('042016', '12', 3)")));
    auto rows = loadGoals(t.db());
    QVERIFY(rows);
    QCOMPARE(rows->size(), qsizetype(3));
    // The typed "03/2016" is stored as "032016", and "02-INDIVIDUAL" is split into the code and
    // the product name.
    QCOMPARE((*rows)[0]["referencia"].toString(), QStringLiteral("032016"));
    QCOMPARE((*rows)[0]["opcao"].toString(), QStringLiteral("02"));
    QCOMPARE((*rows)[0]["produto"].toString(), QStringLiteral("INDIVIDUAL"));
    // A code outside 01-08 has no name.
    QCOMPARE((*rows)[2]["produto"].toString(), QString());

    // Deleting one row deletes every goal of that month and line.
    QVERIFY(deleteGoal(t.db(), (*rows)[1], QStringLiteral("ADMIN")));
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM metas"))->toInt(), 1);
    // Insert history uses the text as typed, code included; delete history uses the product name
    // alone with the deleted row's goal.
    QCOMPARE(audit(t.db()), (QStringList{"METAS|I|032016 - 02-INDIVIDUAL - 150|",
                                         "METAS|I|032016 - 02-INDIVIDUAL - 4,5|",
                                         "METAS|E|032016 - INDIVIDUAL - 4,5|"}));
}

void TestSalesGoals::callCenterGoal()
{
    ARVO_TEST_DB(t);
    QVERIFY(addCallCenterGoal(t.db(),
                              {QStringLiteral("042016"), QStringLiteral("05-ADESÃO"), QStringLiteral("30"),
                               QStringLiteral("10,00"), QStringLiteral("12,50"), QStringLiteral("1.015,00")},
                              QStringLiteral("ADMIN")));
    auto rows = loadCallCenterGoals(t.db());
    QVERIFY(rows);
    // "1.015,00" is read with a dot for thousands and a comma for decimals, which gives 1015.
    QCOMPARE((*rows)[0]["vlrmeta"].toDouble(), 1015.0);
    QVERIFY(deleteCallCenterGoal(t.db(), (*rows)[0], QStringLiteral("ADMIN")));
    // The insert remark echoes the typed money text, while the delete remark prints the stored
    // numbers, so 10,00 becomes 10 and 12,50 becomes 12,5.
    QCOMPARE(audit(t.db()),
             (QStringList{"METASCC|I|042016 - 05-ADESÃO - 30|BB: 10,00 - CC: 12,50 - Meta: 1.015,00",
                          "METASCC|E|042016 - ADESÃO - 30|BB: 10 - CC: 12,5 - Meta: 1015"}));
}

void TestSalesGoals::refusals_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("goal");
    QTest::addColumn<bool>("callCenter");
    QTest::newRow("month 13") << "13/2016" << "5" << false;
    QTest::newRow("month 00") << "00/2016" << "5" << false;
    QTest::newRow("goal without a number") << "03/2016" << "abc" << false;
    // 4,5 is accepted as a regular goal, but a call-center goal with that value is refused.
    QTest::newRow("weekly goal 4,5") << "03/2016" << "4,5" << true;
}

void TestSalesGoals::refusals()
{
    QFETCH(QString, reference);
    QFETCH(QString, goal);
    QFETCH(bool, callCenter);
    ARVO_TEST_DB(t);
    const Status st =
        callCenter ? addCallCenterGoal(t.db(), {reference, QStringLiteral("01-PME"), goal, QStringLiteral("1"),
                                                QStringLiteral("1"), QStringLiteral("1")},
                                       QStringLiteral("ADMIN"))
                   : addGoal(t.db(), {reference, QStringLiteral("01-PME"), goal}, QStringLiteral("ADMIN"));
    QVERIFY(!st);
    // Adding the counts of all three tables shows the refusal wrote neither a goal nor an audit
    // row.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM metas"))->toInt() +
                 t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM metas_callcenter"))->toInt() +
                 t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM rastro"))->toInt(),
             0);
}

QTEST_GUILESS_MAIN(TestSalesGoals)
#include "tst_sales_goals.moc"
