/*
 * Checks the two-way conversion between Parameters, which holds numbers and account codes, and
 * ParameterForm, which holds the strings the parameters screen shows. The conversion uses a fixed
 * list of code and name accounts. loadParameters and saveParameters are then run against the
 * parametros table, both with two rows in it and with none.
 */
#include "core/Parameters.h"

#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace arvo;

class TestParameters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownAsTheScreenShows_data();
    void shownAsTheScreenShows();
    void readBack_data();
    void readBack();
    void saveKeepsIdentityAndUpdatesEveryRow();
    void saveOnAnEmptyTableCreatesTheRow();
};

namespace {

// Code and name pairs: parameterForm shows the name for a stored code, and readParameterForm turns
// a typed name back into its code, so the first entry's name reads as '001'.
const QList<AccountChoice> kAccounts{{"001", "CAIXA"}, {"002", "BANCO DO BRASIL"}};

} // namespace

void TestParameters::shownAsTheScreenShows_data()
{
    QTest::addColumn<double>("txadm");
    QTest::addColumn<double>("comGA");
    QTest::addColumn<double>("encPME");
    QTest::addColumn<double>("vlrsetor");
    QTest::addColumn<QString>("conta");
    QTest::addColumn<int>("gerente");
    QTest::addColumn<QStringList>("shown"); // txadm, comGA, encPME, vlrsetor, conta, gerente

    // Zeros: the administration rate shows "0", the commission "0,00", charges nothing.
    QTest::newRow("zeros") << 0.0 << 0.0 << 0.0 << 0.0 << "" << 0
                           << QStringList{"0", "0,00", "", "", "", ""};
    // Formats differ per field. txAdm is a whole number and shows '0' for zero or -1, and comGA
    // always has two decimals. encPME and vlrSetorPme show nothing for zero. vlrSetorPme groups
    // thousands as '1.234,50' and shows nothing when negative, while encPME 1234 shows '1234,00'
    // with no grouping.
    QTest::newRow("values") << 12.0 << 100.0 << 2.5 << 1234.5 << "002" << 7
                            << QStringList{"12", "100,00", "2,50", "1.234,50", "BANCO DO BRASIL",
                                           "7"};
    // A stored code that is no account shows nothing; a negative manager shows nothing.
    QTest::newRow("unknown account") << -1.0 << 0.5 << 1234.0 << -3.0 << "999" << -1
                                     << QStringList{"0", "0,50", "1234,00", "", "", ""};
}

void TestParameters::shownAsTheScreenShows()
{
    QFETCH(double, txadm);
    QFETCH(double, comGA);
    QFETCH(double, encPME);
    QFETCH(double, vlrsetor);
    QFETCH(QString, conta);
    QFETCH(int, gerente);
    QFETCH(QStringList, shown);
    Parameters p;
    p.txAdm = txadm;
    p.comGA = comGA;
    p.encPme = encPME;
    p.vlrSetorPme = vlrsetor;
    p.contaBanco = conta;
    p.gerGeralAut = gerente;
    const ParameterForm f = parameterForm(p, kAccounts);
    // The braced list sits in parentheses because its commas would otherwise split the macro's
    // arguments.
    QCOMPARE((QStringList{f.txAdm, f.comGA, f.encPme, f.vlrSetorPme, f.contaBanco, f.gerGeralAut}),
             shown);
}

void TestParameters::readBack_data()
{
    QTest::addColumn<QString>("txadm");
    QTest::addColumn<QString>("conta");
    QTest::addColumn<QString>("gerente");
    QTest::addColumn<QString>("error"); // empty when the form reads

    QTest::newRow("empty fields") << "" << "" << "" << "";
    QTest::newRow("typed") << "12" << "CAIXA" << "7" << "";
    // txAdm must read as a whole number, and the message quotes the text as typed.
    QTest::newRow("rate not whole") << "12,5" << "" << "" << "'12,5' não é um número inteiro válido";
    QTest::newRow("manager not a number") << "" << "" << "7a"
                                          << "'7a' não é um número inteiro válido";
    // A name missing from the account list is refused rather than stored as typed.
    QTest::newRow("unknown account") << "" << "CAIXA 2" << "" << "Conta não Cadastrada";
}

