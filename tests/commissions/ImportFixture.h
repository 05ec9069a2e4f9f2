/*
 * Builds the database rows and files a statement-import test needs. `office` inserts one of each
 * registry record and keeps their generated ids. `proposal` and `expected` add a proposal and its
 * open receivables under those ids. `statement` writes an xlsx in a layout's own columns,
 * `request` fills the import request from the office and layout, and `imported` runs the import.
 * Every helper stops the test binary with `qFatal` on a database error rather than returning it.
 * `snapshot` captures whole tables so a state before an import can be compared with one after an
 * undo.
 */
#pragma once

// Statement imports over a small office: the registry rows, proposals, expected receivables
// and statements written in a layout's own columns.

#include "commissions/StatementImport.h"
#include "platform/sheet/WorkbookWriter.h"

#include <QTemporaryDir>

namespace arvo::test {

/// The registry rows a statement needs: one insurer, the QUALICORP administrator, a seller and
/// a producer that bears the production charge.
struct Office
{
    int insurer = 0;
    int adm = 0;
    int seller = 0;
    int producer = 0;
    int product = 0;
    int insured = 0;
};

inline int insertRow(Db& db, const QString& sql, const Params& p = {})
{
    auto r = db.exec(sql, p);
    if (!r)
        qFatal("%s", qPrintable(r.error().text()));
    // The id comes from the connection's last insert, so this is meant only for inserts into
    // tables with a generated key.
    return int(db.lastInsertId().value());
}

inline Office office(Db& db, const QString& insurer)
{
    Office o;
    // The name is bound once under `:n` and used for both `nome` and `fantasia`.
    o.insurer = insertRow(db, QStringLiteral("INSERT INTO clientes (nome, fantasia) VALUES (:n, :n)"),
                          {{QStringLiteral("n"), insurer}});
    o.adm = insertRow(db, QStringLiteral("INSERT INTO adma (nome, ativo) VALUES ('QUALICORP', 'S')"));
    o.seller = insertRow(db, QStringLiteral("INSERT INTO fornecedores (tipo, nome, apelido) VALUES "
                                            "('F', 'ANA', 'ANINHA')"));
    // The producer is inserted with `debencargos` set to 1, which the comment on `Office`
    // describes as bearing the production charge.
    o.producer = insertRow(db, QStringLiteral("INSERT INTO fornecedores (tipo, nome, fantasia, "
                                              "debencargos) VALUES ('J', 'REPASSE', 'REPASSE', 1)"));
    o.product = insertRow(db, QStringLiteral("INSERT INTO produtos (nome) VALUES ('PLANO')"));
    o.insured = insertRow(db, QStringLiteral("INSERT INTO seguros_clientes (nome) VALUES ('JOSE')"));
    return o;
}

inline void proposal(Db& db, const Office& o, const QString& number)
{
    // The number goes into both `proposta` and `contrato`, with type '02' and 10 in each of the
    // first three commission columns.
    insertRow(db, QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, contrato, "
                                 "seguradora, vendedor, produtor, administradora, tipo, com1, com2, "
                                 "com3) VALUES (:s, :p, :n, :n, :c, :v, :r, :a, '02', 10, 10, 10)"),
              {{QStringLiteral("s"), o.insured},
               {QStringLiteral("p"), o.product},
               {QStringLiteral("n"), number},
               {QStringLiteral("c"), o.insurer},
               {QStringLiteral("v"), o.seller},
               {QStringLiteral("r"), o.producer},
               {QStringLiteral("a"), o.adm}});
}

/// An open receivable the proposal engines would have written.
inline void expected(Db& db, const Office& o, const QString& doc, int parc, double liquido)
{
    // Every expected receivable has `valor` 1000 and the same issue and due dates, and only
    // `liquido`, the document and the installment vary.
    insertRow(db, QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                                 "liquido, parc) VALUES (:c, 'OU', :d, '2024/01/10', '2024/05/10', "
                                 "1000, :l, :n)"),
              {{QStringLiteral("c"), o.insurer},
               {QStringLiteral("d"), doc},
               {QStringLiteral("l"), liquido},
               {QStringLiteral("n"), parc}});
}

struct Line
{
    QString key;
    int parc;
    // Statement lines pay 800 unless a test sets another amount.
    double paid = 800;
};

inline QString statement(const QTemporaryDir& dir, const StatementLayout& l, const QList<Line>& lines,
                  const QString& name)
{
    const QString path = dir.filePath(name);
    WorkbookWriter w(path);
    // Lines go one per sheet row starting at the layout's first data row, with each value in the
    // column the layout names.
    int row = l.firstRow;
    for (const Line& line : lines) {
        // MEDPLAN keys start at the cell's third character.
        w.write(row, l.keyColumn, l.id == LayoutId::Medplan ? QStringLiteral("XX") + line.key : line.key);
        w.write(row, l.installmentColumn, line.parc);
        // Only the first base column is written. Its 1000 equals the `valor` that `expected` gives
        // each receivable.
        w.write(row, l.baseColumns.first(), 1000.0);
        w.write(row, l.paidColumn, line.paid);
        w.write(row, l.dateColumn, QStringLiteral("10/05/2024"));
        ++row;
    }
    if (!w.save())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

inline StatementImportRequest request(const StatementLayout& l, const Office& o, const QString& path)
{
    StatementImportRequest r;
    r.filePath = path;
    // The payment date, 15/05/2024, falls after the statement's 10/05/2024 and before `today`,
    // 20/05/2024.
    r.paymentDate = QDate(2024, 5, 15);
    r.layout = l;
    r.insurer = o.insurer;
    r.administrator = o.adm;
    r.account = QStringLiteral("00002");
    r.user = QStringLiteral("MARIA");
    r.today = QDate(2024, 5, 20);
    r.encInd = 5;
    return r;
}

/// Imports and returns the run number; the test stops on a failure.
inline int imported(Db& db, const StatementImportRequest& r)
{
    auto out = importStatement(db, r);
    if (!out)
        qFatal("%s", qPrintable(out.error().text()));
    return out->run;
}

/// Every row of `tables` as text, in key order: what an undo must bring back exactly.
inline QStringList snapshot(Db& db, std::initializer_list<const char*> tables)
{
    QStringList out;
    for (const char* table : tables) {
        // Sorting by the first column makes the list independent of the order rows are stored in.
        // The table name is put into the SQL text as given, so only fixed table names belong here.
        auto rows = db.select(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
        if (!rows)
            qFatal("%s", qPrintable(rows.error().text()));
        for (const Row& r : *rows) {
            QStringList cells{QLatin1String(table)};
            for (const QVariant& v : r.values())
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << cells.join(u'|');
        }
    }
    return out;
}

inline int count(Db& db, const QString& sql)
{
    // Reads the first column of the query's single result as an integer, for counting rows.
    return db.scalar(sql).value().toInt();
}

} // namespace arvo::test
