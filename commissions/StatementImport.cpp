#include "commissions/StatementImport.h"
#include "commissions/ImportHistory.h"
#include "commissions/ProductionCharge.h"
#include "commissions/RetornoLock.h"
#include "commissions/StatementLayouts.h"

#include "core/Audit.h"

#include <QFileInfo>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <optional>
#include <tuple>

namespace arvo {

namespace {

struct Group
{
    QString key;
    int installment = 0;
    double base = 0;
    double paid = 0;
    int retornoCode = 0; ///< the group's first line: where its outcome is stored
    QDate paymentDate;
    bool negative = false; ///< its lines have a negative base or paid amount
};

/// Groups that look for no proposal: no installment, or a chargeback.
bool writesNothing(const Group& g)
{
    return g.installment < 1 || g.negative;
}

struct Proposal
{
    int code = 0;
    QString tipo;
    int insured = 0;
    double com[6] = {0, 0, 0, 0, 0, 0};
    int pagarvital = 0;
    QString number;   ///< proposta
    QString contract; ///< contrato
    int insurer = 0;
    int seller = 0;
    int producer = 0;
    QDate effective;
    QString sellerNick;
    QString insuredName;
    int producerPagarvital = 0;
    int producerDebencargos = 0;
    QString producerState;
    double insurerTaxaInd = 0;
};

/// A credit the layout's rule gives a group.
struct Credit
{
    double rate = 0;     ///< comissao, percent
    double premio = 0;   ///< the base written with it
    double amount = 0;   ///< credito, reais
    double discount = 0; ///< desconto, reais
    double auditValue = 0;
};

/// What one group wrote; added to the outcome only once its transaction committed.
struct GroupResult
{
    QString marker;
    int credits = 0;
    int charges = 0;
    int receivablesWritten = 0;
    int receivablesSettled = 0;
};

struct Run
{
    Db& db;
    const StatementImportRequest& req;
    const CommissionRules& rules;
    QString fileName; ///< the file's name, as docorigem and the audit name it
    QString origin;   ///< docorigem: first 50 characters of the file name
    QDate today;
    QString time;
    ImportRecorder& history; ///< records every write of the run
};

const char* kProposalColumns =
    "S.codigo, S.tipo, S.segurado, S.com1, S.com2, S.com3, S.com4, S.com5, S.com6, "
    "S.pagarvital, S.proposta, S.contrato, S.seguradora, S.vendedor, S.produtor, S.efetivacao, "
    "V.apelido, F.nome AS nomesegurado, PR.pagarvital AS prod_pagarvital, "
    "PR.debencargos AS prod_debencargos, PR.estado AS prod_estado, C.taxaInd ";
const char* kProposalJoins =
    "JOIN fornecedores V ON S.vendedor = V.codigo "
    "JOIN clientes C ON S.seguradora = C.codigo JOIN produtos P ON S.produto = P.codigo "
    "JOIN seguros_clientes F ON S.segurado = F.codigo "
    "LEFT JOIN fornecedores PR ON PR.codigo = S.produtor ";

/// A value written into SQL text. Statements of a chunk carry hundreds of rows, so values are
/// escaped by the driver rather than bound one by one; null texts and dates stay NULL, as a
/// bound value would.
QString lit(const Db& db, const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QDate && !value.toDate().isValid())
        return QStringLiteral("NULL");
    return db.quote(value);
}

QString likePrefix(const QString& key)
{
    QString k = key;
    k.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    k.replace(QLatin1Char('%'), QLatin1String("\\%"));
    k.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return k + QLatin1Char('%');
}

/// The layout's proposal condition for one statement key.
QString matchCondition(const Run& run, const QString& key)
{
    const QString k = lit(run.db, key);
    const QString insurer = QString::number(run.req.insurer);
    switch (run.req.layout.match) {
    case ProposalMatch::AdministratorProposal:
        return QStringLiteral("S.administradora = %1 AND S.proposta = %2")
            .arg(QString::number(run.req.administrator), k);
    case ProposalMatch::InsurerContract:
        return QStringLiteral("S.seguradora = %1 AND S.contrato = %2").arg(insurer, k);
    case ProposalMatch::InsurerProposalOrContract:
        return QStringLiteral("S.seguradora = %1 AND (S.proposta = %2 OR S.contrato = %2)")
            .arg(insurer, k);
    case ProposalMatch::InsurerPrefix: {
        const QString p = lit(run.db, likePrefix(key));
        return QStringLiteral("S.seguradora = %1 AND (S.proposta LIKE %2 OR S.contrato LIKE %2)")
            .arg(insurer, p);
    }
    case ProposalMatch::AnyInsurerProposal:
        return QStringLiteral("S.proposta = ") + k;
    }
    return QStringLiteral("S.proposta = ") + k;
}

Proposal proposalFrom(const Row& r)
{
    Proposal s;
    s.code = r["codigo"].toInt();
    s.tipo = r["tipo"].toString();
    s.insured = r["segurado"].toInt();
    for (int i = 0; i < 6; ++i)
        s.com[i] = r[QStringLiteral("com%1").arg(i + 1)].toDouble();
    s.pagarvital = r["pagarvital"].toInt();
    s.number = r["proposta"].toString();
    s.contract = r["contrato"].toString();
    s.insurer = r["seguradora"].toInt();
    s.seller = r["vendedor"].toInt();
    s.producer = r["produtor"].toInt();
    s.effective = r["efetivacao"].toDate();
    s.sellerNick = r["apelido"].toString();
    s.insuredName = r["nomesegurado"].toString();
    s.producerPagarvital = r["prod_pagarvital"].toInt();
    s.producerDebencargos = r["prod_debencargos"].toInt();
    s.producerState = r["prod_estado"].toString();
    s.insurerTaxaInd = r["taxaInd"].toDouble();
    return s;
}

/// Work tables of the import's connection: the keys of a chunk, and the receivables its groups
/// replace or settle (g: the group). Their columns are copied from retorno and docreceber, so
/// they compare as those do.
class WorkTables
{
public:
    explicit WorkTables(Db& db) : m_db(db) {}
    ~WorkTables()
    {
        if (m_made)
            (void)m_db.execRaw(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS arvo_import_keys, "
                                              "arvo_import_receivables"));
    }
    WorkTables(const WorkTables&) = delete;
    WorkTables& operator=(const WorkTables&) = delete;

