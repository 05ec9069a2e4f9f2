// The payment statements of a month: 200 producers with 20,000 ledger rows between them, one
// PDF statement per producer, and the payments recorded; then the same run again (a repeated
// run replaces the payments).
// Run: build/bench/bench_pay_statements [producers] [ledger rows]

#include "BenchSupport.h"
#include "commissions/PaymentRun.h"
#include "commissions/screens/PaymentReports.h"
#include "platform/report/Report.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

using namespace arvo;

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const int producers = bench::argument(argc, argv, 1, 200);
    const int rows = bench::argument(argc, argv, 2, 20000);
    // Ten proposals per producer, 2000 with the defaults.
    const int proposals = producers * 10;
    bench::BenchDatabase server;
    if (!server.open(out))
        return 1;
    Db* db = &server.db();
    (void)db->execRaw(QStringLiteral("UPDATE parametros SET ContaCaixa = 'CX'"));
    (void)db->execRaw(QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) VALUES "
                                     "(1, 'AMIL', 'AMIL'), (2, 'UNIMED', 'UNIMED')"));
    (void)db->execRaw(QStringLiteral("INSERT INTO seguros_clientes (codigo, nome) VALUES (9, "
                                     "'JOSE DA SILVA PEREIRA')"));
    (void)db->execRaw(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido) "
                                     "VALUES (1, 'F', 'ANA', 'ANINHA')"));
    QElapsedTimer timer;
    timer.start();
    // Producer codes run from 100 to 99 + producers, so that 100 + i % producers anywhere below
    // always names one of them.
    bench::bulkInsert(
        *db,
        QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, cnpj, banco, "
                       "agencia, cc, tipocc, homepage) VALUES "),
        0, producers - 1, [](int i) {
            return QStringLiteral("(%1, 'J', 'CORRETORA PARCEIRA %1 LTDA', 'PARCEIRA%1', "
                                  "'11222333000181', 'BANCO DO BRASIL', '1234', '%1', 'S', "
                                  "'pix%1@exemplo.com')")
                .arg(100 + i);
        });
    // Proposal codes run from 1 to proposals. The insurer alternates between 1 and 2, and proposal
    // code c belongs to producer 100 + (c - 1) % producers.
    bench::bulkInsert(
        *db,
        QStringLiteral("INSERT INTO seguros (codigo, segurado, produto, proposta, seguradora, "
                       "vendedor, producao, produtor) VALUES "),
        0, proposals - 1, [producers](int i) {
            return QStringLiteral("(%1, 9, 1, 'P%1', %2, 1, '2024/01/02', %3)")
                .arg(1 + i)
                .arg(1 + i % 2)
                .arg(100 + i % producers);
        });
    // One settled receivable per proposal, linked through producao to the proposal's code.
    bench::bulkInsert(
        *db,
        QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                       "pgto, parc, producao) VALUES "),
        0, proposals - 1, [](int i) {
            return QStringLiteral("(1, 'OU', 'P%1', '2024/01/02', '2024/02/10', 100, "
                                  "'2024/02/10', 1, %1)")
                .arg(1 + i);
        });
    bench::bulkInsert(
        *db,
        QStringLiteral("INSERT INTO conta_produtor (producao, data, segurado, seguradora, "
                       "vendedor, comissao, premio, parcelas, historico, credito, debito, "
                       "corretora, proposta, repasse) VALUES "),
        0, rows - 1, [proposals, producers](int i) {
            // The ledger cycles through the proposals. It repeats each proposal's insurer 1 +
            // (proposal - 1) % 2 and producer 100 + (proposal - 1) % producers, so the rows agree
            // with the seguros fixture. Every fifth row is a charge with a debit of 5, and the
            // others credit 100. For example, i = 4 gives proposal 5, a charge on 2024/03/05,
            // insurer 1 and producer 104.
            const int proposal = 1 + i % proposals;
            const bool charge = i % 5 == 4;
            return QStringLiteral("(%1, '2024/03/%2', 9, %3, 1, 10, 1000, %4, '%5', %6, %7, 1, "
                                  "'P%1', %8)")
                .arg(proposal)
                .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                .arg(1 + (proposal - 1) % 2)
                .arg(1 + i % 6)
                .arg(charge ? QStringLiteral("Encargos de produção")
                            : QStringLiteral("Pgto Com. Parc. %1").arg(1 + i % 6))
                .arg(charge ? 0 : 100)
                .arg(charge ? 5 : 0)
                .arg(100 + (proposal - 1) % producers);
        });
    out << "fixture (" << producers << " producers, " << rows << " ledger rows): "
        << timer.elapsed() << " ms\n";

    PaymentRunRequest req;
    // The period covers every ledger row, since their dates fall between 2024/03/01 and
    // 2024/03/28.
    req.filter.start = QDate(2024, 3, 1);
    req.filter.end = QDate(2024, 3, 31);
    req.paymentDate = QDate(2024, 4, 5);
    req.writePdfs = true;
    req.pdfFolder = server.filePath(QStringLiteral("comissoes_vendedores"));
    req.record = true;
    req.contaCaixa = QStringLiteral("CX");
    req.user = QStringLiteral("BENCH");
    // The payment date is copied out so the PDF callback can build the report with it.
    const QDate day = req.paymentDate;
    // The second pass repeats the same request over the payments the first pass recorded.
    for (int pass = 1; pass <= 2; ++pass) {
        timer.restart();
        qint64 pdfMs = 0;
        QElapsedTimer pdfTimer;
        auto run = runPaymentStatements(
            *db, req, {},
            [&](const QString& path, const Rows& part) {
                pdfTimer.start();
                auto st = report::Report(paymentDetailReport(day), part).writePdf(path);
                pdfMs += pdfTimer.elapsed();
                return st;
            });
        if (!run) {
            out << run.error().text() << "\n";
            return 1;
        }
        int paid = 0;
        // Counts the producers whose payment is marked paid in this pass.
        for (const ProducerPayment& p : run->payments)
            paid += p.paid ? 1 : 0;
        const double seconds = bench::secondsOf(timer);
        bench::printMeasure(out, {pass == 1 ? QStringLiteral("pay-statements")
                                            : QStringLiteral("pay-statements-again"),
                                  QStringLiteral("%1-producers-%2-rows").arg(producers).arg(rows),
                                  seconds, 0, 20, 0});
        out << "run " << pass << ": " << qint64(seconds * 1000) << " ms (PDF drawing " << pdfMs
            << " ms); detail rows " << run->detail.size() << ", PDF files "
            << run->pdfFiles.size() << ", producers paid " << paid << "\n";
    }
    // The number of payment debits left after both passes, which shows whether the repeated run
    // replaced the first run's payments or added to them.
    auto debits = db->scalar(QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE historico = "
                                            "'Pagto de Comissão'"));
    out << "payment debits after two runs: " << (debits ? debits->toInt() : -1) << "\n";
    return 0;
}
