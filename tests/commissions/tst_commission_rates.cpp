/*
 * Qt Test cases exercise the commission-rate routines against a fresh database: default PME rates
 * and discounts on proposals, personal rates per insurer, seller and line, the brokerage rate,
 * copying one rate row onto matching proposals, call-center credits from monthly goals, the split
 * arithmetic and the auto RE rate refresh. registry seeds four insurers with distinct taxaPME and
 * taxaInd, four people of whom three sell, and the MATRIZ and FILIAL branches. proposal inserts
 * seguros rows with defaults that the tests vary one argument at a time. rates, credit and count
 * read the outcome back.
 */
#include "commissions/CommissionRates.h"
#include "commissions/CommissionReports.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace arvo;

namespace {

// execRaw runs the text as given; a failed QVERIFY2 inside this helper marks the test failed but
// only returns from here, so the caller keeps going.
void sql(Db& db, const QString& text)
{
    auto st = db.execRaw(text);
    QVERIFY2(st.ok(), qPrintable(st.ok() ? QString() : st.error().text()));
}

/// Inserts a proposal and returns its code.
int proposal(Db& db, const QString& tipo, int seguradora, const QVariant& com1 = {},
             int vendedor = 1, const QString& producao = QStringLiteral("2024/07/15"),
             int empresa = 1, const QString& forma = {}, int produtor = 0, int adma = 0)
{
    // Each proposal is for customer 1 and product 1 from registry, with vlrcomissionado fixed at
    // 100; an empty forma binds NULL rather than an empty string, and production dates are written
    // year/month/day with slashes.
    auto r = db.exec(QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, seguradora, "
                                    "vendedor, producao, tipo, com1, empresa, formapgtoA, produtor, "
                                    "administradora, vlrcomissionado) VALUES (1, 1, 'P', :s, :v, "
                                    ":p, :t, :c, :e, :f, :pr, :a, 100)"),
                     {{QStringLiteral("s"), seguradora},
                      {QStringLiteral("v"), vendedor},
                      {QStringLiteral("p"), producao},
                      {QStringLiteral("t"), tipo},
                      {QStringLiteral("c"), com1},
                      {QStringLiteral("e"), empresa},
                      {QStringLiteral("f"), forma.isEmpty() ? QVariant() : QVariant(forma)},
                      {QStringLiteral("pr"), produtor},
                      {QStringLiteral("a"), adma}});
    // A failed insert yields -1, a code no later lookup will find.
    if (!r)
        return -1;
    return db.lastInsertId().value();
}

// columns is spliced into the query text; a missing row gives an empty list, and tests index the
// result, so the row must exist.
QVariantList rates(Db& db, int code, const char* columns = "com1, com2, com3")
{
    auto row = db.selectOne(QStringLiteral("SELECT %1 FROM seguros WHERE codigo = :k").arg(QLatin1String(columns)),
                            {{QStringLiteral("k"), code}});
    return row && row->has_value() ? (*row)->values() : QVariantList{};
}

void registry(Db& db)
{
    // Insurer codes map as 3 ALFA with taxaPME 15, 9 BETA with neither, 5 GAMA with only taxaInd
    // 7, and 7 D'OURO, whose doubled quote stores one apostrophe.
    sql(db, QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia, taxaPME, taxaInd) VALUES "
                           "(3, 'A', 'ALFA', 15, 0), (9, 'B', 'BETA', 0, 0), (5, 'C', 'GAMA', 0, 7), "
                           "(7, 'D', 'D''OURO', 0, 0)"));
    // ZE is a GERENTE; the other three are sellers, ANA being code 1, the default vendedor of
    // proposal.
    sql(db, QStringLiteral("INSERT INTO fornecedores (codigo, apelido, nome, funcao) VALUES "
                           "(1, 'ANA', 'ANA SILVA', 'VENDEDOR'), (2, 'BIA', 'BIA COSTA', 'VENDEDORA'), "
                           "(3, 'CAIO', 'CAIO LIMA', 'VENDEDOR'), (4, 'ZE', 'ZE', 'GERENTE')"));
    // Branch 1 is MATRIZ and 2 is FILIAL; proposal defaults to branch 1.
    sql(db, QStringLiteral("INSERT INTO empresas (codigo, nome) VALUES (1, 'MATRIZ'), (2, 'FILIAL')"));
    sql(db, QStringLiteral("INSERT INTO seguros_clientes (codigo, nome) VALUES (1, 'JOSE')"));
    sql(db, QStringLiteral("INSERT INTO produtos (codigo, nome) VALUES (1, 'PLANO')"));
}

