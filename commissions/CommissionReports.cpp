/*
 * Produces the commission runs and listings. The call-center run resolves the branch, holds the
 * ABC-curve lock, and turns each of the month's goal rows into one producer-account credit per
 * seller with audit rows, all in one transaction. It then publishes the sellers' totals to the
 * ranking table and reads their names back from it. autoReSplit and generalShares are plain
 * arithmetic on rates in percent. The listings share listingWhere, which turns the filter into
 * conditions and bound parameters appended after each query's own joins; the auto/RE count and
 * refresh reuse the same joins so both see the same proposals.
 */
#include "commissions/CommissionReports.h"

#include "core/Audit.h"
#include "production/CurvaAbcTable.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace arvo {

namespace {

Error userError(const QString& message)
{
    return Error{message, {}};
}

double cents(double v)
{
    // Rounds to two decimals, half away from zero; for example 10.006 becomes 1000.6, then 1001,
    // then 10.01.
    return std::round(v * 100.0) / 100.0;
}

// Either date invalid gives the caller's `missing` message; equal dates pass, since only an end
// before the start is refused.
Status checkPeriod(const QDate& start, const QDate& end, const QString& missing)
{
    if (!start.isValid() || !end.isValid())
        return userError(missing);
    if (end < start)
        return userError(QStringLiteral("Data inferior à data inicial de pesquisa!!"));
    return {};
}

/// Lives per seller of one goal row's line: proposals, linked holders and dependants (c),
/// third parties (t), and the boleto and card lives (t + 1 per proposal paid that way).
const char* kSellerLives =
    "SELECT X.vendedor, COUNT(*) AS n, SUM(X.c) AS c, SUM(X.t) AS t, "
    "SUM(CASE WHEN X.formapgtoA = 'BB' THEN X.t + 1 ELSE 0 END) AS bb, "
    "SUM(CASE WHEN X.formapgtoA = 'CC' THEN X.t + 1 ELSE 0 END) AS cc "
    "FROM (SELECT S.vendedor, S.formapgtoA, "
    "(SELECT COUNT(*) FROM seguros_idclientes I WHERE I.seguro = S.codigo) AS c, "
    "(SELECT COUNT(*) FROM seguros_idterceiros T WHERE T.seguro = S.codigo) AS t "
    "FROM seguros S WHERE S.producao BETWEEN :a AND :b AND S.tipo = :o AND S.empresa = :e) X "
    "GROUP BY X.vendedor ORDER BY X.vendedor";

} // namespace

