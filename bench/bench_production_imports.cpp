// The policy update over a sheet of N policies (65 receivables each) and the platform import of
// an export of N proposals, each read from a workbook written first.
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

void must(bool ok, QTextStream& out, const QString& what)
{
    if (!ok) {
        out << "failed: " << what << "\n";
        out.flush();
        std::exit(1);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int count = bench::argument(argc, argv, 1, 5000);
    bench::BenchDatabase server;
    if (!server.open(out))
        return 1;
    Db& db = server.db();
    must(db.execRaw(QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) VALUES "
                                   "(1, 'BRADESCO', 'BRADESCO'), (2, 'SULAMÉRICA', 'SULAMÉRICA'), "
                                   "(3, 'AMIL', 'AMIL')")).ok(), out, "insurers");
    must(db.execRaw(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido) VALUES (1, 'F', 'JOAO', 'JOAO')")).ok(), out, "seller");
    must(db.execRaw(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo) VALUES (1, 'PLANO A', 'S'), (2, 'PLANO B', 'S')")).ok(), out, "products");
    must(db.execRaw(QStringLiteral("INSERT INTO statusprop (nome) VALUES ('06-IMPLANTADA')")).ok(), out, "status");
    bench::bulkInsert(db, QStringLiteral("INSERT INTO seguros_clientes (codigo, nome) VALUES "), 1, count,
                      [](int i) { return QStringLiteral("(%1, 'EMPRESA %2 LTDA')").arg(i).arg(i, 6, 10, QLatin1Char('0')); });
    bench::bulkInsert(db,
                      QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, seguradora, vendedor, "
                                     "vlrcomissionado, tipo) VALUES "),
                      1, count, [](int i) {
                          return QStringLiteral("(%1, 1, 'P%1', %2, 1, %3, '01')").arg(i).arg(1 + i % 2).arg(100 + i % 50);
                      });

    // The policy sheet: data from row 4.
    const QString policies = server.filePath(QStringLiteral("apolices.xlsx"));
    {
        WorkbookWriter w(policies);
        for (int i = 1; i <= count; ++i) {
            const int r = i + 3;
            w.write(r, 1, QStringLiteral("X"));
            w.write(r, 3, QStringLiteral("POL%1").arg(i));
            w.write(r, 4, QStringLiteral("EMPRESA %1").arg(i, 6, 10, QLatin1Char('0')));
            w.write(r, 7, QStringLiteral("05/01/2024"));
            w.write(r, 8, QStringLiteral("10/01/2024"));
        }
        must(w.save().ok(), out, "policy sheet");
    }
    QElapsedTimer t;
    t.start();
    auto sheet = readSheet(policies);
    must(sheet.ok(), out, "policy sheet read");
    auto run = importPolicies(db, *sheet, {QStringLiteral("BENCH"), false, {}});
    must(run.ok(), out, run ? QString() : run.error().text());
    const double policySeconds = t.elapsed() / 1000.0;
    const qint64 receivables = db.scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber")).value().toLongLong();
    out << "policy update: " << run->doneCount() << " policies, " << receivables << " receivables, "
        << policySeconds << " s (goal 10 s)\n";
    out << "BENCH job=policy-update size=" << count << " time_s=" << policySeconds << " goal_s=10\n";

    // The platform export: data from row 2.
    const QString platform = server.filePath(QStringLiteral("plataforma.xlsx"));
    {
        WorkbookWriter w(platform);
        for (int i = 1; i <= count; ++i) {
            const int r = i + 1;
            w.write(r, 1, QStringLiteral("CORRETORA %1").arg(i % 20));
            w.write(r, 2, QStringLiteral("VENDEDOR %1").arg(i % 100));
            w.write(r, 3, QString::number(10000000000LL + i % 100));
            w.write(r, 4, QStringLiteral("PL%1").arg(i));
            w.write(r, 5, QStringLiteral("CLIENTE %1").arg(i));
            w.write(r, 6, i % 2 ? QStringLiteral("PLANO A") : QStringLiteral("PLANO B"));
            w.write(r, 7, 1 + i % 4);
            w.write(r, 8, QStringLiteral("02/03/2024"));
            w.write(r, 12, QStringLiteral("250,00"));
            w.write(r, 14, QStringLiteral("IMPLANTADA"));
            w.write(r, 16, QStringLiteral("01/04/2024"));
        }
        must(w.save().ok(), out, "platform sheet");
    }
    t.restart();
    auto exported = readSheet(platform);
    must(exported.ok(), out, "platform sheet read");
    PlatformImportRequest req;
    req.user = QStringLiteral("BENCH");
    auto imported = importPlatform(db, *exported, req);
    must(imported.ok(), out, imported ? QString() : imported.error().text());
    const double platformSeconds = t.elapsed() / 1000.0;
    out << "platform import: " << imported->doneCount() << " rows, " << platformSeconds
        << " s (goal 5 s)\n";
    out << "BENCH job=platform-import size=" << count << " time_s=" << platformSeconds << " goal_s=5\n";
    db.close();
    return policySeconds <= 10 && platformSeconds <= 5 ? 0 : 1;
}
