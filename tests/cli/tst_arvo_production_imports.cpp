/*
 * Writes a two-row policy workbook and runs the `arvo` `import-policies` command on it. Each run
 * checks the exit code, every expected message line, and the resulting `docreceber` count. An
 * insurer (7), a seller (1), a product (1), an insured company (5) and proposal P-50 are seeded
 * first. Sheet row 4 carries a full policy; row 5 carries only a policy number, so the import is
 * expected to skip it and report why.
 */
#include "platform/sheet/WorkbookWriter.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;

class TestArvoProductionImports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importPolicies_data();
    void importPolicies();
};

void TestArvoProductionImports::importPolicies_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("receivables");
    QTest::addColumn<QStringList>("output");
    const QStringList lines{"ignorada: Linha 5 (POL-2): sem nome de empresa", "linhas importadas: 1",
                            "linhas ignoradas: 1"};
    // The real run imports one line and leaves 65 receivables. A dry run prints the same three
    // lines plus the simulation notice but writes none.
    QTest::newRow("for real") << QStringList{} << 0 << 65 << lines;
    QTest::newRow("dry run") << QStringList{"--dry-run"} << 0 << 0
                             << lines + QStringList{"simulação: nada foi gravado"};
    // An option that belongs to another command is refused with exit code 2 before any import, so
    // no receivables are written.
    QTest::newRow("another command's option") << QStringList{"--insurer", "X"} << 2 << 0
                                              << QStringList{"opção desconhecida para import-policies: --insurer"};
}

void TestArvoProductionImports::importPolicies()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(int, receivables);
    QFETCH(QStringList, output);
    ARVO_TEST_DB(t);
    Db& db = t.db();
    QVERIFY(db.execRaw(QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) VALUES (7, 'BRADESCO', 'BRADESCO')")));
    QVERIFY(db.execRaw(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome) VALUES (1, 'F', 'JOAO')")));
    QVERIFY(db.execRaw(QStringLiteral("INSERT INTO produtos (codigo, nome) VALUES (1, 'PLANO A')")));
    QVERIFY(db.execRaw(QStringLiteral("INSERT INTO seguros_clientes (codigo, nome) VALUES (5, 'ACME LTDA')")));
    QVERIFY(db.execRaw(QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, seguradora, vendedor, "
                                      "vlrcomissionado, tipo) VALUES (5, 1, 'P-50', 7, 1, 1000, '01')")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("apolices.xlsx"));
    WorkbookWriter w(path);
    // Row 4 fills column 3 with the policy number, column 4 with a company name and columns 7 and
    // 8 with dates.
    w.write(4, 1, QStringLiteral("X"));
    w.write(4, 3, QStringLiteral("POL-1"));
    w.write(4, 4, QStringLiteral("ACME"));
    w.write(4, 7, QStringLiteral("05/01/2024"));
    w.write(4, 8, QStringLiteral("10/01/2024"));
    // Row 5 has no company name. The expected message names it as "Linha 5 (POL-2)", using the
    // same row number the writer was given.
    w.write(5, 1, QStringLiteral("X"));
    w.write(5, 3, QStringLiteral("POL-2"));
    QVERIFY(w.save().ok());

    QProcess p;
    p.start(QStringLiteral(ARVO_BINARY_DIR "/cli/arvo"),
            QStringList{"--socket", test::serverSocket(), "--database", t.name(), "import-policies",
                        "--file", path} + args);
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), exitCode);
    // Each expected line is searched in stdout and stderr together, and the whole output is
    // printed when one is missing.
    for (const QString& line : output)
        QVERIFY2((out + err).contains(line), qPrintable(out + err));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber"))->toInt(), receivables);
}

QTEST_GUILESS_MAIN(TestArvoProductionImports)
#include "tst_arvo_production_imports.moc"