// Holders get favorecido 1 to n; each third party hangs off favorecido 1 with terceiro 1 to n.
void links(Db& db, int proposalCode, int holders, int thirds)
{
    for (int i = 0; i < holders; ++i)
        sql(db, QStringLiteral("INSERT INTO seguros_idclientes (seguro, favorecido) VALUES (%1, %2)")
                    .arg(proposalCode)
                    .arg(i + 1));
    for (int i = 0; i < thirds; ++i)
        sql(db, QStringLiteral("INSERT INTO seguros_idterceiros (seguro, favorecido, terceiro) "
                               "VALUES (%1, 1, %2)")
                    .arg(proposalCode)
                    .arg(i + 1));
}

double credit(Db& db, int seller, const QString& historico, int branch)
{
    auto v = db.scalar(QStringLiteral("SELECT SUM(credito) FROM conta_produtor WHERE vendedor = :v "
                                      "AND historico = :h AND corretora = :e AND repasse = :v"),
                       {{QStringLiteral("v"), seller}, {QStringLiteral("h"), historico},
                        {QStringLiteral("e"), branch}});
    return v ? v->toDouble() : -1;
}

int count(Db& db, const QString& query)
{
    // -1 marks a failed query and never a real count.
    auto v = db.scalar(query);
    return v ? v->toInt() : -1;
}

} // namespace

// Each private slot is one test case; callCenterIndividual_data feeds its rows to
// callCenterIndividual.
class TestCommissionRates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultPmeRatesAndDiscounts();
    void generateReplacesEachCombination();
    void brokerageRateIsOnePerInsurerAndLine();
    void copyIsRestrictedToTheRow();
    void callCenterIndividual_data();
    void callCenterIndividual();
    void callCenterPmeAndBranches();
    void splits();
    void autoReRefreshUsesTheSchedule();
};

// Five proposals differ in insurer, line or a preset com1; the fill changes only a and b, and each
// insurer yields its own triple.
void TestCommissionRates::defaultPmeRatesAndDiscounts()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    registry(db);
    const int a = proposal(db, QStringLiteral("01"), 3);
    const int b = proposal(db, QStringLiteral("01"), 9);
    const int c = proposal(db, QStringLiteral("01"), 5);
    const int d = proposal(db, QStringLiteral("02"), 3);
    const int e = proposal(db, QStringLiteral("01"), 3, 80.0);
    auto n = fillDefaultPmeRates(db);
    QVERIFY(n);
    QCOMPARE(*n, qint64(2));
    QCOMPARE(rates(db, a), (QVariantList{100.0, 50.0, 30.0}));
    QCOMPARE(rates(db, b), (QVariantList{100.0, 50.0, 0.0}));
    QVERIFY(rates(db, c)[0].isNull());
    QVERIFY(rates(db, d)[0].isNull());
    QCOMPARE(rates(db, e)[0].toDouble(), 80.0);
    QVERIFY(rates(db, e)[1].isNull());

    // Insurer 3: taxaPME 15, taxaInd 0; insurer 5: only taxaInd; insurer 9: neither.
    QVERIFY(fillCommissionDiscounts(db));
    QCOMPARE(rates(db, a, "desccom")[0].toDouble(), 15.0);
    QCOMPARE(rates(db, d, "desccom")[0].toDouble(), 0.0);
    QVERIFY(rates(db, b, "desccom")[0].isNull());
    QCOMPARE(rates(db, c, "desccom")[0].toDouble(), 0.0); // PME at an insurer with only taxaInd
}

