/*
 * Tests the client registry functions against a fresh database: the required-field check, how
 * insert and update store empty values, text search, the receivables guard on deletion, and the
 * printed card. Each database test opens its own database through ARVO_TEST_DB and starts from the
 * complete() input. It reads stored rows back through client() and the audit table through
 * auditRows(), so each assertion checks both the stored columns and the audit entry the operation
 * wrote. Data-driven checks pair a _data slot, which declares QTest columns and rows, with the
 * test slot that fetches them.
 */
#include "core/DateValue.h"
#include "registries/Clientes.h"

#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace arvo;

namespace {

// Builds an input whose five required fields are all filled; tests copy it and blank or change
// single fields. The trade name carries an apostrophe and an accent so storage and search are
// exercised against quoting.
ClienteInput complete()
{
    ClienteInput c;
    c.cnpjCpf = QStringLiteral("12345678901");
    c.nome = QStringLiteral("MARIA SILVA");
    c.fantasia = QStringLiteral("CASA D'ÁVILA");
    c.endereco = QStringLiteral("RUA A");
    c.bairro = QStringLiteral("CENTRO");
    c.cidade = QStringLiteral("SAO LUIS");
    return c;
}

// Flattens each audit row into "rotina|operacao|historico|favorecido|obs|operador", so one whole
// entry compares as one string, such as an insert by the operator with the key in favorecido and
// the document in obs.
QStringList auditRows(Db& db)
{
    QStringList out;
    // Without a key the rows come back in the order they were written.
    auto rows = db.select(QStringLiteral("select * from rastro"));
    // value() assumes the select succeeded; a failed query ends the test here instead of returning
    // a list.
    for (const Row& r : rows.value())
        out << QStringList{r["rotina"].toString(), r["operacao"].toString(),
                           r["historico"].toString(), r["favorecido"].toString(),
                           r["obs"].toString(), r["operador"].toString()}
                   .join(u'|');
    return out;
}

// Unwraps both the load result and the found row without checking either, so it is only called
// with a key known to exist.
Row client(Db& db, qint64 key)
{
    return **loadRecord(db, clientesTable(), key);
}

} // namespace

class TestClientes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requiredFields_data();
    void requiredFields();
    void insertLeavesEmptyValuesNull();
    void updateStoresZeroForEmptyValues();
    void searchWithApostrophe();
    void deleteGuardedByReceivables();
    void card_data();
    void card();
};

// Each row names the column to empty and the message expected; the "complete" row empties nothing
// and expects no message.
void TestClientes::requiredFields_data()
{
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<QString>("message");
    QTest::newRow("document") << "cnpj_cpf" << "CNPJ/CPF do Cliente Deve Ser Preenchido";
    QTest::newRow("name") << "nome" << "Nome do Cliente Deve Ser Preenchido";
    QTest::newRow("address") << "endereco" << "Endereço do Cliente Deve Ser Preenchido";
    QTest::newRow("district") << "bairro" << "Bairro do Cliente Deve Ser Preenchido";
    QTest::newRow("city") << "cidade" << "Cidade do Cliente Deve Ser Preenchido";
    QTest::newRow("complete") << "" << "";
}

void TestClientes::requiredFields()
{
    QFETCH(QString, emptied);
    QFETCH(QString, message);
    ClienteInput c = complete();
    // Blanks alone count as empty.
    if (emptied == "cnpj_cpf") c.cnpjCpf = "  ";
    if (emptied == "nome") c.nome = " ";
    if (emptied == "endereco") c.endereco.clear();
    if (emptied == "bairro") c.bairro.clear();
    if (emptied == "cidade") c.cidade = "   ";
    const auto missing = missingClienteField(c);
    // A missing field is reported exactly when the row expects a message.
    QCOMPARE(missing.has_value(), !message.isEmpty());
    if (missing) {
        QCOMPARE(missing->column, emptied);
        QCOMPARE(missing->message, message);
    }
    // The first empty field in order wins.
    c.nome.clear();
    c.cidade.clear();
    QCOMPARE(missingClienteField(c)->column, emptied == "cnpj_cpf" ? emptied : QString("nome"));
}

