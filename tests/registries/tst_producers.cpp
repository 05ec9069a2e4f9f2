/*
 * Exercises the producer registry functions on the fornecedores table without any widgets:
 * inserting and changing, keeping pay fields for callers without pay permission, branch assignment
 * and repasse, each search option, in-use checks, deletion, copying into clientes, and the broker
 * import from corretores. Each test opens its own database, writes rows through the functions or
 * raw SQL, and reads them back with loadProducer or direct queries. Calls return wrapped results
 * that are checked with ok() before their values are read. Audit rows in rastro are compared as
 * pipe-joined strings, with the obs column in place of the operator.
 */
#include "registries/BrokerImport.h"
#include "registries/EmployeeRecords.h"
#include "registries/Producers.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace arvo;

namespace {

// Builds a natural person ('F') with a masked CPF, bank data and pay. The salary of 1500 and
// premio of 200 are the values that hiddenPayIsKeptOnChange expects to be kept.
ProducerData seller(const QString& nome)
{
    ProducerData d;
    d.tipo = QStringLiteral("F");
    d.cpf = QStringLiteral("529.982.247-25");
    d.nome = nome;
    d.apelido = QStringLiteral("JOANA");
    d.funcao = QStringLiteral("VENDEDORA");
    d.situacao = QStringLiteral("A");
    d.banco = QStringLiteral("BANCO DO BRASIL");
    d.agencia = QStringLiteral("1234-5");
    d.cc = QStringLiteral("98765-0");
    d.tipocc = true;
    d.salario = 1500;
    d.premio = 200;
    d.dtnasc = QDate(1990, 5, 3);
    return d;
}

// Has no ORDER BY, so the expected lists follow the rows' stored order. Each line joins rotina,
// operacao, historico, favorecido and obs.
QStringList audit(Db& db)
{
    QStringList out;
    auto rows = db.select(QStringLiteral("SELECT * FROM rastro"));
    for (const Row& r : rows.value())
        out << QStringList{r["rotina"].toString(), r["operacao"].toString(),
                           r["historico"].toString(), r["favorecido"].toString(),
                           r["obs"].toString()}
                   .join(u'|');
    return out;
}

// Unwraps both the call's result and the optional row. Callers use it only for keys they know
// exist.
Row stored(Db& db, qint64 key)
{
    return loadProducer(db, key).value().value();
}

} // namespace

class TestProducers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void insertAndChangeWithTheirAuditRows();
    void hiddenPayIsKeptOnChange();
    void savingGeneralDataKeepsTheBranchAndTheBranchKeepsTheRepasse();
    void searchFindsByEachOption_data();
    void searchFindsByEachOption();
    void inUseRefusesDeletion_data();
    void inUseRefusesDeletion();
    void deleteWritesItsAuditRowFirst();
    void copyIntoClientsOnlyOnce();
    void brokerFieldsAreCleaned_data();
    void brokerFieldsAreCleaned();
    void brokerImportRunsOnceAndNeverAbortsOnLongTexts();
};

void TestProducers::insertAndChangeWithTheirAuditRows()
{
    ARVO_TEST_DB(t);
    // An apostrophe is a character like any other.
    auto key = saveProducer(t.db(), std::nullopt, seller(QStringLiteral("JOANA D'ARC")), false,
                            QStringLiteral("ANA"));
    QVERIFY2(key.ok(), qPrintable(key.ok() ? QString() : key.error().text()));
    Row r = stored(t.db(), *key);
    QCOMPARE(r["nome"].toString(), QStringLiteral("JOANA D'ARC"));
    // The CPF is stored as digits only: "529.982.247-25" becomes "52998224725".
    QCOMPARE(r["cpf"].toString(), QStringLiteral("52998224725"));
    // A true tipocc is stored as 'S'. com2setorPME defaults to 'N', and pagarvital and nfilhos
    // stay null until they are set.
    QCOMPARE(r["tipocc"].toString(), QStringLiteral("S"));
    QCOMPARE(r["com2setorPME"].toString(), QStringLiteral("N"));
    QVERIFY(r["pagarvital"].isNull());
    // Any insert stores the pay typed.
    QCOMPARE(r["salario"].toDouble(), 1500.0);
    QCOMPARE(r["dtnasc"].toDate(), QDate(1990, 5, 3));
    QVERIFY(r["nfilhos"].isNull());

    ProducerData changed = seller(QStringLiteral("JOANA D'ARC SILVA"));
    changed.pagarvital = true;
    changed.nfilhos = 2;
    QVERIFY(saveProducer(t.db(), *key, changed, true, QStringLiteral("ANA")).ok());
    r = stored(t.db(), *key);
    QCOMPARE(r["nome"].toString(), QStringLiteral("JOANA D'ARC SILVA"));
    QCOMPARE(r["pagarvital"].toInt(), 1);
    QCOMPARE(r["nfilhos"].toInt(), 2);
    const QString k = QString::number(*key);
    // favorecido holds the producer's code and obs is empty, so each line ends with the code
    // followed by '|'.
    QCOMPARE(audit(t.db()), (QStringList{"FORNECEDOR|I|JOANA D'ARC|" + k + "|",
                                         "FORNECEDOR|A|JOANA D'ARC SILVA|" + k + "|"}));
}

