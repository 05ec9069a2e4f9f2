#include "production/AbcCurves.h"

#include "core/InputHelpers.h"

namespace arvo {

AbcClasses abcClasses(const QList<double>& values, AbcCutoffs cutoffs)
{
    AbcClasses out;
    double total = 0;
    for (double v : values)
        total += v;
    double running = 0;
    for (int i = 0; i < values.size(); ++i) {
        running += values[i];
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
    columns << QStringLiteral("acumulado") << QStringLiteral("classe");
    QList<QVariantList> out;
    for (int i = 0; i < rows.size(); ++i)
        out << (QVariantList(rows[i].values()) << classes.cumulative[i] << classes.classes[i]);
    return tableRows(columns, out);
}

namespace {

#define TRY(expr)                                                                                 \
    do {                                                                                          \
        if (auto st_ = (expr); !st_)                                                              \
            return st_.error();                                                                   \
    } while (false)

Result<ProductionReport> ranking(Db& db, const AbcRankingRequest& q, bool pme)
{
    if (!q.period.complete())
        return Error{QStringLiteral("Preencha o Período!"), {}};
    SqlFilter f(db);
    const QString head = pme ? QStringLiteral("Relatório Curva ABC Curva ABC")
                             : QStringLiteral("Relatório Curva ABC Inidividual/Adesão");
    f.title = head + (q.byEffective ? QStringLiteral(" - Efetivados em ")
                                    : QStringLiteral(" - Produção em ")) +
              rangeText(q.period);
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
    const QString key = q.bySeller ? QStringLiteral("S.vendedor") : QStringLiteral("S.produtor");
    const QString name = q.bySeller ? QStringLiteral("F.apelido") : QStringLiteral("F.fantasia");
    const QString lives = pme ? QStringLiteral("coalesce(sum(S.v18),0)+coalesce(sum(S.v23),0)")
                              : QStringLiteral("coalesce(sum(S.vidas),0)");
    const QString sql =
        QStringLiteral("select %1 as vendedor,%2 as fantasia,sum(S.vlrcomissionado) as total,"
                       "%3 as tvidas from seguros S join fornecedores F on %1=F.codigo where ")
            .arg(key, name, lives) +
        f.where() + (pme ? QStringLiteral(" and S.tipo = '01'") : QStringLiteral(" and S.tipo <> '01'")) +
        QStringLiteral(" group by %1,%2 order by total desc,%2").arg(key, name);
    auto rows = db.select(sql, f.params());
    if (!rows)
        return rows.error();
    ProductionReport out;
    out.title = f.title;
    out.rows = std::move(rows.value());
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
    appendNamed(f.title, q.seguradora.trimmed().isEmpty() ? QString() : q.seguradora + mode);
    // The lives ranking compares the seller's branch, the value ranking the proposal's.
    TRY(f.named(lives ? QStringLiteral("F.empresa") : QStringLiteral("S.empresa"),
              NamedRegistry::Branch, q.filial, {}));
    appendNamed(f.title, q.filial.trimmed().isEmpty() ? QString() : q.filial + mode);
    TRY(f.named(QStringLiteral("S.vendedor"), NamedRegistry::Seller, q.vendedor, {}));
    appendNamed(f.title, q.vendedor.trimmed().isEmpty() ? QString() : q.vendedor + mode);
    if (title)
        *title = f.title;

    static const char* codes[] = {"01", "02", "05", "03", "04", "06", "08", "07"};
    QStringList columns;
    QString sql;
    if (!lives) {
        for (const char* c : codes)
            columns << QStringLiteral("sum(case when S.tipo = '%1' then coalesce(S.vlrcomissionado,0) "
                                      "else 0 end)")
                           .arg(QLatin1String(c));
        sql = QStringLiteral("select S.vendedor,") + columns.join(QLatin1Char(',')) +
              QStringLiteral(" from seguros S where S.codigo <> 0 and ");
    } else {
        // Lives per proposal: PME its holders and dependants, individual and adhesion the
        // insured and the dependants, the other lines 1, credit card 0.
        const QString dependants = QStringLiteral(
            "(select count(*) from seguros_idterceiros T where T.seguro=S.codigo)");
        const QString holders = QStringLiteral(
            "(select count(*) from seguros_idclientes H where H.seguro=S.codigo)");
        const QStringList expr = {holders + QLatin1Char('+') + dependants,
                                  dependants + QStringLiteral("+1"),
                                  dependants + QStringLiteral("+1"),
                                  QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                                  QStringLiteral("0"), QStringLiteral("1")};
        for (int i = 0; i < 8; ++i)
            columns << QStringLiteral("sum(case when S.tipo = '%1' then %2 else 0 end)")
                           .arg(QLatin1String(codes[i]), expr[i]);
        sql = QStringLiteral("select S.vendedor,") + columns.join(QLatin1Char(',')) +
              QStringLiteral(" from seguros S join fornecedores F on S.vendedor=F.codigo where ");
    }
    sql += f.where() + QStringLiteral(" group by S.vendedor");
    auto rows = db.select(sql, f.params());
    if (!rows)
        return rows.error();
    QList<CurvaAbcLine> lines;
    lines.reserve(rows->size());
    for (const Row& r : rows.value()) {
        CurvaAbcLine l;
        l.vendedor = r.value(0).toInt();
        l.pme = r.value(1).toDouble();
        l.indiv = r.value(2).toDouble();
        l.adesao = r.value(3).toDouble();
        l.automovel = r.value(4).toDouble();
        l.re = r.value(5).toDouble();
        l.consorcio = r.value(6).toDouble();
        l.cartao = r.value(7).toDouble();
        l.vidas = r.value(8).toDouble();
        lines << l;
    }
    return lines;
}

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
        TRY(replaceCurvaAbc(db, *lines, true));
    }
    auto rows = readCurvaAbc(db);
    if (!rows)
        return rows.error();
    out.rows = std::move(rows.value());
    for (const Row& r : out.rows) {
        out.total += r["total"].toDouble();
        ++out.count;
    }
    return out;
}

} // namespace arvo