    Status make()
    {
        for (const char* sql :
             {"DROP TEMPORARY TABLE IF EXISTS arvo_import_keys, arvo_import_receivables",
              "CREATE TEMPORARY TABLE arvo_import_keys (PRIMARY KEY (g)) ENGINE=MEMORY "
              "SELECT codigo AS g, apolice AS k FROM retorno WHERE 0",
              "CREATE TEMPORARY TABLE arvo_import_receivables ENGINE=MEMORY "
              "SELECT cod AS g, cliente AS c, parc AS n, doc AS kd, nf AS kn FROM docreceber "
              "WHERE 0"}) {
            if (auto st = m_db.execRaw(QString::fromLatin1(sql)); !st)
                return st;
            m_made = true;
        }
        return {};
    }

private:
    Db& m_db;
    bool m_made = false;
};

/// Empties a work table and fills it with these rows.
Status fillWorkTable(Db& db, const QString& table, const QStringList& rows)
{
    if (auto st = db.execRaw(QStringLiteral("DELETE FROM ") + table); !st)
        return st;
    if (rows.isEmpty())
        return {};
    return db.execRaw(QStringLiteral("INSERT INTO %1 VALUES ").arg(table) +
                      rows.join(QLatin1Char(',')));
}

/// The proposal of every group from `from` to `to`, as each group's own query would find it
/// (several proposals: the first one, always the same), with one join over the chunk's keys.
Result<QList<std::optional<Proposal>>> findProposals(Run& run, const QList<Group>& groups,
                                                     qsizetype from, qsizetype to)
{
    QList<std::optional<Proposal>> found(to - from);
    QStringList keys;
    QStringList parts;
    for (qsizetype i = from; i < to; ++i) {
        if (writesNothing(groups[i]))
            continue;
        keys << QStringLiteral("(%1,%2)").arg(i - from).arg(lit(run.db, groups[i].key));
        // A prefix cannot be joined on an index: that layout keeps a query per group, sent
        // together.
        if (run.req.layout.match == ProposalMatch::InsurerPrefix)
            parts << QStringLiteral("(SELECT %1 AS g, ").arg(i - from) +
                         QString::fromLatin1(kProposalColumns) + QStringLiteral("FROM seguros S ") +
                         QString::fromLatin1(kProposalJoins) + QStringLiteral("WHERE ") +
                         matchCondition(run, groups[i].key) +
                         QStringLiteral(" ORDER BY S.codigo LIMIT 1)");
    }
    if (keys.isEmpty())
        return found;
    if (run.req.layout.match != ProposalMatch::InsurerPrefix) {
        if (auto st = fillWorkTable(run.db, QStringLiteral("arvo_import_keys"), keys); !st)
            return st.error();
        QString filter;
        QStringList columns{QStringLiteral("proposta")};
        switch (run.req.layout.match) {
        case ProposalMatch::AdministratorProposal:
            filter = QStringLiteral("S.administradora = ") + QString::number(run.req.administrator);
            break;
        case ProposalMatch::InsurerContract:
            filter = QStringLiteral("S.seguradora = ") + QString::number(run.req.insurer);
            columns = {QStringLiteral("contrato")};
            break;
        case ProposalMatch::InsurerProposalOrContract:
            filter = QStringLiteral("S.seguradora = ") + QString::number(run.req.insurer);
            columns << QStringLiteral("contrato");
            break;
        case ProposalMatch::InsurerPrefix:
        case ProposalMatch::AnyInsurerProposal:
            filter = QStringLiteral("1");
            break;
        }
        for (const QString& column : columns)
            // The chunk's keys drive the join, whatever the statistics of seguros say.
            parts << QStringLiteral("SELECT STRAIGHT_JOIN T.g, ") + QString::fromLatin1(kProposalColumns) +
                         QStringLiteral("FROM arvo_import_keys T JOIN seguros S ON S.%1 = T.k ")
                             .arg(column) +
                         QString::fromLatin1(kProposalJoins) + QStringLiteral("WHERE ") + filter;
    }
    auto rows = run.db.select(parts.join(QStringLiteral(" UNION ALL ")));
    if (!rows)
        return rows.error();
    for (const Row& r : *rows) {
        std::optional<Proposal>& slot = found[r["g"].toInt()];
        const int code = r["codigo"].toInt();
        if (!slot || code < slot->code)
            slot = proposalFrom(r);
    }
    return found;
}

bool effectiveBefore(const Proposal& s, const QDate& cutoff)
{
    return s.effective.isValid() && s.effective > QDate(1899, 12, 30) && s.effective < cutoff;
}

Credit fromRate(double rate, const Group& g)
{
    Credit c;
    c.rate = rate;
    c.premio = g.base;
    c.amount = g.base * rate / 100;
    c.auditValue = g.base;
    return c;
}

