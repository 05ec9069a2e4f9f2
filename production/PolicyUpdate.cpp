#include "production/PolicyUpdate.h"

#include "core/Parameters.h"

namespace arvo {

namespace {

struct InsurerRule
{
    QString name;
    int count;
    double laterShare;   ///< share of the premium from `laterFrom` on
    int laterFrom;
};

const QList<InsurerRule>& insurerRules()
{
    static const QList<InsurerRule> rules = {
        {QStringLiteral("BRADESCO"), 65, 0.02, 4},
        {QStringLiteral("SULAMÉRICA"), 65, 0.05, 4},
        {QStringLiteral("AMIL"), 4, 0.7, 2},
    };
    return rules;
}

constexpr int kFirstDataRow = 4;

Status insertReceivables(Db& db, int insurer, const QString& proposal, const QString& policy,
                         const QDate& effective, const QList<PolicyReceivable>& rows,
                         const QString& bankAccount)
{
    if (rows.isEmpty())
        return {};
    QStringList values;
    values.reserve(rows.size());
    const QString common = QStringLiteral("%1, 'OU', %2, %3, %4")
                               .arg(QString::number(insurer), db.quote(policy), db.quote(proposal),
                                    db.quote(effective));
    for (const PolicyReceivable& r : rows) {
        values << QStringLiteral("(%1, %2, %3, %4, %5, %6, %7, %8)")
                      .arg(common, db.quote(r.vencto), QString::number(r.valor, 'f', 2),
                           QString::number(r.liquido, 'f', 2), QString::number(r.parc),
                           r.received ? QString::number(r.valor, 'f', 2) : QStringLiteral("NULL"),
                           r.received ? db.quote(bankAccount.left(5)) : QStringLiteral("NULL"),
                           r.received ? db.quote(r.vencto) : QStringLiteral("NULL"));
    }
    return statusOf(db.exec(QStringLiteral("INSERT INTO docreceber (cliente, tipo, nf, doc, emissao, "
                                           "vencto, valor, liquido, parc, valorpago, conta, pgto) "
                                           "VALUES ") +
                            values.join(QStringLiteral(", "))));
}

} // namespace

QDate policyDueDate(const QDate& effective, int n)
{
    const QDate month = QDate(effective.year(), effective.month(), 1).addMonths(n - 1);
    const QDate due(month.year(), month.month(), effective.day());
    return due.isValid() ? due : QDate(month.year(), month.month(), 28);
}

QList<PolicyReceivable> policyReceivables(const QString& insurer, double premium,
                                          const QDate& effective)
{
    QList<PolicyReceivable> rows;
    for (const InsurerRule& rule : insurerRules()) {
        if (rule.name != insurer)
            continue;
        for (int n = 1; n <= rule.count; ++n) {
            PolicyReceivable r;
            r.parc = n;
            r.vencto = policyDueDate(effective, n);
            r.valor = premium;
            r.received = n == 1;
            r.liquido = n < rule.laterFrom ? premium : premium * rule.laterShare;
            rows.append(r);
        }
    }
    return rows;
}

Result<ImportRun> importPolicies(Db& db, const Sheet& sheet, const PolicyImportRequest& request)
{
    ImportRun run;
    run.dryRun = request.dryRun;
    auto params = loadParameters(db);
    if (!params)
        return params.error();

    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    // Empty policy numbers of PME proposals become NULL, as before every policy update.
    if (auto st = db.exec(QStringLiteral("UPDATE seguros SET apolice = NULL WHERE tipo = '01' AND "
                                         "apolice = ''"));
        !st)
        return st.error();

    int last = kFirstDataRow;
    while (!sheet.text(last, 1).trimmed().isEmpty())
        ++last;
    const int total = last - kFirstDataRow;
    RowSavepoint scope(db);
    for (int r = kFirstDataRow; r < last; ++r) {
        const QString policy = sheet.text(r, 3).trimmed();
        const QString company = sheet.text(r, 4).trimmed();
        reportProgress(request.progress, r - kFirstDataRow, total,
                       QStringLiteral("Aguarde...Lendo Apólice: ") + policy);
        if (policy.isEmpty()) {
            run.skip(r, company, QStringLiteral("sem número de apólice"));
            continue;
        }
        if (policy.size() > 20) {
            run.skip(r, policy, QStringLiteral("número de apólice com mais de 20 caracteres"));
            continue;
        }
        if (company.isEmpty()) {
            // An empty name would match every PME proposal.
            run.skip(r, policy, QStringLiteral("sem nome de empresa"));
            continue;
        }
        const auto firstPayment = sheet.date(r, 7);
        const auto effective = sheet.date(r, 8);
        if (!firstPayment || !effective) {
            run.skip(r, policy,
                     QStringLiteral("data inválida na coluna %1: \"%2\"")
                         .arg(!firstPayment ? QStringLiteral("7") : QStringLiteral("8"),
                              sheet.text(r, !firstPayment ? 7 : 8)));
            continue;
        }
        auto found = db.selectOne(
            QStringLiteral("SELECT S.codigo, S.proposta, S.seguradora, S.vlrcomissionado, C.fantasia "
                           "FROM seguros S JOIN fornecedores V ON V.codigo = S.vendedor "
                           "JOIN clientes C ON C.codigo = S.seguradora "
                           "JOIN produtos P ON P.codigo = S.produto "
                           "JOIN seguros_clientes F ON F.codigo = S.segurado "
                           "WHERE F.nome LIKE CONCAT('%', :nome, '%') AND S.tipo = '01' "
                           "AND S.produto <> 5 ORDER BY S.codigo LIMIT 1"),
            {{QStringLiteral("nome"), QString(company).replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                                          .replace(QLatin1Char('%'), QLatin1String("\\%"))
                                          .replace(QLatin1Char('_'), QLatin1String("\\_"))}});
        if (!found)
            return found.error();
        if (!found->has_value()) {
            run.skip(r, policy, QStringLiteral("nenhuma proposta PME da empresa \"%1\"").arg(company));
            continue;
        }
        const Row& p = **found;
        const int code = p.value(0).toInt();
        const QString proposal = p.value(1).toString();
        const int insurer = p.value(2).toInt();
        const double premium = p.value(3).toDouble();
        const QString insurerName = p.value(4).toString();

        if (auto st = scope.begin(); !st)
            return st.error();
        auto write = [&]() -> Result<int> {
            if (auto st = db.exec(QStringLiteral("UPDATE seguros SET apolice = :a, pgto1a = :p, "
                                                 "efetivacao = :e WHERE codigo = :c"),
                                  {{QStringLiteral("a"), policy},
                                   {QStringLiteral("p"), *firstPayment},
                                   {QStringLiteral("e"), *effective},
                                   {QStringLiteral("c"), code}});
                !st)
                return st.error();
            auto existing = db.scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE cliente = "
                                                     ":c AND doc = :d AND nf = :n"),
                                      {{QStringLiteral("c"), insurer},
                                       {QStringLiteral("d"), proposal},
                                       {QStringLiteral("n"), policy}});
            if (!existing)
                return existing.error();
            if (existing->toInt() > 0)
                return 0;
            const QList<PolicyReceivable> rows = policyReceivables(insurerName, premium, *effective);
            if (auto st = insertReceivables(db, insurer, proposal, policy, *effective, rows,
                                            params->contaBanco);
                !st)
                return st.error();
            return int(rows.size());
        };
        auto written = write();
        if (!written) {
            if (auto st = scope.undo(); !st)
                return st.error();
            run.skip(r, policy, written.error().message);
            continue;
        }
        if (auto st = scope.keep(); !st)
            return st.error();
        run.done(r, policy,
                 QStringLiteral("proposta %1, %2 parcelas a receber").arg(proposal, QString::number(*written)));
    }
    reportProgress(request.progress, total, total, QStringLiteral("Dados Importados..."));
    if (request.dryRun)
        return run; // the transaction rolls back
    if (auto st = tx.commit(); !st)
        return st.error();
    return run;
}

} // namespace arvo
