/*
 * Checks the SQL the application ships with. splitSqlScript is tested alone on table-driven
 * scripts; the other cases run against a fresh test database from ARVO_TEST_DB and compare
 * information_schema with the expected column lists, then check the fixed seeded rows and the
 * auto-increment keys. Each _data method feeds rows that QTest runs through the matching test once
 * per row, fetched by column name.
 */
#include "platform/db/SchemaLoader.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace arvo;

class TestSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitsScripts_data();
    void splitsScripts();
    void registryTablesHaveTheirColumns_data();
    void registryTablesHaveTheirColumns();
    void fixedRows();
    void parametersWithTwoRows();
};

void TestSchema::splitsScripts_data()
{
    // Each row pairs a script with the statements expected back, trimmed and without their
    // terminators.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("plain") << QStringLiteral("SELECT 1;\nSELECT 2;")
                           << QStringList{"SELECT 1", "SELECT 2"};
    // Semicolons inside either quote style do not end a statement.
    QTest::newRow("semicolon in quotes")
        << QStringLiteral("INSERT INTO t VALUES ('a;b', \"c;d\");")
        << QStringList{"INSERT INTO t VALUES ('a;b', \"c;d\")"};
    // A backslash-escaped quote keeps the string open, so the semicolon after it stays inside the
    // literal.
    QTest::newRow("escaped quote") << QStringLiteral("SELECT 'it\\'s;';")
                                   << QStringList{"SELECT 'it\\'s;'"};
    // All three comment forms are dropped together with the semicolons inside them, and they leave
    // no empty statements behind.
    QTest::newRow("comments dropped")
        << QStringLiteral("-- a; comment\nSELECT 1; # another;\n/* x; */SELECT 2;")
        << QStringList{"SELECT 1", "SELECT 2"};
    // After DELIMITER //, semicolons in the procedure body are plain text and the statement ends
    // at //; DELIMITER ; restores the usual terminator, and neither DELIMITER line becomes a
    // statement.
    QTest::newRow("delimiter blocks")
        << QStringLiteral("DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END //\n"
                          "DELIMITER ;\nSELECT 3;")
        << QStringList{"CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END", "SELECT 3"};
    // A trailing statement with no terminator is still returned.
    QTest::newRow("last statement without delimiter") << QStringLiteral("SELECT 1;\nSELECT 2")
                                                      << QStringList{"SELECT 1", "SELECT 2"};
}

void TestSchema::splitsScripts()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    // Lists compare by order and count, so a stray empty statement fails the row.
    QCOMPARE(splitSqlScript(script), statements);
}

void TestSchema::registryTablesHaveTheirColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns"); // name:type pairs, type as information_schema has it
    // Columns are listed in ordinal order and names keep their case, so a reordered, renamed or
    // recapitalised column fails.
    QTest::newRow("usuarios")
        << "usuarios"
        << "codigo:int nome:varchar(30) senha:varchar(6) cadastro:varchar(1) producao:varchar(1) "
           "movimentacao:varchar(1) financeiro:varchar(1) usuarios:varchar(1) "
           "parametros:varchar(1) rh:varchar(1) pme:varchar(1) individual:varchar(1) "
           "auto:varchar(1) tabelas:varchar(1) filial:int matriz:varchar(1) "
           "senha_hash:varchar(128)";
    QTest::newRow("parametros")
        << "parametros"
        << "cnpj:varchar(15) razaosocial:varchar(70) Endereco:varchar(50) Fantasia:varchar(30) "
           "Cidade:varchar(30) Estado:varchar(2) recibo:int ContaCaixa:varchar(5) "
           "ContaBanco:varchar(5) percImp:double vlrsetorpme:double GerGeralAut:int "
           "GerSetorAut:int txadm:double comGA:double encPME:double encInd:double";
    QTest::newRow("rastro") << "rastro"
                            << "data:date hora:varchar(10) operador:varchar(30) "
                               "operacao:varchar(1) rotina:varchar(15) historico:varchar(70) "
                               "favorecido:int valor:double obs:varchar(70)";
    QTest::newRow("clientes")
        << "clientes"
        << "codigo:int cnpj_cpf:varchar(14) ie_rg:varchar(15) nome:varchar(70) "
           "fantasia:varchar(50) contato:varchar(30) endereco:varchar(70) bairro:varchar(30) "
           "cidade:varchar(30) estado:varchar(2) cep:varchar(8) fone1:varchar(11) "
           "fone2:varchar(11) fone3:varchar(11) sexo:varchar(1) dtnasc:date email:varchar(60) "
           "homepage:varchar(40) obs:varchar(100) cadastro:date taxaPME:double taxaInd:double";
    QTest::newRow("fornecedores")
        << "fornecedores"
        << "codigo:int tipo:varchar(1) cnpj:varchar(14) ie:varchar(15) im:varchar(15) "
           "cpf:varchar(11) rg:varchar(30) orgaoemissor:varchar(5) nome:varchar(70) "
           "fantasia:varchar(50) apelido:varchar(30) contato:varchar(30) endereco:varchar(70) "
           "bairro:varchar(30) cidade:varchar(30) estado:varchar(2) cep:varchar(8) "
           "fone1:varchar(11) fone2:varchar(11) fone3:varchar(11) email:varchar(40) "
           "homepage:varchar(40) obs:varchar(100) dtnasc:date sexo:varchar(1) "
           "funcao:varchar(30) situacao:varchar(1) banco:varchar(30) agencia:varchar(7) "
           "cc:varchar(9) tipocc:varchar(1) planoconta:varchar(15) contacontabil:int "
           "empresa:int debencargos:int pagarvital:int com2setorPME:varchar(1) cnh:varchar(15) "
           "dtcnh:date ctps:varchar(15) inss_pis:varchar(15) planosaude:varchar(25) "
           "pai:varchar(50) mae:varchar(50) nfilhos:int ndependentes:int dtadmissao:date "
           "dtdemissao:date salario:double premio:double departamento:varchar(30) repasse:int";
    QTest::newRow("empresas")
        << "empresas"
        << "codigo:int cnpj_cpf:varchar(14) ie_rg:varchar(15) nome:varchar(70) "
           "fantasia:varchar(50) contato:varchar(30) endereco:varchar(70) bairro:varchar(30) "
           "cidade:varchar(30) estado:varchar(2) cep:varchar(8) fone1:varchar(11) "
           "fone2:varchar(11) fone3:varchar(11) email:varchar(60) homepage:varchar(40) "
           "cadastro:date";
    QTest::newRow("produtos") << "produtos"
                              << "codigo:int nome:varchar(40) seguradora:int ativo:varchar(1) "
                                 "comissao:double";
    // Lookup tables that share one layout get a row each, named after the table.
    for (const char* t : {"adma", "entidades", "profissoes", "regiao", "statusprop"})
        QTest::newRow(t) << t << "codigo:int nome:varchar(40) ativo:varchar(1)";
    // Same pattern, with descricao in place of nome.
    for (const char* t : {"origemvendas", "canalvendas"})
        QTest::newRow(t) << t << "codigo:int descricao:varchar(50) ativo:varchar(1)";
    QTest::newRow("estados") << "estados" << "uf:varchar(2) icms:double CodUf:varchar(2)";
    QTest::newRow("corretores")
        << "corretores"
        << "id_corretor:int sit_corretor:text nome_corretor:varchar(200) rg_corretor:varchar(50) "
           "cpf_corretor:varchar(50) nasc_corretor:date end_corretor:varchar(200) "
           "bairro_corretor:varchar(50) cidade_corretor:varchar(50) estado_corretor:varchar(5) "
           "fone_corretor1:varchar(15) fone_corretor2:varchar(15) email_corretor:varchar(100)";
}

