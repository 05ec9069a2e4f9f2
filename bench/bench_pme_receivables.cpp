// Receivables of 10,000 PME proposals in one batch run, beside a plain set-based SQL script that
// makes the same writes from the same rows (the yardstick); then the batch again with nothing to
// write, and one proposal alone.
// Run: build/bench/bench_pme_receivables [proposals]

#include "BenchSupport.h"
#include "production/PmeReceivables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace arvo;

namespace {

/// The batch's writes as set-based SQL: every installment of every proposal by the insurer's
/// count, its amounts by the schedule or the insurer's rule, without those stored already, cut
/// at the first one without an amount; then the rows and their audit rows, in one transaction.
void sqlScript(Db& db)
{
    // The steps depend on their order. n24 supplies the installment numbers 1 to 24, t the
    // schedule, and p one row per eligible proposal with its lives count. r holds each installment
    // up to the insurer's cap (4 for AMIL…, UNIHOSP and CNU, 3 for HAPVIDA AFFIX, 8 for HAPVIDA,
    // 24 otherwise) that is not already in docreceber. stops finds each proposal's first
    // installment without a net amount, and the DELETE drops that installment and all later ones.
    // Without a schedule, UNIHOSP and OUTRA match no rule, so their first installment stops them
    // and they get no rows.
    const char* steps[] = {
        "START TRANSACTION", "CREATE TEMPORARY TABLE n24 (n INT PRIMARY KEY)",
        "INSERT INTO n24 VALUES (1),(2),(3),(4),(5),(6),(7),(8),(9),(10),(11),(12),(13),(14),(15),"
        "(16),(17),(18),(19),(20),(21),(22),(23),(24)",
        // One schedule row per insurer.
        "CREATE TEMPORARY TABLE t (PRIMARY KEY (seguradora)) SELECT seguradora, com1, com2, com3, "
        "com4, com5, vitalicio FROM com_segur_corretora WHERE tipo = '01' GROUP BY seguradora",
        "CREATE TEMPORARY TABLE p (PRIMARY KEY (codigo)) SELECT s.codigo, s.proposta, "
        "s.seguradora, "
        "c.fantasia AS cia, s.efetivacao AS e, s.vlrcomissionado AS v, sc.nome AS empresa, "
        "(SELECT COUNT(*) FROM seguros_idclientes WHERE seguro = s.codigo) + (SELECT COUNT(*) FROM "
        "seguros_idterceiros WHERE seguro = s.codigo) AS lives, t.seguradora IS NOT NULL AS sched, "
        "t.com1, t.com2, t.com3, t.com4, t.com5, t.vitalicio "
        "FROM seguros s LEFT JOIN clientes c ON c.codigo = s.seguradora LEFT JOIN seguros_clientes "
        "sc ON sc.codigo = s.segurado LEFT JOIN t ON t.seguradora = s.seguradora "
        "WHERE s.tipo = '01' AND s.efetivacao > '1899/12/30' AND COALESCE(s.status_prop, 0) <> 8",
        "CREATE TEMPORARY TABLE r SELECT codigo, proposta, seguradora, e, v, empresa, n, "
        "CASE WHEN NOT sched AND cia = 'CNU' THEN 3 * v ELSE v END AS valor, "
        "CASE WHEN sched THEN CASE WHEN n <= 5 AND rate > 0 THEN v * rate / 100 "
        "WHEN n > 5 AND vitalicio = 'S' THEN v * 0.02 END "
        "WHEN cia = 'BRADESCO' THEN CASE WHEN n <= 3 THEN v WHEN n <= 5 THEN v * 0.52 ELSE v * "
        "0.02 END "
        "WHEN cia = 'HAPVIDA' THEN CASE WHEN n = 1 THEN v WHEN n <= 4 OR lives > 29 THEN v * 0.5 "
        "ELSE v * 0.1 END "
        "WHEN cia = 'ODONTOPREV' THEN CASE WHEN n <= 3 THEN v ELSE v * 0.02 END "
        "WHEN cia = 'SULAMÉRICA' THEN CASE WHEN n <= 3 THEN v ELSE v * 0.05 END "
        "WHEN LEFT(cia, 4) = 'AMIL' THEN CASE WHEN n = 1 THEN v ELSE v * 0.7 END "
        "WHEN cia = 'HAPVIDA AFFIX' THEN v "
        "WHEN cia = 'CNU' THEN 3 * v * CASE n WHEN 1 THEN 0.33 WHEN 4 THEN 0.17 ELSE 0.25 END "
        "END AS liquido, "
        "CASE WHEN NOT sched AND n = 1 AND cia IN ('BRADESCO', 'HAPVIDA', 'ODONTOPREV', "
        "'SULAMÉRICA') THEN v WHEN NOT sched AND n = 1 AND (LEFT(cia, 4) = 'AMIL' OR cia = "
        "'HAPVIDA AFFIX') THEN 0 END AS valorpago, "
        "IF(DAY(DATE_ADD(e, INTERVAL n - 1 MONTH)) = DAY(e), DATE_ADD(e, INTERVAL n - 1 MONTH), "
        "DATE_FORMAT(DATE_ADD(e, INTERVAL n - 1 MONTH), '%Y-%m-28')) AS vencto "
        "FROM (SELECT p.*, n, CASE n WHEN 1 THEN com1 WHEN 2 THEN com2 WHEN 3 THEN com3 WHEN 4 "
        "THEN com4 WHEN 5 THEN com5 END AS rate FROM p JOIN n24 ON n24.n <= CASE WHEN LEFT(cia, 4) "
        "= 'AMIL' OR cia IN ('UNIHOSP', 'CNU') "
        "THEN 4 WHEN cia = 'HAPVIDA AFFIX' THEN 3 WHEN cia = 'HAPVIDA' THEN 8 ELSE 24 END) x "
        "WHERE NOT EXISTS (SELECT 1 FROM docreceber d WHERE d.cliente = x.seguradora AND "
        "d.doc = x.proposta AND d.parc = x.n)",
        "CREATE TEMPORARY TABLE stops (PRIMARY KEY (codigo)) SELECT codigo, MIN(n) AS n FROM r "
        "WHERE liquido IS NULL GROUP BY codigo",
        "DELETE r FROM r JOIN stops ON stops.codigo = r.codigo AND r.n >= stops.n",
        "INSERT INTO docreceber (cliente, empresa, tipo, doc, emissao, producao, valor, liquido, "
        "vencto, parc, valorpago, conta, pgto) SELECT seguradora, 1, 'OU', proposta, e, codigo, "
        "valor, liquido, vencto, n, valorpago, IF(valorpago IS NULL, NULL, '00001'), "
        "IF(valorpago IS NULL, NULL, vencto) FROM r ORDER BY codigo, n",
        "INSERT INTO rastro (data, hora, operador, operacao, rotina, historico, favorecido, valor, "
        "obs) SELECT CURDATE(), CURTIME(), 'BENCH', 'I', 'DOC. RECEBER', LEFT(CONCAT('P: ', "
        "proposta, ' ', empresa), 70), 0, v, CONCAT('Geração das Parcelas - Parc: ', n) FROM r "
        "ORDER BY codigo, n",
        "COMMIT", "DROP TEMPORARY TABLE n24, t, p, r, stops"};
    // The statements run one by one in array order. Everything from the temporary tables to the
    // audit rows commits as one transaction, and the tables are dropped afterwards.
    for (const char* sql : steps)
        bench::must(db, QString::fromUtf8(sql));
}

/// What the written rows come to: counts, amounts, due dates, settled rows and audit rows.
const QString kDigest = QStringLiteral(
    "SELECT COUNT(*), ROUND(SUM(valor), 2), ROUND(SUM(liquido), 2), ROUND(SUM(valorpago), 2), "
    "SUM(TO_DAYS(vencto) * parc), COUNT(pgto), (SELECT COUNT(*) FROM rastro) FROM docreceber");

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int count = bench::argument(argc, argv, 1, 10000);
    bench::BenchDatabase server;
    if (!server.open(out))
        return 1;
    Db* db = &server.db();
    // Ten insurers under the fixed rules and with schedules, one company, N proposals; half of
    // the HAPVIDA proposals have 30 lives.
    const QStringList insurers = {"BRADESCO", "HAPVIDA",       "ODONTOPREV", "SULAMÉRICA",
                                  "AMIL ONE", "HAPVIDA AFFIX", "CNU",        "COM TABELA",
                                  "OUTRA",    "UNIHOSP"};
    for (const QString& name : insurers)
        (void)db->exec(QStringLiteral("INSERT INTO clientes (nome, fantasia) VALUES (:n, :n)"),
                       {{QStringLiteral("n"), name}});
    // Only COM TABELA gets a schedule. For a proposal worth 100 its net amounts are 100, 80, 60,
    // 40 and 20, then 2 for installments 6 to 24 because vitalicio is 'S'.
    bench::must(*db,
                QStringLiteral("INSERT INTO com_segur_corretora (seguradora, tipo, com1, com2, "
                               "com3, com4, com5, vitalicio) SELECT codigo, '01', 100, 80, "
                               "60, 40, 20, 'S' FROM clientes WHERE fantasia = 'COM TABELA'"));
    bench::must(*db, QStringLiteral("INSERT INTO seguros_clientes (nome) VALUES ('EMPRESA')"));
    bench::bulkInsert(
        *db,
        QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, seguradora, vendedor, "
                       "vlrcomissionado, producao, efetivacao, tipo) VALUES "),
        1, count,
        [](int i) {
            // Every proposal has tipo '01', so all of them pass the script's filter. Effective
            // days stop at 28, so adding months never changes the day and the script's fallback to
            // day 28 is never taken.
            return QStringLiteral("(1, 1, 'P%1', %2, 1, %3, '2024/01/02', '2024/%4/%5', '01')")
                .arg(i)
                .arg(1 + i % 10)
                .arg(100 + i % 50)
                .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        },
        1000);
    // Each block of 30 rows goes to proposal 20 * (i / 30) + 1, so proposals 1, 21, 41 and so on
    // get 30 lives each. Their insurer 1 + (20k + 1) % 10 is always 2, half of the proposals on
    // that insurer. With more than 29 lives, HAPVIDA's installments 5 to 8 are 0.5 of the value
    // instead of 0.1.
    bench::bulkInsert(
        *db, QStringLiteral("INSERT INTO seguros_idclientes (seguro, favorecido) VALUES "), 0,
        count / 20 * 30 - 1,
        [](int i) { return QStringLiteral("(%1, %2)").arg(20 * (i / 30) + 1).arg(i); });
    // The script writes into its own copy of the input tables. Both writers start from the same
    // rows, and each digest reads only its own output.
    Db script = server.copyInto(QStringLiteral("bench_sql"),
                                {"clientes", "com_segur_corretora", "seguros_clientes", "seguros",
                                 "seguros_idclientes", "seguros_idterceiros"});
    PmeRunContext ctx;
    ctx.user = QStringLiteral("BENCH");
    // The script writes the same user and account literals, 'BENCH' and '00001'.
    ctx.bankAccount = QStringLiteral("00001");
    const QString size = QStringLiteral("%1-proposals").arg(count);

    QElapsedTimer t;
    t.start();
    // The script is timed first, and its time is the floor the batch is measured against.
    sqlScript(script);
    const double floor = bench::secondsOf(t);
    out << "plain SQL script: " << bench::digest(script, kDigest)
        << " (rows/amounts/dates/settled/audit), " << qint64(floor * 1000) << " ms\n";

    t.restart();
    auto batch = writeAllPmeReceivables(*db, ctx);
    const double batchSeconds = bench::secondsOf(t);
    if (!batch) {
        out << batch.error().text() << "\n";
        return 1;
    }
    out << "batch: " << batch->proposals << " proposals, " << batch->written << " rows, "
        << batch->stopped << " stopped, " << qint64(batchSeconds * 1000) << " ms\n";
    // The digest compares row counts, the three amounts rounded to cents, the due dates weighted
    // by installment number (so swapped dates change the sum), settled rows and audit rows. Any
    // difference ends the run with status 1.
    if (bench::digest(*db, kDigest) != bench::digest(script, kDigest)) {
        out << "the batch and the script wrote different rows: " << bench::digest(*db, kDigest)
            << "\n";
        return 1;
    }
    bench::printMeasure(out, {QStringLiteral("pme-receivables"), size, batchSeconds, floor, 8, 3});

    t.restart();
    // Every installment is already stored, so the batch should find nothing to write, just as the
    // script's NOT EXISTS would.
    auto again = writeAllPmeReceivables(*db, ctx);
    const double againSeconds = bench::secondsOf(t);
    out << "batch again (nothing to write): " << (again ? again->written : -1) << " rows, "
        << qint64(againSeconds * 1000) << " ms\n";
    bench::printMeasure(
        out, {QStringLiteral("pme-receivables-nothing-to-write"), size, againSeconds, 0, 0.5, 0});

    bench::must(*db, QStringLiteral("DELETE FROM docreceber WHERE producao = 1"));
    // The proposal is loaded before the timer restarts, so only its write is measured.
    auto one = loadPmeProposal(*db, 1);
    t.restart();
    auto single = writePmeReceivables(*db, **one, ctx);
    const double oneSeconds = bench::secondsOf(t);
    // The time is shown with one decimal because a single proposal takes only a few milliseconds.
    out << "one proposal: " << (single ? single->written : -1) << " rows, "
        << QString::number(oneSeconds * 1000, 'f', 1) << " ms\n";
    bench::printMeasure(out, {QStringLiteral("pme-receivables-one"), QStringLiteral("1-proposal"),
                              oneSeconds, 0, 0.05, 0});
    db->close();
    return 0;
}
