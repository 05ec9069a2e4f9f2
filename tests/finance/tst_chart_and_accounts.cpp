/*
 * Tests the chart-of-accounts and bank-account rules against a fresh test database. It covers
 * which new chart codes are accepted, how a code is masked into its display key, and when a chart
 * account or bank account may be deleted. It also checks how starting a financial year carries the
 * closing balance into the next year's row. Chart cases build on a four-account fixture, the year
 * cases insert balance rows with raw SQL, and several checks count rows in the audit table rastro.
 */
#include "finance/BankAccounts.h"
#include "finance/ChartOfAccounts.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace arvo;

// Lets addColumn and QFETCH carry ChartCodeCheck values in the data-driven rows.
Q_DECLARE_METATYPE(arvo::ChartCodeCheck)

namespace {

// Builds the chain 1, 11, 111, 11101, one account at each of the first four levels, so later
// counts start from 4 rows.
void chartFixture(Db& db)
{
    for (const char* code : {"1", "11", "111", "11101"})
        QVERIFY(saveChartAccount(db, QString::fromLatin1(code), QStringLiteral("CONTA ") + code, true));
}

int count(Db& db, const char* sql)
{
    auto n = db.scalar(QString::fromUtf8(sql));
    // Returns -1 when the query fails, so a broken SELECT can never pass for a count of 0.
    return n ? n->toInt() : -1;
}

} // namespace

class TestChartAndAccounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newCodeRules_data();
    void newCodeRules();
    void keyShowsTheMaskedCode_data();
    void keyShowsTheMaskedCode();
    void chartDeletionRefusesChildrenAndPostings_data();
    void chartDeletionRefusesChildrenAndPostings();
    void startingAYearKeepsTheNextYearsMonths();
    void startingAYearCreatesAMissingRow();
    void bankAccountWithMovementsIsNotDeleted();
    void changedOpeningBalanceNeedsAYearRow();
};

void TestChartAndAccounts::newCodeRules_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<ChartCodeCheck>("expected");
    QTest::addColumn<QString>("message");
    using C = ChartCodeCheck;
    // Level 1 needs no parent; deeper levels need the code of the level above.
    QTest::newRow("new level 1") << "2" << C::Ok << "";
    QTest::newRow("existing") << "1" << C::AlreadyExists << "Conta já Cadastrada";
    QTest::newRow("level 2 under 1") << "12" << C::Ok << "";
    // The parent of 21 is 2, which the fixture lacks; 121 below likewise needs 12, and only 11
    // exists.
    QTest::newRow("level 2 without parent") << "21" << C::ParentMissing << "Conta Superior não Localizada";
    QTest::newRow("level 3 without parent") << "121" << C::ParentMissing << "Conta Superior não Localizada";
    QTest::newRow("level 5 under 11101") << "11101001" << C::Ok << "";
    // The parent of an 8-digit code is its first 5 digits, and 11102 does not exist.
    QTest::newRow("level 5 without parent") << "11102001" << C::ParentMissing << "Conta Superior não Localizada";
    // Lengths 4, 6, 7 and 9, and anything but digits, are no level.
    QTest::newRow("length 4") << "1101" << C::WrongLength << "Preenchimento Incorreto...";
    QTest::newRow("length 7") << "1110100" << C::WrongLength << "Preenchimento Incorreto...";
    QTest::newRow("empty") << "" << C::WrongLength << "Preenchimento Incorreto...";
    QTest::newRow("letters") << "1A" << C::WrongLength << "Preenchimento Incorreto...";
}

void TestChartAndAccounts::newCodeRules()
{
    QFETCH(QString, code);
    QFETCH(ChartCodeCheck, expected);
    QFETCH(QString, message);
    ARVO_TEST_DB(t);
    chartFixture(t.db());
    auto check = checkNewChartCode(t.db(), code);
    QVERIFY(check);
    QCOMPARE(*check, expected);
    QCOMPARE(chartCodeMessage(*check), message);
    // Gravar refuses the same codes with the same message and stores nothing.
    auto saved = saveChartAccount(t.db(), code, QStringLiteral("NOVA"), true);
    QCOMPARE(saved.ok(), expected == ChartCodeCheck::Ok);
    if (!saved.ok())
        QCOMPARE(saved.error().message, message);
    // Four fixture rows, plus the new one only when it was stored.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM planocontas"), saved.ok() ? 5 : 4);
}