/// The credit the layout's rule gives this installment, or nothing: the proposal's rate where
/// the layout's installment limits give it, and the rules kept in code for some layouts.
std::optional<Credit> eligibleCredit(const Run& run, const Proposal& s, const Group& g)
{
    const int n = g.installment;
    const CommissionRules& rules = run.rules;
    const auto com = layoutRate(run.req.layout, s.tipo, s.com, n);
    switch (run.req.layout.id) {
    case LayoutId::Affix:
        if (s.insurer == rules.affixInsurerHigh && n == 1)
            return fromRate(50, g);
        if (s.insurer == rules.affixInsurerHigh && n == 2)
            return fromRate(10, g);
        if (s.insurer == rules.affixInsurerMiddle && n == 1)
            return fromRate(30, g);
        if (s.insurer == rules.affixInsurerLow && n == 1)
            return fromRate(20, g);
        return std::nullopt;
    case LayoutId::Unihosp: {
        if (!com)
            return std::nullopt;
        Credit c;
        c.rate = *com;
        c.premio = g.base;
        if (n == 2 && s.tipo != QLatin1String("01") && s.insurerTaxaInd > 0)
            c.discount = s.insurerTaxaInd;
        c.amount = g.paid * *com / 100 - c.discount;
        c.auditValue = g.paid;
        return c;
    }
    case LayoutId::HumanaNew:
    case LayoutId::HumanaOld:
        if (com)
            return fromRate(*com, g);
        if (n > 5 && s.producerPagarvital > 0 && s.pagarvital > 0 &&
            effectiveBefore(s, rules.humanaLifetimeBefore))
            return fromRate(1.5, g);
        return std::nullopt;
    case LayoutId::Geap:
        if (com)
            return fromRate(*com, g);
        if (n > 2 && s.producerPagarvital > 0 && s.producer == rules.geapLifetimeProducer)
            return fromRate(2, g);
        return std::nullopt;
    case LayoutId::SulAmerica:
        if (n > 5 && effectiveBefore(s, rules.sulAmericaLifetimeBefore))
            return fromRate(1.5, g);
        break;
    case LayoutId::Qualicorp:
    case LayoutId::Hapvida:
    case LayoutId::Medplan:
    case LayoutId::MultiInsurer:
    case LayoutId::Custom:
        break;
    }
    if (com)
        return fromRate(*com, g);
    return std::nullopt;
}

/// A conta_produtor row as far as the import's checks look at it.
struct LedgerKey
{
    int producao = 0;
    int parcelas = 0;
    std::optional<int> seguradora;
    std::optional<int> repasse;
    bool charge = false; ///< historico is the production charge's
};