// Insert leaves unset optional values null, takes the registration date from its argument and
// writes one audit entry.
void TestClientes::insertLeavesEmptyValuesNull()
{
    ARVO_TEST_DB(t);
    ClienteInput c = complete();
    // A 120-character remark, longer than the 100 kept.
    c.obs = QString(120, u'x');
    auto key = insertCliente(t.db(), c, QDate(2024, 3, 5), QStringLiteral("ANA"));
    QVERIFY2(key.ok(), key.ok() ? "" : qPrintable(key.error().text()));
    const Row r = client(t.db(), *key);
    QVERIFY(r["taxaPME"].isNull());
    QVERIFY(r["taxaInd"].isNull());
    QVERIFY(r["dtnasc"].isNull());
    QCOMPARE(r["cadastro"].toDate(), QDate(2024, 3, 5));
    QCOMPARE(r["fantasia"].toString(), QStringLiteral("CASA D'ÁVILA"));
    // At most 100 characters of the remark are stored.
    QCOMPARE(r["obs"].toString().size(), 100);
    // Exactly one audit entry, operation "I", with the new key as favorecido, the document as obs
    // and the inserting operator.
    QCOMPARE(auditRows(t.db()),
             QStringList{"CLIENTE|I|MARIA SILVA|" + QString::number(*key) + "|12345678901|ANA"});
    QCOMPARE(findClienteByDocument(t.db(), "12345678901").value(), std::optional<qint64>(*key));
    // Lookup by document is exact: one digit fewer finds no client.
    QCOMPARE(findClienteByDocument(t.db(), "1234567890").value(), std::optional<qint64>());
}

// Unlike insert, update writes zero into the columns of optional values that were reset.
void TestClientes::updateStoresZeroForEmptyValues()
{
    ARVO_TEST_DB(t);
    ClienteInput c = complete();
    c.taxaPME = 12.5;
    c.dtnasc = QDate(1980, 1, 2);
    auto key = insertCliente(t.db(), c, QDate(2024, 3, 5), QStringLiteral("ANA"));
    QVERIFY(key.ok());
    // Confirms the rate was really stored first, so the zero read later comes from the update.
    QCOMPARE(client(t.db(), *key)["taxaPME"].toDouble(), 12.5);

    c.taxaPME.reset();
    c.dtnasc.reset();
    c.nome = QStringLiteral("MARIA SOUZA");
    c.sexo = QStringLiteral("F");
    QVERIFY(updateCliente(t.db(), *key, c, QStringLiteral("BETO")).ok());
    const Row r = client(t.db(), *key);
    QCOMPARE(r["taxaPME"].toDouble(), 0.0);
    QVERIFY(!r["taxaPME"].isNull());
    QCOMPARE(r["taxaInd"].toDouble(), 0.0);
    // The zero date: stored, and read back as no date.
    QVERIFY(!r["dtnasc"].isNull());
    QCOMPARE(readDate(r["dtnasc"]), std::optional<QDate>());
    QCOMPARE(r["nome"].toString(), QStringLiteral("MARIA SOUZA"));
    QCOMPARE(r["sexo"].toString(), QStringLiteral("F"));
    // The update keeps the registration date written by the insert.
    QCOMPARE(r["cadastro"].toDate(), QDate(2024, 3, 5));
    // The newest audit entry is operation "A", signed by the operator who made the change.
    QCOMPARE(auditRows(t.db()).last(),
             "CLIENTE|A|MARIA SOUZA|" + QString::number(*key) + "|12345678901|BETO");
}

// Two clients are stored, and only the first has an apostrophe in its trade name.
void TestClientes::searchWithApostrophe()
{
    ARVO_TEST_DB(t);
    QVERIFY(insertCliente(t.db(), complete(), QDate(2024, 3, 5), "ANA").ok());
    ClienteInput other = complete();
    other.nome = QStringLiteral("JOAO");
    other.fantasia = QStringLiteral("OUTRA");
    other.cnpjCpf = QStringLiteral("12345678000195");
    QVERIFY(insertCliente(t.db(), other, QDate(2024, 3, 5), "ANA").ok());
    auto found = searchRegistry(t.db(), clientesTable(), SearchOption::Fantasia, "D'ÁVILA");
    QVERIFY(found.ok());
    QCOMPARE(found->size(), 1);
    QCOMPARE(found.value()[0]["nome"].toString(), QStringLiteral("MARIA SILVA"));
    found = searchRegistry(t.db(), clientesTable(), SearchOption::CnpjCpf, "12345678000195");
    QCOMPARE(found->size(), 1);
    // A general search with no term lists both clients. The expected first row is the one inserted
    // second, so this listing is not in insertion order.
    found = searchRegistry(t.db(), clientesTable(), SearchOption::Geral, {});
    QCOMPARE(found->size(), 2);
    QCOMPARE(found.value()[0]["nome"].toString(), QStringLiteral("JOAO"));
}