void TestCommissionRates::generateReplacesEachCombination()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    registry(db);
    PersonalRateInput in;
    in.tipoItem = QStringLiteral("01-PME");
    in.com = {10, 5, 0, 0, 0, 0};
    int steps = 0;
    // With only the line set, the other filters are blank and twelve rows are written, reported
    // through three progress callbacks.
    auto n = generatePersonalRates(db, in, QStringLiteral("TESTE"), [&](qint64, qint64, const QString&) { ++steps; });
    QVERIFY2(n, qPrintable(n.ok() ? QString() : n.error().text()));
    QCOMPARE(*n, 12);
    QCOMPARE(steps, 3);
    // Generating again with com1 12 replaces rows instead of adding them: the count stays 12 and
    // every com1 is 12.
    in.com[0] = 12;
    QVERIFY(generatePersonalRates(db, in, QStringLiteral("TESTE")));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM com_prod_filial")), 12);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM com_prod_filial WHERE com1 = 12")), 12);
    // Another line of one insurer and seller is a row of its own; an apostrophe is just text.
    in.tipoItem = QStringLiteral("02-INDIVIDUAL");
    in.seguradora = QStringLiteral("D'OURO");
    in.vendedor = QStringLiteral("ANA");
    QCOMPARE(*generatePersonalRates(db, in, QStringLiteral("TESTE")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM com_prod_filial")), 13);
    // Each successful generation writes one rastro row, three so far.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina = 'COM.PERSON.'")), 3);

    // An unknown seller fails with a message rather than producing zero rows.
    in.vendedor = QStringLiteral("NINGUEM");
    auto bad = generatePersonalRates(db, in, QStringLiteral("TESTE"));
    QVERIFY(!bad);
    QCOMPARE(bad.error().message, QStringLiteral("Repasse não Cadastrado!"));

    // Deleting one insurer's PME rows leaves its other line.
    PersonalRateInput del;
    del.seguradora = QStringLiteral("D'OURO");
    del.tipoItem = QStringLiteral("01-PME");
    QCOMPARE(*deletePersonalRates(db, del, QStringLiteral("TESTE")), qint64(3));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM com_prod_filial WHERE seguradora = 7")), 1);
}

void TestCommissionRates::brokerageRateIsOnePerInsurerAndLine()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    registry(db);
    // Only com1 is set; the saved row keeps com2 to com5 NULL and vitalicio N.
    BrokerageRate r;
    r.seguradora = QStringLiteral("ALFA");
    r.tipo = QStringLiteral("01");
    r.com1 = 100;
    QVERIFY(saveBrokerageRate(db, r));
    auto row = db.selectOne(QStringLiteral("SELECT com1, com2, com3, com4, com5, vitalicio FROM com_segur_corretora"));
    QVERIFY(row && row->has_value());
    QCOMPARE((*row)->value(0).toDouble(), 100.0);
    for (int i = 1; i <= 4; ++i)
        QVERIFY((*row)->value(i).isNull());
    QCOMPARE((*row)->value(5).toString(), QStringLiteral("N"));
    r.com1 = 90;
    r.com25[0] = 40;
    // A second save for the same insurer and line updates the one row: com1 90 plus com25[0] of
    // 40, read back as com2, sum to 130.
    QVERIFY(saveBrokerageRate(db, r));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM com_segur_corretora")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT com1 + com2 FROM com_segur_corretora")), 130);
    r.seguradora = QStringLiteral("NENHUMA");
    // An unknown insurer name is refused with its message.
    QCOMPARE(saveBrokerageRate(db, r).error().message, QStringLiteral("Seguradora não Cadastrada!"));
}

void TestCommissionRates::copyIsRestrictedToTheRow()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    registry(db);
    sql(db, QStringLiteral("INSERT INTO adma (codigo, nome) VALUES (4, 'ADM')"));
    sql(db, QStringLiteral("INSERT INTO com_prod_filial (seguradora, vendedor, filial, produto, com1, "
                           "com2, com3, com4, com5, com6, tipo, adma) VALUES (3, 2, 1, 0, 70, 60, 50, "
                           "40, 30, 20, '01', 4)"));
    // hit matches the rate row on insurer, producer 2 (the row's vendedor), administrator 4 and
    // line, and is produced after the July 1 start.
    const int hit = proposal(db, QStringLiteral("01"), 3, {}, 1, QStringLiteral("2024/07/15"), 1, {}, 2, 4);
    const int old = proposal(db, QStringLiteral("01"), 3, {}, 1, QStringLiteral("2024/05/15"), 1, {}, 2, 4);
    const int otherInsurer = proposal(db, QStringLiteral("01"), 9, {}, 1, QStringLiteral("2024/07/15"), 1, {}, 2, 4);
    const int otherProducer = proposal(db, QStringLiteral("01"), 3, {}, 1, QStringLiteral("2024/07/15"), 1, {}, 3, 4);
    const int otherAdma = proposal(db, QStringLiteral("01"), 3, {}, 1, QStringLiteral("2024/07/15"), 1, {}, 2, 0);
    const int otherLine = proposal(db, QStringLiteral("02"), 3, {}, 1, QStringLiteral("2024/07/15"), 1, {}, 2, 4);
    auto copy = rateCopyFor(db, QStringLiteral("ALFA"), QStringLiteral("01-PME"), QStringLiteral("BIA"),
                            QStringLiteral("ADM"), QDate(2024, 7, 1));
    QVERIFY2(copy, qPrintable(copy.ok() ? QString() : copy.error().text()));
    // Counting and copying agree on the single hit; com1 and com6 come straight from the rate row.
    QCOMPARE(*countRateCopy(db, *copy), qint64(1));
    QCOMPARE(*copyRatesToProposals(db, *copy, QStringLiteral("TESTE")), qint64(1));
    QCOMPARE(rates(db, hit, "com1, com6"), (QVariantList{70.0, 20.0}));
    for (int untouched : {old, otherInsurer, otherProducer, otherAdma, otherLine})
        QVERIFY(rates(db, untouched)[0].isNull());
    // Without a seller no copy can be built.
    QVERIFY(!rateCopyFor(db, QStringLiteral("ALFA"), QStringLiteral("01-PME"), QString(), {}, {}));
}

