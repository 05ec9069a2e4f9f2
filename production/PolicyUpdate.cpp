#include "production/PolicyUpdate.h"

#include "core/InputHelpers.h"
#include "core/Parameters.h"

#include <QSet>

#include <algorithm>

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

namespace {

/// A PME proposal a policy row may name, with its company's name folded for the match.
struct PolicyCandidate
{
    int code;
    QString proposal;
    int insurer;
    double premium;
    QString insurerName;
};

/// Company names as the database compares them: without case and accents.
QString folded(const QString& text)
{
    return withoutAccents(text).toUpper();
}

/// Every PME proposal a row may match, in code order, with one text of all their company names
/// to search, so a row costs one search instead of a scan of the companies in the database.
struct PolicyCandidates
{
    QList<PolicyCandidate> list;
    QString names;          ///< each folded name followed by a separator
    QList<qsizetype> ends;  ///< where each name's separator sits in `names`

    /// The first proposal, in code order, whose company name contains `company`.
    const PolicyCandidate* find(const QString& company) const
    {
        const qsizetype at = names.indexOf(folded(company));
        if (at < 0)
            return nullptr;
        const auto it = std::lower_bound(ends.begin(), ends.end(), at);
        return it == ends.end() ? nullptr : &list[int(it - ends.begin())];
    }
};

Result<PolicyCandidates> loadCandidates(Db& db)
{
    auto rows = db.select(QStringLiteral(
        "SELECT S.codigo, S.proposta, S.seguradora, S.vlrcomissionado, C.fantasia, F.nome "
        "FROM seguros S JOIN fornecedores V ON V.codigo = S.vendedor "
        "JOIN clientes C ON C.codigo = S.seguradora JOIN produtos P ON P.codigo = S.produto "
        "JOIN seguros_clientes F ON F.codigo = S.segurado "
        "WHERE S.tipo = '01' AND S.produto <> 5 ORDER BY S.codigo"));
    if (!rows)
        return rows.error();
    PolicyCandidates c;
    c.list.reserve(rows->rows.size());
    for (const Row& r : rows->rows) {
        c.list.append({r.value(0).toInt(), r.value(1).toString(), r.value(2).toInt(),
                       r.value(3).toDouble(), r.value(4).toString()});
        c.names += folded(r.value(5).toString());
        c.ends.append(c.names.size());
        c.names += QChar(0x1);
    }
    return c;
}

QString receivableKey(int insurer, const QString& proposal, const QString& policy)
{
    return QString::number(insurer) + QChar(0x1) + proposal + QChar(0x1) + policy;
}

} // namespace

Result<SheetImportRun> importPolicies(Db& db, const Sheet& sheet, const PolicyImportRequest& request)
{
    SheetImportRun run;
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
    auto candidates = loadCandidates(db);
    if (!candidates)
        return candidates.error();
    // The receivables already there, by insurer, proposal and policy: a policy gets its rows once.
    QSet<QString> existing;
    {
        auto rows = db.select(QStringLiteral("SELECT DISTINCT cliente, doc, nf FROM docreceber "
                                             "WHERE nf IS NOT NULL AND nf <> ''"));
        if (!rows)
            return rows.error();
        for (const Row& r : rows->rows)
            existing.insert(receivableKey(r.value(0).toInt(), r.value(1).toString(),
                                          r.value(2).toString()));
    }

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
        const PolicyCandidate* p = candidates->find(company);
        if (!p) {
            run.skip(r, policy, QStringLiteral("nenhuma proposta PME da empresa \"%1\"").arg(company));
            continue;
        }
        const QString key = receivableKey(p->insurer, p->proposal, policy);
        const QList<PolicyReceivable> rows = existing.contains(key)
                                                 ? QList<PolicyReceivable>()
                                                 : policyReceivables(p->insurerName, p->premium, *effective);
        if (auto st = scope.begin(); !st)
            return st.error();
        auto write = [&]() -> Status {
            if (auto st = db.exec(QStringLiteral("UPDATE seguros SET apolice = :a, pgto1a = :p, "
                                                 "efetivacao = :e WHERE codigo = :c"),
                                  {{QStringLiteral("a"), policy},
                                   {QStringLiteral("p"), *firstPayment},
                                   {QStringLiteral("e"), *effective},
                                   {QStringLiteral("c"), p->code}});
                !st)
                return st.error();
            return insertReceivables(db, p->insurer, p->proposal, policy, *effective, rows,
                                     params->contaBanco);
        };
        if (auto st = write(); !st) {
            if (auto undone = scope.undo(); !undone)
                return undone.error();
            run.skip(r, policy, st.error().message);
            continue;
        }
        if (auto st = scope.keep(); !st)
            return st.error();
        if (!rows.isEmpty())
            existing.insert(key);
        run.done(r, policy,
                 QStringLiteral("proposta %1, %2 parcelas a receber")
                     .arg(p->proposal, QString::number(rows.size())));
    }
    reportProgress(request.progress, total, total, QStringLiteral("Dados Importados..."));
    if (request.dryRun)
        return run; // the transaction rolls back
    if (auto st = tx.commit(); !st)
        return st.error();
    return run;
}

} // namespace arvo