Result<QList<CallCenterLine>> runCallCenterCommissions(Db& db, const QDate& start, const QDate& end,
                                                       const QString& branch, const QString& user,
                                                       const Progress& progress)
{
    if (!start.isValid() || !end.isValid() || branch.trimmed().isEmpty())
        return userError(QStringLiteral("Preencha o Período e a Filial!"));
    if (end < start)
        return userError(QStringLiteral("Data inferior à data inicial de pesquisa!!"));
    // Several branches with the same name resolve to the lowest codigo; a null scalar means no
    // branch matched.
    auto empresa = db.scalar(QStringLiteral("SELECT codigo FROM empresas WHERE nome = :n ORDER BY codigo LIMIT 1"),
                             {{QStringLiteral("n"), branch.trimmed()}});
    if (!empresa)
        return empresa.error();
    if (empresa->isNull())
        return userError(QStringLiteral("Filial não Cadastrada!"));
    const int branchCode = empresa->toInt();
    // Two-digit month and four-digit year of the start date, matched against
    // metas_callcenter.referencia; the end date's month plays no part.
    const QString reference = start.toString(QStringLiteral("MMyyyy"));

    // The ranking table is shared with the ABC curve: hold its lock for the whole run.
    CurvaAbcLock lock(db);
    if (auto st = lock.take(); !st)
        return st.error();

    auto goals = db.select(QStringLiteral("SELECT opcao, qtd, vlrbb, vlrcc, vlrmeta FROM metas_callcenter "
                                          "WHERE referencia = :r AND opcao IN ('01', '02')"),
                           {{QStringLiteral("r"), reference}});
    if (!goals)
        return goals.error();

    // Deletes, inserts and audits commit together; any early return before the commit leaves it
    // uncommitted.
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    // Both statements are prepared once and reused for every seller of every goal.
    auto remove = db.prepare(QStringLiteral("DELETE FROM conta_produtor WHERE vendedor = :v "
                                            "AND historico = :h AND corretora = :e"));
    // The seller fills both vendedor and repasse; the credited amount goes to credito, with
    // comissao fixed at 100.
    auto insert = db.prepare(QStringLiteral(
        "INSERT INTO conta_produtor (producao, data, parcelas, segurado, seguradora, corretora, "
        "vendedor, repasse, comissao, desconto, premio, taxa, historico, apolice, proposta, "
        "credito) VALUES (0, :d, 1, 0, 0, :e, :v, :v, 100, 0, 0, 0, :h, '', '', :c)"));
    if (!remove)
        return remove.error();
    if (!insert)
        return insert.error();

    const AuditStamp stamp = AuditStamp::now();
    QList<AuditEntry> audits;
    QHash<int, CallCenterLine> bySeller;
    for (const Row& goal : *goals) {
        const QString opcao = goal["opcao"].toString();
        auto sellers = db.select(QString::fromLatin1(kSellerLives),
                                 {{QStringLiteral("a"), start},
                                  {QStringLiteral("b"), end},
                                  {QStringLiteral("o"), opcao},
                                  {QStringLiteral("e"), branchCode}});
        if (!sellers)
            return sellers.error();
        // The history text includes the reference and the line, which keeps the credits of the two
        // goals apart for the delete below.
        const QString text = QStringLiteral("COM. CALL CENTER - Ref: ") + reference
            + (opcao == QLatin1String("01") ? QStringLiteral(" - PME") : QStringLiteral(" - Ind."));
        qint64 done = 0;
        for (const Row& s : *sellers) {
            const int seller = s["vendedor"].toInt();
            const int proposals = s["n"].toInt();
            // Lives start as linked holders and dependants, plus third parties, plus one per
            // proposal.
            int lives = s["c"].toInt() + s["t"].toInt() + proposals;
            const int bb = s["bb"].toInt();
            const int cc = s["cc"].toInt();
            double amount = 0;
            // Goal 01 pays vlrbb per life. Goal 02 pays by payment form while lives stay within
            // qtd, else vlrmeta per life. For example, qtd 10 with 8 lives, 3 boleto at 5 and 2
            // card at 7 gives 29; with 12 lives and vlrmeta 4 it gives 48.
            if (opcao == QLatin1String("01")) {
                // Only the linked holders and dependants count, not one life per proposal.
                lives -= proposals;
                amount = goal["vlrbb"].toDouble() * lives;
            } else if (goal["qtd"].toInt() >= lives) {
                amount = goal["vlrbb"].toDouble() * bb + goal["vlrcc"].toDouble() * cc;
            } else {
                amount = goal["vlrmeta"].toDouble() * lives;
            }
            amount = cents(amount);
            const Params key{{QStringLiteral("v"), seller},
                             {QStringLiteral("h"), text},
                             {QStringLiteral("e"), branchCode}};
            // Deleting the seller's credit with the same history and branch first makes a rerun of
            // the same reference replace the credit instead of adding a second one.
            if (auto r = remove->exec(key); !r)
                return r.error();
            Params row = key;
            row.insert(QStringLiteral("d"), stamp.date);
            row.insert(QStringLiteral("c"), amount);
            if (auto r = insert->exec(row); !r)
                return r.error();
            AuditEntry a;
            a.stamp = stamp;
            a.operador = user;
            a.rotina = QStringLiteral("CONTA_PRODUTOR");
            a.operacao = QStringLiteral("I");
            a.historico = text;
            a.favorecido = seller;
            a.valor = amount;
            audits << a;
            // A seller present under both goals gets one line summing both credits, lives, boleto
            // and card counts.
            CallCenterLine& line = bySeller[seller];
            line.vendedor = seller;
            line.lives += lives;
            line.boleto += bb;
            line.card += cc;
            line.amount = cents(line.amount + amount);
            // The counter restarts for each goal, so progress runs from 1 to that goal's seller
            // count twice.
            reportProgress(progress, ++done, sellers->size(), text);
        }
    }
    if (auto st = writeAudits(db, audits); !st)
        return st.error();
    if (auto st = tx.commit(); !st)
        return st.error();

    // The ranking reuses CurvaAbcLine's fields: pme holds the credited amount and indiv the lives.
    QList<CurvaAbcLine> ranking;
    for (const CallCenterLine& l : std::as_const(bySeller)) {
        CurvaAbcLine c;
        c.vendedor = l.vendedor;
        c.pme = l.amount;
        c.indiv = l.lives;
        ranking << c;
    }
    if (auto st = replaceCurvaAbc(db, ranking, true); !st)
        return st.error();

    // Names come back through the ranking just written; a seller with no fornecedores row keeps an
    // empty name.
    auto names = db.select(QStringLiteral("SELECT C.vendedor, F.nome FROM curvaabc C "
                                          "JOIN fornecedores F ON C.vendedor = F.codigo"));
    if (!names)
        return names.error();
    for (const Row& r : *names) {
        auto it = bySeller.find(r.value(0).toInt());
        if (it != bySeller.end())
            it->nome = r.value(1).toString();
    }
    QList<CallCenterLine> out = bySeller.values();
    // Highest amount first; equal amounts fall back to the lower seller code.
    std::sort(out.begin(), out.end(), [](const CallCenterLine& a, const CallCenterLine& b) {
        return a.amount != b.amount ? a.amount > b.amount : a.vendedor < b.vendedor;
    });
    return out;
}