std::optional<int> intOrNothing(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

/// The ledger rows of a chunk's proposals as the chunk began, plus the rows the chunk writes as
/// it goes: each group sees the credits of the groups before it, as if each had committed alone.
class LedgerView
{
public:
    /// Reads the rows of these proposals and installments with a locking read, so that a credit
    /// another seat is writing for them is waited for and seen before ours is decided.
    Status load(Run& run, const QList<Group>& groups, qsizetype from,
                const QList<std::optional<Proposal>>& proposals)
    {
        QSet<int> codes;
        QSet<int> installments;
        for (qsizetype i = 0; i < proposals.size(); ++i) {
            if (!proposals[i])
                continue;
            codes.insert(proposals[i]->code);
            installments.insert(groups[from + i].installment);
        }
        if (codes.isEmpty())
            return {};
        auto rows = run.db.select(
            QStringLiteral("SELECT producao, parcelas, seguradora, repasse, historico = "
                           "'Encargos de produção' AS is_charge FROM conta_produtor "
                           "FORCE INDEX (ix_conta_produtor_producao) WHERE "
                           "producao IN (%1) AND parcelas IN (%2) FOR UPDATE")
                .arg(join(codes), join(installments)));
        if (!rows)
            return rows.error();
        for (const Row& r : *rows)
            add({r.value(0).toInt(), r.value(1).toInt(), intOrNothing(r.value(2)),
                 intOrNothing(r.value(3)), r.value(4).toInt() == 1});
        return {};
    }

    /// Whether a row of this proposal and installment exists with these values where given.
    bool has(int producao, int parcelas, std::optional<int> seguradora, std::optional<int> repasse,
             bool charge) const
    {
        for (auto it = m_rows.constFind(id(producao, parcelas)); it != m_rows.cend() &&
                                                                   it.key() == id(producao, parcelas);
             ++it) {
            const LedgerKey& k = *it;
            if (seguradora && k.seguradora != seguradora)
                continue;
            if (repasse && k.repasse != repasse)
                continue;
            if (charge && !k.charge)
                continue;
            return true;
        }
        return false;
    }

    void add(const LedgerKey& k) { m_rows.insert(id(k.producao, k.parcelas), k); }

private:
    static qint64 id(int producao, int parcelas)
    {
        return (qint64(producao) << 32) | quint32(parcelas);
    }
    static QString join(const QSet<int>& values)
    {
        QStringList list;
        for (int v : values)
            list << QString::number(v);
        return list.join(QLatin1Char(','));
    }

    QMultiHash<qint64, LedgerKey> m_rows;
};

/// Which receivable columns the layout compares the statement key with: doc, nf.
std::pair<bool, bool> receivableColumns(const Run& run, const Proposal& s)
{
    switch (run.req.layout.receivableKey) {
    case ReceivableKey::Doc:
        return {true, false};
    case ReceivableKey::Nf:
        return {false, true};
    case ReceivableKey::DocOrNf:
        return {true, true};
    case ReceivableKey::NfForPmeElseDoc:
        return s.tipo == QLatin1String("01") ? std::pair{false, true} : std::pair{true, false};
    }
    return {true, false};
}

/// Where a chunk must end so that no group's receivable could be one an earlier group of the
/// same chunk writes: those groups are left to the next chunk, which sees that write.
qsizetype chunkEnd(const Run& run, const QList<Group>& groups, qsizetype from,
                   const QList<std::optional<Proposal>>& proposals)
{
    QSet<QString> written;
    for (qsizetype i = 0; i < proposals.size(); ++i) {
        if (!proposals[i])
            continue;
        const Proposal& s = *proposals[i];
        const Group& g = groups[from + i];
        const QString at = QStringLiteral("%1|%2|").arg(s.insurer).arg(g.installment);
        const auto [doc, nf] = receivableColumns(run, s);
        const QString k = looseKey(g.key);
        if ((doc && written.contains(at + QStringLiteral("D") + k)) ||
            (nf && written.contains(at + QStringLiteral("N") + k)))
            return from + i;
        written.insert(at + QStringLiteral("D") + looseKey(s.number.left(20)));
        written.insert(at + QStringLiteral("N") + looseKey(g.key.left(20)));
    }
    return from + proposals.size();
}

/// The group's row of arvo_import_receivables: its receivable by insurer, installment and the
/// layout's key columns (a column the layout does not compare stays NULL and matches nothing).
QString receivableKeyRow(const Run& run, const Proposal& s, const Group& g, qsizetype index)
{
    const auto [doc, nf] = receivableColumns(run, s);
    const QString k = lit(run.db, g.key);
    return QLatin1Char('(') + QString::number(index) + QLatin1Char(',') +
           QString::number(s.insurer) + QLatin1Char(',') + QString::number(g.installment) +
           QLatin1Char(',') + (doc ? k : QStringLiteral("NULL")) + QLatin1Char(',') +
           (nf ? k : QStringLiteral("NULL")) + QLatin1Char(')');
}

/// The first receivable (its cod) of each group, for the layouts that settle the one they
/// find: one join of the chunk's keys per key column.
Result<QList<std::optional<int>>> findReceivables(Run& run, const QList<Group>& groups,
                                                  qsizetype from,
                                                  const QList<std::optional<Proposal>>& proposals)
{
    QList<std::optional<int>> found(proposals.size());
    QStringList keys;
    for (qsizetype i = 0; i < proposals.size(); ++i) {
        if (proposals[i])
            keys << receivableKeyRow(run, *proposals[i], groups[from + i], i);
    }
    if (keys.isEmpty())
        return found;
    if (auto st = fillWorkTable(run.db, QStringLiteral("arvo_import_receivables"), keys); !st)
        return st.error();
    auto rows = run.db.select(QStringLiteral(
        "SELECT R.g, MIN(D.cod) FROM arvo_import_receivables R STRAIGHT_JOIN docreceber D ON "
        "D.cliente = R.c AND D.doc = R.kd AND D.parc = R.n GROUP BY R.g UNION ALL "
        "SELECT R.g, MIN(D.cod) FROM arvo_import_receivables R STRAIGHT_JOIN docreceber D ON "
        "D.cliente = R.c AND D.nf = R.kn AND D.parc = R.n GROUP BY R.g"));
    if (!rows)
        return rows.error();
    for (const Row& r : *rows) {
        std::optional<int>& slot = found[r.value(0).toInt()];
        const int cod = r.value(1).toInt();
        if (!slot || cod < *slot)
            slot = cod;
    }
    return found;
}

/// Everything a chunk writes, in the order one group after the other would have written it.
struct ChunkPlan
{
    QStringList ledgerRows;
    QStringList receivableDeletes; ///< rows of arvo_import_receivables
    QStringList receivableRows;
    /// Receivables found (cod) and the amount paid; a receivable two groups find keeps the
    /// later group's amount, as settling one after the other leaves it.
    QMap<int, double> settlements;
    QList<AuditEntry> audits;
    QMap<QString, QStringList> retornoByMarker;
    QList<GroupResult> results;
};

QString ledgerValues(const Run& run, const Proposal& s, int n, int seller, int repasse, double rate,
                     double premio, std::optional<double> credit, std::optional<double> debit,
                     double discount, const QString& historico, bool withOrigin)
{
    const Db& db = run.db;
    const QStringList v{
        QString::number(s.code),
        lit(db, run.today),
        QString::number(n),
        QString::number(s.insured),
        QString::number(s.insurer),
        QString::number(seller),
        QString::number(run.req.company),
        QString::number(repasse),
        lit(db, rate),
        lit(db, premio),
        credit ? lit(db, *credit) : QStringLiteral("NULL"),
        debit ? lit(db, *debit) : QStringLiteral("NULL"),
        credit ? lit(db, discount) : QStringLiteral("NULL"),
        QStringLiteral("0"),
        lit(db, historico.left(50)),
        lit(db, s.contract.left(15)),
        lit(db, s.number.left(15)),
        withOrigin ? lit(db, run.origin) : QStringLiteral("NULL")};
    return QLatin1Char('(') + v.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString receivableValues(const Run& run, const Proposal& s, const Group& g)
{
    const Db& db = run.db;
    const QString date = lit(db, g.paymentDate);
    const QStringList v{QString::number(s.insurer),
                        QString::number(run.req.company),
                        QStringLiteral("'OU'"),
                        lit(db, s.number.left(20)),
                        date,
                        date,
                        date,
                        lit(db, g.base),
                        lit(db, g.paid),
                        lit(db, g.paid),
                        lit(db, g.key.left(20)),
                        run.req.account.isEmpty() ? QStringLiteral("NULL") : lit(db, run.req.account),
                        QString::number(g.installment),
                        lit(db, run.origin),
                        QString::number(s.code)};
    return QLatin1Char('(') + v.join(QLatin1Char(',')) + QLatin1Char(')');
}

AuditEntry auditEntry(const Run& run, const QString& operation, const QString& routine,
                      const QString& history, int beneficiary, double value, const QString& obs)
{
    AuditEntry e;
    e.stamp = AuditStamp{run.today, run.time};
    e.operador = run.req.user;
    e.rotina = routine;
    e.operacao = operation;
    e.historico = history;
    e.favorecido = beneficiary;
    e.valor = value;
    e.obs = obs;
    return e;
}

QString parcText(const Proposal& s, int n)
{
    return s.sellerNick + QStringLiteral(" - Parc. ") + QString::number(n);
}

/// Decides one group against the ledger as it stands and adds its writes to the plan.
GroupResult planGroup(const Run& run, const Group& g, const std::optional<Proposal>& found,
                      const std::optional<int>& receivable, LedgerView& ledger, ChunkPlan& plan)
{
    GroupResult out;
    if (g.negative) {
        out.marker = kNegativeAmount;
        return out;
    }
    if (g.installment < 1) {
        out.marker = kNoCommission;
        return out;
    }
    if (!found) {
        out.marker = kNotFound;
        return out;
    }
    const Proposal& s = *found;
    const int n = g.installment;
    const QString routine = QStringLiteral("CONTA_PRODUTOR");
    const QString historico = QStringLiteral("Pgto Com. Parc. ") + QString::number(n);
    const bool has = ledger.has(s.code, n,
                                run.req.layout.creditCheckByInsurer ? std::optional<int>(s.insurer)
                                                                    : std::nullopt,
                                std::nullopt, false);
    const auto credit = has ? std::nullopt : eligibleCredit(run, s, g);
    if (has) {
        out.marker = kAlreadyCredited;
    } else if (!credit) {
        out.marker = kNotCommissionable;
    } else {
        plan.ledgerRows << ledgerValues(run, s, n, s.seller, s.producer, credit->rate, credit->premio,
                                        credit->amount, std::nullopt, credit->discount, historico,
                                        true);
        ledger.add({s.code, n, s.insurer, s.producer, false});
        ++out.credits;
        // The production charge on the credit just written, where the producer bears one.
        const double p = productionChargeRate(s.tipo, s.producerDebencargos, run.req.encPme,
                                              run.req.encInd);
        if (p > 0 && !ledger.has(s.code, n, s.insurer, std::nullopt, true)) {
            const double debit = credit->amount * p / 100;
            plan.ledgerRows << ledgerValues(run, s, n, s.seller, s.producer, p, credit->amount,
                                            std::nullopt, debit, 0, kProductionChargeText, false);
            ledger.add({s.code, n, s.insurer, s.producer, true});
            ++out.charges;
            plan.audits << auditEntry(run, QStringLiteral("I"), routine, parcText(s, n), 0, debit,
                                      QStringLiteral("DEB. - ") + s.insuredName);
        }
        plan.audits << auditEntry(run, QStringLiteral("I"), routine, parcText(s, n), 0,
                                  credit->auditValue,
                                  QStringLiteral("CRED. - ") + s.insuredName.left(50));
        out.marker = kCommissionWritten;
    }
    if (run.req.layout.id == LayoutId::Geap) {
        const int sup = run.rules.geapSupervisor;
        if (n > 1 && !run.rules.geapSupervisorExcludedStates.contains(s.producerState) &&
            !ledger.has(s.code, n, s.insurer, sup, false)) {
            const double rate = n == 2 ? 30 : 2;
            plan.ledgerRows << ledgerValues(run, s, n, sup, sup, rate, g.base, g.base * rate / 100,
                                            std::nullopt, 0, historico, true);
            ledger.add({s.code, n, s.insurer, sup, false});
            ++out.credits;
            plan.audits << auditEntry(run, QStringLiteral("I"), routine, parcText(s, n), 0, g.base,
                                      QStringLiteral("CRED. SUP. - ") + s.insuredName.left(50));
            out.marker = kCommissionWritten;
        }
    }
    if (run.req.layout.mode == ReceivableMode::Replace) {
        plan.receivableDeletes << receivableKeyRow(run, s, g, 0);
        plan.receivableRows << receivableValues(run, s, g);
        ++out.receivablesWritten;
    } else if (!receivable) {
        plan.receivableRows << receivableValues(run, s, g);
        ++out.receivablesWritten;
    } else {
        plan.settlements.insert(*receivable, g.paid);
        ++out.receivablesSettled;
        plan.audits << auditEntry(run, QStringLiteral("B"), QStringLiteral("DOC. RECEBER"),
                                  QStringLiteral("A: ") + g.key + QStringLiteral(" - Parc. ") +
                                      QString::number(n),
                                  s.insurer, g.paid,
                                  QStringLiteral("BAIXA AUTOMÁTICA"));
    }
    return out;
}

/// Settles the receivables found, all in one statement, with the values the settlement
/// procedure sp_a_bxdocreceber writes: the account, the payment date, the amount paid and the
/// file; the receivable keeps its own liquido.
Status settleReceivables(Run& run, const QMap<int, double>& settlements)
{
    if (settlements.isEmpty())
        return {};
    Db& db = run.db;
    QString paid = QStringLiteral("CASE cod");
    QStringList codes;
    for (auto it = settlements.cbegin(); it != settlements.cend(); ++it) {
        codes << QString::number(it.key());
        paid += QStringLiteral(" WHEN ") + codes.last() + QStringLiteral(" THEN ") + lit(db, it.value());
    }
    paid += QStringLiteral(" END");
    return db.execRaw(QStringLiteral("UPDATE docreceber SET conta = ") +
                      (run.req.account.isEmpty() ? QStringLiteral("NULL") : lit(db, run.req.account)) +
                      QStringLiteral(", pgto = ") + lit(db, run.req.paymentDate) +
                      QStringLiteral(", valorpago = ") + paid + QStringLiteral(", docorigem = ") +
                      lit(db, run.origin) + QStringLiteral(" WHERE cod IN (") +
                      codes.join(QLatin1Char(',')) + QLatin1Char(')'));
}

/// Writes off the groups from `from` on, one per proposal slot (the proposal each found, or
/// none), in the current transaction, recording every write in the run's history without
/// flushing it; returns what each group wrote.
Result<QList<GroupResult>> writeGroups(Run& run, const QList<Group>& groups, qsizetype from,
                                       const QList<std::optional<Proposal>>& proposals)
{
    const qsizetype end = from + proposals.size();
    LedgerView ledger;
    if (auto st = ledger.load(run, groups, from, proposals); !st)
        return st.error();
    QList<std::optional<int>> receivables(proposals.size());
    if (run.req.layout.mode == ReceivableMode::Settle) {
        auto found = findReceivables(run, groups, from, proposals);
        if (!found)
            return found.error();
        receivables = *found;
    }

    ChunkPlan plan;
    for (qsizetype i = from; i < end; ++i) {
        const GroupResult one = planGroup(run, groups[i], proposals[i - from],
                                          receivables[i - from], ledger, plan);
        plan.retornoByMarker[one.marker] << QString::number(groups[i].retornoCode);
        plan.results << one;
        const auto& proposal = proposals[i - from];
        run.history.groupOutcome(groups[i].retornoCode, one.marker, proposal ? proposal->code : 0);
    }

    Db& db = run.db;
    if (!plan.ledgerRows.isEmpty()) {
        if (auto st = db.execRaw(
                QStringLiteral("INSERT INTO conta_produtor (producao, data, parcelas, segurado, "
                               "seguradora, vendedor, corretora, repasse, comissao, premio, credito, "
                               "debito, desconto, taxa, historico, apolice, proposta, docorigem) "
                               "VALUES ") +
                plan.ledgerRows.join(QLatin1Char(',')));
            !st)
            return st.error();
        if (auto st = run.history.recordLastInsert(QStringLiteral("conta_produtor"),
                                                   plan.ledgerRows.size());
            !st)
            return st.error();
    }
    if (!plan.receivableDeletes.isEmpty()) {
        if (auto st = fillWorkTable(db, QStringLiteral("arvo_import_receivables"),
                                    plan.receivableDeletes);
            !st)
            return st.error();
        for (const char* column : {"doc", "nf"}) {
            if (auto st = run.history.captureRows(
                    QStringLiteral("docreceber"),
                    QStringLiteral("FROM arvo_import_receivables R STRAIGHT_JOIN docreceber T ON "
                                   "T.cliente = R.c AND T.%1 = R.k%2 AND T.parc = R.n WHERE "
                                   "R.k%2 IS NOT NULL")
                        .arg(QLatin1String(column), QString(QLatin1Char(column[0]))),
                    QLatin1Char('E'));
                !st)
                return st.error();
            // A layout that compares one column only leaves the other NULL: without the
            // filter the server would walk every receivable whose column is NULL for each row.
            if (auto st = db.execRaw(QStringLiteral("DELETE D FROM arvo_import_receivables R STRAIGHT_JOIN "
                                                    "docreceber D ON D.cliente = R.c AND D.%1 = "
                                                    "R.k%2 AND D.parc = R.n WHERE R.k%2 IS NOT NULL")
                                         .arg(QLatin1String(column), QString(QLatin1Char(column[0]))));
                !st)
                return st.error();
        }
    }
    if (!plan.settlements.isEmpty()) {
        QStringList codes;
        for (auto it = plan.settlements.cbegin(); it != plan.settlements.cend(); ++it)
            codes << QString::number(it.key());
        if (auto st = run.history.captureRows(QStringLiteral("docreceber"),
                                              QStringLiteral("FROM docreceber T WHERE T.cod IN (") +
                                                  codes.join(QLatin1Char(',')) + QLatin1Char(')'),
                                              QLatin1Char('A'));
            !st)
            return st.error();
    }
    if (auto st = settleReceivables(run, plan.settlements); !st)
        return st.error();
    if (!plan.receivableRows.isEmpty()) {
        if (auto st = db.execRaw(
                QStringLiteral("INSERT INTO docreceber (cliente, empresa, tipo, doc, emissao, "
                               "vencto, pgto, valor, liquido, valorpago, nf, conta, parc, docorigem, "
                               "producao) VALUES ") +
                plan.receivableRows.join(QLatin1Char(',')));
            !st)
            return st.error();
        if (auto st = run.history.recordLastInsert(QStringLiteral("docreceber"),
                                                   plan.receivableRows.size());
            !st)
            return st.error();
    }
    if (auto st = writeAudits(db, plan.audits); !st)
        return st.error();
    for (auto it = plan.retornoByMarker.cbegin(); it != plan.retornoByMarker.cend(); ++it) {
        if (auto st = db.execRaw(QStringLiteral("UPDATE retorno SET obs = %1 WHERE codigo IN (%2)")
                                     .arg(lit(db, it.key()), it.value().join(QLatin1Char(','))));
            !st)
            return st.error();
    }
    return plan.results;
}

/// Writes off groups `from` up to `to` (or fewer: see chunkEnd) in the current transaction;
/// returns where the next chunk starts and what each group wrote.
Result<std::pair<qsizetype, QList<GroupResult>>> writeOffChunk(Run& run, const QList<Group>& groups,
                                                               qsizetype from, qsizetype to)
{
    run.history.dropOutcomes();
    auto proposals = findProposals(run, groups, from, to);
    if (!proposals)
        return proposals.error();
    const qsizetype end = chunkEnd(run, groups, from, *proposals);
    proposals->resize(end - from);
    auto results = writeGroups(run, groups, from, *proposals);
    if (!results)
        return results.error();
    if (auto st = run.history.flush(); !st)
        return st.error();
    return std::pair{end, *results};
}

/// Adds what the groups wrote to the outcome.
void addResults(StatementImportOutcome& out, const QList<GroupResult>& results)
{
    for (const GroupResult& one : results) {
        out.outcomes[one.marker] += 1;
        out.credits += one.credits;
        out.charges += one.charges;
        out.receivablesWritten += one.receivablesWritten;
        out.receivablesSettled += one.receivablesSettled;
    }
}

/// One unit of writing: a transaction of its own, or a savepoint inside a dry run's transaction.
class Step
{
public:
    Step(Db& db, bool nested) : m_db(db), m_nested(nested) {}
    ~Step()
    {
        if (m_active)
            (void)(m_nested ? m_db.execRaw(QStringLiteral("ROLLBACK TO SAVEPOINT arvo_step"))
                            : m_db.rollback());
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

    Status begin()
    {
        Status st = m_nested ? m_db.execRaw(QStringLiteral("SAVEPOINT arvo_step")) : m_db.begin();
        m_active = st.ok();
        return st;
    }
    Status commit()
    {
        m_active = false;
        return m_nested ? m_db.execRaw(QStringLiteral("RELEASE SAVEPOINT arvo_step")) : m_db.commit();
    }

private:
    Db& m_db;
    bool m_nested;
    bool m_active = false;
};

/// Writes off a chunk in its own step and adds what it wrote to the outcome once committed;
/// returns where the next chunk starts.
Result<qsizetype> writeOff(Run& run, const QList<Group>& groups, qsizetype from, qsizetype to,
                           StatementImportOutcome& out)
{
    Step step(run.db, run.req.dryRun);
    if (auto st = step.begin(); !st)
        return st.error();
    auto r = writeOffChunk(run, groups, from, to);
    if (!r)
        return r.error();
    if (auto st = step.commit(); !st)
        return st.error();
    addResults(out, r->second);
    return r->first;
}

Error stoppedAt(const Group& g, const Error& cause)
{
    return Error{QStringLiteral("A importação parou na apólice %1, parcela %2; as apólices "
                                "anteriores foram baixadas e esta não foi alterada. Importe o "
                                "mesmo arquivo de novo para completar.")
                     .arg(g.key, QString::number(g.installment)),
                 cause.text()};
}

/// Empties retorno and stores the statement's lines; returns the code of each line, in order.
Result<QList<int>> fillRetorno(Db& db, const QList<StatementLine>& lines, const QDate& paymentDate)
{
    if (auto st = db.exec(QStringLiteral("DELETE FROM retorno")); !st)
        return st.error();
    const QString pgto = db.quote(paymentDate);
    constexpr int chunk = 1000;
    for (qsizetype from = 0; from < lines.size(); from += chunk) {
        QStringList values;
        for (qsizetype i = from; i < std::min(lines.size(), from + chunk); ++i) {
            const StatementLine& l = lines[i];
            values << QStringLiteral("(%1, %2, %3, %4, %5, %6, %7, %8)")
                          .arg(pgto, db.quote(l.paid),
                               l.date ? db.quote(*l.date) : QStringLiteral("NULL"),
                               db.quote(l.key), QString::number(l.installment), db.quote(l.base),
                               db.quote(l.name),
                               l.obs.isEmpty() ? QStringLiteral("NULL") : db.quote(l.obs));
        }
        auto st = db.exec(QStringLiteral("INSERT INTO retorno (data_pgto, valor_doc, data_baixa, "
                                         "apolice, parcela, valor_base, nome, obs) VALUES ") +
                          values.join(QStringLiteral(", ")));
        if (!st)
            return st.error();
    }
    auto codes = db.select(QStringLiteral("SELECT codigo FROM retorno ORDER BY codigo"));
    if (!codes)
        return codes.error();
    QList<int> out;
    out.reserve(codes->size());
    for (const Row& r : *codes)
        out << r.value(0).toInt();
    if (out.size() != lines.size())
        return Error{QStringLiteral("As linhas do extrato não foram gravadas por inteiro."),
                     QStringLiteral("%1 de %2").arg(out.size()).arg(lines.size())};
    return out;
}

QList<Group> groupLines(const StatementLayout& layout, const QList<StatementLine>& lines,
                        const QList<int>& codes, const QDate& paymentDate,
                        QList<int>* lineGroups = nullptr)
{
    QMap<std::tuple<QString, int, bool>, int> index;
    QList<Group> groups;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const StatementLine& l = lines[i];
        const QString key = layout.groupKeyLength > 0 ? l.key.left(layout.groupKeyLength) : l.key;
        // A negative line is a group of its own: summed with the payment of the same
        // installment it would silently shrink a credit.
        const bool negative = l.base < 0 || l.paid < 0;
        const std::tuple<QString, int, bool> id{
            key.toUpper(), layout.groupByKeyOnly ? 0 : l.installment, negative};
        auto it = index.find(id);
        if (it == index.end()) {
            Group g;
            g.key = key;
            g.negative = negative;
            g.installment = l.installment;
            g.retornoCode = codes[i];
            g.paymentDate = paymentDate;
            it = index.insert(id, int(groups.size()));
            groups << g;
        }
        Group& g = groups[*it];
        if (lineGroups)
            *lineGroups << g.retornoCode;
        g.base += l.base;
        // Every line's payment counts: taking one line's amount would settle a receivable
        // for less than the statement paid.
        g.paid += l.paid;
    }
    // The order a grouped select returns them in: by key, then installment.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        const int c = a.key.compare(b.key, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.installment < b.installment;
    });
    return groups;
}

} // namespace