void TestCommissionRates::callCenterIndividual_data()
{
    // extraCardLives adds third parties to the card proposal; amount is the credit expected for
    // seller 1.
    QTest::addColumn<int>("extraCardLives");
    QTest::addColumn<double>("amount");
    // Goal 10 lives: 6 on boleto x 20 + 4 on card x 30; an 11th life pays every life at 25.
    QTest::newRow("within the goal") << 0 << 240.0;
    QTest::newRow("above the goal") << 1 << 275.0;
}

void TestCommissionRates::callCenterIndividual()
{
    QFETCH(int, extraCardLives);
    QFETCH(double, amount);
    ARVO_TEST_DB(t);
    Db& db = t.db();
    registry(db);
    // The opcao 02 goal of reference 072024 sets the individual amounts; the 05 row with its 99s
    // must not reach the credit.
    sql(db, QStringLiteral("INSERT INTO metas_callcenter (referencia, opcao, qtd, vlrbb, vlrcc, vlrmeta) "
                           "VALUES ('072024', '02', 10, 20, 30, 25), ('072024', '05', 1, 99, 99, 99)"));
    // Boleto: one proposal with 3 third parties (4 lives) and two alone, one of them in August
    // (6 lives); card: one proposal with 3 third parties (4 lives).
    const int b1 = proposal(db, QStringLiteral("02"), 3, {}, 1, QStringLiteral("2024/07/20"), 1, QStringLiteral("BB"));
    links(db, b1, 0, 3);
    proposal(db, QStringLiteral("02"), 3, {}, 1, QStringLiteral("2024/08/05"), 1, QStringLiteral("BB"));
    proposal(db, QStringLiteral("02"), 3, {}, 1, QStringLiteral("2024/07/21"), 1, QStringLiteral("BB"));
    const int c1 = proposal(db, QStringLiteral("02"), 3, {}, 1, QStringLiteral("2024/07/22"), 1, QStringLiteral("CC"));
    links(db, c1, 0, 3 + extraCardLives);
    // Another branch's and another month's proposals do not count.
    proposal(db, QStringLiteral("02"), 3, {}, 1, QStringLiteral("2024/07/22"), 2, QStringLiteral("BB"));
    // The period ends August 10, so the August 5 proposal counts and the September one does not.
    proposal(db, QStringLiteral("02"), 3, {}, 1, QStringLiteral("2024/09/22"), 1, QStringLiteral("BB"));
    const QString text = QStringLiteral("COM. CALL CENTER - Ref: 072024 - Ind.");
    // Running twice shows the run replaces its own credit: one conta_produtor row afterwards,
    // while each run adds a rastro row.
    for (int run = 0; run < 2; ++run) {
        auto out = runCallCenterCommissions(db, QDate(2024, 7, 20), QDate(2024, 8, 10),
                                            QStringLiteral("MATRIZ"), QStringLiteral("TESTE"));
        QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()));
        QCOMPARE(int(out->size()), 1);
        QCOMPARE(out->first().lives, 10 + extraCardLives);
        QCOMPARE(out->first().nome, QStringLiteral("ANA SILVA"));
    }
    // Seller 1 is credited at branch 1 under the individual text; curvaabc's pme column carries
    // the same amount.
    QCOMPARE(credit(db, 1, text, 1), amount);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina = 'CONTA_PRODUTOR'")), 2);
    QCOMPARE(count(db, QStringLiteral("SELECT pme FROM curvaabc WHERE vendedor = 1")), int(amount));
}