// The producer takes 70% of the commission, and tax and manager come out of the other 30%. For
// example, premium 1000, comA 20, descA 5 gives 150. Producer gets 105, tax with txadm 10 is 4.5,
// manager with comGA 50 is 20.25, and the brokerage keeps the remaining 20.25.
AutoReSplit autoReSplit(double premium, double comA, double descA, double txadm, double comGA)
{
    AutoReSplit s;
    s.comissao = premium * (comA - descA) / 100.0;
    s.produtor = s.comissao * 0.7;
    s.imposto = s.comissao * 0.3 * txadm / 100.0;
    s.gerente = (s.comissao * 0.3 - s.imposto) * comGA / 100.0;
    s.corretora = s.comissao - s.produtor - s.imposto - s.gerente;
    return s;
}

// The brokerage and tax shares are fixed fractions of the premium itself, not of the commission
// rates passed in.
GeneralShares generalShares(double premium, double com2, double com3)
{
    GeneralShares g;
    g.p1 = premium;
    g.p2 = premium * com2 / 100.0;
    g.p3 = premium * com3 / 100.0;
    g.corretora2 = premium * 0.2;
    g.corretora3 = premium * 0.5;
    g.imposto = premium * 0.25;
    return g;
}

namespace {

/// The listing's conditions after the joins; names resolve to codes, unknown names refused.
Result<QString> listingWhere(Db& db, const CommissionListingFilter& f, Params& p)
{
    // Every listing requires a valid period; line, insurer and seller conditions are added only
    // when filled.
    if (auto st = checkPeriod(f.start, f.end, QStringLiteral("Digite o Período da Produção!")); !st)
        return st.error();
    QString where = QStringLiteral(" AND S.producao BETWEEN :a AND :b");
    p.insert(QStringLiteral("a"), f.start);
    p.insert(QStringLiteral("b"), f.end);
    if (!f.tipo.isEmpty()) {
        where += QStringLiteral(" AND S.tipo = :tipo");
        p.insert(QStringLiteral("tipo"), f.tipo);
    }
    // An empty name adds nothing. An unknown name stops with its message. A known one appends "
    // AND S.<column> = :<column>", using the column as the parameter name too.
    auto byName = [&](const QString& name, const char* sql, const char* column,
                      const QString& missing) -> Status {
        if (name.trimmed().isEmpty())
            return {};
        auto code = db.scalar(QString::fromLatin1(sql), {{QStringLiteral("n"), name.trimmed()}});
        if (!code)
            return code.error();
        if (code->isNull())
            return userError(missing);
        where += QStringLiteral(" AND S.%1 = :%1").arg(QLatin1String(column));
        p.insert(QLatin1String(column), code->toInt());
        return {};
    };
    if (auto st = byName(f.seguradora, "SELECT codigo FROM clientes WHERE fantasia = :n LIMIT 1",
                         "seguradora", QStringLiteral("Seguradora não Cadastrada!"));
        !st)
        return st.error();
    if (auto st = byName(f.vendedor, "SELECT codigo FROM fornecedores WHERE apelido = :n LIMIT 1",
                         "vendedor", QStringLiteral("Vendedor não Cadastrado!"));
        !st)
        return st.error();
    return where;
}

const char* kListingColumns =
    "S.codigo, S.segurado, S.tipo, S.produto, S.proposta, S.seguradora, S.vendedor, S.apolice, "
    "S.com1, S.com2, S.com3, S.vlrcomissionado, S.producao, S.efetivacao, S.empresa, S.comA, "
    "S.descA, S.parcA, S.veiculo, S.formapgtoA, C.fantasia AS nomeseguradora, "
    "V.apelido AS nomevendedor, N.nome AS nomecliente";

const char* kAutoReFrom =
    " FROM seguros S JOIN empresas E ON S.empresa = E.codigo JOIN clientes C ON S.seguradora = C.codigo "
    "JOIN fornecedores V ON S.vendedor = V.codigo JOIN seguros_clientes N ON S.segurado = N.codigo "
    "WHERE 1 = 1";

// A matching com_prod_filial row's com1 for the proposal's insurer, seller and product; 0 when the
// schedule has no such row.
const char* kScheduleRate =
    "COALESCE((SELECT F.com1 FROM com_prod_filial F WHERE F.seguradora = S.seguradora "
    "AND F.vendedor = S.vendedor AND F.produto = S.produto LIMIT 1), 0)";

} // namespace