Result<StatementImportOutcome> importStatement(Db& db, const StatementImportRequest& req,
                                               const CommissionRules& rules,
                                               const Progress& progress)
{
    if (!req.paymentDate.isValid())
        return Error{QStringLiteral("Data Inválida!"), {}};
    const QString fileName = QFileInfo(req.filePath).fileName();

    // Everything is read and checked before the first write.
    auto lines = readStatementFile(req.filePath, req.layout);
    if (!lines)
        return lines.error();

    // One import at a time per database: retorno is shared by every seat.
    RetornoLock lock(db);
    if (auto st = lock.acquire(); !st)
        return st.error();
    WorkTables work(db);
    if (auto st = work.make(); !st)
        return st.error();

    ImportRecorder history(db);
    Run run{db, req, rules, fileName, fileName.left(50),
            req.today.isValid() ? req.today : QDate::currentDate(),
            QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), history};

    std::optional<Transaction> whole;
    if (req.dryRun) {
        whole.emplace(db);
        if (!whole->started())
            return whole->started().error();
    }

    StatementImportOutcome out;
    out.lines = int(lines->size());
    QList<int> codes;
    QList<Group> groups;
    {
        std::optional<Transaction> tx;
        if (!req.dryRun) {
            tx.emplace(db);
            if (!tx->started())
                return tx->started().error();
        }
        if (auto st = history.begin({req.filePath, req.insurer, req.administrator, req.layout,
                                     req.paymentDate, req.account, req.user, req.company,
                                     req.encPme, req.encInd});
            !st)
            return st.error();
        if (auto st = history.captureRows(QStringLiteral("retorno"), QStringLiteral("FROM retorno T"),
                                          QLatin1Char('E'));
            !st)
            return st.error();
        auto filled = fillRetorno(db, *lines, req.paymentDate);
        if (!filled)
            return filled.error();
        codes = *filled;
        QList<int> lineGroups;
        groups = groupLines(req.layout, *lines, codes, req.paymentDate, &lineGroups);
        if (!codes.isEmpty()) {
            if (auto st = history.recordInserted(QStringLiteral("retorno"), codes.first(),
                                                 codes.last());
                !st)
                return st.error();
        }
        if (auto st = history.recordLines(*lines, codes, lineGroups); !st)
            return st.error();
        if (auto st = history.flush(); !st)
            return st.error();
        if (auto st = writeAudit(db,
                                 auditEntry(run, QStringLiteral("I"), QStringLiteral("Retorno"),
                                            QStringLiteral("Baixar ") + req.layout.auditName, 0, 0,
                                            fileName),
                                 AuditWay::DirectInsert);
            !st)
            return st.error();
        if (auto st = recordLayoutUse(db, req.layout); !st)
            return st.error();
        if (tx) {
            if (auto st = tx->commit(); !st)
                return st.error();
        }
    }
    for (const StatementLine& l : *lines)
        out.totalPaid += l.paid;

    out.run = history.id();
    out.groups = int(groups.size());
    const qsizetype total = groups.size();
    // Groups are written off a chunk at a time, each chunk in one transaction: a few statements
    // for the whole chunk instead of a dozen per group. A chunk is about 1 % of the statement,
    // so the gauge still moves steadily and a stopped import loses little work.
    const qsizetype chunk =
        req.chunkGroups > 0 ? req.chunkGroups : std::clamp<qsizetype>(total / 100, 1, 250);
    qsizetype next = 0;
    while (next < total) {
        const QString status = QStringLiteral("Aguarde...Processando Apólice: ");
        reportProgress(progress, next, total, status + groups[next].key);
        const qsizetype to = std::min(total, next + chunk);
        auto done = writeOff(run, groups, next, to, out);
        if (done) {
            next = *done;
            continue;
        }
        if (to - next == 1)
            return stoppedAt(groups[next], done.error());
        // The chunk left nothing; one group at a time finds the group that fails, and keeps
        // every group before it.
        for (qsizetype i = next; i < to; ++i) {
            if (i > next)
                reportProgress(progress, i, total, status + groups[i].key);
            auto one = writeOff(run, groups, i, i + 1, out);
            if (!one)
                return stoppedAt(groups[i], one.error());
        }
        next = to;
    }
    {
        std::optional<Transaction> tx;
        if (!req.dryRun) {
            tx.emplace(db);
            if (!tx->started())
                return tx->started().error();
        }
        if (auto st = history.finish(out.lines, out.groups, out.credits, out.charges,
                                     out.receivablesWritten, out.receivablesSettled, out.totalPaid);
            !st)
            return st.error();
        if (tx) {
            if (auto st = tx->commit(); !st)
                return st.error();
        }
    }
    reportProgress(progress, total, total, QStringLiteral("Importação Finalizada!!!"));
    // A dry run's transaction rolls back as it goes out of scope.
    return out;
}

