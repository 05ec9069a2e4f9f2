/*
 * Drives the registry functions directly against a test database, with no screen involved. Each
 * test opens its own database through ARVO_TEST_DB, seeds rows with plain SQL, calls one registry
 * function and reads tables back to check what it wrote. One data-driven test gives the in-use
 * guards of lookup lists, companies and products a referencing row, then checks whether removal is
 * refused and with which message. The remaining tests cover a name added twice to a lookup list,
 * companies that share a name, and a product whose insurer is not registered, together with the
 * rows each operation leaves in rastro.
 */
#include "registries/Companies.h"
#include "registries/LookupLists.h"
#include "registries/Products.h"

#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace arvo;

// The registry rules on their own, without a screen.
class TestRegistryRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inUseGuards_data();
    void inUseGuards();
    void addingANameTwiceAddsOneRow();
    void companyKeepsItsKeyAmongEqualNames();
    void productNeedsARegisteredInsurer();
};

// Each row names the guard by its table: a lookup list's table, or "empresas" or "produtos". The
// SQL inserts a row that refers to key :k. Rows written with ":k + 1" refer to another key, so the
// guard must not report key 1 as in use. When refused is true, the guard's text must equal message
// exactly, even when message is empty.
void TestRegistryRules::inUseGuards_data()
{
    QTest::addColumn<QString>("guard");   // list table, "empresas" or "produtos"
    QTest::addColumn<QString>("useSql");  // a reference to the key :k
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("message");

    QTest::newRow("region used") << "regiao" << "insert into seguros (regiao) values (:k)" << true
                                 << "Região com Movimentação";
    QTest::newRow("region of another proposal") << "regiao"
                                                << "insert into seguros (regiao) values (:k + 1)"
                                                << false << "";
    QTest::newRow("profession of an insured") << "profissoes"
                                              << "insert into seguros_clientes (profissao) values (:k)"
                                              << true << "";
    // A product code equal to the profession's key is no use of the profession.
    QTest::newRow("profession code as product") << "profissoes"
                                                << "insert into seguros (produto) values (:k)"
                                                << false << "";
    QTest::newRow("entity of an insured") << "entidades"
                                          << "insert into seguros_clientes (entidade) values (:k)"
                                          << true << "";
    QTest::newRow("administrator") << "adma"
                                   << "insert into seguros (administradora) values (:k)" << true
                                   << "Administradora com Movimentação";
    QTest::newRow("status") << "statusprop" << "insert into seguros (status_prop) values (:k)"
                            << true << "Status com Movimentação";
    QTest::newRow("origin") << "origemvendas" << "insert into seguros (origemV) values (:k)"
                            << true << "Origem da Venda com Movimentação";
    QTest::newRow("channel") << "canalvendas" << "insert into seguros (canalV) values (:k)"
                             << true << "Canal da Venda com Movimentação";
    QTest::newRow("company with receivables") << "empresas"
                                              << "insert into docreceber (empresa) values (:k)"
                                              << true << "Empresa com Movimentação";
    QTest::newRow("company of another branch") << "empresas"
                                               << "insert into docreceber (empresa) values (:k + 1)"
                                               << false << "";
    QTest::newRow("product in a proposal") << "produtos"
                                           << "insert into seguros (produto) values (:k)" << true
                                           << "Produto com Movimentação no Seguro";
}

// The key is always 1. The result starts as success holding no message, so a guard name that
// matches no lookup table reads as "not in use".
void TestRegistryRules::inUseGuards()
{
    QFETCH(QString, guard);
    QFETCH(QString, useSql);
    QFETCH(bool, refused);
    QFETCH(QString, message);
    ARVO_TEST_DB(t);
    const qint64 key = 1;
    // The key is pasted in as text rather than bound, so "values (:k + 1)" becomes "values (1 +
    // 1)" and refers to key 2.
    QVERIFY(t.db().exec(QString(useSql).replace(":k", QString::number(key))).ok());
    Result<std::optional<QString>> used = std::optional<QString>();
    if (guard == "empresas") {
        used = companyInUse(t.db(), key);
    } else if (guard == "produtos") {
        used = productInUse(t.db(), key);
    } else {
        // Picks the lookup list whose table name equals the guard and asks that list's guard about
        // the key.
        for (Lookup l : allLookups())
            if (lookupList(l).table.table == guard)
                used = lookupInUse(t.db(), lookupList(l), key);
    }
    QVERIFY(used.ok());
    // A message present means removal is refused.
    QCOMPARE(used->has_value(), refused);
    if (refused)
        QCOMPARE(**used, message);
}