void TestProducers::hiddenPayIsKeptOnChange()
{
    ARVO_TEST_DB(t);
    // Created with pay permission, so the salary of 1500 and premio of 200 are stored.
    auto key = saveProducer(t.db(), std::nullopt, seller(QStringLiteral("JOANA")), true,
                            QStringLiteral("RH"));
    QVERIFY(key.ok());
    // These accounting fields are set outside saveProducer to show that a later change keeps them.
    QVERIFY(t.db().exec(QStringLiteral("UPDATE fornecedores SET planoconta = '1.1.01', "
                                       "contacontabil = 7 WHERE codigo = :k"),
                        {{QStringLiteral("k"), *key}}).ok());
    // A user below R.H. level 5 sees empty pay fields and saves them empty.
    ProducerData blind = seller(QStringLiteral("JOANA"));
    blind.salario = 0;
    blind.premio = 0;
    // Without pay permission the zeros are ignored, so the stored 1500 and 200 remain.
    QVERIFY(saveProducer(t.db(), *key, blind, false, QStringLiteral("ANA")).ok());
    Row r = stored(t.db(), *key);
    QCOMPARE(r["salario"].toDouble(), 1500.0);
    QCOMPARE(r["premio"].toDouble(), 200.0);
    QCOMPARE(r["planoconta"].toString(), QStringLiteral("1.1.01"));
    QCOMPARE(r["contacontabil"].toInt(), 7);
    // Level 5 writes what it sees.
    QVERIFY(saveProducer(t.db(), *key, blind, true, QStringLiteral("RH")).ok());
    QCOMPARE(stored(t.db(), *key)["salario"].toDouble(), 0.0);
}

// The branch assignment and a later general save must each leave the other's fields alone.
void TestProducers::savingGeneralDataKeepsTheBranchAndTheBranchKeepsTheRepasse()
{
    ARVO_TEST_DB(t);
    QVERIFY(t.db().execRaw(QStringLiteral("INSERT INTO empresas (codigo, nome) VALUES "
                                          "(3, 'FILIAL IMPERATRIZ')")).ok());
    ProducerData company;
    company.tipo = QStringLiteral("J");
    company.nome = QStringLiteral("CORRETORA XYZ LTDA");
    company.apelido = QStringLiteral("XYZ");
    auto producer = saveProducer(t.db(), std::nullopt, company, true, QStringLiteral("ANA"));
    QVERIFY(producer.ok());
    ProducerData s = seller(QStringLiteral("JOANA"));
    // The seller's repasse points at the company created just above.
    s.repasse = *producer;
    auto key = saveProducer(t.db(), std::nullopt, s, true, QStringLiteral("ANA"));
    QVERIFY(key.ok());

    // assignBranch moves the seller to branch 3 and must keep repasse.
    QVERIFY(assignBranch(t.db(), *key, 3).ok());
    QCOMPARE(stored(t.db(), *key)["repasse"].toLongLong(), *producer);
    // The saved data carries no branch, yet empresa stays 3 after this save.
    QVERIFY(saveProducer(t.db(), *key, s, true, QStringLiteral("ANA")).ok());
    Row r = stored(t.db(), *key);
    QCOMPARE(r["empresa"].toInt(), 3);
    QCOMPARE(r["repasse"].toLongLong(), *producer);
    QCOMPARE(apelidoOf(t.db(), r["repasse"].toLongLong()).value(), QStringLiteral("XYZ"));
    // Only the company's nickname is listed, not the seller's own.
    QCOMPARE(repasseNames(t.db()).value(), QStringList{"XYZ"});
    // Receipts take the CPF of a natural person and the CNPJ of a company.
    QCOMPARE(producerDocument(r), QStringLiteral("52998224725"));
    QVERIFY(t.db().exec("UPDATE fornecedores SET cnpj = '11222333000181' WHERE codigo = :k",
                        {{"k", *producer}}).ok());
    QCOMPARE(producerDocument(stored(t.db(), *producer)), QStringLiteral("11222333000181"));
}

