/*
 * Seeds a test database with the small production world described below. It runs a fixed list of
 * INSERT statements through Db::execRaw in order and stops at the first failure. column() helps
 * tests compare one column of query results against an ordered list of texts.
 */
#pragma once

// The production reports' small world: insurers BRADESCO 7 and AMIL 9, sellers JOAO 40 and
// MARIA 41, producer CORRETORA X 12, product PLANO A, five proposals of March and April 2016
// and the goals of 03/2016 (PME 4, ADESÃO 2).
//
//   code line     insurer  seller producer  production  effective   premium lives
//   1    01 PME   BRADESCO JOAO   12        05/03/2016  01/04/2016  1000    v18 3 v23 1, 2 holders 1 dependant
//   2    01 PME   AMIL     MARIA  0         10/03/2016  10/04/2016  2000    v18 5 v23 2, 1 holder 2 dependants
//   3    02 IND   BRADESCO JOAO   12        15/03/2016  01/04/2016   300    vidas 2, 1 dependant
//   4    05 ADES  AMIL     MARIA  0         20/03/2016  01/04/2016   700    vidas 1
//   5    03 AUTO  BRADESCO JOAO   0         02/04/2016  05/04/2016   500

#include "platform/db/Db.h"

namespace arvo::test {

/// One column of the rows as texts, in order.
inline QStringList column(const Rows& rows, const char* name)
{
    // The output keeps the rows' order, so tests can compare it with an expected list element by
    // element.
    QStringList out;
    for (const Row& r : rows)
        out << r[QString::fromLatin1(name)].toString();
    return out;
}

inline Status seedProductionFixture(Db& db)
{
    // Lookup rows come before the proposals and links that use their codes. Code 0 stands for "no
    // producer" or "no supervisor", dates are yyyy/mm/dd text, and goal references are month
    // followed by year, as in 032016. Proposal 1's supervisor 50 is a fourth supplier beyond the
    // sellers and producer listed above. The holder and dependant links tie proposals to the
    // people with codes 201 and up and 301 and up.
    const char* statements[] = {
        "INSERT INTO clientes (codigo, nome, fantasia) VALUES (7, 'BRADESCO SAUDE SA', 'BRADESCO'), "
        "(9, 'AMIL ASSISTENCIA', 'AMIL')",
        "INSERT INTO fornecedores (codigo, tipo, nome, fantasia, apelido, funcao, empresa) VALUES "
        "(40, 'F', 'JOAO DA SILVA', 'JOAO', 'JOAO', 'VENDEDOR', 1), "
        "(41, 'F', 'MARIA SOUZA', 'MARIA', 'MARIA', 'VENDEDOR', 2), "
        "(12, 'J', 'CORRETORA X LTDA', 'CORRETORA X', 'CORRETORA X', 'PRODUTOR', 1), "
        "(50, 'F', 'ANA SUPERVISORA', 'ANA', 'ANA', 'SUPERVISOR', 1)",
        "INSERT INTO produtos (codigo, nome, seguradora, ativo) VALUES (1, 'PLANO A', 7, 'S')",
        "INSERT INTO statusprop (codigo, nome, ativo) VALUES (1, '01-EM ANALISE', 'S'), "
        "(7, '07-DECLINADA', 'S')",
        "INSERT INTO adma (codigo, nome, ativo) VALUES (3, 'QUALI', 'S')",
        "INSERT INTO empresas (codigo, nome, fantasia) VALUES (1, 'VELMOR MATRIZ', 'MATRIZ'), "
        "(2, 'VELMOR FILIAL', 'FILIAL SUL')",
        "INSERT INTO seguros_clientes (codigo, nome, cnpj_cpf, fone1, email) VALUES "
        "(101, 'EMPRESA A LTDA', '11222333000181', '98911112222', 'a@empresa.com'), "
        "(102, 'EMPRESA B LTDA', '44555666000199', '98933334444', 'b@empresa.com'), "
        "(103, 'FULANO DE TAL', '52998224725', '98955556666', 'fulano@mail.com'), "
        "(104, 'BELTRANA SILVA', '11144477735', '98977778888', NULL), "
        "(105, 'CICLANO AUTO', '39053344705', NULL, NULL), "
        "(201, 'TITULAR UM', NULL, NULL, NULL), (202, 'TITULAR DOIS', NULL, NULL, NULL), "
        "(203, 'TITULAR TRES', NULL, NULL, NULL), (301, 'DEPENDENTE UM', NULL, NULL, NULL), "
        "(302, 'DEPENDENTE DOIS', NULL, NULL, NULL), (303, 'DEPENDENTE TRES', NULL, NULL, NULL), "
        "(304, 'DEPENDENTE QUATRO', NULL, NULL, NULL)",
        "INSERT INTO seguros (codigo, segurado, produto, proposta, seguradora, vendedor, produtor, "
        "adm_super, vlrcomissionado, vlrparcelas, producao, efetivacao, tipo, status_prop, v18, "
        "v23, vidas, contrato, contratoii, empresa, administradora, data_operacao, veiculo, parcA, "
        "comA, descA, apolice) VALUES "
        "(1, 101, 1, 'P001', 7, 40, 12, 50, 1000, 1000, '2016/03/05', '2016/04/01', '01', 1, 3, 1, "
        "0, 'S-100', 'D-100', 1, 0, '2016/03/05', NULL, NULL, NULL, NULL, NULL), "
        "(2, 102, 1, 'P002', 9, 41, 0, 0, 2000, 2000, '2016/03/10', '2016/04/10', '01', 1, 5, 2, "
        "0, 'S-200', NULL, 1, 0, '2016/03/10', NULL, NULL, NULL, NULL, NULL), "
        "(3, 103, 1, 'I003', 7, 40, 12, 0, 300, 0, '2016/03/15', '2016/04/01', '02', 1, 0, 0, 2, "
        "NULL, NULL, 1, 0, '2016/03/15', NULL, NULL, NULL, NULL, NULL), "
        "(4, 104, 1, 'A004', 9, 41, 0, 0, 700, 0, '2016/03/20', '2016/04/01', '05', 1, 0, 0, 1, "
        "NULL, NULL, 2, 3, '2016/03/20', NULL, NULL, NULL, NULL, NULL), "
        "(5, 105, 1, 'V005', 7, 40, 0, 0, 500, 125, '2016/04/02', '2016/04/05', '03', 4, 0, 0, 0, "
        "NULL, NULL, 1, 0, '2016/04/02', 'GOL 1.0 2015', 4, 15, 0, 'AP-555')",
        "INSERT INTO seguros_idclientes (seguro, favorecido, tipo) VALUES (1, 201, 'P'), "
        "(1, 202, 'P'), (2, 203, 'P')",
        "INSERT INTO seguros_idterceiros (seguro, favorecido, terceiro) VALUES (1, 201, 301), "
        "(2, 203, 302), (2, 203, 303), (3, 304, 304)",
        "INSERT INTO metas (referencia, opcao, qtd) VALUES ('032016', '01', 4), ('032016', '05', 2)",
    };
    // Each statement runs on its own; the first failing status is returned unchanged, and the
    // statements after it are not run.
    for (const char* sql : statements) {
        if (auto st = db.execRaw(QString::fromUtf8(sql)); !st)
            return st;
    }
    // An empty Status is returned once every statement has run without failing.
    return {};
}

} // namespace arvo::test
