/*
 * Exercises the employee record functions against a fresh test database per test: loans with a
 * running balance, absences, overtime and assigning sellers to branches. Each test calls the free
 * functions (addLoan, deleteLoan, addAbsence, addOvertime, assignBranch and the row readers) and
 * then checks two things: the rows they return and the rastro audit table. Two local helpers
 * flatten that state so whole sequences compare in one QCOMPARE. audit joins each audit row's
 * fields with '|'. balances lists the saldo column of one employee's loan rows in the order
 * loanRows yields them.
 */
#include "registries/EmployeeRecords.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace arvo;

namespace {

// Builds one "rotina|operacao|historico|favorecido|valor|obs" string per audit row; valor goes
// through QString::number, so 100.0 prints as "100". Rows come back in whatever order the
// unordered SELECT gives.
QStringList audit(Db& db)
{
    QStringList out;
    auto rows = db.select(QStringLiteral("SELECT * FROM rastro"));
    for (const Row& r : rows.value())
        out << QStringList{r["rotina"].toString(), r["operacao"].toString(),
                           r["historico"].toString(), r["favorecido"].toString(),
                           QString::number(r["valor"].toDouble()), r["obs"].toString()}
                   .join(u'|');
    return out;
}

// Gives only the stored saldo of each loan row, so a test can see whether later balances changed
// after an insert or delete.
QList<double> balances(Db& db, qint64 employee)
{
    QList<double> out;
    const Rows rows = loanRows(db, employee).value();
    for (const Row& r : rows)
        out << r["saldo"].toDouble();
    return out;
}

// Shared employee for most tests; its code 7 is what shows up as favorecido in the expected audit
// strings.
const Employee kJoana{7, QStringLiteral("JOANA D'ARC")};

} // namespace

class TestEmployeeRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loanRunningBalanceWithAuditRows();
    void loanBalanceChainsFromTheLatestKeyNotTheLatestDate();
    void deletingALoanLeavesLaterBalances();
    void absencesAndOvertime();
    void justifiedAbsenceNeedsARemark();
    void branchAssignmentTouchesOnlyTheBranch();
};

// A credit of 100 gives 100, then a debit of 30 gives 100 − 30 = 70, and addLoan returns that new
// balance. The debit row fills debito and leaves credito null. A second employee starts from zero,
// so a debit of 10 returns −10.
void TestEmployeeRecords::loanRunningBalanceWithAuditRows()
{
    ARVO_TEST_DB(t);
    auto first = addLoan(t.db(), kJoana, QDate(2024, 3, 1), 100.0, true, QStringLiteral("RH"));
    QVERIFY(first.ok());
    QCOMPARE(*first, 100.0);
    auto second = addLoan(t.db(), kJoana, QDate(2024, 3, 5), 30.0, false, QStringLiteral("RH"));
    QCOMPARE(*second, 70.0);
    QCOMPARE(balances(t.db(), kJoana.code), (QList<double>{100, 70}));
    const Row debit = loanRows(t.db(), kJoana.code)->rows.last();
    QVERIFY(debit["credito"].isNull());
    QCOMPARE(debit["debito"].toDouble(), 30.0);
    // Another person's account starts at zero.
    QCOMPARE(addLoan(t.db(), Employee{8, "BETO"}, QDate(2024, 3, 6), 10, false, "RH").value(),
             -10.0);
    // Every insert is logged as operation I, with the name as historico, the code as favorecido
    // and CREDITO or DEBITO as obs.
    QCOMPARE(audit(t.db()), (QStringList{"EMPRESTIMO|I|JOANA D'ARC|7|100|CREDITO",
                                         "EMPRESTIMO|I|JOANA D'ARC|7|30|DEBITO",
                                         "EMPRESTIMO|I|BETO|8|10|DEBITO"}));
}

// The chain runs from the highest key, not the latest date. A credit of 100 dated May, then a
// debit of 40 dated January gives 60, then a debit of 10 dated March gives 50. balances comes back
// in entry order.
void TestEmployeeRecords::loanBalanceChainsFromTheLatestKeyNotTheLatestDate()
{
    ARVO_TEST_DB(t);
    // Rows typed out of date order: the balance chain follows the order they were entered in.
    QVERIFY(addLoan(t.db(), kJoana, QDate(2024, 5, 1), 100, true, "RH").ok());
    QVERIFY(addLoan(t.db(), kJoana, QDate(2024, 1, 1), 40, false, "RH").ok());
    QCOMPARE(addLoan(t.db(), kJoana, QDate(2024, 3, 1), 10, false, "RH").value(), 50.0);
    QCOMPARE(balances(t.db(), kJoana.code), (QList<double>{100, 60, 50}));
}

// Deleting the first credit removes only that row: the later debit keeps its stored saldo of 70,
// so balances are not recomputed. The deletion is audited as E with the removed amount. deleteLoan
// with another employee's code and this employee's key fails.
void TestEmployeeRecords::deletingALoanLeavesLaterBalances()
{
    ARVO_TEST_DB(t);
    QVERIFY(addLoan(t.db(), kJoana, QDate(2024, 3, 1), 100, true, "RH").ok());
    QVERIFY(addLoan(t.db(), kJoana, QDate(2024, 3, 2), 30, false, "RH").ok());
    const qint64 firstKey = loanRows(t.db(), kJoana.code)->rows.first()["codigo"].toLongLong();
    QVERIFY(deleteLoan(t.db(), kJoana, firstKey, "RH").ok());
    QCOMPARE(balances(t.db(), kJoana.code), QList<double>{70});
    QCOMPARE(audit(t.db()).last(), QStringLiteral("EMPRESTIMO|E|JOANA D'ARC|7|100|CREDITO"));
    // A row of another person is not deleted through this one.
    QVERIFY(!deleteLoan(t.db(), Employee{8, "BETO"},
                        loanRows(t.db(), kJoana.code)->rows.first()["codigo"].toLongLong(), "RH")
                 .ok());
}