void TestCommissionRates::callCenterPmeAndBranches()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    registry(db);
    // The PME goal, opcao 01, has qtd 0 and vlrbb 15; seller 1 ends with 45 at MATRIZ.
    sql(db, QStringLiteral("INSERT INTO metas_callcenter (referencia, opcao, qtd, vlrbb, vlrcc, vlrmeta) "
                           "VALUES ('072024', '01', 0, 15, 0, 0)"));
    links(db, proposal(db, QStringLiteral("01"), 3), 2, 1);
    proposal(db, QStringLiteral("01"), 3);
    proposal(db, QStringLiteral("01"), 3, {}, 2, QStringLiteral("2024/07/15"), 2); // seller 2, other branch
    const QString text = QStringLiteral("COM. CALL CENTER - Ref: 072024 - PME");
    QVERIFY(runCallCenterCommissions(db, QDate(2024, 7, 1), QDate(2024, 7, 31), QStringLiteral("MATRIZ"), QStringLiteral("T")));
    QCOMPARE(credit(db, 1, text, 1), 45.0);
    // The same seller's credit of the other branch survives this branch's runs.
    proposal(db, QStringLiteral("01"), 3, {}, 1, QStringLiteral("2024/07/15"), 2);
    QVERIFY(runCallCenterCommissions(db, QDate(2024, 7, 1), QDate(2024, 7, 31), QStringLiteral("FILIAL"), QStringLiteral("T")));
    QVERIFY(runCallCenterCommissions(db, QDate(2024, 7, 1), QDate(2024, 7, 31), QStringLiteral("MATRIZ"), QStringLiteral("T")));
    QCOMPARE(credit(db, 1, text, 1), 45.0);
    QCOMPARE(credit(db, 1, text, 2), 0.0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor")), 3);

    // Bad input is refused with its message: an unknown branch name, then a missing end date.
    auto bad = runCallCenterCommissions(db, QDate(2024, 7, 1), QDate(2024, 7, 31), QStringLiteral("X"), QStringLiteral("T"));
    QCOMPARE(bad.error().message, QStringLiteral("Filial não Cadastrada!"));
    bad = runCallCenterCommissions(db, QDate(2024, 7, 1), {}, QStringLiteral("MATRIZ"), QStringLiteral("T"));
    QCOMPARE(bad.error().message, QStringLiteral("Preencha o Período e a Filial!"));
}

void TestCommissionRates::splits()
{
    // The lists are compared element by element with exact double equality, so values such as 4.5,
    // 8.1 and 32.4 must come out exactly as written.
    const AutoReSplit s = autoReSplit(1000, 20, 5, 10, 20);
    QCOMPARE(QList<double>({s.comissao, s.produtor, s.imposto, s.gerente, s.corretora}),
             (QList<double>{150.0, 105.0, 4.5, 8.1, 32.4}));
    // With 1000, 30 and 10, p2 and p3 come out as 300 and 100.
    const GeneralShares g = generalShares(1000, 30, 10);
    QCOMPARE(QList<double>({g.p1, g.p2, g.p3, g.corretora2, g.corretora3, g.imposto}),
             (QList<double>{1000.0, 300.0, 100.0, 200.0, 500.0, 250.0}));
}

void TestCommissionRates::autoReRefreshUsesTheSchedule()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    registry(db);
    sql(db, QStringLiteral("INSERT INTO com_prod_filial (seguradora, vendedor, filial, produto, com1, tipo, adma) "
                           "VALUES (3, 1, 1, 1, 35, '03', 0)"));
    const int scheduled = proposal(db, QStringLiteral("03"), 3, 10.0);
    const int unscheduled = proposal(db, QStringLiteral("03"), 9, 10.0);
    const int otherLine = proposal(db, QStringLiteral("04"), 3, 10.0);
    CommissionListingFilter f{QDate(2024, 7, 1), QDate(2024, 7, 31), {}, {}, QStringLiteral("03")};
    QCOMPARE(*countAutoReRateChanges(db, f), qint64(2));
    QVERIFY(refreshAutoReRates(db, f));
    QCOMPARE(rates(db, scheduled)[0].toDouble(), 35.0);
    QCOMPARE(rates(db, unscheduled)[0].toDouble(), 0.0);
    QCOMPARE(rates(db, otherLine)[0].toDouble(), 10.0);
    // After the refresh nothing is left to change.
    QCOMPARE(*countAutoReRateChanges(db, f), qint64(0));
    QCOMPARE(int(autoReRows(db, f)->size()), 2);
    // Filtering on an insurer with no such proposals gives no rows.
    f.seguradora = QStringLiteral("D'OURO");
    QCOMPARE(int(autoReRows(db, f)->size()), 0);
}

QTEST_GUILESS_MAIN(TestCommissionRates)
#include "tst_commission_rates.moc"
