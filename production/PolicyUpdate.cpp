#include "production/PolicyUpdate.h"

#include "core/InputHelpers.h"
#include "core/Parameters.h"

#include <QHash>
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

/// The rule of `insurer`, its trade name compared exactly; none for an insurer without one.
const InsurerRule* ruleOf(const QString& insurer)
{
    for (const InsurerRule& rule : insurerRules()) {
        if (rule.name == insurer)
            return &rule;
    }
    return nullptr;
}

} // namespace

// receivablesFromPolicies makes the same rows in SQL: a change here goes there too.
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
    const InsurerRule* rule = ruleOf(insurer);
    for (int n = 1; rule && n <= rule->count; ++n) {
        PolicyReceivable r;
        r.parc = n;
        r.vencto = policyDueDate(effective, n);
        r.valor = premium;
        r.received = n == 1;
        r.liquido = n < rule->laterFrom ? premium : premium * rule->laterShare;
        rows.append(r);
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

/// A policy row read and matched, waiting to be written with its chunk.
struct PolicyWrite
{
    qsizetype outcome; ///< its place in the run's rows
    QString policy;
    QDate firstPayment;
    QDate effective;
    const PolicyCandidate* proposal;
    qsizetype receivables = 0; ///< how many its write created
    bool failed = false;
};

/// Adds to `existing` the keys of the receivables already written for the policies of `writes`.
Status loadExisting(Db& db, const QList<PolicyWrite>& writes, QSet<QString>& existing)
{
    if (writes.isEmpty())
        return {};
    QSet<int> insurers;
    QSet<QString> policies;
    for (const PolicyWrite& w : writes) {
        insurers.insert(w.proposal->insurer);
        policies.insert(w.policy);
    }
    QStringList insurerList;
    for (int insurer : insurers)
        insurerList << QString::number(insurer);
    QStringList policyList;
    for (const QString& policy : policies)
        policyList << db.quote(policy);
    // The keys are compared exactly here, as the server may take two spellings for one.
    auto rows = db.select(QStringLiteral("SELECT DISTINCT cliente, doc, nf FROM docreceber WHERE cliente IN (") +
                          insurerList.join(QLatin1Char(',')) + QStringLiteral(") AND nf IN (") +
                          policyList.join(QLatin1Char(',')) + QLatin1Char(')'));
    if (!rows)
        return rows.error();
    for (const Row& r : rows->rows)
        existing.insert(receivableKey(r.value(0).toInt(), r.value(1).toString(), r.value(2).toString()));
    return {};
}

/// policyReceivables and policyDueDate in SQL over the policies of a chunk, `policies` (W: k its
/// order, c insurer, a policy, d proposal, e effective date, v premium, l the later installments'
/// amount, f the first of them, m how many), so the server makes the rows instead of reading
/// each one from the statement. A due date whose day the month lacks comes out as the month's
/// last day and is set to the 28th.
QString receivablesFromPolicies(const QString& account, const QString& policies, const QString& numbers)
{
    const QString due = QStringLiteral("e + INTERVAL (N.n - 1) MONTH");
    return QStringLiteral("INSERT INTO docreceber (cliente, tipo, nf, doc, emissao, vencto, valor, liquido, "
                          "parc, valorpago, conta, pgto) SELECT c, 'OU', a, d, e, due, v, IF(n < f, v, l), n, "
                          "IF(n = 1, v, NULL), IF(n = 1, ") +
           account + QStringLiteral(", NULL), IF(n = 1, due, NULL) FROM (SELECT W.*, N.n, IF(DAY(") + due +
           QStringLiteral(") = DAY(e), ") + due + QStringLiteral(", ") + due + QStringLiteral(" - INTERVAL (DAY(") +
           due + QStringLiteral(") - 28) DAY) AS due FROM (") + policies + QStringLiteral(") W JOIN (") + numbers +
           QStringLiteral(") N ON N.n <= W.m) R ORDER BY k, n");
}

/// The installment numbers 1 to the longest rule's count, as a derived table.
const QString& installmentNumbers()
{
    static const QString numbers = [] {
        int most = 0;
        for (const InsurerRule& rule : insurerRules())
            most = std::max(most, rule.count);
        QStringList n;
        for (int i = 1; i <= most; ++i)
            n << QString::number(i);
        return QStringLiteral("SELECT ") + n.join(QStringLiteral(" AS n UNION ALL SELECT ")) +
               QStringLiteral(" AS n");
    }();
    return numbers;
}

/// Writes the policy number and dates of writes [from, to) into their proposals and creates each
/// policy's receivables once, in two statements. `existing` learns the new keys only when both
/// succeeded.
Status writePolicies(Db& db, QList<PolicyWrite>& writes, qsizetype from, qsizetype to,
                     QSet<QString>& existing, const QString& bankAccount)
{
    QSet<QString> created;
    // A proposal several rows name ends with the last row's policy, as if written one by one.
    QHash<int, qsizetype> last;
    QString policies;
    for (qsizetype i = from; i < to; ++i) {
        PolicyWrite& w = writes[i];
        const PolicyCandidate& p = *w.proposal;
        last.insert(p.code, i);
        w.receivables = 0;
        const QString key = receivableKey(p.insurer, p.proposal, w.policy);
        const InsurerRule* rule = ruleOf(p.insurerName);
        if (!rule || existing.contains(key) || created.contains(key))
            continue;
        created.insert(key);
        w.receivables = rule->count;
        // Amounts as policyReceivables makes them, written with their cents.
        policies += policies.isEmpty() ? QStringLiteral("SELECT ") : QStringLiteral(" UNION ALL SELECT ");
        policies += QString::number(i) + QStringLiteral(" AS k, ") + QString::number(p.insurer) +
                    QStringLiteral(" AS c, ") + db.quote(w.policy) + QStringLiteral(" AS a, ") +
                    db.quote(p.proposal) + QStringLiteral(" AS d, DATE") + db.quote(w.effective) +
                    QStringLiteral(" AS e, ") + QString::number(p.premium, 'f', 2) + QStringLiteral(" AS v, ") +
                    QString::number(p.premium * rule->laterShare, 'f', 2) + QStringLiteral(" AS l, ") +
                    QString::number(rule->laterFrom) + QStringLiteral(" AS f, ") +
                    QString::number(rule->count) + QStringLiteral(" AS m");
    }

    QString proposals;
    for (qsizetype i = from; i < to; ++i) {
        const PolicyWrite& w = writes[i];
        if (last.value(w.proposal->code) != i)
            continue;
        proposals += (proposals.isEmpty() ? QStringLiteral("SELECT ") : QStringLiteral(" UNION ALL SELECT ")) +
                     QString::number(w.proposal->code) + QStringLiteral(" AS c, ") + db.quote(w.policy) +
                     QStringLiteral(" AS a, ") + db.quote(w.firstPayment) + QStringLiteral(" AS p, ") +
                     db.quote(w.effective) + QStringLiteral(" AS e");
    }
    if (auto st = db.exec(QStringLiteral("UPDATE seguros S JOIN (") + proposals +
                          QStringLiteral(") W ON W.c = S.codigo SET S.apolice = W.a, S.pgto1a = W.p, "
                                         "S.efetivacao = W.e"));
        !st)
        return st.error();
    if (!policies.isEmpty()) {
        if (auto st = db.exec(receivablesFromPolicies(db.quote(bankAccount.left(5)), policies,
                                                      installmentNumbers()));
            !st)
            return st.error();
    }
    existing.unite(created);
    return {};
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

    int last = kFirstDataRow;
    while (!sheet.text(last, 1).trimmed().isEmpty())
        ++last;
    const int total = last - kFirstDataRow;
    for (int chunk = kFirstDataRow; chunk < last; chunk += kImportChunkRows) {
        QList<PolicyWrite> writes;
        for (int r = chunk; r < std::min(last, chunk + kImportChunkRows); ++r) {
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
            writes.append({run.pending(r, policy), policy, *firstPayment, *effective, p});
        }
        if (auto st = loadExisting(db, writes, existing); !st)
            return st.error();
        auto write = [&](qsizetype from, qsizetype to) {
            return writePolicies(db, writes, from, to, existing, params->contaBanco);
        };
        auto failed = [&](qsizetype i, const Error& error) {
            writes[i].failed = true;
            run.markSkipped(writes[i].outcome, error.message);
        };
        if (!writes.isEmpty()) {
            if (auto st = writeChunk(db, 0, writes.size(), write, failed); !st)
                return st.error();
        }
        for (const PolicyWrite& w : writes) {
            if (!w.failed)
                run.markDone(w.outcome, QStringLiteral("proposta %1, %2 parcelas a receber")
                                            .arg(w.proposal->proposal, QString::number(w.receivables)));
        }
    }
    reportProgress(request.progress, total, total, QStringLiteral("Dados Importados..."));
    if (request.dryRun)
        return run; // the transaction rolls back
    if (auto st = tx.commit(); !st)
        return st.error();
    return run;
}

} // namespace arvo
