// A UNIHOSP statement of 20,000 lines (a layout that settles the receivable it finds) against
// 100,000 proposals, 200,000 ledger rows and 100,000 receivables, half of the lines finding an
// expected receivable; imported once and then again. Beside it, a plain set-based SQL script that
// makes the same writes from the same lines, as the yardstick.
// Run: build/bench/bench_statement_unihosp [lines] [proposals] [ledger rows]

#include "BenchSupport.h"
#include "commissions/StatementImport.h"
#include "platform/sheet/WorkbookWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

using namespace arvo;

namespace {

// Insurer code shared by the customer row, every proposal, ledger row and receivable, the script's
// filters and the import request; the match only finds proposals and receivables carrying this
// code.
constexpr int kInsurer = 5;

/// The import's writes for this statement as set-based SQL, in one transaction: load the lines,
/// group them, match the proposals, credit and charge what the rule gives, settle the first
/// receivable found or write a settled one, mark the lines.
void sqlScript(Db& db, const QList<StatementLine>& lines, const StatementImportRequest& req)
{
    // Quoted once and pasted as literals into the steps below; origin is the file name cut to 50
    // characters, the value written to docorigem and to the audit rows.
    const QString pgto = db.quote(req.paymentDate);
    const QString origin = db.quote(QFileInfo(req.filePath).fileName().left(50));
    const QString encPme = db.quote(req.encPme);
    const QString encInd = db.quote(req.encInd);
    const QString account = db.quote(req.account);
    // The staging table is emptied inside the transaction, so the grouping below sees only this
    // statement's lines.
    bench::must(db, QStringLiteral("START TRANSACTION"));
    bench::must(db, QStringLiteral("DELETE FROM retorno"));
    // Lines go in batches of 1000 rows per INSERT; std::min clamps the last one, so 20,500 lines
    // give 20 full batches and one of 500.
    for (qsizetype from = 0; from < lines.size(); from += 1000) {
        QStringList values;
        for (qsizetype i = from; i < std::min(lines.size(), from + 1000); ++i) {
            const StatementLine& l = lines[i];
            values << QStringList{pgto,
                                  db.quote(l.paid),
                                  db.quote(*l.date),
                                  db.quote(l.key),
                                  QString::number(l.installment),
                                  db.quote(l.base),
                                  QStringLiteral("'OK'")}
                          .join(QLatin1Char(','));
        }
        // Tuples joined with "),(" and wrapped once: two tuples a and b give "VALUES (a),(b)".
        bench::must(
            db, QStringLiteral("INSERT INTO retorno (data_pgto, valor_doc, data_baixa, apolice, "
                               "parcela, valor_base, obs) VALUES (") +
                    values.join(QStringLiteral("),(")) + QLatin1Char(')'));
    }
    // One audit row for the statement itself, written before any per-group audit row.
    bench::must(
        db, QStringLiteral("INSERT INTO rastro (data, hora, operador, rotina, operacao, historico, "
                           "favorecido, valor, obs) VALUES (CURDATE(), CURTIME(), 'BENCH', "
                           "'Retorno', 'I', 'Baixar UniHosp', 0, 0, ") +
                origin + QLatin1Char(')'));
    const QStringList steps{
        QStringLiteral("CREATE TEMPORARY TABLE grp (PRIMARY KEY (codigo)) SELECT MIN(codigo) AS "
                       "codigo, apolice, parcela, SUM(valor_base) AS base, SUM(valor_doc) AS paid "
                       "FROM retorno GROUP BY apolice, parcela"),
        // The first proposal of each key, then everything the writes need about it.
        QStringLiteral("CREATE TEMPORARY TABLE m (PRIMARY KEY (codigo)) SELECT g.codigo, (SELECT "
                       "MIN(S.codigo) FROM seguros S JOIN fornecedores V ON S.vendedor = V.codigo "
                       "JOIN clientes C ON S.seguradora = C.codigo JOIN produtos P ON S.produto = "
                       "P.codigo JOIN seguros_clientes F ON S.segurado = F.codigo WHERE "
                       "S.seguradora = %1 AND S.contrato = g.apolice) AS prop FROM grp g WHERE "
                       "g.parcela >= 1")
            .arg(kInsurer),
        QStringLiteral(
            "CREATE TEMPORARY TABLE w (PRIMARY KEY (codigo)) SELECT g.codigo, g.apolice, "
            "g.parcela, "
            "g.base, g.paid, S.codigo AS prop, S.segurado, S.seguradora, S.vendedor, S.produtor, "
            "S.contrato, S.proposta, S.tipo, V.apelido, F.nome AS nomesegurado, PR.debencargos, "
            "CASE g.parcela WHEN 1 THEN S.com1 WHEN 2 THEN S.com2 WHEN 3 THEN S.com3 WHEN 4 THEN "
            "S.com4 END AS rate, IF(g.parcela = 2 AND S.tipo <> '01' AND C.taxaInd > 0, C.taxaInd, "
            "0) AS disc, IF(S.tipo = '01', %1, %2) AS pc, EXISTS (SELECT 1 FROM conta_produtor L "
            "WHERE L.seguradora = S.seguradora "
            "AND L.producao = S.codigo AND L.parcelas = g.parcela) AS credited, (SELECT MIN(D.cod) "
            "FROM docreceber D WHERE D.cliente = S.seguradora AND D.nf = g.apolice AND D.parc = "
            "g.parcela) AS receivable FROM m JOIN grp g ON g.codigo = m.codigo JOIN seguros S ON "
            "S.codigo = m.prop JOIN fornecedores V ON S.vendedor = V.codigo JOIN clientes C ON "
            "C.codigo = S.seguradora JOIN seguros_clientes F ON S.segurado = F.codigo LEFT JOIN "
            "fornecedores PR ON PR.codigo = S.produtor")
            .arg(encPme, encInd),
        QStringLiteral("ALTER TABLE w ADD earns INT"),
        QStringLiteral("UPDATE w SET earns = NOT credited AND parcela < 5 AND rate > 0"),
        // Credit and charge of each group, in that order.
        QStringLiteral(
            "INSERT INTO conta_produtor (producao, data, parcelas, segurado, seguradora, vendedor, "
            "corretora, repasse, comissao, premio, credito, debito, desconto, taxa, historico, "
            "apolice, proposta, docorigem) SELECT prop, CURDATE(), parcela, segurado, seguradora, "
            "vendedor, 1, produtor, r, premio, credito, debito, desconto, 0, historico, contrato, "
            "proposta, origem FROM (SELECT codigo, 0 AS k, prop, parcela, segurado, seguradora, "
            "vendedor, produtor, rate AS r, base AS premio, paid * rate / 100 - disc AS credito, "
            "NULL AS debito, disc AS desconto, CONCAT('Pgto Com. Parc. ', parcela) AS historico, "
            "LEFT(contrato, 15) AS contrato, LEFT(proposta, 15) AS proposta, %1 AS origem FROM w "
            "WHERE earns UNION ALL SELECT codigo, 1, prop, parcela, segurado, seguradora, "
            "vendedor, "
            "produtor, pc, paid * rate / 100 - disc, NULL, (paid * rate / 100 - disc) * pc / 100, "
            "NULL, 'Encargos de produção', LEFT(contrato, 15), LEFT(proposta, 15), NULL FROM w "
            "WHERE earns AND debencargos > 0 AND pc > 0) x ORDER BY codigo, k")
            .arg(origin),
        QStringLiteral(
            "INSERT INTO rastro (data, hora, operador, rotina, operacao, historico, favorecido, "
            "valor, obs) SELECT CURDATE(), CURTIME(), 'BENCH', 'CONTA_PRODUTOR', 'I', "
            "CONCAT(apelido, ' - Parc. ', parcela), 0, v, o FROM (SELECT codigo, 1 AS k, apelido, "
            "parcela, paid AS v, CONCAT('CRED. - ', LEFT(nomesegurado, 50)) AS o FROM w WHERE "
            "earns "
            "UNION ALL SELECT codigo, 0, apelido, parcela, (paid * rate / 100 - disc) * pc / 100, "
            "CONCAT('DEB. - ', nomesegurado) FROM w WHERE earns AND debencargos > 0 AND pc > 0) x "
            "ORDER BY codigo, k"),
        // The receivable found is settled; a group without one gets a settled row.
        QStringLiteral("UPDATE docreceber D JOIN w ON w.receivable = D.cod SET D.conta = %1, "
                       "D.pgto = %2, D.valorpago = w.paid, D.docorigem = %3")
            .arg(account, pgto, origin),
        QStringLiteral("INSERT INTO rastro (data, hora, operador, rotina, operacao, historico, "
                       "favorecido, valor, obs) SELECT CURDATE(), CURTIME(), 'BENCH', "
                       "'DOC. RECEBER', 'B', CONCAT('A: ', apolice, ' - Parc. ', parcela), "
                       "seguradora, paid, 'BAIXA AUTOMÁTICA' FROM w WHERE receivable IS NOT NULL "
                       "ORDER BY codigo"),
        QStringLiteral(
            "INSERT INTO docreceber (cliente, empresa, tipo, doc, emissao, vencto, pgto, "
            "valor, liquido, valorpago, nf, conta, parc, docorigem, producao) SELECT "
            "seguradora, 1, 'OU', LEFT(proposta, 20), %1, %1, %1, base, paid, paid, "
            "LEFT(apolice, 20), %2, parcela, %3, prop FROM w WHERE receivable IS NULL "
            "ORDER BY codigo")
            .arg(pgto, account, origin),
        QStringLiteral("UPDATE retorno R JOIN grp g ON R.codigo = g.codigo LEFT JOIN w ON w.codigo "
                       "= g.codigo SET R.obs = CASE WHEN g.parcela < 1 THEN 'SEM COMISSÃO' WHEN "
                       "w.codigo IS NULL THEN 'NÃO LOC.' WHEN w.credited THEN 'JÁ CREDITADA' WHEN "
                       "w.earns THEN 'COM.GERADA' ELSE 'NÃO COMISSIONÁVEL' END"),
        QStringLiteral("COMMIT"), QStringLiteral("DROP TEMPORARY TABLE grp, m, w")};
    // Steps run strictly in list order; each depends on the temporary tables built before it.
    for (const QString& sql : steps)
        bench::must(db, sql);
}

/// What the writes come to: ledger rows, credits, debits, receivables, settled ones, amounts
/// paid, audit rows and outcomes.
const QString kDigest = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM conta_produtor), (SELECT ROUND(SUM(credito), 2) FROM "
    "conta_produtor), (SELECT ROUND(SUM(debito), 2) FROM conta_produtor), (SELECT COUNT(*) FROM "
    "docreceber), (SELECT COUNT(pgto) FROM docreceber), (SELECT ROUND(SUM(valorpago), 2) FROM "
    "docreceber), (SELECT COUNT(*) FROM rastro), (SELECT COUNT(DISTINCT obs) FROM retorno)");

} // namespace