void TestSchema::registryTablesHaveTheirColumns()
{
    QFETCH(QString, table);
    QFETCH(QString, columns);
    // A fresh schema for this test; t.name() is its schema name, used to filter
    // information_schema.
    ARVO_TEST_DB(t);
    // ORDER BY ordinal_position makes the joined string follow the table's column order.
    auto rows = t.db().select(
        QStringLiteral("SELECT column_name, column_type FROM information_schema.columns "
                       "WHERE table_schema = :s AND table_name = :t ORDER BY ordinal_position"),
        {{QStringLiteral("s"), t.name()}, {QStringLiteral("t"), table}});
    QVERIFY(rows);
    QStringList actual;
    // Each column becomes name:type; int(11) is shortened to int, so the expected lists hold
    // whether or not the server reports a display width.
    for (const Row& r : *rows)
        actual << r.value(0).toString() + ":" +
                      r.value(1).toString().replace(QStringLiteral("int(11)"), QStringLiteral("int"));
    // Joined with single spaces to match the expected string exactly, so the failure diff shows
    // which column is missing, extra or retyped.
    QCOMPARE(actual.join(QLatin1Char(' ')), columns);
}

void TestSchema::fixedRows()
{
    ARVO_TEST_DB(t);
    // Exactly 27 rows are seeded into estados.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM estados"))->toInt(), 27);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT CodUf FROM estados WHERE uf = 'MA'"))
                 ->toString(),
             QStringLiteral("21"));
    // parametros is seeded with one row, its recibo counter at 0.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM parametros"))->toInt(), 1);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT recibo FROM parametros"))->toInt(), 0);
    // Counts the listed tables whose codigo column auto-increments; twelve names are listed, so 12
    // means every one of them does.
    auto auto_increment = t.db().scalar(
        QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = :s "
                       "AND column_name = 'codigo' AND extra LIKE '%auto_increment%' "
                       "AND table_name IN ('usuarios', 'clientes', 'fornecedores', 'empresas', "
                       "'produtos', 'adma', 'entidades', 'profissoes', 'regiao', 'statusprop', "
                       "'origemvendas', 'canalvendas')"),
        {{QStringLiteral("s"), t.name()}});
    QCOMPARE(auto_increment->toInt(), 12);
}

void TestSchema::parametersWithTwoRows()
{
    // Readers take the first row; an update without WHERE changes every row.
    ARVO_TEST_DB(t);
    // Adds a second row with recibo 7 beside the seeded one.
    QVERIFY(t.db().exec(QStringLiteral("INSERT INTO parametros (recibo) VALUES (7)")));
    // Without ORDER BY this relies on the server returning the seeded row first, giving 0 and not
    // 7.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT recibo FROM parametros LIMIT 1"))->toInt(), 0);
    // exec yields the affected row count: with no WHERE, both rows change.
    QCOMPARE(t.db().exec(QStringLiteral("UPDATE parametros SET txadm = 2.5")).value(), qint64(2));
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
