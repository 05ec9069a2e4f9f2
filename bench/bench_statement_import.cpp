// A QUALICORP statement of 20,000 lines against 100,000 proposals and 200,000 ledger rows, end to
// end, imported once and then again; beside it, a plain set-based SQL script that makes the same
// writes from the same lines, as the yardstick.
// Run: build/bench/bench_statement_import [lines] [proposals] [ledger rows] [--durable]
//      [--chunk groups]

#include "BenchSupport.h"
#include "commissions/StatementImport.h"
#include "platform/db/PrivateServer.h"
#include "platform/db/SchemaLoader.h"
#include "platform/sheet/WorkbookWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arvo;

namespace {

// Any failed step ends the whole process through qFatal, so a benchmark never goes on from a
// half-built state.
void must(const Status& st)
{
    if (!st)
        qFatal("%s", qPrintable(st.error().text()));
}

// Sends the rows in INSERT statements of at most 2000 value tuples each. The i == count test
// flushes the last partial batch. A count of 0 sends nothing.
void bulk(Db& db, const QString& head, int count, const std::function<QString(int)>& row)
{
    QStringList values;
    for (int i = 1; i <= count; ++i) {
        values << row(i);
        if (values.size() == 2000 || i == count) {
            must(db.execRaw(head + values.join(QLatin1Char(','))));
            values.clear();
        }
    }
}

// Reads one integer through db.scalar and aborts through qFatal if the query fails.
int count(Db& db, const QString& sql)
{
    auto v = db.scalar(sql);
    if (!v)
        qFatal("%s", qPrintable(v.error().text()));
    return v->toInt();
}

/// The writes of the import for this statement, as set-based SQL: load the lines, then group,
/// match, credit, charge, audit, replace the receivables and mark the lines with a few
/// INSERT ... SELECT joins, in one transaction.
void sqlScript(Db& db, const QList<StatementLine>& lines, const StatementImportRequest& req)
{
    const QString pgto = db.quote(req.paymentDate);
    const QString today = db.quote(QDate::currentDate());
    // The file name is cut to 50 characters before quoting, and that value becomes the origin
    // written to the ledger, the audit row and the receivables.
    const QString origin = db.quote(QFileInfo(req.filePath).fileName().left(50));
    const QString adm = QString::number(req.administrator);
    const QString enc = db.quote(req.encInd);
    must(db.begin());
    // The whole retorno table is emptied, so the grouping below sees only this statement's lines.
    must(db.execRaw(QStringLiteral("DELETE FROM retorno")));
    // The lines are loaded in INSERT statements of at most 1000 rows. Every line is expected to
    // carry a date, as each line of the file written in main does.
    for (qsizetype from = 0; from < lines.size(); from += 1000) {
        QStringList values;
        for (qsizetype i = from; i < std::min(lines.size(), from + 1000); ++i) {
            const StatementLine& l = lines[i];
            values << QStringLiteral("(%1,%2,%3,%4,%5,%6,%7)")
                          .arg(pgto, db.quote(l.paid), db.quote(*l.date), db.quote(l.key),
                               QString::number(l.installment), db.quote(l.base), db.quote(l.name));
        }
        must(db.execRaw(QStringLiteral("INSERT INTO retorno (data_pgto, valor_doc, data_baixa, "
                                       "apolice, parcela, valor_base, nome) VALUES ") +
                        values.join(QLatin1Char(','))));
    }
    // A single audit row records the import itself, before any per-group rows.
    must(db.execRaw(QStringLiteral("INSERT INTO rastro (data, hora, operador, rotina, operacao, "
                                   "historico, favorecido, valor, obs) VALUES (%1, CURTIME(), "
                                   "'BENCH', 'Retorno', 'I', 'Baixar QUALICORP', 0, 0, %2)")
                        .arg(today, origin)));
    must(db.execRaw(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS grp, m, w")));
    // Makes one group per key. Its id is the lowest retorno codigo among its lines, with the
    // lowest installment and the summed base and paid amounts. Two lines for Q6 with base 1000
    // each would give one group with base 2000. With the default sizes every key is distinct, so
    // there are as many groups as lines.
    must(db.execRaw(QStringLiteral(
        "CREATE TEMPORARY TABLE grp (PRIMARY KEY (codigo)) SELECT MIN(codigo) AS codigo, apolice, "
        "MIN(parcela) AS parcela, SUM(valor_base) AS base, SUM(valor_doc) AS paid FROM retorno "
        "GROUP BY apolice")));
    // The first proposal of each key, then everything the writes need about it.
    must(db.execRaw(QStringLiteral(
        "CREATE TEMPORARY TABLE m (PRIMARY KEY (codigo)) SELECT g.codigo, (SELECT MIN(S.codigo) "
        "FROM seguros S JOIN fornecedores V ON S.vendedor = V.codigo JOIN clientes C ON "
        "S.seguradora = C.codigo JOIN produtos P ON S.produto = P.codigo JOIN seguros_clientes F "
        "ON S.segurado = F.codigo WHERE S.administradora = %1 AND S.proposta = g.apolice) AS prop "
        "FROM grp g WHERE g.parcela >= 1")
                        .arg(adm)));
    // The inner join on m.prop drops the groups whose prop is NULL. credited is true when the
    // ledger already holds a row for the same insurer, proposal and installment. The producer join
    // is a LEFT JOIN, so debencargos is NULL when a proposal has no producer.
    must(db.execRaw(QStringLiteral(
        "CREATE TEMPORARY TABLE w (PRIMARY KEY (codigo)) "
        "SELECT g.codigo, g.apolice, g.parcela, g.base, g.paid, S.codigo AS prop, S.segurado, "
        "S.seguradora, S.vendedor, S.produtor, S.com1, S.contrato, S.proposta, V.apelido, "
        "F.nome AS nomesegurado, PR.debencargos, "
        "EXISTS (SELECT 1 FROM conta_produtor L WHERE L.seguradora = S.seguradora AND "
        "L.producao = S.codigo AND L.parcelas = g.parcela) AS credited "
        "FROM m JOIN grp g ON g.codigo = m.codigo JOIN seguros S ON S.codigo = m.prop "
        "JOIN fornecedores V ON S.vendedor = V.codigo JOIN seguros_clientes F ON S.segurado = "
        "F.codigo LEFT JOIN fornecedores PR ON PR.codigo = S.produtor")));
    // Credit and charge of each group, in that order.
    must(db.execRaw(QStringLiteral(
        "INSERT INTO conta_produtor (producao, data, parcelas, segurado, seguradora, vendedor, "
        "corretora, repasse, comissao, premio, credito, debito, desconto, taxa, historico, apolice, "
        "proposta, docorigem) "
        "SELECT prop, %1, parcela, segurado, seguradora, vendedor, 1, produtor, rate, premio, "
        "credito, debito, desconto, 0, historico, contrato, proposta, origem FROM ("
        "SELECT codigo, 0 AS k, prop, parcela, segurado, seguradora, vendedor, produtor, com1 AS "
        "rate, base AS premio, base * com1 / 100 AS credito, NULL AS debito, 0 AS desconto, "
        "CONCAT('Pgto Com. Parc. ', parcela) AS historico, contrato, proposta, %2 AS origem "
        "FROM w WHERE NOT credited AND parcela = 1 "
        "UNION ALL SELECT codigo, 1, prop, parcela, segurado, seguradora, vendedor, produtor, %3, "
        "base * com1 / 100, NULL, base * com1 / 100 * %3 / 100, NULL, 'Encargos de produção', "
        "contrato, proposta, NULL FROM w WHERE NOT credited AND parcela = 1 AND debencargos > 0"
        ") x ORDER BY codigo, k")
                        .arg(today, origin, enc)));
    // Each credit and charge gets an audit row. Here k is 1 for the credit and 0 for the charge,
    // so within a group the charge's row comes first. The credit's row holds the base, not the
    // credited amount.
    must(db.execRaw(QStringLiteral(
        "INSERT INTO rastro (data, hora, operador, rotina, operacao, historico, favorecido, valor, "
        "obs) SELECT %1, CURTIME(), 'BENCH', 'CONTA_PRODUTOR', 'I', CONCAT(apelido, ' - Parc. ', "
        "parcela), 0, v, obs FROM (SELECT codigo, 1 AS k, apelido, parcela, base AS v, "
        "CONCAT('CRED. - ', LEFT(nomesegurado, 50)) AS obs FROM w WHERE NOT credited AND "
        "parcela = 1 UNION ALL SELECT codigo, 0, apelido, parcela, base * com1 / 100 * %2 / 100, "
        "CONCAT('DEB. - ', nomesegurado) FROM w WHERE NOT credited AND parcela = 1 AND "
        "debencargos > 0) x ORDER BY codigo, k")
                        .arg(today, enc)));
    // Removes any receivable for the same insurer, key and installment, so running the import
    // again replaces these rows instead of adding to them.
    must(db.execRaw(QStringLiteral("DELETE D FROM docreceber D JOIN w ON D.cliente = w.seguradora "
                                   "AND D.doc = w.apolice AND D.parc = w.parcela")));
    // One receivable per matched group, whether or not it was already credited. It holds the base
    // as the value and the paid sum as both net and paid amount, with the payment date in all
    // three date fields.
    must(db.execRaw(QStringLiteral(
        "INSERT INTO docreceber (cliente, empresa, tipo, doc, emissao, vencto, pgto, valor, liquido, "
        "valorpago, nf, conta, parc, docorigem, producao) SELECT seguradora, 1, 'OU', "
        "LEFT(proposta, 20), %1, %1, %1, base, paid, paid, LEFT(apolice, 20), NULL, parcela, %2, "
        "prop FROM w ORDER BY codigo")
                        .arg(pgto, origin)));
    // Only the line whose codigo is its group's id gets a mark; the group's other lines keep their
    // obs. The CASE is tested in order: installment below 1, no proposal found, already credited,
    // installment 1 credited now, anything else.
    must(db.execRaw(QStringLiteral(
        "UPDATE retorno R JOIN grp g ON R.codigo = g.codigo LEFT JOIN w ON w.codigo = g.codigo "
        "SET R.obs = CASE WHEN g.parcela < 1 THEN 'SEM COMISSÃO' WHEN w.codigo IS NULL THEN "
        "'NÃO LOC.' WHEN w.credited THEN 'JÁ CREDITADA' WHEN w.parcela = 1 THEN 'COM.GERADA' "
        "ELSE 'NÃO COMISSIONÁVEL' END")));
    // The temporary tables belong to this connection and are dropped only after the commit.
    must(db.commit());
    must(db.execRaw(QStringLiteral("DROP TEMPORARY TABLE grp, m, w")));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // The flags are taken out first, so the numbers that follow keep their positions. "--chunk"
    // uses up the argument after it, and it is ignored when it comes last.
    QStringList args = app.arguments().mid(1);
    const bool durable = args.removeAll(QStringLiteral("--durable")) > 0;
    int chunk = 0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--chunk")); at >= 0 && at + 1 < args.size()) {
        chunk = args[at + 1].toInt();
        args.remove(at, 2);
    }
    const int lines = args.size() > 0 ? args[0].toInt() : 20000;
    const int proposals = args.size() > 1 ? args[1].toInt() : 100000;
    const int ledger = args.size() > 2 ? args[2].toInt() : 200000;
    QTemporaryDir dir(QStringLiteral("/tmp/arvo-bench-XXXXXX"));
    // Without --durable the server trades the last second's durability for speed, as in tests;
    // with it every commit is flushed to disk, as an office server does.
    PrivateServer server(dir.filePath(QStringLiteral("db")), PrivateServer::Options{durable, 0});
    if (auto st = server.start(); !st) {
        out << st.error().text() << "\n";
        return 1;
    }
    out << "server: " << (durable ? "durable (flush at every commit)" : "fast (flush once a second)")
        << "\n";
    auto db = Db::connect(server.settings(), QStringLiteral("bench"));
    if (!db || !createDatabaseFromSchema(*db, QStringLiteral("bench"))) {
        out << "no database\n";
        return 1;
    }
    // The reference rows that every proposal points at: insurer 5, administrator 3, seller 10,
    // product 7 and insured 9. Seller 10 is also each proposal's producer, and its debencargos of
    // 1 makes every new credit bring a charge.
    must(db->execRaw(QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) VALUES (5, 'AMIL', 'AMIL')")));
    must(db->execRaw(QStringLiteral("INSERT INTO adma (codigo, nome, ativo) VALUES (3, 'QUALICORP', 'S')")));
    must(db->execRaw(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, debencargos) "
                                    "VALUES (10, 'F', 'ANA', 'ANINHA', 1)")));
    must(db->execRaw(QStringLiteral("INSERT INTO produtos (codigo, nome) VALUES (7, 'PLANO')")));
    must(db->execRaw(QStringLiteral("INSERT INTO seguros_clientes (codigo, nome) VALUES (9, 'JOSE')")));
    QElapsedTimer timer;
    timer.start();
    // Proposal i has the number "Q<i>", a commission rate of 20 and administrator 3. This is the
    // administrator that both the script and the request filter on.
    bulk(*db, QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, contrato, seguradora, "
                             "vendedor, producao, com1, produtor, tipo, administradora) VALUES "),
         proposals, [](int i) {
             return QStringLiteral("(9, 7, 'Q%1', 'C%1', 5, 10, '2024/01/02', 20, 10, '02', 3)").arg(i);
         });
    // Existing ledger rows of other proposals and installments.
    bulk(*db, QStringLiteral("INSERT INTO conta_produtor (producao, data, parcelas, seguradora, "
                             "credito, historico) VALUES "),
         ledger, [proposals](int i) {
             return QStringLiteral("(%1, '2024/01/02', %2, 5, 10, 'Pgto Com. Parc. %2')")
                 .arg(1 + i % proposals)
                 .arg(2 + i % 4);
         });
    // The same data in a second database for the SQL script.
    auto sql = Db::connect(server.settings(), QStringLiteral("script"));
    if (!sql || !createDatabaseFromSchema(*sql, QStringLiteral("bench_sql"))) {
        out << "no script database\n";
        return 1;
    }
    // The fixed rows with key 0 are copied as they are.
    must(sql->execRaw(QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_AUTO_VALUE_ON_ZERO')")));
    // Each table in the script database is emptied, then filled with SELECT *. This relies on both
    // databases coming from the same schema, with the columns in the same order.
    for (const char* table : {"clientes", "adma", "fornecedores", "produtos", "seguros_clientes",
                              "seguros", "conta_produtor"}) {
        must(sql->execRaw(QStringLiteral("DELETE FROM bench_sql.%1").arg(QLatin1String(table))));
        must(sql->execRaw(QStringLiteral("INSERT INTO bench_sql.%1 SELECT * FROM bench.%1")
                              .arg(QLatin1String(table))));
    }
    // Puts back the usual session mode, so the script runs under the same rules as the import.
    must(sql->execRaw(QStringLiteral("SET SESSION sql_mode = '%1'").arg(QLatin1String(kSqlMode))));
    // Statistics as in a database that has been in use, not right after a bulk load.
    for (const char* table : {"seguros", "conta_produtor", "docreceber", "retorno", "rastro"})
        for (Db* d : {&*db, &*sql})
            must(d->execRaw(QStringLiteral("ANALYZE TABLE %1").arg(QLatin1String(table))));
    out << "fixture: " << proposals << " proposals, " << ledger << " ledger rows, twice: "
        << timer.elapsed() << " ms\n";

    const StatementLayout layout = layoutById(LayoutId::Qualicorp);
    const QString path = dir.filePath(QStringLiteral("extrato.xlsx"));
    {
        WorkbookWriter w(path);
        for (int i = 0; i < lines; ++i) {
            const int row = layout.firstRow + i;
            // Every line is installment 1. With the default sizes each line names a different
            // proposal, so each line forms its own group.
            w.write(row, layout.keyColumn, QStringLiteral("Q%1").arg(1 + (i * 5) % proposals));
            w.write(row, layout.dateColumn, QStringLiteral("10/05/2024"));
            w.write(row, layout.baseColumns.first(), 1000.0);
            w.write(row, layout.paidColumn, 800.0);
            w.write(row, layout.installmentColumn, 1);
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
    req.insurer = 5;
    req.administrator = 3;
    req.user = QStringLiteral("BENCH");
    // With encInd at 5, each charge is 5% of its credit.
    req.encInd = 5;
    req.chunkGroups = chunk;

    timer.restart();
    // Reading is timed on its own, because the script starts from lines already read while the
    // import has to read the file as well.
    auto sheet = readSheet(path);
    auto read = sheet ? readStatement(*sheet, layout, QFileInfo(path).fileName())
                      : Result<QList<StatementLine>>(sheet.error());
    if (!read) {
        out << read.error().text() << "\n";
        return 1;
    }
    const qint64 readMs = timer.elapsed();
    out << "reading the file alone: " << read->size() << " lines: " << readMs << " ms\n";

    timer.restart();
    // The script writes to the second database from the same lines and request, so the import's
    // first run starts from identical data.
    sqlScript(*sql, *read, req);
    const qint64 scriptMs = timer.elapsed();
    out << "plain SQL script: "
        << count(*sql, QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE docorigem IS NOT NULL"))
        << " credits, "
        << count(*sql, QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE historico = 'Encargos de produção'"))
        << " charges, " << count(*sql, QStringLiteral("SELECT COUNT(*) FROM docreceber"))
        << " receivables: " << scriptMs << " ms\n";
    out.flush();

    qint64 firstMs = 0;
    const QString size = QStringLiteral("%1-lines").arg(lines);
    // The import reads the file too: its yardstick is reading it plus the script.
    const double floor = double(readMs + scriptMs) / 1000;
    // Both runs import the same file into the same database. The second run meets the ledger rows
    // and receivables that the first one wrote.
    for (const char* run : {"first import", "same file again"}) {
        timer.restart();
        auto r = importStatement(*db, req);
        if (!r) {
            out << r.error().text() << "\n";
            return 1;
        }
        const qint64 ms = timer.elapsed();
        out << run << ": " << lines << " lines, " << r->groups << " groups, " << r->credits
            << " credits, " << r->charges << " charges, " << r->receivablesWritten
            << " receivables: " << ms << " ms\n";
        if (firstMs == 0) {
            firstMs = ms;
            // qMax keeps the divisor at least 1 ms, so a step that rounds to 0 ms gives no
            // division by zero.
            out << "  first import / SQL script: " << QString::number(double(ms) / qMax<qint64>(1, scriptMs), 'f', 2)
                << "x; / (reading + SQL script): "
                << QString::number(double(ms) / qMax<qint64>(1, readMs + scriptMs), 'f', 2) << "x\n";
            bench::printMeasure(out, {QStringLiteral("statement-qualicorp"), size, double(ms) / 1000,
                                      floor, 10, 3});
        } else {
            out << "  again / first: " << QString::number(double(ms) / qMax<qint64>(1, firstMs), 'f', 2)
                << "x\n";
            // For the repeat, the fifth field is 1.5 times the first import in seconds.
            bench::printMeasure(out, {QStringLiteral("statement-qualicorp-again"), size,
                                      double(ms) / 1000, floor, 1.5 * double(firstMs) / 1000, 0});
        }
        out.flush();
    }
    return 0;
}