void TestParameters::readBack()
{
    QFETCH(QString, txadm);
    QFETCH(QString, conta);
    QFETCH(QString, gerente);
    QFETCH(QString, error);
    ParameterForm f;
    f.txAdm = txadm;
    f.contaCaixa = conta;
    f.gerGeralAut = gerente;
    // Both the thousands dot and the decimal comma are read, so '1.234,5' becomes 1234.5.
    f.encPme = QStringLiteral("1.234,5");
    f.comGA = QStringLiteral("0,00");
    // Fields the form does not carry, such as cnpj, are taken from base unchanged.
    Parameters base;
    base.cnpj = QStringLiteral("12345678000195");
    auto read = readParameterForm(f, kAccounts, base);
    if (!error.isEmpty()) {
        QVERIFY(!read);
        QCOMPARE(read.error().message, error);
        return;
    }
    QVERIFY(read.ok());
    QCOMPARE(read->txAdm, txadm.isEmpty() ? 0.0 : txadm.toDouble());
    QCOMPARE(read->contaCaixa, conta.isEmpty() ? QString() : QStringLiteral("001"));
    // An empty manager field reads as 0, the same as QString().toInt() gives.
    QCOMPARE(read->gerGeralAut, gerente.toInt());
    QCOMPARE(read->encPme, 1234.5);
    QCOMPARE(read->comGA, 0.0);
    QCOMPARE(read->cnpj, base.cnpj);
}

void TestParameters::saveKeepsIdentityAndUpdatesEveryRow()
{
    ARVO_TEST_DB(t);
    QVERIFY(t.db().exec("update parametros set cnpj = '12345678000195', recibo = 41").ok());
    // A second row, as a careless import may leave: every update changes all rows.
    QVERIFY(t.db().exec("insert into parametros (cnpj, recibo) values ('X', 7)").ok());
    auto p = loadParameters(t.db());
    QVERIFY(p.ok());
    p->encPme = 2.5;
    p->encInd = 1.5;
    p->contaCaixa = QStringLiteral("001");
    p->contaBanco = QString();
    p->vlrSetorPme = 300;
    p->gerGeralAut = 4;
    p->gerSetorAut = 5;
    p->txAdm = 12;
    p->comGA = 80;
    p->recibo = 99; // not the screen's to change
    QVERIFY(saveParameters(t.db(), p.value()).ok());

    auto rows = t.db().select("select * from parametros");
    QCOMPARE(rows->size(), 2);
    // Every row, including the one inserted with cnpj 'X', must carry the saved values.
    for (const Row& r : rows.value()) {
        QCOMPARE(r["encPME"].toDouble(), 2.5);
        QCOMPARE(r["ContaCaixa"].toString(), QStringLiteral("001"));
        QCOMPARE(r["ContaBanco"].toString(), QString());
        QCOMPARE(r["GerSetorAut"].toInt(), 5);
        QCOMPARE(r["comGA"].toDouble(), 80.0);
    }
    auto reloaded = loadParameters(t.db());
    QCOMPARE(reloaded->cnpj, QStringLiteral("12345678000195"));
    // recibo was set to 99 before saving yet reads back 41, so saveParameters leaves that column
    // alone.
    QCOMPARE(reloaded->recibo, 41);
    QCOMPARE(reloaded->txAdm, 12.0);
    QCOMPARE(reloaded->vlrSetorPme, 300.0);
    // Saving office settings is not an audited operation.
    QCOMPARE(t.db().scalar("select count(*) from rastro")->toInt(), 0);
}

void TestParameters::saveOnAnEmptyTableCreatesTheRow()
{
    ARVO_TEST_DB(t);
    QVERIFY(t.db().exec("delete from parametros").ok());
    Parameters p;
    p.encInd = 3;
    // With no row to update, the save must insert one, and exactly one.
    QVERIFY(saveParameters(t.db(), p).ok());
    QCOMPARE(t.db().scalar("select count(*) from parametros")->toInt(), 1);
    QCOMPARE(loadParameters(t.db())->encInd, 3.0);
}

QTEST_GUILESS_MAIN(TestParameters)
#include "tst_parameters.moc"