void TestProducers::searchFindsByEachOption_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    const int codigo = int(ProducerSearch::Codigo), nome = int(ProducerSearch::Nome);
    // A code search must match only digits: "2 OR 1=1" finds nothing, not both rows.
    QTest::newRow("code") << codigo << "2" << QStringList{"BETO D'ÁVILA"};
    QTest::newRow("code that is not a number") << codigo << "2 OR 1=1" << QStringList{};
    QTest::newRow("name anywhere") << nome << "ÁVILA" << QStringList{"BETO D'ÁVILA"};
    QTest::newRow("name with apostrophe") << nome << "D'Á" << QStringList{"BETO D'ÁVILA"};
    QTest::newRow("fantasia") << int(ProducerSearch::Fantasia) << "LOJA"
                              << QStringList{"ANA CORRETORA"};
    // The mask is stripped, so "11.222.333/0001-81" matches the stored digits.
    QTest::newRow("cnpj typed with its mask")
        << int(ProducerSearch::Cnpj) << "11.222.333/0001-81" << QStringList{"ANA CORRETORA"};
    QTest::newRow("cpf") << int(ProducerSearch::Cpf) << "52998224725"
                         << QStringList{"BETO D'ÁVILA"};
    // Geral with empty text lists every producer ordered by name.
    QTest::newRow("all by name") << int(ProducerSearch::Geral) << ""
                                 << QStringList{"ANA CORRETORA", "BETO D'ÁVILA"};
}

void TestProducers::searchFindsByEachOption()
{
    QFETCH(int, option);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    ARVO_TEST_DB(t);
    // Fixed codes 1 and 2 let the code option target a known row. The doubled apostrophe is SQL's
    // escape inside a literal.
    QVERIFY(t.db().execRaw(QString::fromUtf8(
                               "INSERT INTO fornecedores (codigo, tipo, nome, fantasia, cnpj, cpf) "
                               "VALUES (1, 'J', 'ANA CORRETORA', 'LOJA ANA', '11222333000181', ''),"
                               "(2, 'F', 'BETO D''ÁVILA', '', '', '52998224725')")).ok());
    auto rows = searchProducers(t.db(), ProducerSearch(option), text);
    QVERIFY(rows.ok());
    QStringList found;
    for (const Row& r : *rows)
        found << r["nome"].toString();
    QCOMPARE(found, names);
}

void TestProducers::inUseRefusesDeletion_data()
{
    // Each row references producer 5 from one table, or does not reference it at all.
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("refused");
    QTest::newRow("free") << "" << false;
    QTest::newRow("seller of a proposal") << "INSERT INTO seguros (vendedor) VALUES (5)" << true;
    QTest::newRow("producer of a proposal") << "INSERT INTO seguros (produtor) VALUES (5)" << true;
    QTest::newRow("supplier of a payable") << "INSERT INTO docpagar (fornecedor) VALUES (5)"
                                           << true;
    QTest::newRow("owner of ledger rows") << "INSERT INTO conta_produtor (repasse) VALUES (5)"
                                          << true;
    // A reference to producer 6 must not block producer 5.
    QTest::newRow("another person's proposal") << "INSERT INTO seguros (vendedor) VALUES (6)"
                                               << false;
}