// Builds the same fixture in two databases and imports the generated statement twice into one of
// them. The plain SQL script runs once on the copy, and the first import must produce the same
// digest.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Statement lines, proposals and ledger rows come from the first three arguments, with these
    // defaults.
    const int lines = bench::argument(argc, argv, 1, 20000);
    const int proposals = bench::argument(argc, argv, 2, 100000);
    const int ledger = bench::argument(argc, argv, 3, 200000);
    bench::BenchDatabase server;
    if (!server.open(out))
        return 1;
    Db& db = server.db();
    // taxaInd 5 is the installment-2 discount applied to the credit of non-'01' proposals.
    bench::must(db,
                QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia, taxaInd) VALUES (%1, "
                               "'UNIHOSP', 'UNIHOSP', 5)")
                    .arg(kInsurer));
    // debencargos 1 on seller 10, the seller and producer of every proposal, is what lets charges
    // be written.
    bench::must(
        db, QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, debencargos) "
                           "VALUES (10, 'F', 'ANA', 'ANINHA', 1)"));
    // Product 7 and insured 9, referred to by every proposal, satisfy the match's inner joins.
    bench::must(db, QStringLiteral("INSERT INTO produtos (codigo, nome) VALUES (7, 'PLANO')"));
    bench::must(db,
                QStringLiteral("INSERT INTO seguros_clientes (codigo, nome) VALUES (9, 'JOSE')"));
    QElapsedTimer timer;
    timer.start();
    bench::bulkInsert(db,
                      QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, contrato, "
                                     "seguradora, vendedor, producao, com1, com2, com3, com4, "
                                     "com5, com6, produtor, tipo) VALUES "),
                      1, proposals, [](int i) {
                          // Key 'U<i>', rates 20/10/5/5 for installments 1 to 4; every fourth
                          // proposal is tipo '01', which takes pc from encPme and no discount.
                          return QStringLiteral("(9, 7, 'P%1', 'U%1', %2, 10, '2024/01/02', 20, "
                                                "10, 5, 5, 2, 1, 10, '%3')")
                              .arg(i)
                              .arg(kInsurer)
                              .arg(i % 4 == 0 ? QStringLiteral("01") : QStringLiteral("02"));
                      });
    // Ledger rows of other proposals and installments.
    bench::bulkInsert(db,
                      QStringLiteral("INSERT INTO conta_produtor (producao, data, parcelas, "
                                     "seguradora, credito, historico) VALUES "),
                      1, ledger, [proposals](int i) {
                          // Installments 7 to 10 only, while statement lines use 1 to 6, so no
                          // group counts as already credited on the first import.
                          return QStringLiteral(
                                     "(%1, '2024/01/02', %2, %3, 10, 'Pgto Com. Parc. %2')")
                              .arg(1 + i % proposals)
                              .arg(7 + i % 4)
                              .arg(kInsurer);
                      });
    // Expected receivables: installments 7 to 10 of every proposal, and those of the even
    // statement lines, which the import finds and settles.
    const auto line = [proposals](int i) { return std::pair{1 + (i * 5) % proposals, 1 + i % 6}; };
    bench::bulkInsert(db,
                      QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, nf, emissao, "
                                     "vencto, valor, liquido, parc, producao) VALUES "),
                      0, proposals + lines / 2 - 1, [&](int i) {
                          const auto [p, n] = i < proposals ? std::pair{1 + i, 7 + i % 4}
                                                            : line(2 * (i - proposals));
                          return QStringLiteral("(%1, 'OU', 'P%2', 'U%2', '2024/01/10', "
                                                "'2024/03/10', 1000, 100, %3, %2)")
                              .arg(kInsurer)
                              .arg(p)
                              .arg(n);
                      });
    // The script's database receives these seven tables as loaded, so both sides start from the
    // same rows.
    Db script = server.copyInto(QStringLiteral("bench_sql"),
                                {"clientes", "fornecedores", "produtos", "seguros_clientes",
                                 "seguros", "conta_produtor", "docreceber"});
    // Statistics as in a database that has been in use, not right after a bulk load.
    for (const char* table : {"seguros", "conta_produtor", "docreceber", "retorno", "rastro"})
        for (Db* d : {&db, &script})
            bench::must(*d, QStringLiteral("ANALYZE TABLE ") + QLatin1String(table));
    // The elapsed time covers building the fixture in both databases.
    out << "fixture: " << proposals << " proposals, " << ledger << " ledger rows, "
        << proposals + lines / 2 << " receivables, twice: " << timer.elapsed() << " ms\n";

    const StatementLayout layout = layoutById(LayoutId::Unihosp);
    const QString path = server.filePath(QStringLiteral("unihosp.xlsx"));
    {
        // The writer lives only in this block and is saved at its end, before the file is read
        // below.
        WorkbookWriter w(path);
        for (int i = 0; i < lines; ++i) {
            // Every line has base 1000 and paid 800; its key 'U<p>' equals the contract of
            // proposal p.
            const int row = layout.firstRow + i;
            const auto [p, n] = line(i);
            w.write(row, layout.keyColumn, QStringLiteral("U%1").arg(p));
            w.write(row, layout.installmentColumn, n);
            w.write(row, layout.dateColumn, QStringLiteral("10/05/2024"));
            w.write(row, layout.baseColumns.first(), 1000.0);
            w.write(row, layout.paidColumn, 800.0);
        }
        if (!w.save()) {
            out << "cannot write the statement\n";
            return 1;
        }
    }
    StatementImportRequest req;
    req.filePath = path;
    req.paymentDate = QDate(2024, 5, 15);
    req.layout = layout;
    req.insurer = kInsurer;
    req.account = QStringLiteral("00002");
    req.user = QStringLiteral("BENCH");
    // encPme and encInd are the charge percents the script's pc column picks between: 10 for tipo
    // '01', 5 otherwise.
    req.encPme = 10;
    req.encInd = 5;

    // Reading is timed on its own because the import reads the file and the script does not.
    timer.restart();
    auto read = readStatementFile(path, layout);
    if (!read) {
        out << read.error().text() << "\n";
        return 1;
    }
    const double readSeconds = bench::secondsOf(timer);
    out << "reading the file alone: " << read->size() << " lines: " << qint64(readSeconds * 1000)
        << " ms\n";
    timer.restart();
    // The script runs on the copy and takes the lines already read, so its time covers only the
    // writes.
    sqlScript(script, *read, req);
    const double scriptSeconds = bench::secondsOf(timer);
    out << "plain SQL script: " << bench::digest(script, kDigest)
        << " (ledger/credit/debit/receivables/settled/"
        << "paid/audit/outcomes): " << qint64(scriptSeconds * 1000) << " ms\n";
    out.flush();

    const QString size = QStringLiteral("%1-lines").arg(lines);
    // The import reads the file too: its yardstick is reading it plus the script.
    const double floor = readSeconds + scriptSeconds;
    double firstSeconds = 0;
    // The second run finds the first run's credits and receivables, so it writes no new credits or
    // receivables and settles the receivables again.
    for (int run = 1; run <= 2; ++run) {
        timer.restart();
        auto r = importStatement(db, req);
        const double seconds = bench::secondsOf(timer);
        if (!r) {
            out << r.error().text() << "\n";
            return 1;
        }
        out << (run == 1 ? "first import: " : "same file again: ") << r->groups << " groups, "
            << r->credits << " credits, " << r->charges << " charges, " << r->receivablesWritten
            << " receivables written, " << r->receivablesSettled
            << " settled: " << qint64(seconds * 1000) << " ms\n";
        if (run == 1) {
            firstSeconds = seconds;
            // Compared only after the first run, since the script ran once.
            if (bench::digest(db, kDigest) != bench::digest(script, kDigest)) {
                out << "the import and the script wrote different rows: "
                    << bench::digest(db, kDigest) << "\n";
                return 1;
            }
            bench::printMeasure(out,
                                {QStringLiteral("statement-unihosp"), size, seconds, floor, 0, 3});
        } else {
            // The repeat is measured against the same floor and is given 1.5 times the first run's
            // time.
            bench::printMeasure(out, {QStringLiteral("statement-unihosp-again"), size, seconds,
                                      floor, 1.5 * firstSeconds, 0});
        }
    }
    return 0;
}
