/*
 * Builds the ABC-curve reports of the production module. abcClasses classifies an already ranked
 * list of values by cumulative share, and withAbcClasses applies it to one column of a table. The
 * individual and PME rankings share one query builder: it applies the period and name filters
 * through SqlFilter, groups value and lives per seller or producer, and sums the result rows on
 * the client. The general curve works in two steps. generalAbcLines computes per-seller, per-line
 * figures with no lock held. generalAbc then takes the curvaabc lock, rewrites or re-totals that
 * table, and reads it back before the lock is released.
 */
#include "production/AbcCurves.h"

#include "core/InputHelpers.h"

namespace arvo {

AbcClasses abcClasses(const QList<double>& values, AbcCutoffs cutoffs)
{
    AbcClasses out;
    // Needs the grand total before the loop, because each row's share is its running sum divided
    // by this total.
    double total = 0;
    for (double v : values)
        total += v;
    double running = 0;
    // Values are taken in the order given, so the caller's ranking decides the classes. Example:
    // 50, 30, 15, 5 (total 100) give cumulative 50, 80, 95, 100 and classes A, A, B, C. The i == 0
    // test keeps a first row of 90 out of 100 in A even though it passes 80.
    for (int i = 0; i < values.size(); ++i) {
        running += values[i];
        // A total of zero or less makes every share 0, and the total > 0 tests below then make
        // every row C.
        const double share = total > 0 ? running / total * 100.0 : 0.0;
        out.cumulative << share;
        // A small epsilon keeps a share of exactly 80.00 in class A despite float sums.
        if (total > 0 && (i == 0 || share <= cutoffs.a + 1e-9))
            out.classes << QStringLiteral("A");
        else if (total > 0 && share <= cutoffs.b + 1e-9)
            out.classes << QStringLiteral("B");
        else
            out.classes << QStringLiteral("C");
    }
    return out;
}

Rows withAbcClasses(const Rows& rows, const QString& valueColumn, AbcCutoffs cutoffs)
{
    QList<double> values;
    for (const Row& r : rows)
        values << r[valueColumn].toDouble();
    const AbcClasses classes = abcClasses(values, cutoffs);
    QStringList columns = rows.columns;
    // The new columns are appended after the existing ones, so each output row is the original
    // values followed by the cumulative percent and the class, in that order.
    columns << QStringLiteral("acumulado") << QStringLiteral("classe");
    QList<QVariantList> out;
    for (int i = 0; i < rows.size(); ++i)
        out << (QVariantList(rows[i].values()) << classes.cumulative[i] << classes.classes[i]);
    return tableRows(columns, out);
}

namespace {

// Evaluates the expression once and returns its error from the enclosing function when it tests
// false. The do/while(false) wrapper makes the macro a single statement that is safe after an if
// without braces.
#define TRY(expr)                                                                                 \
    do {                                                                                          \
        if (auto st_ = (expr); !st_)                                                              \
            return st_.error();                                                                   \
    } while (false)

// Shared by both rankings. pme chooses the title head, the filter labels and their order, the
// lives expression, and whether proposals of tipo '01' are the only ones taken or are excluded.
Result<ProductionReport> ranking(Db& db, const AbcRankingRequest& q, bool pme)
{
    // Checked before any SQL is built, so an incomplete period returns the message without a
    // query.
    if (!q.period.complete())
        return Error{QStringLiteral("Preencha o Período!"), {}};
    SqlFilter f(db);
    const QString head = pme ? QStringLiteral("Relatório Curva ABC Curva ABC")
                             : QStringLiteral("Relatório Curva ABC Inidividual/Adesão");
    f.title = head + (q.byEffective ? QStringLiteral(" - Efetivados em ")
                                    : QStringLiteral(" - Produção em ")) +
              rangeText(q.period);
    // The date column filtered is the effective date when byEffective is set, otherwise the
    // production date; a failed range goes back as the result's error.
    if (auto applied = f.addRange(q.byEffective ? QStringLiteral("S.efetivacao")
                                                : QStringLiteral("S.producao"),
                                  q.period);
        !applied)
        return applied.error();
    const QString dash = QStringLiteral(" - ");
    TRY(f.named(QStringLiteral("S.vendedor"), NamedRegistry::Seller, q.vendedor,
              QStringLiteral(" - Produtor: ")));
    TRY(f.named(QStringLiteral("S.produtor"), NamedRegistry::Producer, q.produtor,
              QStringLiteral(" - Repasse: ")));
    if (pme) {
        TRY(f.named(QStringLiteral("S.seguradora"), NamedRegistry::Insurer, q.seguradora, dash));
        TRY(f.named(QStringLiteral("S.administradora"), NamedRegistry::Administrator,
                  q.administradora, dash));
        TRY(f.named(QStringLiteral("S.adm_super"), NamedRegistry::Supervisor, q.supervisor,
                  QStringLiteral(" - Supervisor: ")));
        TRY(f.named(QStringLiteral("S.status_prop"), NamedRegistry::ProposalStatus, q.status,
                  QStringLiteral(" - Status: ")));
    } else {
        TRY(f.named(QStringLiteral("S.seguradora"), NamedRegistry::Insurer, q.seguradora,
                  QStringLiteral(" - Seguradora: ")));
        TRY(f.named(QStringLiteral("S.adm_super"), NamedRegistry::Supervisor, q.supervisor,
                  QStringLiteral(" - Supervisor: ")));
        TRY(f.named(QStringLiteral("S.status_prop"), NamedRegistry::ProposalStatus, q.status,
                  QStringLiteral(" - Status: ")));
        TRY(f.named(QStringLiteral("S.administradora"), NamedRegistry::Administrator,
                  q.administradora, dash));
    }
    // bySeller groups by seller code and nickname, otherwise by producer code and trade name. The
    // chosen code is inner-joined to fornecedores, so rows whose code has no fornecedores row drop
    // out of the ranking.
    const QString key = q.bySeller ? QStringLiteral("S.vendedor") : QStringLiteral("S.produtor");
    const QString name = q.bySeller ? QStringLiteral("F.apelido") : QStringLiteral("F.fantasia");
    // Each sum is wrapped in coalesce, so a group whose column is all null counts 0 instead of
    // making the whole expression null.
    const QString lives = pme ? QStringLiteral("coalesce(sum(S.v18),0)+coalesce(sum(S.v23),0)")
                              : QStringLiteral("coalesce(sum(S.vidas),0)");
    // %1 and %2 are reused in group by so the grouping matches the selected columns. Rows are
    // ordered by total descending, then by name for ties; this is the order abcClasses would rank
    // them in.
    const QString sql =
        QStringLiteral("select %1 as vendedor,%2 as fantasia,sum(S.vlrcomissionado) as total,"
                       "%3 as tvidas from seguros S straight_join fornecedores F on %1=F.codigo where ")
            .arg(key, name, lives) +
        f.where() + (pme ? QStringLiteral(" and S.tipo = '01'") : QStringLiteral(" and S.tipo <> '01'")) +
        QStringLiteral(" group by %1,%2 order by total desc,%2").arg(key, name);
    auto rows = db.select(sql, f.params());
    if (!rows)
        return rows.error();
    ProductionReport out;
    out.title = f.title;
    out.rows = std::move(rows.value());
    // Report totals are added from the returned rows, so count is the number of grouped sellers or
    // producers.
    for (const Row& r : out.rows) {
        out.total += r["total"].toDouble();
        out.lives += r["tvidas"].toLongLong();
        ++out.count;
    }
    return out;
}

} // namespace

Result<ProductionReport> individualAbcRanking(Db& db, const AbcRankingRequest& request)
{
    return ranking(db, request, false);
}

Result<ProductionReport> pmeAbcRanking(Db& db, const AbcRankingRequest& request)
{
    return ranking(db, request, true);
}

Result<QList<CurvaAbcLine>> generalAbcLines(Db& db, const GeneralAbcRequest& q, QString* title)
{
    if (isEmptyDateText(q.period.start) || !q.period.complete())
        return Error{QStringLiteral("Preencha o Período!"), {}};
    // Only ByLives switches to counts and link tables; any other mode, TotalsOnly included, takes
    // the value path here.
    const bool lives = q.mode == GeneralAbcRequest::ByLives;
    const QString mode = lives ? QStringLiteral(" (por Vidas)") : QStringLiteral(" (por Valor)");
    SqlFilter f(db);
    f.title = (q.byEffective ? QStringLiteral("Curva ABC dos Efetivados de ")
                             : QStringLiteral("Curva ABC da Produção de ")) +
              rangeText(q.period) + mode;
    if (auto applied = f.addRange(q.byEffective ? QStringLiteral("S.efetivacao")
                                                : QStringLiteral("S.producao"),
                                  q.period);
        !applied)
        return applied.error();
    // Every filter repeats the mode after its name, as the title always did.
    TRY(f.named(QStringLiteral("S.seguradora"), NamedRegistry::Insurer, q.seguradora, {}));
    // Each filter is added with an empty label and its title text appended separately. A blank
    // field passes an empty string, and a filled one passes its name followed by the mode suffix.
    appendNamed(f.title, q.seguradora.trimmed().isEmpty() ? QString() : q.seguradora + mode);
    // The lives ranking compares the seller's branch, the value ranking the proposal's.
    TRY(f.named(lives ? QStringLiteral("F.empresa") : QStringLiteral("S.empresa"),
              NamedRegistry::Branch, q.filial, {}));
    appendNamed(f.title, q.filial.trimmed().isEmpty() ? QString() : q.filial + mode);
    TRY(f.named(QStringLiteral("S.vendedor"), NamedRegistry::Seller, q.vendedor, {}));
    appendNamed(f.title, q.vendedor.trimmed().isEmpty() ? QString() : q.vendedor + mode);
    // The title is optional and is written only after every filter has been applied.
    if (title)
        *title = f.title;

    // One row per seller and line, pivoted here: cheaper for the server than eight
    // conditional sums per proposal. Lives per proposal: PME its holders and dependants,
    // individual and adhesion the insured and the dependants, the other lines 1, credit card 0;
    // the link rows are counted by joins grouped like the proposals, not one look-up each.
    // Proposals first: left to itself the server walks the sellers and reaches every proposal
    // through the seller index, five times slower over a year.
    const QString from = lives ? QStringLiteral("from seguros S straight_join fornecedores F on S.vendedor=F.codigo ")
                               : QStringLiteral("from seguros S ");
    // Shared by the main query and both link counts, so all three see the same proposals; S.codigo
    // <> 0 leaves out proposals with code 0.
    const QString where = QStringLiteral("where S.codigo <> 0 and ") + f.where();
    const QString group = QStringLiteral(" group by S.vendedor,S.tipo");
    // Ordered by seller so the merge loop below can start a new line each time the seller changes.
    // Without this order, one seller's lines of business would be split across several entries.
    auto rows = db.select(QStringLiteral("select S.vendedor,S.tipo,") +
                              (lives ? QStringLiteral("count(*)") : QStringLiteral("sum(S.vlrcomissionado)")) +
                              QStringLiteral(" as total ") + from + where + group +
                              QStringLiteral(" order by S.vendedor"),
                          f.params());
    if (!rows)
        return rows.error();
    // Link counts keyed by seller and line code, summed across both queries. Holders
    // (seguros_idclientes) count for line '01' only, and dependants (seguros_idterceiros) count
    // for '01', '02' and '05'. Example: seller 7 on '01' with 3 holders and 2 dependants gives
    // links[{7,"01"}] = 5.
    QHash<QPair<int, QString>, double> links;
    if (lives) {
        const QString counts[] = {
            QStringLiteral("select S.vendedor,S.tipo,count(*) as n ") + from +
                QStringLiteral("straight_join seguros_idclientes H on H.seguro=S.codigo ") + where +
                QStringLiteral(" and S.tipo = '01'") + group,
            QStringLiteral("select S.vendedor,S.tipo,count(*) as n ") + from +
                QStringLiteral("straight_join seguros_idterceiros T on T.seguro=S.codigo ") + where +
                QStringLiteral(" and S.tipo in ('01','02','05')") + group};
        for (const QString& sql : counts) {
            // Uses the same parameters as the main query, because the where text and its
            // placeholders are the same.
            auto n = db.select(sql, f.params());
            if (!n)
                return n.error();
            for (const Row& r : n.value())
                links[{r.value(0).toInt(), r.value(1).toString()}] += r.value(2).toDouble();
        }
    }
    QList<CurvaAbcLine> lines;
    for (const Row& r : rows.value()) {
        const int seller = r.value(0).toInt();
        // Starts a new entry on the first row or a new seller; the rows arrive sorted by seller.
        if (lines.isEmpty() || lines.last().vendedor != seller) {
            lines << CurvaAbcLine{};
            lines.last().vendedor = seller;
        }
        CurvaAbcLine& l = lines.last();
        const QString code = r.value(1).toString();
        const double total = r.value(2).toDouble();
        // By lives: total is the number of proposals, linked their holders and dependants.
        const double linked = links.value({seller, code});
        // By lives, for seller 7: line '01' with 4 proposals and 5 linked persons gives pme 5, so
        // the proposals themselves are not counted. Line '02' with 4 proposals and 3 dependants
        // gives indiv 7, one insured per proposal plus dependants. A missing key reads as 0. By
        // value, linked is unused and every column takes the summed premium.
        const double pmeValue = lives ? linked : total;
        const double personal = lives ? total + linked : total;
        if (code == QLatin1String("01"))
            l.pme = pmeValue;
        else if (code == QLatin1String("02"))
            l.indiv = personal;
        else if (code == QLatin1String("05"))
            l.adesao = personal;
        else if (code == QLatin1String("03"))
            l.automovel = total;
        else if (code == QLatin1String("04"))
            l.re = total;
        else if (code == QLatin1String("06"))
            l.consorcio = total;
        else if (code == QLatin1String("07"))
            l.vidas = total;
        else if (code == QLatin1String("08"))
            l.cartao = lives ? 0 : total;
        // Any other code fills no column; the seller still gets a row.
    }
    return lines;
}

// The lock object lives for the whole function and is released by its destructor on every return
// path, so the read-back happens while the lock is still held. In a rebuild, the lines are
// computed before the lock is taken, so the lock is not held while those queries run. For
// TotalsOnly, out.title stays empty.
Result<ProductionReport> generalAbc(Db& db, const GeneralAbcRequest& request)
{
    ProductionReport out;
    CurvaAbcLock lock(db);
    if (request.mode == GeneralAbcRequest::TotalsOnly) {
        TRY(lock.take());
        TRY(recomputeCurvaAbcTotals(db));
    } else {
        auto lines = generalAbcLines(db, request, &out.title);
        if (!lines)
            return lines.error();
        TRY(lock.take());
        // true tells replaceCurvaAbc that this lock is already held, so it does not take it again
        // through its own lock object.
        TRY(replaceCurvaAbc(db, *lines, true));
    }
    auto rows = readCurvaAbc(db);
    if (!rows)
        return rows.error();
    out.rows = std::move(rows.value());
    // Only total and count are accumulated here; the lives field of the report is not filled by
    // this path.
    for (const Row& r : out.rows) {
        out.total += r["total"].toDouble();
        ++out.count;
    }
    return out;
}

} // namespace arvo