// The second name differs from the first only in case and surrounding spaces. It must be reported
// as already present (false), and the table must hold a single row, trimmed and upper-cased, with
// ativo 'S'.
void TestRegistryRules::addingANameTwiceAddsOneRow()
{
    ARVO_TEST_DB(t);
    const LookupList& channels = lookupList(Lookup::CanalVendas);
    QCOMPARE(addLookupName(t.db(), channels, QStringLiteral(" indicação d'ouro "), "ANA").value(),
             true);
    QCOMPARE(addLookupName(t.db(), channels, QStringLiteral("INDICAÇÃO D'OURO"), "ANA").value(),
             false);
    QCOMPARE(t.db().scalar("select group_concat(concat(descricao, ' ', ativo)) from canalvendas")
                 ->toString(), QStringLiteral("INDICAÇÃO D'OURO S"));
    // Only the first channel insert wrote an audit row.
    QCOMPARE(t.db().scalar("select count(*) from rastro")->toInt(), 1);
    // Regions audit no insertion.
    QVERIFY(addLookupName(t.db(), lookupList(Lookup::Regioes), "NORTE", "ANA").value());
    QCOMPARE(t.db().scalar("select count(*) from rastro")->toInt(), 1);
}

// The two saves differ only in cnpj_cpf, so an equal nome must not make the second save reuse or
// overwrite the first key. The third call passes second's key, so it updates that row. The check
// expects the update to leave cadastro at the first save's date rather than the date passed in,
// and to leave the first row's contato empty.
void TestRegistryRules::companyKeepsItsKeyAmongEqualNames()
{
    ARVO_TEST_DB(t);
    QVariantMap values{{"cnpj_cpf", "12345678909"}, {"nome", "FILIAL CENTRO"},
                       {"endereco", "RUA A"}, {"bairro", "CENTRO"}, {"cidade", "SAO LUIS"}};
    auto first = saveCompany(t.db(), std::nullopt, values, "ANA", QDate(2026, 1, 2));
    values["cnpj_cpf"] = "98765432100";
    auto second = saveCompany(t.db(), std::nullopt, values, "ANA", QDate(2026, 1, 3));
    QVERIFY(first.ok() && second.ok());
    QVERIFY(first.value() != second.value());
    values["contato"] = "JOAO";
    auto changed = saveCompany(t.db(), second.value(), values, "ANA", QDate(2026, 2, 1));
    QCOMPARE(changed.value(), second.value());
    QCOMPARE(t.db().scalar("select group_concat(concat(codigo, ':', coalesce(contato, ''), ':', "
                           "cadastro) order by codigo) from empresas")->toString(),
             QString::number(first.value()) + ":" + ":2026-01-02," +
                 QString::number(second.value()) + ":JOAO:2026-01-03");
    // The document lookup matches whole values, so a prefix one digit short is not found.
    QVERIFY(companyDocumentExists(t.db(), "98765432100").value());
    QVERIFY(!companyDocumentExists(t.db(), "9876543210").value());
    QVERIFY(deleteCompany(t.db(), first.value(), "FILIAL CENTRO", "12345678909", "ANA").ok());
    // Four audit rows, sorted by operation: one for each of the three saves and one for the
    // delete.
    QCOMPARE(t.db().scalar("select group_concat(operacao order by operacao) from rastro")
                 ->toString(), QStringLiteral("A,E,I,I"));
}

// The insurer name matches no registered insurer, so the save must fail with this message and
// leave both produtos and rastro empty.
void TestRegistryRules::productNeedsARegisteredInsurer()
{
    ARVO_TEST_DB(t);
    auto saved = saveProduct(t.db(), std::nullopt, "PLANO", "NINGUEM", "ANA");
    QVERIFY(!saved.ok());
    QCOMPARE(saved.error().message, QStringLiteral("Seguradora não Cadastrada!"));
    QCOMPARE(t.db().scalar("select count(*) from produtos")->toInt(), 0);
    QCOMPARE(t.db().scalar("select count(*) from rastro")->toInt(), 0);
}

QTEST_GUILESS_MAIN(TestRegistryRules)
#include "tst_registry_rules.moc"
