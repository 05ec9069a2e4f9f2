/*
 * Creates creditors and payable bills for tests and builds a settlement request. Bills go through
 * insertPayable, so they are stored by the same rules the application uses, while creditors are
 * written with plain SQL. Every helper calls qFatal when a statement fails, so the test process
 * ends there instead of getting an error back.
 */
#pragma once

// Small payables fixtures: creditors and their bills, through the rules that store them.

#include "finance/Payables.h"

#include <QDate>
#include <QTest>

namespace arvo::test {

inline qint64 addCreditor(Db& db, const QString& nome)
{
    auto done = db.exec(QStringLiteral("INSERT INTO fornecedores (tipo, nome) VALUES ('J', :n)"),
                        {{QStringLiteral("n"), nome}});
    if (!done)
        qFatal("%s", qPrintable(done.error().text()));
    return db.lastInsertId().value();
}

struct Bill
{
    qint64 fornecedor = 0;
    QString doc;
    QDate vencto;
    double valor = 0;
    double percjuros = 0;
    double multa = 0;
    bool fixa = false;
};

// Fills in the fields the rules need but the tests do not vary: an issue date twenty days before
// the due date, a fixed document type, a fixed collection place and a fixed operator.
inline qint64 addBill(Db& db, const Bill& b)
{
    PayableInput in;
    in.fornecedor = b.fornecedor;
    in.doc = b.doc;
    in.tipo = QStringLiteral("NF - NOTA FISCAL");
    in.emissao = b.vencto.addDays(-20);
    in.vencto = b.vencto;
    in.valor = b.valor;
    in.percjuros = b.percjuros;
    in.multa = b.multa;
    in.fixa = b.fixa;
    in.localcob = QStringLiteral("BANCO");
    auto cod = insertPayable(db, in, QStringLiteral("ANA"));
    if (!cod)
        qFatal("%s", qPrintable(cod.error().text()));
    return *cod;
}

// The default cod of 0 is for queries that take no :c parameter.
inline QVariant value(Db& db, const QString& sql, qint64 cod = 0)
{
    auto v = db.scalar(sql, {{QStringLiteral("c"), cod}});
    if (!v)
        qFatal("%s", qPrintable(v.error().text()));
    return *v;
}

// Builds the payment of paid on pgto for bill cod, with a fixed account 001, chart code 21101 and
// cheque details, so tests vary only the amount and the date.
inline PayableSettlement paying(qint64 cod, double paid, const QDate& pgto)
{
    PayableSettlement s;
    s.cod = cod;
    s.conta = QStringLiteral("001");
    s.planoconta = QStringLiteral("21101");
    s.pgto = pgto;
    s.valorpago = paid;
    s.docorigem = QStringLiteral("CH123");
    s.obs = QStringLiteral("PAGO NO BANCO");
    s.pagtoem = QStringLiteral("2-CHEQUE");
    return s;
}

} // namespace arvo::test
