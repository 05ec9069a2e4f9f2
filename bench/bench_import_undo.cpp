// A month of 20,000 expected commission receivables and a QUALICORP statement of 20,000 lines
// paying them: the import, the month's reconciliation, and the undo of the whole import.
// Run: build/bench/bench_import_undo [lines] [months]
// With months, the database gets that many other months after the import: a copy of the run's
// history per month (other keys, earlier due dates, numbered after the run so the undo's check
// of later runs reads them) and ten receivables and ten ledger rows per statement line in other
// months, so the timings show whether they follow the month or the years.

#include "bench/BenchSupport.h"
#include "commissions/CommissionReconciliation.h"
#include "commissions/ImportUndo.h"
#include "commissions/StatementImport.h"
#include "platform/sheet/WorkbookWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace arvo;

// Seeds one client, administrator 3, seller 10, a product and an insured. It then adds `lines`
// proposals and one May 2024 installment receivable per proposal, and writes a workbook in the
// QUALICORP layout paying each of them. Three steps are timed in this order: importing the
// statement, reconciling May 2024 and undoing the import run. With a month count, older synthetic
// runs, their change history, and extra receivables and ledger rows are added between the import
// and the reconciliation. The exit code is 2 when the reconciliation exceeds 2000 ms or the undo
// exceeds 10000 ms.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Defaults: 20000 lines and no extra months.
    const int lines = bench::argument(argc, argv, 1, 20000);
    const int months = bench::argument(argc, argv, 2, 0);
    bench::BenchDatabase base;
    if (!base.open(out))
        return 1;
    Db& db = base.db();
    for (const char* sql :
         {"INSERT INTO clientes (codigo, nome, fantasia) VALUES (5, 'AMIL', 'AMIL')",
          "INSERT INTO adma (codigo, nome, ativo) VALUES (3, 'QUALICORP', 'S')",
          "INSERT INTO fornecedores (codigo, tipo, nome, apelido, debencargos) VALUES (10, 'F', "
          "'ANA', 'ANINHA', 1)",
          "INSERT INTO produtos (codigo, nome) VALUES (7, 'PLANO')",
          "INSERT INTO seguros_clientes (codigo, nome) VALUES (9, 'JOSE')"}) {
        // Any seed statement that is refused ends the program.
        if (auto st = db.execRaw(QString::fromLatin1(sql)); !st)
            qFatal("%s", qPrintable(st.error().text()));
    }
    bench::bulkInsert(db, QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, contrato, "
                                         "seguradora, vendedor, producao, com1, produtor, tipo, "
                                         "administradora) VALUES "),
                      1, lines, [](int i) {
        // Each proposal's codes match the seeded rows: insured 9, product 7, company 5, seller 10
        // and administrator 3. Its key runs 'Q1', 'Q2' and so on.
        return QStringLiteral("(9, 7, 'Q%1', 'C%1', 5, 10, '2024/01/02', 20, 10, '02', 3)").arg(i);
    });
    // What the proposal engines expect: installment 1 of every proposal, due in May.
    bench::bulkInsert(db, QStringLiteral("INSERT INTO docreceber (cliente, empresa, tipo, doc, "
                                         "emissao, vencto, valor, liquido, parc, producao) VALUES "),
                      1, lines, [](int i) {
        // Each receivable's doc equals the proposal key 'Qi' and its producao is i. It has value
        // 1000, net 200, installment 1, and a due day that wraps: i = 28 is due '2024/05/01'.
        return QStringLiteral("(5, 1, 'OU', 'Q%1', '2024/01/10', '2024/05/%2', 1000, 200, 1, %1)")
            .arg(i)
            .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    });

    // The layout gives the first row and the columns the writer fills below.
    const StatementLayout layout = layoutById(LayoutId::Qualicorp);
    const QString path = base.filePath(QStringLiteral("extrato.xlsx"));
    {
        // The writer lives in an inner scope, saved before it goes and before the import reads the
        // file.
        WorkbookWriter w(path);
        for (int i = 1; i <= lines; ++i) {
            // The first line lands on the layout's first row: i = 1 gives row firstRow.
            const int row = layout.firstRow + i - 1;
            // The key is the same 'Qi' as the proposal and the receivable doc, which is what links
            // a line to them.
            w.write(row, layout.keyColumn, QStringLiteral("Q%1").arg(i));
            w.write(row, layout.dateColumn, QStringLiteral("10/05/2024"));
            w.write(row, layout.installmentColumn, 1);
            // The base of 1000 matches each receivable's value.
            w.write(row, layout.baseColumns.first(), 1000.0);
            // Every tenth installment paid short.
            w.write(row, layout.paidColumn, i % 10 == 0 ? 150.0 : 200.0);
        }
        if (auto st = w.save(); !st)
            qFatal("%s", qPrintable(st.error().text()));
    }

    // Administrator 3 is the seeded QUALICORP code, and the payment date is 15 May 2024.
    StatementImportRequest req;
    req.filePath = path;
    req.paymentDate = QDate(2024, 5, 15);
    req.layout = layout;
    req.administrator = 3;
    req.user = QStringLiteral("BENCH");
    req.encInd = 5;
    QElapsedTimer timer;
    // Only importStatement falls inside this timing.
    timer.start();
    auto imported = importStatement(db, req);
    if (!imported)
        qFatal("%s", qPrintable(imported.error().text()));
    // With 20000 lines and 3 months the label is "20000-lines-3-months". All three BENCH lines
    // share it.
    const QString size = months > 0 ? QStringLiteral("%1-lines-%2-months").arg(lines).arg(months)
                                    : QStringLiteral("%1-lines").arg(lines);
    out << "import of " << lines << " lines: " << timer.elapsed() << " ms (" << imported->credits
        << " credits)\n";
    // All figures beyond the time are 0, so the import line carries no goal.
    bench::printMeasure(out, {QStringLiteral("import-recorded"), size, bench::secondsOf(timer), 0, 0, 0});
    // The history build is timed apart and printed in ms only, outside the measured steps.
    if (months > 0) {
        timer.restart();
        // MariaDB's sequence table seq_1_to_N yields 1..N. Runs are numbered 1000 + seq, have
        // status 'C', and are paid one month earlier per seq: seq 1 is paid on 2022-12-15.
        bench::must(db, QStringLiteral("INSERT INTO importacoes (codigo, momento, operador, arquivo, "
                                       "situacao, data_pgto) SELECT 1000 + seq, NOW(), 'BENCH', "
                                       "'antigo.xlsx', 'C', '2023-01-15' - INTERVAL seq MONTH FROM "
                                       "seq_1_to_%1")
                            .arg(months));
        // Copying the import's own change rows into a temporary table lets the loop below read a
        // fixed set, never the rows it has just inserted.
        bench::must(db, QStringLiteral("CREATE TEMPORARY TABLE bench_history SELECT tabela, chave, "
                                       "operacao, antes, depois FROM importacoes_alteracoes WHERE "
                                       "importacao = %1")
                            .arg(imported->run));
        // Month m becomes run 1000 + m, with keys shifted by 1000000 × m so they differ from the
        // run's own. In the before-images, '2024-05-' is replaced by the month m months before
        // January 2023, so m = 1 gives '2022-12-'. The rows are inserted with pendente 0.
        for (int m = 1; m <= months; ++m)
            bench::must(db, QStringLiteral("INSERT INTO importacoes_alteracoes (importacao, tabela, "
                                           "chave, operacao, antes, depois, pendente) SELECT %1, "
                                           "tabela, chave + %2, operacao, REPLACE(antes, '2024-05-', "
                                           "'%3'), depois, 0 FROM bench_history")
                                .arg(1000 + m)
                                .arg(1000000 * m)
                                .arg(QDate(2023, 1, 1).addMonths(-m).toString(QStringLiteral("yyyy-MM-"))));
        // Only the synthetic runs (above 1000) are indexed here, from the JSON fields of their
        // 'docreceber' before-images.
        bench::must(db, QStringLiteral("INSERT INTO importacoes_receber (alteracao, cliente, doc, "
                                       "parc, vencto) SELECT codigo, JSON_VALUE(antes, '$.cliente'), "
                                       "JSON_VALUE(antes, '$.doc'), JSON_VALUE(antes, '$.parc'), "
                                       "JSON_VALUE(antes, '$.vencto') FROM importacoes_alteracoes "
                                       "WHERE importacao > 1000 AND tabela = 'docreceber' AND antes "
                                       "IS NOT NULL"));
        // There are 10 × lines receivables, 'Z1' onward, already paid on 1 December 2023. They are
        // due 2023-01-01 plus seq mod 300 days, so seq 301 is due 2023-01-02, and all lie outside
        // May 2024.
        bench::must(db, QStringLiteral("INSERT INTO docreceber (cliente, empresa, tipo, doc, emissao, "
                                       "vencto, valor, liquido, parc, producao, pgto, valorpago) SELECT "
                                       "5, 1, 'OU', CONCAT('Z', seq), '2023-01-10', '2023-01-01' + "
                                       "INTERVAL seq MOD 300 DAY, 1000, 200, 1, 1, '2023-12-01', 200 "
                                       "FROM seq_1_to_%1")
                            .arg(10 * lines));
        // There are 10 × lines ledger rows for producao 1, spread over the same 300 days of 2023.
        bench::must(db, QStringLiteral("INSERT INTO conta_produtor (producao, data, parcelas, repasse, "
                                       "credito, historico) SELECT 1, '2023-01-01' + INTERVAL seq MOD "
                                       "300 DAY, 1, 10, 5, 'Pgto Com. Parc. 1' FROM seq_1_to_%1")
                            .arg(10 * lines));
        // Statistics are refreshed after the bulk loads, before the timed queries run.
        bench::must(db, QStringLiteral("ANALYZE TABLE importacoes, importacoes_alteracoes, "
                                       "importacoes_receber, docreceber, conta_produtor"));
        out << months << " months of history added in " << timer.elapsed() << " ms\n";
    }

    // May 2024 is reconciled with tolerance 1, as seen from 10 June 2024.
    ReconciliationRequest month;
    month.month = QDate(2024, 5, 1);
    month.tolerance = 1;
    month.today = QDate(2024, 6, 10);
    timer.restart();
    // The reconciliation runs after any added history, so it works against the larger tables.
    auto rec = reconcileCommissions(db, month);
    if (!rec)
        qFatal("%s", qPrintable(rec.error().text()));
    const qint64 reconcileMs = timer.elapsed();
    out << "reconciliation of " << rec->lines.size() << " lines: " << reconcileMs
        << " ms (goal 2000 ms); received " << rec->office.counts[0] << ", underpaid "
        << rec->office.counts[1] << "\n";
    // The goal is 2 s, the same limit that the exit code checks.
    bench::printMeasure(out, {QStringLiteral("reconciliation"), size, double(reconcileMs) / 1000, 0, 2, 0});

    timer.restart();
    // The undo targets the run number that the import returned.
    auto undone = undoImport(db, imported->run, QStringLiteral("BENCH"));
    if (!undone)
        qFatal("%s", qPrintable(undone.error().text()));
    const qint64 undoMs = timer.elapsed();
    // value() gives 0 for a table missing from the maps.
    out << "undo of the import: " << undoMs << " ms (goal 10000 ms); ledger rows removed "
        << undone->removed.value(QStringLiteral("conta_produtor")) << ", receivables restored "
        << undone->restored.value(QStringLiteral("docreceber")) << "\n";
    // The goal is 10 s, the same limit that the exit code checks.
    bench::printMeasure(out, {QStringLiteral("import-undo"), size, double(undoMs) / 1000, 0, 10, 0});
    out.flush();
    // Exit code 2 marks a missed goal, distinct from 1 for a failed start and from the aborts
    // raised by qFatal.
    return reconcileMs <= 2000 && undoMs <= 10000 ? 0 : 2;
}
