/*
 * Loads one fixed data set into the test database for the payment statement tests. `build` runs
 * the steps in dependency order: parameters, insurers, the administrator, the insured, sellers and
 * producers, proposals, receivables, then the `conta_produtor` rows. `exec` runs raw SQL and
 * `ledger` inserts one ledger row; both use QVERIFY2, so a failing statement fails the running
 * test but only returns from the helper. The caller keeps going unless it checks
 * QTest::currentTestFailed().
 */
#pragma once

// A small ledger for the payment statements, period 01/03/2024 to 31/03/2024:
//   producer 20 "PROD UM LTDA" (UM):   credits 100 (installment 1, received) and 50
//                                       (installment 2, open), charge 10, a manual debit 5 on
//                                       the placeholder proposal, and a credit 7 of proposal 555
//                                       that does not exist: balance 142, statement 135.
//   producer 21 "PROD DOIS SA" (DOIS):  credit 30 of insurer 2: balance 30.
//   producer 22 "PROD TRES" (TRES):     credit 20, debit 20: balance 0.
//   producer 23 "PROD QUATRO" (QUATRO): credit 10, debit 25: balance -15.
// parametros.ContaCaixa is "CX".

#include "platform/db/Db.h"

#include <QTest>

namespace payfix {

inline void exec(arvo::Db& db, const QString& sql)
{
    // The check passes only when the status converts to true; otherwise the database's error text
    // becomes the failure message.
    auto st = db.execRaw(sql);
    QVERIFY2(st, qPrintable(st.ok() ? QString() : st.error().text()));
}

// Inserts one `conta_produtor` row credited to `producer` through `repasse`. The proposal number
// goes into both `producao` and `proposta`. `corretora` is fixed at 1 and `comissao` at 10.
inline void ledger(arvo::Db& db, int producer, int proposal, int insurer, const QString& date,
                   double credit, double debit, const QString& historico, int parcela = 0)
{
    // `premio` is ten times the credit, so a credit of 100 stores 1000. `parcelas` goes through
    // NULLIF, so the default `parcela` of 0 is stored as NULL. Proposal 0 is the placeholder: it
    // gets insured 0 and the producer as seller, while any other proposal gets insured 1 and
    // seller 10.
    auto r = db.exec(QStringLiteral(
                         "INSERT INTO conta_produtor (producao, data, segurado, seguradora, "
                         "vendedor, comissao, premio, parcelas, historico, credito, debito, "
                         "corretora, proposta, repasse) VALUES (:p, :d, :s, :i, :v, 10, :pr, "
                         "NULLIF(:n, 0), :h, :c, :b, 1, :p, :r)"),
                     {{QStringLiteral("p"), proposal},
                      {QStringLiteral("d"), date},
                      {QStringLiteral("s"), proposal == 0 ? 0 : 1},
                      {QStringLiteral("i"), insurer},
                      {QStringLiteral("v"), proposal == 0 ? producer : 10},
                      {QStringLiteral("pr"), credit * 10},
                      {QStringLiteral("n"), parcela},
                      {QStringLiteral("h"), historico},
                      {QStringLiteral("c"), credit},
                      {QStringLiteral("b"), debit},
                      {QStringLiteral("r"), producer}});
    QVERIFY2(r, qPrintable(r.ok() ? QString() : r.error().text()));
}

// Callers must run this only once per fresh database. The INSERTs use fixed keys, so a second run
// would repeat them.
inline void build(arvo::Db& db)
{
    exec(db, QStringLiteral("UPDATE parametros SET ContaCaixa = 'CX'"));
    // Insurers 1 and 2; producer 21's credit is the only one written with insurer 2.
    exec(db, QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) VALUES "
                            "(1, 'SEGURADORA A', 'CIA A'), (2, 'SEGURADORA B', 'CIA B')"));
    exec(db, QStringLiteral("INSERT INTO adma (codigo, nome, ativo) VALUES (1, 'ADM UM', 'S')"));
    exec(db, QStringLiteral("INSERT INTO seguros_clientes (codigo, nome) VALUES (1, 'JOSE DA SILVA')"));
    // Seller 10 and producers 20 to 23. Only 20 and 21 carry a tax id, bank, branch, account and
    // the `homepage` value.
    exec(db, QStringLiteral(
                 "INSERT INTO fornecedores (codigo, tipo, nome, apelido, cnpj, banco, agencia, cc, "
                 "tipocc, homepage) VALUES "
                 "(10, 'F', 'ANA VENDEDORA', 'ANINHA', NULL, NULL, NULL, NULL, NULL, NULL), "
                 "(20, 'J', 'PROD UM LTDA', 'UM', '11222333000181', 'BANCO DO BRASIL', '1234', "
                 "'98765', 'S', 'pix-um@exemplo.com'), "
                 "(21, 'J', 'PROD DOIS SA', 'DOIS', '22333444000100', 'CAIXA', '0001', '55555', "
                 "'N', '11999990000'), "
                 "(22, 'J', 'PROD TRES', 'TRES', NULL, NULL, NULL, NULL, NULL, NULL), "
                 "(23, 'J', 'PROD QUATRO', 'QUATRO', NULL, NULL, NULL, NULL, NULL, NULL)"));
    // Proposals 100 to 103 tie each producer to one proposal. Proposal 101 is the only one with
    // insurer 2 and administrator 0.
    exec(db, QStringLiteral(
                 "INSERT INTO seguros (codigo, segurado, produto, proposta, seguradora, vendedor, "
                 "producao, produtor, administradora) VALUES "
                 "(100, 1, 1, 'P100', 1, 10, '2024/01/02', 20, 1), "
                 "(101, 1, 1, 'P101', 2, 10, '2024/01/02', 21, 0), "
                 "(102, 1, 1, 'P102', 1, 10, '2024/01/02', 22, 1), "
                 "(103, 1, 1, 'P103', 1, 10, '2024/01/02', 23, 1)"));
    // Proposal P100 has two receivables. Installment 1 has a payment date and installment 2 has
    // NULL, so the first is received and the second is still open.
    exec(db, QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                            "pgto, parc, producao) VALUES "
                            "(1, 'OU', 'P100', '2024/01/02', '2024/02/10', 100, '2024/02/10', 1, 100), "
                            "(1, 'OU', 'P100', '2024/01/02', '2024/03/10', 100, NULL, 2, 100)"));

    ledger(db, 20, 100, 1, QStringLiteral("2024/03/05"), 100, 0, QStringLiteral("Pgto Com. Parc. 1"), 1);
    ledger(db, 20, 100, 1, QStringLiteral("2024/03/06"), 50, 0, QStringLiteral("Pgto Com. Parc. 2"), 2);
    ledger(db, 20, 100, 1, QStringLiteral("2024/03/06"), 0, 10, QStringLiteral("Encargos de produção"), 2);
    // Proposal 0 leaves `parcelas` NULL and puts producer 20 in `vendedor`.
    ledger(db, 20, 0, 1, QStringLiteral("2024/03/07"), 0, 5, QStringLiteral("ADIANTAMENTO"));
    // No `seguros` row has code 555, so this credit points at a proposal that is missing from the
    // data set.
    ledger(db, 20, 555, 1, QStringLiteral("2024/03/08"), 7, 0, QStringLiteral("Pgto Com. Parc. 1"), 1);
    ledger(db, 21, 101, 2, QStringLiteral("2024/03/05"), 30, 0, QStringLiteral("Pgto Com. Parc. 1"), 1);
    ledger(db, 22, 102, 1, QStringLiteral("2024/03/05"), 20, 0, QStringLiteral("Pgto Com. Parc. 1"), 1);
    ledger(db, 22, 102, 1, QStringLiteral("2024/03/05"), 0, 20, QStringLiteral("Encargos de produção"), 1);
    ledger(db, 23, 103, 1, QStringLiteral("2024/03/05"), 10, 0, QStringLiteral("Pgto Com. Parc. 1"), 1);
    ledger(db, 23, 103, 1, QStringLiteral("2024/03/05"), 0, 25, QStringLiteral("Encargos de produção"), 1);
    // Outside the period.
    ledger(db, 21, 101, 2, QStringLiteral("2024/04/20"), 1000, 0, QStringLiteral("Pgto Com. Parc. 2"), 2);
}

} // namespace payfix