void TestClientes::deleteGuardedByReceivables()
{
    ARVO_TEST_DB(t);
    auto used = insertCliente(t.db(), complete(), QDate(2024, 3, 5), "ANA");
    ClienteInput other = complete();
    other.nome = QStringLiteral("JOAO");
    auto free = insertCliente(t.db(), other, QDate(2024, 3, 5), "ANA");
    QVERIFY(used.ok() && free.ok());
    // The receivable is written directly in SQL, bound to the first client only, with its dates as
    // 'yyyy/MM/dd' text.
    QVERIFY(t.db().exec("insert into docreceber (cliente, tipo, doc, emissao, vencto, valor) "
                        "values (:c, 'NF', '1', '2024/03/05', '2024/04/05', 10)",
                        {{"c", *used}})
                .ok());
    // A proposal naming the client as insurer does not hold it.
    QCOMPARE(clienteInUse(t.db(), *used).value(),
             std::optional<QString>(QStringLiteral("Cliente com Movimentação")));
    QCOMPARE(clienteInUse(t.db(), *free).value(), std::optional<QString>());

    // The name and document passed to delete are what the audit entry records; both clients share
    // the document from complete().
    QVERIFY(deleteCliente(t.db(), *free, "JOAO", "12345678901", "ANA").ok());
    // Only the client with the receivable remains.
    QCOMPARE(t.db().scalar("select count(*) from clientes")->toInt(), 1);
    QCOMPARE(auditRows(t.db()).last(),
             "CLIENTE|E|JOAO|" + QString::number(*free) + "|12345678901|ANA");
}

// Rows give the stored document, the expected card title and the document line as formatted on the
// card.
void TestClientes::card_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("documentLine");
    // Eleven digits print with CPF punctuation, fourteen with CNPJ punctuation.
    QTest::newRow("CPF") << "12345678901" << "Relatório de Clientes - Pessoa Física"
                         << "C.P.F.: 123.456.789-01";
    QTest::newRow("CNPJ") << "12345678000195" << "Relatório de Clientes - Pessoa Jurídica"
                          << "CNPJ: 12.345.678/0001-95";
    // Twelve characters or more print the legal-person card, as typed.
    QTest::newRow("13 characters") << "1234567890123" << "Relatório de Clientes - Pessoa Jurídica"
                                   << "CNPJ: 1234567890123";
}

void TestClientes::card()
{
    QFETCH(QString, document);
    QFETCH(QString, title);
    QFETCH(QString, documentLine);
    ARVO_TEST_DB(t);
    ClienteInput c = complete();
    c.cnpjCpf = document;
    c.cep = QStringLiteral("65000123");
    c.fone1 = QStringLiteral("98988887777");
    c.dtnasc = QDate(1980, 1, 2);
    auto key = insertCliente(t.db(), c, QDate(2024, 3, 5), "ANA");
    QVERIFY(key.ok());
    // The card is built from the row as stored, not from the input.
    const ClienteCard card = clienteCard(client(t.db(), *key));
    QCOMPARE(card.title, title);
    QStringList lines;
    // Joins each label and value with one space so whole lines can be matched.
    for (const auto& [label, value] : card.lines)
        lines << label + u' ' + value;
    QVERIFY2(lines.contains(documentLine), qPrintable(lines.join(u'\n')));
    QVERIFY(lines.contains("Cep: 65.000-123"));
    QVERIFY(lines.contains("Telefone: (98)98888-7777"));
    // The first line is the code padded to six digits; key 7 gives "Código: 000007".
    QCOMPARE(lines.first(), "Código: " + QString::number(*key).rightJustified(6, u'0'));
    // Under twelve characters the natural-person card has a birth date and 14 lines; otherwise the
    // legal-person card shows the corporate name and has 15 lines.
    if (document.size() < 12) {
        QVERIFY(lines.contains("Data de Nascimento: 02/01/1980"));
        QCOMPARE(card.lines.size(), 14);
    } else {
        QVERIFY(lines.contains("Razão Social: MARIA SILVA"));
        QCOMPARE(card.lines.size(), 15);
    }
}

// No widget is created, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestClientes)
#include "tst_clientes.moc"
