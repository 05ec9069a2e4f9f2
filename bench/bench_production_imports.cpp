// The policy update over a sheet of N policies (65 receivables each) and the platform import of
// an export of N proposals, each read from a workbook written first. The policy update's
// yardstick is a plain SQL script making the same writes in a copy of the database.
// Run: build/bench/bench_production_imports [rows]

#include "BenchSupport.h"
#include "platform/sheet/WorkbookWriter.h"
#include "production/PolicyUpdate.h"
#include "production/ProductionImports.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace arvo;

namespace {

// Prints "failed: " and the label, then ends the process with status 1 when ok is false. The flush
// comes first because std::exit does not run the destructors of locals such as the caller's
// QTextStream, so text still in its buffer would be lost. This overload takes a plain flag; the
// bench::must calls in policyScript take a Db instead.
void must(bool ok, QTextStream& out, const QString& what)
{
    if (!ok) {
        out << "failed: " << what << "\n";
        out.flush();
        std::exit(1);
    }
}

/// What the policy update writes, summed: receivables, their amounts, first and last due
/// dates, the received ones, and the policies written into proposals.
const QString kPolicyDigest = QStringLiteral(
    "SELECT COUNT(*), ROUND(SUM(valor), 2), ROUND(SUM(liquido), 2), MIN(vencto), MAX(vencto), "
    "COUNT(pgto), ROUND(SUM(valorpago), 2), (SELECT COUNT(*) FROM seguros WHERE apolice LIKE 'POL%' "
    "AND pgto1a = '2024-01-05' AND efetivacao = '2024-01-10') FROM docreceber");

/// The policy update as set-based SQL over the fixture: every proposal's policy, then its 65
/// receivables (the effective day, the 10th, exists in every month).
void policyScript(Db& db)
{
    // Empty policy numbers on '01' rows become NULL. The next statement overwrites apolice on
    // every '01' row whose codigo is not 0, so in the end this step only changes '01' rows with
    // codigo = 0.
    bench::must(db, QStringLiteral("UPDATE seguros SET apolice = NULL WHERE tipo = '01' AND apolice = ''"));
    // Mirrors the sheet written in main. Proposal i has segurado i and row i carries "POL<i>",
    // first payment 05/01/2024 and effective date 10/01/2024, so segurado 42 gets 'POL42'. The
    // digest's subquery counts the rows carrying exactly these three values.
    bench::must(db, QStringLiteral("UPDATE seguros SET apolice = CONCAT('POL', segurado), pgto1a = '2024-01-05', "
                                   "efetivacao = '2024-01-10' WHERE tipo = '01' AND codigo <> 0"));
    // Joining each '01' proposal with seq_1_to_65 yields 65 receivables, with installment seq
    // falling due seq - 1 months after 10 Jan 2024, so seq 65 falls due on 10 May 2029.
    // Installments 1 to 3 have a net equal to the full amount. From the fourth on, the net is 2%
    // for the insurer whose fantasia is 'BRADESCO' and 5% otherwise, so 120 gives 2.40 or 6.00.
    // Only seq 1 is written as paid: the full amount, the bank account from parametros and the 10
    // Jan date.
    bench::must(db, QStringLiteral(
        "INSERT INTO docreceber (cliente, tipo, nf, doc, emissao, vencto, valor, liquido, parc, "
        "valorpago, conta, pgto) SELECT S.seguradora, 'OU', S.apolice, S.proposta, '2024-01-10', "
        "'2024-01-10' + INTERVAL (N.seq - 1) MONTH, S.vlrcomissionado, IF(N.seq < 4, "
        "S.vlrcomissionado, ROUND(S.vlrcomissionado * IF(C.fantasia = 'BRADESCO', 0.02, 0.05), 2)), "
        "N.seq, IF(N.seq = 1, S.vlrcomissionado, NULL), IF(N.seq = 1, P.ContaBanco, NULL), "
        "IF(N.seq = 1, '2024-01-10', NULL) FROM seguros S JOIN clientes C ON C.codigo = S.seguradora "
        "JOIN seq_1_to_65 N CROSS JOIN parametros P WHERE S.tipo = '01' AND S.codigo <> 0"));
}

} // namespace