void TestProducers::inUseRefusesDeletion()
{
    QFETCH(QString, reference);
    QFETCH(bool, refused);
    ARVO_TEST_DB(t);
    if (!reference.isEmpty())
        QVERIFY(t.db().execRaw(reference).ok());
    // The wrapped optional is empty when the producer is free. Otherwise it holds the message to
    // show.
    auto inUse = producerInUse(t.db(), 5);
    QVERIFY(inUse.ok());
    QCOMPARE(inUse->has_value(), refused);
    if (refused)
        QCOMPARE(**inUse, QStringLiteral("Fornecedor com Movimentação"));
}

void TestProducers::deleteWritesItsAuditRowFirst()
{
    ARVO_TEST_DB(t);
    QVERIFY(t.db().execRaw(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, cnpj, cpf) "
                                          "VALUES (4, 'J', 'PAPELARIA', '11222333000181', '')"))
                .ok());
    QVERIFY(deleteProducer(t.db(), 4, QStringLiteral("ANA")).ok());
    QVERIFY(!loadProducer(t.db(), 4)->has_value());
    // The deletion row records the name, the code as favorecido, and an obs holding the CNPJ
    // followed by a space.
    QCOMPARE(audit(t.db()), QStringList{"FORNECEDOR|E|PAPELARIA|4|11222333000181 "});
}

void TestProducers::copyIntoClientsOnlyOnce()
{
    ARVO_TEST_DB(t);
    QVERIFY(t.db().execRaw(QStringLiteral(
                               "INSERT INTO fornecedores (codigo, tipo, nome, fantasia, cnpj, ie, "
                               "cpf, rg, cidade, fone1, email) VALUES (4, 'J', 'PAPELARIA D''OESTE', "
                               "'PAPELARIA', '11222333000181', '12345', '', '', 'SAO LUIS', "
                               "'98988887777', 'a@b.com')"))
                .ok());
    // The first copy maps cnpj to cnpj_cpf and ie to ie_rg, and fills cadastro with a valid date.
    auto first = copyProducerToClient(t.db(), 4, QStringLiteral("ANA"));
    QVERIFY(first.ok());
    QCOMPARE(*first, ClientCopy::Inserted);
    auto client = t.db().selectOne(QStringLiteral("SELECT * FROM clientes")).value().value();
    QCOMPARE(client["cnpj_cpf"].toString(), QStringLiteral("11222333000181"));
    QCOMPARE(client["ie_rg"].toString(), QStringLiteral("12345"));
    QCOMPARE(client["nome"].toString(), QStringLiteral("PAPELARIA D'OESTE"));
    QCOMPARE(client["fone1"].toString(), QStringLiteral("98988887777"));
    QVERIFY(client["cadastro"].toDate().isValid());

    // A second copy reports AlreadyThere and adds neither a client nor an audit row.
    auto second = copyProducerToClient(t.db(), 4, QStringLiteral("ANA"));
    QCOMPARE(*second, ClientCopy::AlreadyThere);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM clientes"))->toInt(), 1);
    // The single audit row is a CLIENTE insert with favorecido 0 and an obs naming its origin.
    QCOMPARE(audit(t.db()),
             QStringList{"CLIENTE|I|PAPELARIA D'OESTE|0|Cliente Inserido Via Cad. Fornecedor"});
}

void TestProducers::brokerFieldsAreCleaned_data()
{
    // Each row pairs raw corretores values with the digits-only values expected after cleaning.
    QTest::addColumn<QString>("cpf");
    QTest::addColumn<QString>("fone");
    QTest::addColumn<QString>("cleanCpf");
    QTest::addColumn<QString>("cleanFone");
    QTest::newRow("masked") << "529.982.247-25" << "(98) 3222-1234" << "52998224725"
                            << "9832221234";
    QTest::newRow("nine-digit mobile") << "529.982.247-25" << "(98) 98888-7777" << "52998224725"
                                       << "98988887777";
    QTest::newRow("already digits, blanks around") << " 52998224725 " << "9832221234"
                                                   << "52998224725" << "9832221234";
    // Blanks, slashes, dots and dashes are all stripped, leaving only digits.
    QTest::newRow("odd punctuation") << "529 982 247/25" << "98-3222.1234" << "52998224725"
                                     << "9832221234";
}

