/*
 * Tests the import of an administrator's contract spreadsheet into receivables. writeSheet builds
 * a workbook of section heading rows and contract rows, and importQualicorp reads it for a branch
 * and credit date, writing docreceber rows and rastro audit rows. Results are read back as
 * pipe-joined strings. The first test imports the same file twice to show that a rerun updates
 * rather than duplicates, then previews the receivables due. The other tests check refusals and
 * the command-line counts with and without --dry-run.
 */
#include "commissions/QualicorpImport.h"
#include "platform/sheet/WorkbookWriter.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;

namespace {

// Any failure aborts the whole test process through qFatal instead of failing one slot; on success
// it returns the id of the inserted row.
qint64 insert(Db& db, const QString& sql, const Params& p = {})
{
    auto r = db.exec(sql, p);
    if (!r)
        qFatal("%s", qPrintable(r.error().text()));
    return db.lastInsertId().value();
}

// Each row becomes its values joined by '|', in the order the query selects them, as the expected
// strings show; date columns print as yyyy-MM-dd.
QStringList rowsOf(Db& db, const QString& sql)
{
    auto rows = db.select(sql);
    if (!rows)
        qFatal("%s", qPrintable(rows.error().text()));
    QStringList out;
    for (const Row& r : *rows) {
        QStringList cells;
        for (const QVariant& v : r.values())
            cells << v.toString();
        out << cells.join(u'|');
    }
    return out;
}

// A row of the sheet: a section heading when insurer is empty, otherwise a contract with its gross
// and net values.
struct Contract
{
    QString key;            ///< a section's name, or a contract number
    QString insurer;
    double gross = 0;
    double net = 0;
};

// Leaves insurer empty, so writeSheet writes only the heading text in column 6.
Contract section(const QString& name)
{
    Contract c;
    c.key = name;
    return c;
}

/// The administrator's spreadsheet: headings above row 9, then sections and contracts.
QString writeSheet(const QTemporaryDir& dir, const QList<Contract>& rows)
{
    const QString path = dir.filePath(QStringLiteral("Vitalicio.xlsx"));
    WorkbookWriter w(path);
    w.write(1, 1, QStringLiteral("Relatório de contratos vitalícios"));
    w.write(8, 6, QString()); // row 8 is the header band in the real file
    // Data starts on row 9. In the first test, row 9 is "Cancelada", row 10 V001, row 11 "Prêmio
    // liquidado", then V100, V101 and V102, which puts V102 on row 14, as the skipped message
    // states.
    int row = 9;
    for (const Contract& c : rows) {
        w.write(row, 6, c.key);
        if (!c.insurer.isEmpty()) {
            // Every contract gets 2024-03-15, which the import stores as the receivable's issue
            // date.
            w.write(row, 8, QDate(2024, 3, 15));
            w.write(row, 14, c.insurer);
            w.write(row, 35, c.gross);
            w.write(row, 40, c.net);
        }
        ++row;
    }
    if (!w.save())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestQualicorpImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importsPaidSectionsThenUpdates();
    void refusesWithoutBranchOrDate();
    void commandLineCounts();
};

void TestQualicorpImport::importsPaidSectionsThenUpdates()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    // Two insurers start with "AMI": the lower code is always the one chosen.
    insert(db, QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) VALUES "
                              "(9, 'AMIGO', 'AMIGO SAUDE'), (4, 'AMIL', 'AMIL'), (6, 'BRADESCO', 'BRADESCO')"));
    const int branch = int(insert(db, QStringLiteral("INSERT INTO empresas (fantasia) VALUES ('MATRIZ')")));
    const int seller = int(insert(db, QStringLiteral("INSERT INTO fornecedores (tipo, nome) VALUES ('F', 'ANA')")));
    // A proposal linking V100 to seller ANA, which the due-receivables preview reports.
    insert(db, QStringLiteral("INSERT INTO seguros (proposta, seguradora, vendedor) VALUES ('V100', 4, :v)"),
           {{QStringLiteral("v"), seller}});
    // Installment 1 of V100 is another receivable: it must stay as it is.
    insert(db, QStringLiteral("INSERT INTO docreceber (cliente, empresa, tipo, doc, emissao, vencto, "
                              "valor, liquido, parc) VALUES (4, :b, 'OU', 'V100', '2024/01/10', "
                              "'2024/02/10', 77, 77, 1)"),
           {{QStringLiteral("b"), branch}});

    QTemporaryDir dir;
    // Only contracts under "Prêmio liquidado" and "Inadimplente recuperado" are imported: V100,
    // V101 and V103. V001, V002 and V003 are counted as ignored, and V102 is skipped because its
    // insurer is unknown.
    const QString path = writeSheet(
        dir, {section(QStringLiteral("Cancelada")),
              {QStringLiteral("V001"), QStringLiteral("AMIL"), 10, 9},
              section(QStringLiteral("Prêmio liquidado")),
              {QStringLiteral("V100"), QStringLiteral("Amil Saúde"), 1000, 900},
              {QStringLiteral("V101"), QStringLiteral("BRADESCO SAUDE"), 500, 450},
              {QStringLiteral("V102"), QStringLiteral("XYZ SEGUROS"), 300, 270},
              section(QStringLiteral("Continua Inadimplente")),
              {QStringLiteral("V002"), QStringLiteral("AMIL"), 10, 9},
              section(QStringLiteral("Inadimplente recuperado")),
              {QStringLiteral("V103"), QStringLiteral("AMIL"), 200, 180},
              section(QStringLiteral("Inadimplente")),
              {QStringLiteral("V003"), QStringLiteral("AMIL"), 10, 9}});
    QualicorpImportRequest req;
    req.filePath = path;
    req.creditDate = QDate(2024, 5, 10);
    req.branch = branch;
    req.user = QStringLiteral("MARIA");
    req.today = QDate(2024, 5, 20);

    QStringList statuses;
    // The progress callback records each status text; the last one must be the completion message.
    auto first = importQualicorp(db, req, [&](qint64, qint64, const QString& s) { statuses << s; });
    QVERIFY2(first, qPrintable(first ? QString() : first.error().text()));
    QCOMPARE(first->inserted, 3);
    QCOMPARE(first->updated, 0);
    QCOMPARE(first->ignored, 3);
    QCOMPARE(first->skipped, QStringList{QStringLiteral("Linha 14, contrato V102: seguradora \"XYZ "
                                                        "SEGUROS\" não cadastrada; linha não importada.")});
    QCOMPARE(statuses.last(), QStringLiteral("Dados Importados..."));
    // Each imported receivable gets installment 2, even V101 and V103, which have no earlier one.
    // Its due date is the credit date 2024-05-10, with the sheet's gross as valor and net as
    // liquido; the existing installment 1 stays as it was.
    const QStringList receivables{
        QStringLiteral("4|V100|1|2024-01-10|2024-02-10|77|77"),
        QStringLiteral("4|V100|2|2024-03-15|2024-05-10|1000|900"),
        QStringLiteral("4|V103|2|2024-03-15|2024-05-10|200|180"),
        QStringLiteral("6|V101|2|2024-03-15|2024-05-10|500|450")};
    const QString sql = QStringLiteral("SELECT cliente, doc, parc, emissao, vencto, valor, liquido "
                                       "FROM docreceber ORDER BY cliente, doc, parc");
    QCOMPARE(rowsOf(db, sql), receivables);
    // One insert audit row per receivable: doc and the insurer text as written in the sheet, the
    // insurer code, and the net value.
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT operacao, historico, favorecido, valor, obs FROM rastro "
                                       "WHERE rotina = 'DOC. RECEBER' ORDER BY historico")),
             (QStringList{QStringLiteral("I|V100 - Amil Saúde|4|900|ARQ. QUALICORP"),
                          QStringLiteral("I|V101 - BRADESCO SAUDE|6|450|ARQ. QUALICORP"),
                          QStringLiteral("I|V103 - AMIL|4|180|ARQ. QUALICORP")}));

    // The same file again updates the same receivables.
    auto second = importQualicorp(db, req);
    QVERIFY(second);
    QCOMPARE(second->inserted, 0);
    QCOMPARE(second->updated, 3);
    QCOMPARE(rowsOf(db, sql), receivables);
    // The rerun writes one update audit row per receivable instead of new receivables.
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT COUNT(*) FROM rastro WHERE operacao = 'A'")),
             QStringList{QStringLiteral("3")});

    // The preview: every receivable of the branch due on the credit date.
    auto due = receivablesDueOn(db, req.creditDate, branch);
    QVERIFY(due);
    // Installment 1 of V100 is due in February, so only the three imported rows are due. The value
    // is the net amount: 900 + 450 + 180 = 1530.
    QCOMPARE(due->size(), qsizetype(3));
    double total = 0;
    for (const DueReceivable& d : *due)
        total += d.value;
    QCOMPARE(total, 1530.0);
    QCOMPARE(due->first().doc, QStringLiteral("V100"));
    QCOMPARE(due->first().seller, QStringLiteral("ANA"));
    // The last receivable has no proposal with a seller, so its seller is empty.
    QCOMPARE(due->last().seller, QString());
}