Result<Rows> commissionGeneralRows(Db& db, const CommissionListingFilter& f)
{
    Params p;
    CommissionListingFilter g = f;
    // Clearing the line widens the general listing to every line even when the screen sent one.
    g.tipo.clear(); // every line of business
    auto where = listingWhere(db, g, p);
    if (!where)
        return where.error();
    return db.select(QStringLiteral("SELECT ") + QString::fromLatin1(kListingColumns)
                         + QStringLiteral(" FROM seguros S JOIN clientes C ON S.seguradora = C.codigo "
                                          "JOIN fornecedores V ON S.vendedor = V.codigo "
                                          "JOIN seguros_clientes N ON S.segurado = N.codigo WHERE 1 = 1")
                         + *where + QStringLiteral(" ORDER BY S.producao, S.proposta"),
                     p);
}

namespace {

/// The auto/RE listing's conditions (no seller filter there).
Result<QString> autoReWhere(Db& db, const CommissionListingFilter& f, Params& p)
{
    CommissionListingFilter g = f;
    // The auto/RE listing, count and refresh ignore any seller the filter carries.
    g.vendedor.clear();
    return listingWhere(db, g, p);
}

} // namespace

Result<Rows> autoReRows(Db& db, const CommissionListingFilter& f)
{
    Params p;
    auto where = autoReWhere(db, f, p);
    if (!where)
        return where.error();
    return db.select(QStringLiteral("SELECT ") + QString::fromLatin1(kListingColumns)
                         + QStringLiteral(", E.fantasia AS nomecorretora") + QString::fromLatin1(kAutoReFrom)
                         + *where + QStringLiteral(" ORDER BY S.producao, S.proposta"),
                     p);
}

Result<qint64> countAutoReRateChanges(Db& db, const CommissionListingFilter& f)
{
    Params p;
    auto where = autoReWhere(db, f, p);
    if (!where)
        return where.error();
    // The null-safe comparison counts a NULL com1 against a schedule rate of 0 as a change, so the
    // count matches what the refresh would write.
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*)") + QString::fromLatin1(kAutoReFrom) + *where
                           + QStringLiteral(" AND NOT (S.com1 <=> ") + QString::fromLatin1(kScheduleRate)
                           + QStringLiteral(")"),
                       p);
    if (!n)
        return n.error();
    return n->toLongLong();
}

Result<qint64> refreshAutoReRates(Db& db, const CommissionListingFilter& f)
{
    Params p;
    auto where = autoReWhere(db, f, p);
    if (!where)
        return where.error();
    // Turns the listing's FROM into a multi-table UPDATE with the same joins, so only proposals
    // with matching branch, insurer, seller and insured rows are updated; the WHERE is re-added
    // after SET.
    QString from = QString::fromLatin1(kAutoReFrom);
    from.replace(QStringLiteral(" FROM seguros S"), QStringLiteral("UPDATE seguros S"));
    from.replace(QStringLiteral(" WHERE 1 = 1"), QString());
    return db.exec(from + QStringLiteral(" SET S.com1 = ") + QString::fromLatin1(kScheduleRate)
                       + QStringLiteral(" WHERE 1 = 1") + *where,
                   p);
}

} // namespace arvo