// Seeds the fixture, then times the SQL script on a copy as the floor, then the real policy
// import, and checks that both produce the same digest. After that it times the platform import.
// The exit status is 0 only when both imports stay within their bounds.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int count = bench::argument(argc, argv, 1, 5000);
    bench::BenchDatabase server;
    if (!server.open(out))
        return 1;
    Db& db = server.db();
    // The proposals use insurer 1 + i % 2: odd i gives code 2 and even i gives code 1, the
    // 'BRADESCO' row that takes the 2% rate. Code 3 is not referenced by any proposal.
    must(db.execRaw(QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) VALUES "
                                   "(1, 'BRADESCO', 'BRADESCO'), (2, 'SULAMÉRICA', 'SULAMÉRICA'), "
                                   "(3, 'AMIL', 'AMIL')")).ok(), out, "insurers");
    must(db.execRaw(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido) VALUES (1, 'F', 'JOAO', 'JOAO')")).ok(), out, "seller");
    must(db.execRaw(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo) VALUES (1, 'PLANO A', 'S'), (2, 'PLANO B', 'S')")).ok(), out, "products");
    must(db.execRaw(QStringLiteral("INSERT INTO statusprop (nome) VALUES ('06-IMPLANTADA')")).ok(), out, "status");
    // Names are zero-padded to six digits, so 42 gives 'EMPRESA 000042 LTDA'. Column 4 of the
    // policy sheet writes the same padded name without " LTDA".
    bench::bulkInsert(db, QStringLiteral("INSERT INTO seguros_clientes (codigo, nome) VALUES "), 1, count,
                      [](int i) { return QStringLiteral("(%1, 'EMPRESA %2 LTDA')").arg(i).arg(i, 6, 10, QLatin1Char('0')); });
    bench::bulkInsert(db,
                      QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, seguradora, vendedor, "
                                     "vlrcomissionado, tipo) VALUES "),
                      1, count, [](int i) {
                          // Proposal i gets segurado i, proposal code 'P<i>', seller 1, line '01',
                          // and a commissioned value of 100 + i % 50, which is always between 100
                          // and 149.
                          return QStringLiteral("(%1, 1, 'P%1', %2, 1, %3, '01')").arg(i).arg(1 + i % 2).arg(100 + i % 50);
                      });

    // The policy sheet: data from row 4.
    const QString policies = server.filePath(QStringLiteral("apolices.xlsx"));
    {
        WorkbookWriter w(policies);
        for (int i = 1; i <= count; ++i) {
            // Row r = i + 3, so i = 1 lands on row 4, the first data row.
            const int r = i + 3;
            w.write(r, 1, QStringLiteral("X"));
            w.write(r, 3, QStringLiteral("POL%1").arg(i));
            w.write(r, 4, QStringLiteral("EMPRESA %1").arg(i, 6, 10, QLatin1Char('0')));
            // Dates are written as dd/MM/yyyy text. These are the same two days the script
            // hard-codes as '2024-01-05' and '2024-01-10'.
            w.write(r, 7, QStringLiteral("05/01/2024"));
            w.write(r, 8, QStringLiteral("10/01/2024"));
        }
        // The writer lives in its own block, so it is gone before the file is read back below.
        must(w.save().ok(), out, "policy sheet");
    }
    // The script writes to this copy of clientes and seguros, which leaves db untouched for the
    // import it is compared against.
    Db script = server.copyInto(QStringLiteral("bench_sql"), {"clientes", "seguros"});
    QElapsedTimer t;
    t.start();
    // The script reads the same sheet, as the job must.
    must(readSheet(policies).ok(), out, "policy sheet read");
    policyScript(script);
    const double policyFloor = bench::secondsOf(t);
    // The digest is taken after secondsOf, so the digest query is not part of the floor.
    const QString scriptDigest = bench::digest(script, kPolicyDigest);
    out << "plain SQL script: " << scriptDigest << ", " << qint64(policyFloor * 1000) << " ms\n";
    script.close();

    t.restart();
    auto sheet = readSheet(policies);
    must(sheet.ok(), out, "policy sheet read");
    auto run = importPolicies(db, *sheet, {QStringLiteral("BENCH"), false, {}});
    // The error text is only built when the run failed, since run.error() is only read on the
    // failing branch.
    must(run.ok(), out, run ? QString() : run.error().text());
    const double policySeconds = bench::secondsOf(t);
    const QString policyDigest = bench::digest(db, kPolicyDigest);
    out << "policy update: " << run->doneCount() << " policies, " << policyDigest << ", "
        << qint64(policySeconds * 1000) << " ms\n";
    // Equal digests mean the same receivable count, amounts, net values, due date range, paid rows
    // and updated proposals.
    must(policyDigest == scriptDigest, out, QStringLiteral("the update and the script wrote different rows"));
    // The bound of 10 passed here is the same 10 seconds that the exit status checks on the policy
    // update.
    bench::printMeasure(out, {QStringLiteral("policy-update"), QStringLiteral("%1-policies").arg(count),
                              policySeconds, policyFloor, 10, 0});

    // The platform export: data from row 2.
    const QString platform = server.filePath(QStringLiteral("plataforma.xlsx"));
    {
        WorkbookWriter w(platform);
        for (int i = 1; i <= count; ++i) {
            const int r = i + 1;
            // Gives 20 broker names, 100 seller names, and 100 distinct 11-digit numbers from
            // 10000000000 to 10000000099. Each row gets a unique 'PL<i>' code.
            w.write(r, 1, QStringLiteral("CORRETORA %1").arg(i % 20));
            w.write(r, 2, QStringLiteral("VENDEDOR %1").arg(i % 100));
            w.write(r, 3, QString::number(10000000000LL + i % 100));
            w.write(r, 4, QStringLiteral("PL%1").arg(i));
            w.write(r, 5, QStringLiteral("CLIENTE %1").arg(i));
            w.write(r, 6, i % 2 ? QStringLiteral("PLANO A") : QStringLiteral("PLANO B"));
            // This cell takes an int from 1 to 4, not text like the other cells.
            w.write(r, 7, 1 + i % 4);
            w.write(r, 8, QStringLiteral("02/03/2024"));
            // The amount uses a decimal comma, as text.
            w.write(r, 12, QStringLiteral("250,00"));
            w.write(r, 14, QStringLiteral("IMPLANTADA"));
            w.write(r, 16, QStringLiteral("01/04/2024"));
        }
        must(w.save().ok(), out, "platform sheet");
    }
    t.restart();
    auto exported = readSheet(platform);
    must(exported.ok(), out, "platform sheet read");
    // Only the user is set; every other request field keeps its default.
    PlatformImportRequest req;
    req.user = QStringLiteral("BENCH");
    auto imported = importPlatform(db, *exported, req);
    must(imported.ok(), out, imported ? QString() : imported.error().text());
    const double platformSeconds = bench::secondsOf(t);
    out << "platform import: " << imported->doneCount() << " rows, " << qint64(platformSeconds * 1000)
        << " ms\n";
    bench::printMeasure(out, {QStringLiteral("platform-import"), QStringLiteral("%1-rows").arg(count),
                              platformSeconds, 0, 5, 0});
    db.close();
    // Gives 1 if either import went over its bound, even when every step succeeded.
    return policySeconds <= 10 && platformSeconds <= 5 ? 0 : 1;
}