void TestQualicorpImport::refusesWithoutBranchOrDate()
{
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    QualicorpImportRequest req;
    req.filePath = writeSheet(dir, {section(QStringLiteral("Prêmio liquidado")),
                                    {QStringLiteral("V100"), QStringLiteral("AMIL"), 1, 1}});
    req.creditDate = QDate(2024, 5, 10);
    // No branch is set in the request, so the import is refused with the branch message.
    auto out = importQualicorp(t.db(), req);
    QVERIFY(!out);
    QCOMPARE(out.error().message, QStringLiteral("Filial não Cadastrada!"));
    // Looking up a branch name that does not exist fails with the same message.
    QCOMPARE(qualicorpBranch(t.db(), QStringLiteral("NENHUMA")).error().message,
             QStringLiteral("Filial não Cadastrada!"));
    req.branch = 1;
    req.creditDate = QDate();
    // With a branch set, an invalid credit date is refused.
    QCOMPARE(importQualicorp(t.db(), req).error().message, QStringLiteral("Data Inválida!"));
}

void TestQualicorpImport::commandLineCounts()
{
    ARVO_TEST_DB(t);
    insert(t.db(), QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) VALUES (4, 'AMIL', 'AMIL')"));
    insert(t.db(), QStringLiteral("INSERT INTO empresas (fantasia) VALUES ('MATRIZ')"));
    QTemporaryDir dir;
    const QString path = writeSheet(dir, {section(QStringLiteral("Cancelada")),
                                          {QStringLiteral("V001"), QStringLiteral("AMIL"), 1, 1},
                                          section(QStringLiteral("Prêmio liquidado")),
                                          {QStringLiteral("V100"), QStringLiteral("AMIL"), 10, 9}});
    // Runs the command with the branch given by name; returns "timed out" so that a hang shows up
    // in the QCOMPARE output.
    auto arvo = [&](QStringList extra) {
        QProcess p;
        p.start(QStringLiteral(ARVO_BINARY_DIR "/cli/arvo"),
                QStringList{"import-qualicorp", "--socket", test::serverSocket(), "--database",
                            t.name(), "--file", path, "--date", "10/05/2024", "--branch", "MATRIZ"} +
                    extra);
        if (!p.waitForFinished(120000))
            return QStringLiteral("timed out");
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // One insert (V100) and one ignored row (V001 under "Cancelada").
    const QString counts = QStringLiteral("inseridos: 1\natualizados: 0\nignorados: 1\nsem seguradora: 0\n");
    QCOMPARE(arvo({QStringLiteral("--dry-run")}), counts + QStringLiteral("simulação: nada foi gravado\n"));
    // --dry-run prints the same counts plus a notice, and leaves docreceber empty.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber"))->toInt(), 0);
    QCOMPARE(arvo({}), counts);
    // The real run writes the single receivable, as installment 2.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE parc = 2"))->toInt(), 1);
}

QTEST_GUILESS_MAIN(TestQualicorpImport)
#include "tst_qualicorp_import.moc"
