/*
 * Inserts insurers and receivable documents with plain SQL, bypassing any business rules, and
 * reads single values back with scalar queries. Each helper ends the test process through qFatal
 * when a statement fails, so callers receive a plain value.
 */
#pragma once

// Small receivables fixtures: an insurer and its documents, written straight into the tables.

#include "platform/db/Db.h"

#include <QDate>
#include <QTest>

namespace arvo::test {

inline qint64 addInsurer(Db& db, const QString& nome, const QString& fantasia)
{
    auto done = db.exec(QStringLiteral("INSERT INTO clientes (nome, fantasia) VALUES (:n, :f)"),
                        {{QStringLiteral("n"), nome}, {QStringLiteral("f"), fantasia}});
    if (!done)
        qFatal("%s", qPrintable(done.error().text()));
    return db.lastInsertId().value();
}

// The defaults describe an open, single-instalment document: an invalid pgto leaves it unpaid, a
// null nf stores NULL, and the issue date and type are fixed.
struct Doc
{
    qint64 cliente = 0;
    QString doc;
    QDate vencto;
    double liquido = 0;
    QDate pgto = {};
    double valorpago = 0;
    QString nf = {};
    int parc = 1;
    QDate emissao = QDate(2024, 1, 2);
    QString tipo = QStringLiteral("OU");
};

// The net amount is bound as both valor and liquido. pgto and valorpago are written only when pgto
// is valid and are both NULL otherwise. An nf that is null, not merely empty, becomes NULL.
inline qint64 addDoc(Db& db, const Doc& d)
{
    auto done = db.exec(
        QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                       "liquido, pgto, valorpago, nf, parc, empresa) VALUES (:c, :t, :d, :e, :v, "
                       ":l, :l, :p, :vp, :nf, :parc, 1)"),
        {{QStringLiteral("c"), d.cliente},
         {QStringLiteral("t"), d.tipo},
         {QStringLiteral("d"), d.doc},
         {QStringLiteral("e"), d.emissao},
         {QStringLiteral("v"), d.vencto},
         {QStringLiteral("l"), d.liquido},
         {QStringLiteral("p"), d.pgto.isValid() ? QVariant(d.pgto) : QVariant()},
         {QStringLiteral("vp"), d.pgto.isValid() ? QVariant(d.valorpago) : QVariant()},
         {QStringLiteral("nf"), d.nf.isNull() ? QVariant() : QVariant(d.nf)},
         {QStringLiteral("parc"), d.parc}});
    if (!done)
        qFatal("%s", qPrintable(done.error().text()));
    return db.lastInsertId().value();
}

// Returns the first column as an int, so tests also use it to fetch a cod or a producao value, not
// only counts.
inline int count(Db& db, const QString& sql, const Params& params = {})
{
    auto n = db.scalar(sql, params);
    if (!n)
        qFatal("%s", qPrintable(n.error().text()));
    return n->toInt();
}

} // namespace arvo::test