void TestChartAndAccounts::keyShowsTheMaskedCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("key");
    QTest::newRow("level 1") << "1" << "1   CAIXA";
    QTest::newRow("level 2") << "11" << "1.1   CAIXA";
    // Code lengths 1, 2, 3, 5 and 8 split into segments of 1, 1, 1, 2 and 3 digits, and three
    // spaces separate the masked code from the description.
    QTest::newRow("level 4") << "11101" << "1.1.1.01   CAIXA";
    QTest::newRow("level 5") << "11101001" << "1.1.1.01.001   CAIXA";
}

void TestChartAndAccounts::keyShowsTheMaskedCode()
{
    QFETCH(QString, code);
    QFETCH(QString, key);
    QCOMPARE(chartKey(code, QStringLiteral("CAIXA")), key);
}

void TestChartAndAccounts::chartDeletionRefusesChildrenAndPostings_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("posting");
    QTest::addColumn<QString>("refusal");
    const QString children = QStringLiteral("Esta conta possui contas inferiores e não pode ser excluída!");
    const QString used = QStringLiteral("Esta conta possui lançamentos e não pode ser excluída!");
    // 111 still has 11101 below it, so it is refused even with no postings.
    QTest::newRow("has children") << "111" << "" << children;
    // This row and the next two each reference 11101 from one table only: financeiro.planoconta,
    // docpagar.planojuros and docreceber.planoconta.
    QTest::newRow("cash book") << "11101"
                               << "INSERT INTO financeiro (conta, data, tipo, credito, planoconta) "
                                  "VALUES ('01', '2024/03/01', 'C', 1, '11101')"
                               << used;
    QTest::newRow("payable interest")
        << "11101"
        << "INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor, planojuros) "
           "VALUES (1, 'N', 'OU', 'X', '2024/03/01', '2024/03/01', 1, '11101')"
        << used;
    QTest::newRow("receivable") << "11101"
                                << "INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, "
                                   "valor, planoconta) VALUES (1, 'OU', 'X', '2024/03/01', "
                                   "'2024/03/01', 1, '11101')"
                                << used;
    QTest::newRow("free leaf") << "11101" << "" << "";
}

void TestChartAndAccounts::chartDeletionRefusesChildrenAndPostings()
{
    QFETCH(QString, code);
    QFETCH(QString, posting);
    QFETCH(QString, refusal);
    ARVO_TEST_DB(t);
    chartFixture(t.db());
    if (!posting.isEmpty())
        QVERIFY(t.db().execRaw(posting));
    auto done = deleteChartAccount(t.db(), code);
    // An empty refusal marks the row where deletion must succeed.
    QCOMPARE(done.ok(), refusal.isEmpty());
    if (!done.ok()) {
        QCOMPARE(done.error().message, refusal);
        // The refusal carries the refused code as its detail.
        QCOMPARE(done.error().detail, code);
    }
    auto found = findChartAccount(t.db(), code);
    QVERIFY(found);
    // The account must still exist exactly when deletion was refused.
    QCOMPARE(found->has_value(), !refusal.isEmpty());
}

void TestChartAndAccounts::startingAYearKeepsTheNextYearsMonths()
{
    ARVO_TEST_DB(t);
    // 2024 closes at 1000 + 500 - 200 + 100 - 50 = 1350, with credits adding and debits
    // subtracting; the 2025 row already holds an opening of 7 and a January credit of 300.
    QVERIFY(t.db().execRaw(
        "INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred1, deb1, cred12, deb6) "
        "VALUES ('01', '2024', 1000, 500, 200, 100, 50), ('01', '2025', 7, 300, NULL, NULL, NULL)"));
    // Twice: the second start sets the same opening and still keeps January.
    for (int i = 0; i < 2; ++i) {
        auto opening = startFinancialYear(t.db(), QStringLiteral("01"), QStringLiteral("2024"),
                                          QStringLiteral("MARIA"));
        QVERIFY2(opening, opening ? "" : qPrintable(opening.error().text()));
        QCOMPARE(*opening, 1350.0);
    }
    auto next = accountYear(t.db(), QStringLiteral("01"), QStringLiteral("2025"));
    QVERIFY(next && next->found);
    // The old opening of 7 is replaced, while the January credit of 300 survives.
    QCOMPARE(next->opening, 1350.0);
    QCOMPARE(next->credit[0], 300.0);
    // The 1350 opening plus the kept January credit of 300.
    QCOMPARE(next->balanceAt(1), 1650.0);
    // One audit row per start, so both runs are recorded.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM rastro WHERE rotina = 'CONTAS CORRENTE' AND "
                           "operacao = 'A' AND historico = '01 - Inicio do Novo Ano Contábil'"),
             2);
}