void TestProducers::brokerFieldsAreCleaned()
{
    QFETCH(QString, cpf);
    QFETCH(QString, fone);
    QFETCH(QString, cleanCpf);
    QFETCH(QString, cleanFone);
    // A Row is built from a shared column-name-to-index map and a value list. Its 75-character
    // name is longer than the producer name can hold.
    const Row row(std::make_shared<QHash<QString, int>>(QHash<QString, int>{
                      {"cpf_corretor", 0}, {"fone_corretor1", 1}, {"nome_corretor", 2}}),
                  QVariantList{cpf, fone, QString(75, u'X')});
    const BrokerSeller s = brokerSeller(row);
    QCOMPARE(s.cpf, cleanCpf);
    QCOMPARE(s.fone1, cleanFone);
    // The name is cut to 70 characters, and the nickname is the first 20 characters of the name.
    QCOMPARE(s.nome.size(), 70);
    QCOMPARE(s.apelido, QString(20, u'X'));
}

// One broker has 150-character texts and the other a null birth date. The import must create both
// and must skip them on a second run.
void TestProducers::brokerImportRunsOnceAndNeverAbortsOnLongTexts()
{
    ARVO_TEST_DB(t);
    const QString longText(150, u'A');
    // The long texts are bound as parameters. The bairro and email are longer than usual too.
    QVERIFY(t.db().exec(QStringLiteral(
                            "INSERT INTO corretores (id_corretor, sit_corretor, nome_corretor, "
                            "rg_corretor, cpf_corretor, nasc_corretor, end_corretor, "
                            "bairro_corretor, fone_corretor1, email_corretor) VALUES "
                            "(1, 'A', :nome, '123', '529.982.247-25', '1980-02-03', :endereco, "
                            "'CENTRO', '(98) 3222-1234', :email), "
                            "(2, 'A', 'MARIA D''AJUDA', '', '111.444.777-35', NULL, 'RUA', "
                            ":bairro, '(98) 98888-7777', 'm@x.com')"),
                        {{QStringLiteral("nome"), longText},
                         {QStringLiteral("endereco"), longText},
                         {QStringLiteral("bairro"), QString(50, u'B')},
                         {QStringLiteral("email"), QString(60, u'e') + "@x.com"}})
                .ok());
    auto created = importBrokers(t.db());
    QVERIFY2(created.ok(), qPrintable(created.ok() ? QString() : created.error().text()));
    QCOMPARE(*created, 2);
    // Brokers imported once are not created again, so the second run reports 0.
    QCOMPARE(importBrokers(t.db()).value(), 0);

    auto rows = t.db().select(QStringLiteral("SELECT * FROM fornecedores ORDER BY codigo"));
    QCOMPARE(rows->size(), 2);
    const Row& a = rows.value()[0];
    QCOMPARE(a["cpf"].toString(), QStringLiteral("52998224725"));
    QCOMPARE(a["fone1"].toString(), QStringLiteral("9832221234"));
    // The 150-character name is stored as its first 70 characters.
    QCOMPARE(a["nome"].toString().size(), 70);
    QCOMPARE(a["apelido"].toString(), QString(20, u'A'));
    QCOMPARE(a["dtnasc"].toDate(), QDate(1980, 2, 3));
    // City, CEP and funcao are not in corretores; the import fills them in, and situacao comes
    // from sit_corretor.
    QCOMPARE(a["cidade"].toString(), QStringLiteral("SAO LUIS"));
    QCOMPARE(a["cep"].toString(), QStringLiteral("65000000"));
    QCOMPARE(a["funcao"].toString(), QStringLiteral("VENDEDOR"));
    QCOMPARE(a["situacao"].toString(), QStringLiteral("A"));
    const Row& b = rows.value()[1];
    QCOMPARE(b["nome"].toString(), QStringLiteral("MARIA D'AJUDA"));
    QCOMPARE(b["fone1"].toString(), QStringLiteral("98988887777"));
    // A null nasc_corretor leaves dtnasc null rather than storing some default date.
    QVERIFY(b["dtnasc"].isNull());
    // The import writes no audit row.
    QCOMPARE(audit(t.db()), QStringList{});
}

// A main without a GUI, since these functions need no widgets.
QTEST_GUILESS_MAIN(TestProducers)
#include "tst_producers.moc"