// Absence quantity is stored as a number, while the text as typed ("0,5") goes into the audit
// historico after " - ". The justified absence of 1 April comes first in absenceRows although it
// was added second.
void TestEmployeeRecords::absencesAndOvertime()
{
    ARVO_TEST_DB(t);
    QVERIFY(addAbsence(t.db(), kJoana, QDate(2024, 4, 2), 1, "1", false, {}, "RH").ok());
    QVERIFY(addAbsence(t.db(), kJoana, QDate(2024, 4, 1), 0.5, "0,5", true,
                       QStringLiteral("CONSULTA MÉDICA COM ATESTADO DO DR. FULANO DE TAL"), "RH")
                .ok());
    auto absences = absenceRows(t.db(), kJoana.code).value();
    QCOMPARE(absences.size(), 2);
    QCOMPARE(absences[0]["tipo"].toString(), QStringLiteral("FJ"));
    // The long remark is cut to 40 characters, in the stored obs and in the audit obs alike.
    QCOMPARE(absences[0]["obs"].toString().size(), 40);
    QCOMPARE(absences[1]["qtd"].toDouble(), 1.0);
    // Index 1 is the plain one-day absence, the one removed here.
    QVERIFY(deleteAbsence(t.db(), kJoana, absences[1]["codigo"].toLongLong(), "RH").ok());

    QVERIFY(addOvertime(t.db(), kJoana, QDate(2024, 4, 3), 2.5, "2,5", "RH").ok());
    auto overtime = overtimeRows(t.db(), kJoana.code).value();
    QCOMPARE(overtime[0]["qtd"].toDouble(), 2.5);
    QVERIFY(deleteOvertime(t.db(), kJoana, overtime[0]["codigo"].toLongLong(), "RH").ok());
    QVERIFY(overtimeRows(t.db(), kJoana.code)->isEmpty());

    // valor is 0 for absences and overtime. A justified absence logs "FJ - remark", a plain one
    // "F", and deleting logs "F - ". Overtime logs its date as dd/MM/yyyy under "Horas Extras".
    QCOMPARE(audit(t.db()),
             (QStringList{"FALTAS|I|JOANA D'ARC - 1|7|0|F",
                          "FALTAS|I|JOANA D'ARC - 0,5|7|0|FJ - CONSULTA MÉDICA COM ATESTADO DO DR. FULA",
                          "FALTAS|E|JOANA D'ARC - 1|7|0|F - ",
                          "Horas Extras|I|JOANA D'ARC - 2,5|7|0|03/04/2024",
                          "Horas Extras|E|JOANA D'ARC - 2,5|7|0|03/04/2024"}));
}

// A justified absence whose remark is only spaces is refused, leaving no absence row and no audit
// entry.
void TestEmployeeRecords::justifiedAbsenceNeedsARemark()
{
    ARVO_TEST_DB(t);
    QVERIFY(!addAbsence(t.db(), kJoana, QDate(2024, 4, 1), 1, "1", true, "  ", "RH").ok());
    QVERIFY(absenceRows(t.db(), kJoana.code)->isEmpty());
    QCOMPARE(audit(t.db()), QStringList{});
}

// sellersForBranches returns two of the three F suppliers, and SUPERVISORA DE VENDAS comes first.
// Branch names come in code order. branchByName gives the code or an empty optional. assignBranch
// moves empresa from 1 to 2 and leaves repasse at 9.
void TestEmployeeRecords::branchAssignmentTouchesOnlyTheBranch()
{
    ARVO_TEST_DB(t);
    QVERIFY(t.db().execRaw(QStringLiteral(
                               "INSERT INTO empresas (codigo, nome) VALUES (1, 'MATRIZ'), "
                               "(2, 'FILIAL TERESINA')")).ok());
    QVERIFY(t.db().execRaw(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, funcao, repasse, "
                               "empresa) VALUES (1, 'F', 'ZECA', 'VENDEDOR', 9, 1), "
                               "(2, 'F', 'ANA', 'SUPERVISORA DE VENDAS', NULL, NULL), "
                               "(3, 'F', 'CAIO', 'MOTORISTA', NULL, NULL)"))
                .ok());
    auto sellers = sellersForBranches(t.db()).value();
    QCOMPARE(sellers.size(), 2);
    QCOMPARE(sellers[0]["nome"].toString(), QStringLiteral("ANA"));
    QCOMPARE(branchNames(t.db()).value(), (QStringList{"MATRIZ", "FILIAL TERESINA"}));
    QCOMPARE(branchByName(t.db(), "FILIAL TERESINA").value(), std::optional<qint64>(2));
    QVERIFY(!branchByName(t.db(), "FILIAL X")->has_value());
    QVERIFY(assignBranch(t.db(), 1, 2).ok());
    auto row = t.db().selectOne("SELECT empresa, repasse FROM fornecedores WHERE codigo = 1");
    QCOMPARE((**row)["empresa"].toInt(), 2);
    QCOMPARE((**row)["repasse"].toInt(), 9);
}

// Runs without a GUI application object, since only database functions are called.
QTEST_GUILESS_MAIN(TestEmployeeRecords)
#include "tst_employee_records.moc"