void TestChartAndAccounts::startingAYearCreatesAMissingRow()
{
    ARVO_TEST_DB(t);
    // Only 2024 exists: an opening of 10 plus a March credit of 5 closes at 15.
    QVERIFY(t.db().execRaw("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred3) "
                           "VALUES ('01', '2024', 10, 5)"));
    auto opening = startFinancialYear(t.db(), "01", "2024", "MARIA");
    QVERIFY(opening);
    QCOMPARE(*opening, 15.0);
    // The created 2025 row gets the opening and leaves its month columns NULL, which COALESCE
    // turns into the text NULL.
    QCOMPARE(t.db().scalar("SELECT CONCAT(SaldoAnt, '/', COALESCE(cred1, 'NULL')) FROM "
                           "contascorrente_saldo WHERE conta = '01' AND ano = '2025'")->toString(),
             QStringLiteral("15/NULL"));
}

void TestChartAndAccounts::bankAccountWithMovementsIsNotDeleted()
{
    ARVO_TEST_DB(t);
    BankAccount a;
    a.conta = QStringLiteral("01");
    a.descricao = QStringLiteral("BANCO");
    a.year = QStringLiteral("2024");
    a.saldoAnt = 250;
    QVERIFY(saveBankAccount(t.db(), a, true, QStringLiteral("MARIA")));
    // Saving a new account with an opening balance also writes its 2024 year row.
    QCOMPARE(accountYear(t.db(), "01", "2024")->opening, 250.0);
    QVERIFY(t.db().execRaw("INSERT INTO financeiro (conta, data, tipo, credito) "
                           "VALUES ('01', '2024/03/01', 'C', 1)"));
    // One movement in financeiro is enough to block deletion.
    auto refused = deleteBankAccount(t.db(), "01", "MARIA");
    QVERIFY(!refused);
    QCOMPARE(refused.error().message,
             QStringLiteral("Esta conta corrente possui movimentos e não pode ser excluída!"));
    QVERIFY(findBankAccount(t.db(), "01")->has_value());
    QVERIFY(t.db().execRaw("DELETE FROM financeiro"));
    QVERIFY(deleteBankAccount(t.db(), "01", "MARIA"));
    QVERIFY(!findBankAccount(t.db(), "01")->has_value());
    // Audit rows of the insert and the deletion; the refusal wrote none.
    QCOMPARE(t.db().scalar("SELECT GROUP_CONCAT(operacao ORDER BY operacao SEPARATOR '') FROM rastro "
                           "WHERE rotina = 'CONTAS CORRENTE' AND historico = '01 BANCO'")
                 ->toString(),
             QStringLiteral("EI"));
}

void TestChartAndAccounts::changedOpeningBalanceNeedsAYearRow()
{
    ARVO_TEST_DB(t);
    BankAccount a;
    a.conta = QStringLiteral("01");
    a.descricao = QStringLiteral("BANCO");
    a.year = QStringLiteral("2024");
    QVERIFY(saveBankAccount(t.db(), a, true, "MARIA"));
    a.descricao = QStringLiteral("BANCO NOVO");
    a.saldoAnt = 99;
    QVERIFY(saveBankAccount(t.db(), a, false, "MARIA"));
    // Neither save produced a balance row: the change to 99 is not written when the account has no
    // row for its year.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM contascorrente_saldo"), 0);
    QCOMPARE(findBankAccount(t.db(), "01")->value()["descricao"].toString(), QStringLiteral("BANCO NOVO"));
    // A change writes empty number fields as 0.
    QCOMPARE(findBankAccount(t.db(), "01")->value()["banco"].toInt(), 0);
    QVERIFY(!findBankAccount(t.db(), "01")->value()["banco"].isNull());
}

QTEST_GUILESS_MAIN(TestChartAndAccounts)
#include "tst_chart_and_accounts.moc"