namespace {

/// The statement key with which the layout finds this proposal and its receivable: the
/// contract where the layout matches contracts and the receivable is looked up by nf (which
/// holds the policy number), the proposal number otherwise.
QString keyFinding(const Run& run, const Proposal& s)
{
    const ProposalMatch match = run.req.layout.match;
    const bool byContract = match == ProposalMatch::InsurerContract ||
                            match == ProposalMatch::InsurerProposalOrContract ||
                            match == ProposalMatch::InsurerPrefix;
    const auto [doc, nf] = receivableColumns(run, s);
    if (match == ProposalMatch::InsurerContract ||
        (byContract && !s.contract.isEmpty() && (s.number.isEmpty() || (nf && !doc))))
        return s.contract;
    return s.number;
}

} // namespace

Result<StatementImportOutcome> writeOffWithProposal(Db& db, const StatementImportRequest& req,
                                                    ImportRecorder& history,
                                                    const ChosenProposalGroup& chosen,
                                                    const CommissionRules& rules)
{
    auto row = db.selectOne(QStringLiteral("SELECT ") + QString::fromLatin1(kProposalColumns) +
                                QStringLiteral("FROM seguros S ") +
                                QString::fromLatin1(kProposalJoins) +
                                QStringLiteral("WHERE S.codigo = :c"),
                            {{QStringLiteral("c"), chosen.proposal}});
    if (!row)
        return row.error();
    if (!row->has_value())
        return Error{QStringLiteral("A proposta de código %1 está sem vendedor, seguradora, produto "
                                    "ou segurado cadastrado.")
                         .arg(chosen.proposal),
                     {}};
    const Proposal proposal = proposalFrom(**row);

    WorkTables work(db);
    if (auto st = work.make(); !st)
        return st.error();
    const QString fileName = QFileInfo(req.filePath).fileName();
    Run run{db, req, rules, fileName, fileName.left(50),
            req.today.isValid() ? req.today : QDate::currentDate(),
            QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), history};

    Group g;
    g.key = keyFinding(run, proposal);
    g.installment = chosen.installment;
    g.base = chosen.base;
    g.paid = chosen.paid;
    g.retornoCode = chosen.retornoCode;
    g.paymentDate = req.paymentDate;
    g.negative = chosen.base < 0 || chosen.paid < 0;
    history.dropOutcomes();
    auto results = writeGroups(run, {g}, 0, {proposal});
    if (!results)
        return results.error();

    StatementImportOutcome out;
    out.run = history.id();
    out.groups = 1;
    addResults(out, *results);
    out.totalPaid = g.paid;
    return out;
}

} // namespace arvo
