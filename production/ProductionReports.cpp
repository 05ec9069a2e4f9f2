/*
 * Builds the production reports (individual, PME, general and auto sales maps and summaries) as
 * SQL over the proposals table. Each report fills a SqlFilter with its conditions and title parts,
 * in the order the title should read. It then hands the filter to run, which appends those
 * conditions to a fixed head query ending in a where clause. Last, sum totals the value, lives and
 * count columns of the returned rows. generalProduction also reads the month's goals and builds
 * its rows in memory.
 */
#include "production/ProductionReports.h"

#include "core/InputHelpers.h"

namespace arvo {

namespace {

// Returns the error of a failing Status or Result from the enclosing function, so the first filter
// that fails stops the report before any query runs.
#define TRY(expr)                                                                                 \
    do {                                                                                          \
        if (auto st_ = (expr); !st_)                                                              \
            return st_.error();                                                                   \
    } while (false)

// Separator placed before a filter's name in the title when the filter is given without a label.
const QString kDash = QStringLiteral(" - ");

/// The production and effective ranges, the insurer (" - " + name) and the product, in the
/// order the synthetic maps and the PME map apply them.
Status mapRanges(SqlFilter& f, const SalesMapRequest& q)
{
    // Each range or named filter adds a condition only for a filled field and appends its label
    // and value to the title, so this order is the order of the title's parts.
    TRY(f.range(QStringLiteral("S.producao"), q.producao, QStringLiteral(" - Produção: ")));
    TRY(f.range(QStringLiteral("S.efetivacao"), q.vigencia, QStringLiteral(" - Vigência: ")));
    TRY(f.named(QStringLiteral("S.seguradora"), NamedRegistry::Insurer, q.seguradora, kDash));
    // The product is appended with no label, right after the insurer's part.
    return f.named(QStringLiteral("S.produto"), NamedRegistry::Product, q.produto, {});
}

// The head must already end in a where clause (a real condition or "where 1=1"), because the
// filter's conditions are joined to it with " and "; the tail then adds grouping and ordering.
Result<ProductionReport> run(Db& db, const SqlFilter& f, const QString& head, const QString& tail)
{
    QString sql = head;
    if (!f.where().isEmpty())
        sql += QStringLiteral(" and ") + f.where();
    // The space keeps the tail from fusing with the last condition or literal of the head.
    sql += QLatin1Char(' ') + tail;
    auto rows = db.select(sql, f.params());
    if (!rows)
        return rows.error();
    ProductionReport out;
    // The report takes the title the filter built while its conditions were added.
    out.title = f.title;
    out.rows = std::move(rows.value());
    return out;
}

// Sums over the rows already loaded: value goes to total, the optional lives columns to lives and
// lives2, and count adds the named column per row or 1 when none is given. For grouped rows with
// qtd 3 and 5, count ends at 8.
void sum(ProductionReport& r, const char* value, const char* lives = nullptr,
         const char* lives2 = nullptr, const char* count = nullptr)
{
    // Only count is reset here; total and the lives fields are added to the values the report
    // already holds.
    r.count = 0;
    for (const Row& row : r.rows) {
        r.total += row[QString::fromLatin1(value)].toDouble();
        if (lives)
            r.lives += row[QString::fromLatin1(lives)].toLongLong();
        if (lives2)
            r.lives2 += row[QString::fromLatin1(lives2)].toLongLong();
        r.count += count ? row[QString::fromLatin1(count)].toLongLong() : 1;
    }
}

} // namespace

// Lists every non-PME proposal (type other than "01") with seller, insurer, product and insured,
// ordered by production date.
Result<ProductionReport> individualSalesMap(Db& db, const SalesMapRequest& q)
{
    SqlFilter f(db);
    f.title = QStringLiteral("Mapa de Vendas");
    // Only this report filters by registration date; its filters run in the order their parts
    // should appear in the title.
    TRY(f.range(QStringLiteral("S.data_operacao"), q.cadastro, QStringLiteral(" - Cadastro em ")));
    TRY(f.range(QStringLiteral("S.producao"), q.producao, QStringLiteral(" - Produção: ")));
    TRY(f.range(QStringLiteral("S.efetivacao"), q.vigencia, QStringLiteral(" - Vigência: ")));
    TRY(f.named(QStringLiteral("S.seguradora"), NamedRegistry::Insurer, q.seguradora,
              QStringLiteral(" - Seguradora: ")));
    TRY(f.named(QStringLiteral("S.produto"), NamedRegistry::Product, q.produto, {}));
    TRY(f.named(QStringLiteral("S.vendedor"), NamedRegistry::Seller, q.vendedor,
              QStringLiteral(" - Produtor: ")));
    TRY(f.named(QStringLiteral("S.produtor"), NamedRegistry::Producer, q.produtor,
              QStringLiteral(" - Repasse: ")));
    TRY(f.named(QStringLiteral("S.adm_super"), NamedRegistry::Supervisor, q.supervisor,
              QStringLiteral(" - Supervisor: ")));
    TRY(f.named(QStringLiteral("S.status_prop"), NamedRegistry::ProposalStatus, q.status,
              QStringLiteral(" - Status: ")));
    TRY(f.named(QStringLiteral("S.administradora"), NamedRegistry::Administrator,
              q.administradora, kDash));
    // The producer is left-joined, so proposals without one still appear with an empty "repasse".
    auto out = run(db, f,
                   QStringLiteral(
                       "select S.codigo,S.proposta,S.vendedor,S.produtor,S.producao,S.efetivacao,"
                       "S.vlrcomissionado,S.vidas,V.apelido,C.fantasia,P.nome,"
                       "F.nome as nomesegurado,F.fone1,F.cnpj_cpf,F.email,R.apelido as repasse "
                       "from seguros S straight_join fornecedores V on S.vendedor=V.codigo "
                       "join clientes C on S.seguradora=C.codigo "
                       "join produtos P on S.produto=P.codigo "
                       "join seguros_clientes F on S.segurado=F.codigo "
                       "left join fornecedores R on R.codigo=S.produtor "
                       "where S.tipo <> '01'"),
                   QStringLiteral("order by S.producao"));
    // Totals commissioned value and lives; count is the number of listed proposals.
    if (out)
        sum(*out, "vlrcomissionado", "vidas");
    return out;
}

// Groups type "02" proposals by insurer name, largest total first; count sums the per-insurer qtd.
Result<ProductionReport> individualSalesSummary(Db& db, const SalesMapRequest& q)
{
    SqlFilter f(db);
    f.title = QStringLiteral("Mapa de Vendas Sintético");
    TRY(mapRanges(f, q));
    TRY(f.named(QStringLiteral("S.vendedor"), NamedRegistry::Seller, q.vendedor, kDash));
    TRY(f.named(QStringLiteral("S.status_prop"), NamedRegistry::ProposalStatus, q.status,
              QStringLiteral(" - Status: ")));
    TRY(f.named(QStringLiteral("S.administradora"), NamedRegistry::Administrator,
              q.administradora, kDash));
    auto out = run(db, f,
                   QStringLiteral("select count(*) as qtd,sum(S.vlrcomissionado) as total,C.fantasia "
                                  "from seguros S straight_join clientes C on S.seguradora=C.codigo "
                                  "where S.tipo = '02'"),
                   QStringLiteral("group by C.fantasia order by total desc"));
    if (out)
        sum(*out, "total", nullptr, nullptr, "qtd");
    return out;
}

namespace {

// Every report query starts from the proposals (straight_join): left to itself the server may
// walk a small registry first and reach the proposals through a secondary index, row by row.
const QString kPmeFrom = QStringLiteral(
    "from seguros S straight_join fornecedores V on S.vendedor=V.codigo "
    "join clientes C on S.seguradora=C.codigo join produtos P on S.produto=P.codigo "
    "join seguros_clientes F on S.segurado=F.codigo ");

// Without a status the PME reports leave out status 7 and add nothing to the title; with one, only
// that registered status is kept.
Status pmeStatus(SqlFilter& f, const QString& status)
{
    if (status.trimmed().isEmpty()) {
        f.add(QStringLiteral("S.status_prop <> 7"));
        return {};
    }
    return f.named(QStringLiteral("S.status_prop"), NamedRegistry::ProposalStatus, status,
                 QStringLiteral(" - Status: "));
}

} // namespace

// Lists PME proposals (type "01") with their producer and supervisor names. The status filter
// comes first, so its part heads the title.
Result<ProductionReport> pmeSalesMap(Db& db, const SalesMapRequest& q)
{
    SqlFilter f(db);
    f.title = QStringLiteral("Mapa de Vendas - PME");
    TRY(pmeStatus(f, q.status));
    TRY(mapRanges(f, q));
    TRY(f.named(QStringLiteral("S.administradora"), NamedRegistry::Administrator,
              q.administradora, kDash));
    // The seller filter here passes an extra true argument that the individual reports do not.
    TRY(f.named(QStringLiteral("S.vendedor"), NamedRegistry::Seller, q.vendedor, kDash, true));
    TRY(f.named(QStringLiteral("S.produtor"), NamedRegistry::Producer, q.produtor, kDash));
    TRY(f.named(QStringLiteral("S.adm_super"), NamedRegistry::Supervisor, q.supervisor, kDash));
    // Holders are counted whatever type their link rows carry: the proposal screen writes "P".
    auto out = run(db, f,
                   QStringLiteral(
                       "select S.codigo,S.tipo,S.proposta,S.contrato,S.contratoii,S.vendedor,"
                       "S.producao,S.efetivacao,S.vlrcomissionado,S.vlrparcelas,S.v18,S.v23,"
                       "V.apelido,C.fantasia,P.nome,F.nome as nomesegurado,F.fone1,F.cnpj_cpf,"
                       "F.email,S.produtor,S.adm_super,R.fantasia as repasse,"
                       "R.apelido as repasseapelido,U.apelido as supervisor,"
                       "(select count(*) from seguros_idclientes H where H.seguro=S.codigo) "
                       "as titulares ") +
                       kPmeFrom +
                       QStringLiteral("left join fornecedores R on R.codigo=S.produtor "
                                      "left join fornecedores U on U.codigo=S.adm_super "
                                      "where S.tipo = '01'"),
                   QStringLiteral("order by S.producao,S.proposta"));
    // Totals installment value, with the v18 and v23 columns as the two lives figures.
    if (out)
        sum(*out, "vlrparcelas", "v18", "v23");
    return out;
}

// Groups PME proposals by insurer code and name. Here the status is applied last, so its title
// part comes after the seller's.
Result<ProductionReport> pmeSalesSummary(Db& db, const SalesMapRequest& q)
{
    SqlFilter f(db);
    f.title = QStringLiteral("Mapa de Vendas Sintético - PME");
    TRY(mapRanges(f, q));
    TRY(f.named(QStringLiteral("S.administradora"), NamedRegistry::Administrator,
              q.administradora, kDash));
    TRY(f.named(QStringLiteral("S.vendedor"), NamedRegistry::Seller, q.vendedor, kDash, true));
    TRY(pmeStatus(f, q.status));
    // Each sum is wrapped in coalesce so that a column with no values counts as 0 instead of
    // making the whole lives total null.
    auto out = run(db, f,
                   QStringLiteral(
                       "select count(*) as qtd,sum(S.vlrcomissionado) as total,C.fantasia,"
                       "S.seguradora,"
                       "coalesce(sum(S.v18),0)+coalesce(sum(S.v23),0)+coalesce(sum(S.v28),0)+"
                       "coalesce(sum(S.v33),0)+coalesce(sum(S.v38),0)+coalesce(sum(S.v43),0)+"
                       "coalesce(sum(S.v48),0)+coalesce(sum(S.v53),0)+coalesce(sum(S.v58),0)+"
                       "coalesce(sum(S.v59),0) as vidas,"
                       "coalesce(sum(S.v18),0)+coalesce(sum(S.v23),0) as vidasgerais ") +
                       kPmeFrom + QStringLiteral("where S.tipo = '01'"),
                   QStringLiteral("group by S.seguradora,C.fantasia order by total desc"));
    // The overall lives of the summary line count health and dental lives only.
    if (out)
        sum(*out, "total", "vidasgerais", nullptr, "qtd");
    return out;
}

// Counts and totals the proposals of a period by type and sets each type beside the goal of the
// period's end month. The start is checked first, so an empty period reports no field, while a
// start without an end points at the end field.
Result<ProductionReport> generalProduction(Db& db, const GeneralRequest& q)
{
    if (isEmptyDateText(q.period.start))
        return Error{QStringLiteral("Preencha o Período!"), {}};
    if (!q.period.complete())
        return Error{QStringLiteral("Preencha o Período!"), QStringLiteral("fim do período")};
    SqlFilter f(db);
    // The period text is in the title already, so the range below is added with no label.
    f.title = (q.byEffective ? QStringLiteral("Relatório de Efetivados em ")
                             : QStringLiteral("Relatório de Produção em ")) +
              rangeText(q.period);
    TRY(f.range(q.byEffective ? QStringLiteral("efetivacao") : QStringLiteral("producao"),
              q.period, {}));
    TRY(f.named(QStringLiteral("seguradora"), NamedRegistry::Insurer, q.seguradora, kDash));
    TRY(f.named(QStringLiteral("empresa"), NamedRegistry::Branch, q.filial, kDash));
    TRY(f.named(QStringLiteral("vendedor"), NamedRegistry::Seller, q.vendedor, kDash));
    TRY(f.named(QStringLiteral("canalV"), NamedRegistry::SalesChannel, q.canal, {}));
    TRY(f.named(QStringLiteral("origemV"), NamedRegistry::SalesOrigin, q.origem, {}));
    // Proposal 0 is the placeholder manual ledger rows point to, not a sale.
    auto grouped = run(db, f,
                       QStringLiteral("select tipo,count(*) as qtd,sum(vlrcomissionado) as total "
                                      "from seguros where codigo <> 0"),
                       QStringLiteral("group by tipo order by tipo"));
    if (!grouped)
        return grouped.error();
    // The goals of the month of the period's end.
    const QString month = q.period.end.mid(3, 2) + q.period.end.mid(6, 4);
    auto goals = db.select(QStringLiteral("select opcao,qtd from metas where referencia = :r"),
                           {{QStringLiteral("r"), month}});
    if (!goals)
        return goals.error();
    QHash<QString, QVariant> goalOf;
    for (const Row& g : goals.value()) {
        // When a month holds several goals for one option, the first row read wins.
        if (!goalOf.contains(g["opcao"].toString()))
            goalOf.insert(g["opcao"].toString(), g["qtd"]);
    }
    QList<QVariantList> values;
    for (const Row& r : grouped->rows) {
        const QString code = r["tipo"].toString();
        const QVariant goal = goalOf.value(code);
        const double g = goal.toDouble();
        // Achievement in percent: 30 sold against a goal of 40 gives 75; a missing or zero goal
        // gives 0 instead of a division by zero.
        const double percent = g != 0 ? r["qtd"].toDouble() / g * 100.0 : 0.0;
        values << QVariantList{code, summaryLineName(code), r["qtd"], r["total"], goal, percent};
    }
    ProductionReport out;
    out.title = grouped->title;
    // Builds rows in memory with these column names, so sum below can read "total" and "qtd" as it
    // does for query rows.
    out.rows = tableRows({QStringLiteral("tipo"), QStringLiteral("produto"), QStringLiteral("qtd"),
                          QStringLiteral("total"), QStringLiteral("meta"),
                          QStringLiteral("percentual")},
                         values);
    sum(out, "total", nullptr, nullptr, "qtd");
    return out;
}

// The fixed status list of the auto reports; the first two characters of each entry are the code
// stored in the proposal.
QStringList autoStatusItems()
{
    return {QStringLiteral("01-CANCELADO 1ª PARCELA"), QStringLiteral("02-CANCELADO PARCELAS"),
            QStringLiteral("03-AGUARDANDO IMPLANTAÇÃO"), QStringLiteral("04-PROCESSO FINALIZADO"),
            QStringLiteral("05-DECLINIO"), QStringLiteral("06-SINISTRO")};
}

namespace {

// Shared filters of the auto listing (listing true) and summary. The flag picks the title wording
// and the order of the branch and seller parts.
Status autoFilters(SqlFilter& f, const AutoRequest& q, bool listing)
{
    // Maps the selected line, by index, to the proposal type stored for it.
    static const char* lines[] = {"03", "04", "06"};
    f.add(QStringLiteral("S.tipo = :line"), {{QStringLiteral("line"), QString::fromLatin1(lines[q.line])}});
    TRY(f.range(QStringLiteral("S.producao"), q.producao,
              listing ? QStringLiteral(" Comercializados em ") : QStringLiteral(" - Produção: ")));
    TRY(f.range(QStringLiteral("S.efetivacao"), q.vigencia,
              listing ? QStringLiteral(" Vigentes em ") : QStringLiteral(" - Vigência: ")));
    // The summary takes the status too, so it totals what the listing shows.
    if (!q.status.trimmed().isEmpty()) {
        // A status is accepted only when it matches an entry of the list exactly; anything else
        // fails with the not-registered message naming it.
        if (!autoStatusItems().contains(q.status))
            return Error{notRegisteredMessage(NamedRegistry::ProposalStatus), q.status};
        // The code is the leading two digits: "05-DECLINIO" filters status_prop = 5.
        f.add(QStringLiteral("S.status_prop = :st"), {{QStringLiteral("st"), q.status.left(2).toInt()}});
        f.title += QStringLiteral(" - Status: ") + q.status;
    }
    TRY(f.named(QStringLiteral("S.seguradora"), NamedRegistry::Insurer, q.seguradora, kDash));
    if (listing) {
        TRY(f.named(QStringLiteral("S.empresa"), NamedRegistry::Branch, q.filial, kDash));
        TRY(f.named(QStringLiteral("S.vendedor"), NamedRegistry::Seller, q.vendedor, kDash));
    } else {
        TRY(f.named(QStringLiteral("S.vendedor"), NamedRegistry::Seller, q.vendedor, kDash));
        TRY(f.named(QStringLiteral("S.empresa"), NamedRegistry::Branch, q.filial, kDash));
    }
    return {};
}

} // namespace

// Lists auto proposals with branch, insurer, seller and client names. The head ends in "where 1=1"
// so that run can always append the filter's conditions with "and".
Result<ProductionReport> autoListing(Db& db, const AutoRequest& q)
{
    SqlFilter f(db);
    f.title = QStringLiteral("Relatório - Seguros Autos");
    TRY(autoFilters(f, q, true));
    auto out = run(
        db, f,
        QStringLiteral(
            "select S.codigo,S.segurado,S.tipo,S.operador,S.data_operacao,S.produto,S.proposta,"
            "S.seguradora,S.vendedor,S.status_prop,S.apolice,S.vlrcomissionado,S.producao,"
            "S.efetivacao,S.empresa,S.comA,S.descA,S.parcA,S.veiculo,S.vencto2a,S.valor1a,"
            "S.pgto1a,S.vencto1a,S.vlrparcelas,E.fantasia as nomecorretora,"
            "C.fantasia as nomeseguradora,V.apelido as nomevendedor,N.nome as nomecliente,"
            "S.formapgtoA "
            "from seguros S straight_join empresas E on S.empresa=E.codigo "
            "join clientes C on S.seguradora=C.codigo join fornecedores V on S.vendedor=V.codigo "
            "join seguros_clientes N on S.segurado=N.codigo where 1=1"),
        QStringLiteral("order by S.producao,S.proposta"));
    // Totals the commissioned value; count is the number of listed proposals.
    if (out)
        sum(*out, "vlrcomissionado");
    return out;
}

// Same filters as the listing, grouped by insurer name with the largest total first.
Result<ProductionReport> autoSummary(Db& db, const AutoRequest& q)
{
    SqlFilter f(db);
    f.title = QStringLiteral("Relatório - Seguros Autos");
    TRY(autoFilters(f, q, false));
    auto out = run(db, f,
                   QStringLiteral("select count(*) as qtd,sum(S.vlrcomissionado) as total,C.fantasia "
                                  "from seguros S straight_join clientes C on S.seguradora=C.codigo "
                                  "where 1=1"),
                   QStringLiteral("group by C.fantasia order by total desc"));
    // Count sums the per-insurer qtd rather than counting the grouped rows.
    if (out)
        sum(*out, "total", nullptr, nullptr, "qtd");
    return out;
}

} // namespace arvo
