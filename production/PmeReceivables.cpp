#include "production/PmeReceivables.h"

#include "core/DateValue.h"
#include "production/DueDates.h"
#include "production/ReceivableLock.h"

#include <QHash>
#include <QSet>
#include <QTime>

#include <QLocale>

#include <cstdio>

namespace arvo {

namespace {

bool isAmil(const QString& name)
{
    return name.left(4) == QLatin1String("AMIL");
}

/// Installment n of an insurer without a schedule, by its fixed rule.
PlannedInstallment byInsurerRule(const PmeProposal& p, int n)
{
    const QString& cia = p.insurerName;
    const double v = p.premium;
    PlannedInstallment r;
    r.parc = n;
    r.vencto = installmentDueDate(p.effective, n);
    auto amount = [&](double valor, double liquido) {
        r.hasAmount = true;
        r.valor = valor;
        r.liquido = liquido;
    };
    auto settledFirst = [&](double paid) {
        amount(v, v);
        r.settled = true;
        r.valorpago = paid;
        r.vencto = installmentDueDate(p.effective, 1);
    };
    if (cia == QLatin1String("BRADESCO")) {
        if (n == 1)
            settledFirst(v);
        else
            amount(v, n <= 3 ? v : n <= 5 ? v * 0.52 : v * 0.02);
    } else if (cia == QLatin1String("HAPVIDA")) {
        if (n == 1)
            settledFirst(v);
        else if (n <= 4)
            amount(v, v * 0.5);
        else
            amount(v, p.lives > 29 ? v * 0.5 : v * 0.1);
    } else if (cia == QLatin1String("ODONTOPREV")) {
        if (n == 1)
            settledFirst(v);
        else
            amount(v, n <= 3 ? v : v * 0.02);
    } else if (cia == QStringLiteral("SULAMÉRICA")) {
        if (n == 1)
            settledFirst(v);
        else
            amount(v, n <= 3 ? v : v * 0.05);
    } else if (isAmil(cia)) {
        if (n == 1)
            settledFirst(0);
        else
            amount(v, v * 0.7);
    } else if (cia == QLatin1String("HAPVIDA AFFIX")) {
        if (n == 1)
            settledFirst(0);
        else
            amount(v, v);
    } else if (cia == QLatin1String("CNU")) {
        const double base = 3 * v;
        if (n == 1)
            amount(base, base * 0.33);
        else if (n <= 3)
            amount(base, base * 0.25);
        else if (n == 4)
            amount(base, base * 0.17);
    }
    return r;
}

PlannedInstallment bySchedule(const PmeProposal& p, const BrokerSchedule& s, int n)
{
    PlannedInstallment r;
    r.parc = n;
    r.vencto = installmentDueDate(p.effective, n);
    if (n <= 5 && s.com[n - 1] > 0) {
        r.hasAmount = true;
        r.valor = p.premium;
        r.liquido = p.premium * s.com[n - 1] / 100;
    } else if (n > 5 && s.lifetime) {
        r.hasAmount = true;
        r.valor = p.premium;
        r.liquido = p.premium * 0.02;
    }
    return r;
}

/// A date as SQL text, formatted by hand: a batch writes a quarter of a million of them.
QString sqlDate(const QDate& d)
{
    if (!d.isValid())
        return QLatin1Char('\'') + dateForSql(d) + QLatin1Char('\'');
    int year = 0;
    int month = 0;
    int day = 0;
    d.getDate(&year, &month, &day);
    char text[16];
    std::snprintf(text, sizeof text, "'%04d/%02d/%02d'", year, month, day);
    return QString::fromLatin1(text);
}

/// The shortest text that reads back as the same double.
QString sqlNumber(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Proposals per locked write of the batch, and rows per INSERT statement.
constexpr int kChunk = 1000;
constexpr int kRowsPerInsert = 5000;
constexpr int kMaxInstallments = 24;

const char* kScheduleSelect = "SELECT seguradora, com1, com2, com3, com4, com5, vitalicio "
                              "FROM com_segur_corretora WHERE tipo = '01'";

BrokerSchedule scheduleFrom(const Row& r)
{
    BrokerSchedule s;
    for (int i = 0; i < 5; ++i)
        s.com[i] = r.value(i + 1).toDouble();
    s.lifetime = r["vitalicio"].toString() == QLatin1String("S");
    return s;
}

Result<std::optional<BrokerSchedule>> loadSchedule(Db& db, int insurer)
{
    auto row = db.selectOne(QString::fromLatin1(kScheduleSelect) +
                                QStringLiteral(" AND seguradora = :s LIMIT 1"),
                            {{QStringLiteral("s"), insurer}});
    if (!row)
        return row.error();
    if (!row->has_value())
        return std::optional<BrokerSchedule>();
    return std::optional<BrokerSchedule>(scheduleFrom(**row));
}

/// What every row of one run shares, written as SQL once.
struct RunText
{
    QString company;   ///< docreceber.empresa
    QString account;   ///< parametros.ContaBanco, quoted
    QString auditHead; ///< the audit row up to its historico
};

RunText runText(const Db& db, const PmeRunContext& ctx, const QString& time)
{
    const QDate today = ctx.today.isValid() ? ctx.today : QDate::currentDate();
    return {QString::number(ctx.company), db.quote(ctx.bankAccount.left(5)),
            QLatin1Char('(') + sqlDate(today) + QStringLiteral(", ") + db.quote(time) +
                QStringLiteral(", ") + db.quote(ctx.user.left(30)) +
                QStringLiteral(", 'I', 'DOC. RECEBER', ")};
}

/// Whether the first installment of the plan that is not stored (bit n of `stored`:
/// installment n exists) has an amount, so that a run would write something.
bool lacksWritable(const QList<PlannedInstallment>& plan, quint32 stored)
{
    for (const PlannedInstallment& i : plan) {
        if (!(stored & (1u << i.parc)))
            return i.hasAmount;
    }
    return false;
}

/// Adds the installments of the plan that `stored` lacks, in order, as docreceber and rastro
/// rows, up to the first one without an amount.
PmeReceivablesOutcome appendMissing(const Db& db, const PmeProposal& p,
                                    const QList<PlannedInstallment>& plan, quint32 stored,
                                    const RunText& text, QStringList& rows, QStringList& audits)
{
    PmeReceivablesOutcome out;
    QString head;
    QString auditHead;
    for (const PlannedInstallment& i : plan) {
        if (stored & (1u << i.parc)) {
            ++out.alreadyThere;
            continue;
        }
        if (!i.hasAmount) {
            out.stopMessage = p.insurerName;
            break;
        }
        if (head.isEmpty()) {
            // Each value is quoted on its own and joined: a number may hold any character.
            head = QLatin1Char('(') + QString::number(p.insurer) + QStringLiteral(", ") +
                   text.company + QStringLiteral(", 'OU', ") + db.quote(p.number) +
                   QStringLiteral(", ") + sqlDate(p.effective) + QStringLiteral(", ") +
                   QString::number(p.code) + QStringLiteral(", ");
            auditHead =
                text.auditHead +
                db.quote((QStringLiteral("P: ") + p.number + QLatin1Char(' ') + p.companyName)
                             .left(70)) +
                QStringLiteral(", 0, ") + sqlNumber(p.premium) +
                QStringLiteral(", 'Geração das Parcelas - Parc: ");
        }
        const QString parc = QString::number(i.parc);
        QString row = head + sqlNumber(i.valor) + QStringLiteral(", ") + sqlNumber(i.liquido) +
                      QStringLiteral(", ") + sqlDate(i.vencto) + QStringLiteral(", ") + parc;
        if (i.settled)
            row += QStringLiteral(", ") + sqlNumber(i.valorpago) + QStringLiteral(", ") +
                   text.account + QStringLiteral(", ") + sqlDate(i.vencto) + QLatin1Char(')');
        else
            row += QStringLiteral(", NULL, NULL, NULL)");
        rows << row;
        audits << auditHead + parc + QStringLiteral("')");
        ++out.written;
    }
    return out;
}

/// Stores the rows and their audit rows, a few thousand per statement.
Status insertRows(Db& db, const QStringList& rows, const QStringList& audits)
{
    const QString receivables = QStringLiteral(
        "INSERT INTO docreceber (cliente, empresa, tipo, doc, emissao, producao, valor, liquido, "
        "vencto, parc, valorpago, conta, pgto) VALUES ");
    const QString trail = QStringLiteral("INSERT INTO rastro (data, hora, operador, operacao, "
                                         "rotina, historico, favorecido, valor, obs) VALUES ");
    for (const auto& [head, values] :
         {std::pair{&receivables, &rows}, std::pair{&trail, &audits}}) {
        for (qsizetype from = 0; from < values->size(); from += kRowsPerInsert) {
            if (auto st = db.execRaw(*head +
                                     values->mid(from, kRowsPerInsert).join(QStringLiteral(", ")));
                !st)
                return st;
        }
    }
    return {};
}

/// The stored installments 1..24 of the proposals `which` (indexes into `proposals`), by
/// insurer and number as docreceber holds them and as the server compares them; a proposal
/// without any is left out.
Result<QHash<int, quint32>> storedInstallments(Db& db, const QList<PmeProposal>& proposals,
                                               const QList<int>& which)
{
    // The keys go into a work table with docreceber's own column types, so that the join
    // compares them exactly as a look-up of one proposal does.
    for (const char* sql : {"DROP TEMPORARY TABLE IF EXISTS arvo_pme_keys",
                            "CREATE TEMPORARY TABLE arvo_pme_keys (KEY (c, d)) ENGINE=MEMORY "
                            "SELECT cod AS i, cliente AS c, doc AS d FROM docreceber WHERE 0"}) {
        if (auto st = db.execRaw(QString::fromLatin1(sql)); !st)
            return st.error();
    }
    QStringList keys;
    for (qsizetype at = 0; at < which.size(); ++at) {
        const PmeProposal& p = proposals[which[at]];
        keys << QLatin1Char('(') + QString::number(which[at]) + QLatin1Char(',') +
                    QString::number(p.insurer) + QLatin1Char(',') + db.quote(p.number) +
                    QLatin1Char(')');
        if (keys.size() == kRowsPerInsert || at == which.size() - 1) {
            if (auto st = db.execRaw(QStringLiteral("INSERT INTO arvo_pme_keys VALUES ") +
                                     keys.join(QLatin1Char(',')));
                !st)
                return st.error();
            keys.clear();
        }
    }
    auto rows = db.select(QStringLiteral("SELECT k.i, BIT_OR(1 << d.parc) FROM arvo_pme_keys k "
                                         "STRAIGHT_JOIN docreceber d ON d.cliente = k.c AND "
                                         "d.doc = k.d AND d.parc BETWEEN 1 AND ") +
                          QString::number(kMaxInstallments) + QStringLiteral(" GROUP BY k.i"));
    (void)db.execRaw(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS arvo_pme_keys"));
    if (!rows)
        return rows.error();
    QHash<int, quint32> out;
    for (const Row& r : *rows)
        out.insert(r.value(0).toInt(), quint32(r.value(1).toULongLong()));
    return out;
}

Result<PmeReceivablesOutcome> writeLocked(Db& db, const PmeProposal& p,
                                          const std::optional<BrokerSchedule>& schedule,
                                          const PmeRunContext& ctx, const QString& time)
{
    // Two seats saving the same proposal must not both find an installment missing: the
    // check and the insert run under a lock named after the insurer and proposal number.
    NamedLocks locks(db);
    if (auto st = locks.take({receivableLockName(p.insurer, p.number)}); !st)
        return st.error();
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    auto existing = db.select(QStringLiteral("SELECT parc FROM docreceber WHERE cliente = :c "
                                             "AND doc = :d AND parc BETWEEN 1 AND :n"),
                              {{QStringLiteral("c"), p.insurer},
                               {QStringLiteral("d"), p.number},
                               {QStringLiteral("n"), pmeInstallmentCount(p.insurerName)}});
    if (!existing)
        return existing.error();
    quint32 stored = 0;
    for (const Row& r : *existing)
        stored |= 1u << r.value(0).toInt();
    QStringList rows;
    QStringList audits;
    const PmeReceivablesOutcome out = appendMissing(db, p, planPmeReceivables(p, schedule), stored,
                                                    runText(db, ctx, time), rows, audits);
    if (auto st = insertRows(db, rows, audits); !st)
        return st.error();
    if (auto st = tx.commit(); !st)
        return st.error();
    return out;
}

} // namespace

int pmeInstallmentCount(const QString& name)
{
    if (isAmil(name) || name == QLatin1String("UNIHOSP") || name == QLatin1String("CNU"))
        return 4;
    if (name == QLatin1String("HAPVIDA AFFIX"))
        return 3;
    if (name == QLatin1String("HAPVIDA"))
        return 8;
    return 24;
}

QList<PlannedInstallment> planPmeReceivables(const PmeProposal& proposal,
                                             const std::optional<BrokerSchedule>& schedule)
{
    QList<PlannedInstallment> plan;
    const int count = pmeInstallmentCount(proposal.insurerName);
    for (int n = 1; n <= count; ++n)
        plan << (schedule ? bySchedule(proposal, *schedule, n) : byInsurerRule(proposal, n));
    return plan;
}

Result<PmeReceivablesOutcome> writePmeReceivables(Db& db, const PmeProposal& proposal,
                                                  const PmeRunContext& context)
{
    if (!proposal.effective.isValid())
        return PmeReceivablesOutcome{};
    auto schedule = loadSchedule(db, proposal.insurer);
    if (!schedule)
        return schedule.error();
    return writeLocked(db, proposal, *schedule, context,
                       QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
}

namespace {

const char* kProposalSelect =
    "SELECT s.codigo, s.proposta, s.seguradora, c.fantasia AS cia, s.efetivacao, "
    "s.vlrcomissionado, sc.nome AS empresa, s.status_prop "
    "FROM seguros s LEFT JOIN clientes c ON c.codigo = s.seguradora "
    "LEFT JOIN seguros_clientes sc ON sc.codigo = s.segurado "
    "WHERE s.tipo = '01' ";

PmeProposal proposalFrom(const Row& r)
{
    PmeProposal p;
    p.code = r["codigo"].toInt();
    p.number = r["proposta"].toString();
    p.insurer = r["seguradora"].toInt();
    p.insurerName = r["cia"].toString();
    p.effective = readDate(r["efetivacao"]).value_or(QDate());
    p.premium = r["vlrcomissionado"].toDouble();
    p.companyName = r["empresa"].toString();
    return p;
}

/// Everything the batch reads before it writes: the proposals in code order with their lives
/// and the installments they have stored (bit n: installment n), and the schedule of each
/// insurer that has one.
struct BatchInput
{
    QList<PmeProposal> proposals;
    QList<quint32> stored;
    QHash<int, BrokerSchedule> schedules;

    QList<PlannedInstallment> planOf(const PmeProposal& p) const
    {
        const auto it = schedules.constFind(p.insurer);
        return planPmeReceivables(p, it == schedules.cend() ? std::nullopt
                                                            : std::optional<BrokerSchedule>(*it));
    }
};

Result<BatchInput> readBatchInput(Db& db)
{
    BatchInput in;
    // The stored installments come in the same statement, so they are those of the number read.
    auto proposals = db.select(
        QStringLiteral("SELECT s.codigo, s.proposta, s.seguradora, c.fantasia AS cia, "
                       "s.efetivacao, s.vlrcomissionado, sc.nome AS empresa, (SELECT "
                       "BIT_OR(1 << d.parc) FROM docreceber d WHERE d.cliente = s.seguradora AND "
                       "d.doc = s.proposta AND d.parc BETWEEN 1 AND ") +
        QString::number(kMaxInstallments) +
        QStringLiteral(") AS stored FROM seguros s LEFT JOIN clientes c ON c.codigo = "
                       "s.seguradora LEFT JOIN seguros_clientes sc ON sc.codigo = s.segurado "
                       "WHERE s.tipo = '01' AND s.efetivacao IS NOT NULL AND s.efetivacao > "
                       "'1899/12/30' AND COALESCE(s.status_prop, 0) <> 8 ORDER BY s.codigo"));
    if (!proposals)
        return proposals.error();
    auto lives = db.select(QStringLiteral(
        "SELECT seguro, SUM(n) FROM (SELECT seguro, COUNT(*) AS n FROM seguros_idclientes "
        "GROUP BY seguro UNION ALL SELECT seguro, COUNT(*) FROM seguros_idterceiros "
        "GROUP BY seguro) l GROUP BY seguro"));
    if (!lives)
        return lives.error();
    QHash<int, int> livesBy;
    for (const Row& r : *lives)
        livesBy.insert(r.value(0).toInt(), r.value(1).toInt());
    in.proposals.reserve(proposals->size());
    in.stored.reserve(proposals->size());
    for (const Row& r : *proposals) {
        in.proposals << proposalFrom(r);
        in.proposals.last().lives = livesBy.value(in.proposals.last().code);
        in.stored << quint32(r["stored"].toULongLong());
    }
    auto schedules = db.select(QString::fromLatin1(kScheduleSelect));
    if (!schedules)
        return schedules.error();
    for (const Row& r : *schedules) {
        const int insurer = r.value(0).toInt();
        if (!in.schedules.contains(insurer)) // the first row counts, as a single look-up finds it
            in.schedules.insert(insurer, scheduleFrom(r));
    }
    return in;
}

/// The next proposals of `pending` from `from` to write together: at most kChunk, and never
/// two whose numbers the server may take for one (the second must see the first's rows).
QList<int> nextChunk(const BatchInput& in, const QList<int>& pending, qsizetype from)
{
    QList<int> chunk;
    QSet<QString> keys;
    for (qsizetype at = from; at < pending.size() && chunk.size() < kChunk; ++at) {
        const PmeProposal& p = in.proposals[pending[at]];
        const QString key = receivableLockName(p.insurer, p.number);
        if (keys.contains(key))
            break;
        keys.insert(key);
        chunk << pending[at];
    }
    return chunk;
}

/// Writes the missing installments of one chunk under its proposals' locks, in one
/// transaction, after reading again what is stored now; sets each proposal's outcome.
Status writeChunk(Db& db, const BatchInput& in, const QList<int>& chunk, const RunText& text,
                  QList<PmeReceivablesOutcome>& outcomes)
{
    QStringList names;
    for (int i : chunk)
        names << receivableLockName(in.proposals[i].insurer, in.proposals[i].number);
    names.sort(); // one order for every seat, so two writers never wait on each other in a ring
    NamedLocks locks(db);
    if (auto st = locks.take(names); !st)
        return st;
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    auto stored = storedInstallments(db, in.proposals, chunk);
    if (!stored)
        return stored.error();
    QStringList rows;
    QStringList audits;
    for (int i : chunk)
        outcomes[i] = appendMissing(db, in.proposals[i], in.planOf(in.proposals[i]),
                                    stored->value(i), text, rows, audits);
    if (auto st = insertRows(db, rows, audits); !st)
        return st;
    return tx.commit();
}

QString progressText(qint64 done, qint64 total)
{
    return QStringLiteral("Gerando parcelas: ") + QString::number(done) + QStringLiteral(" de ") +
           QString::number(total);
}

} // namespace

Result<std::optional<PmeProposal>> loadPmeProposal(Db& db, int code)
{
    auto row =
        db.selectOne(QString::fromLatin1(kProposalSelect) + QStringLiteral("AND s.codigo = :c"),
                     {{QStringLiteral("c"), code}});
    if (!row)
        return row.error();
    if (!row->has_value())
        return std::optional<PmeProposal>();
    PmeProposal p = proposalFrom(**row);
    auto lives = db.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM seguros_idclientes "
                                          "WHERE seguro = :c) + (SELECT COUNT(*) FROM "
                                          "seguros_idterceiros WHERE seguro = :c)"),
                           {{QStringLiteral("c"), code}});
    if (!lives)
        return lives.error();
    p.lives = lives->toInt();
    return std::optional<PmeProposal>(p);
}

Result<PmeBatchOutcome> writeAllPmeReceivables(Db& db, const PmeRunContext& context,
                                               const Progress& progress)
{
    // One batch at a time: a second one waits and then finds the work done. Each chunk also
    // takes its proposals' locks, which keep it apart from a seat saving one of them.
    NamedLocks run(db);
    if (auto st = run.take({QStringLiteral("arvo_pme_receivables_run")}, 120,
                           QStringLiteral("A geração das parcelas PME já está em andamento em "
                                          "outra estação."));
        !st)
        return st.error();

    reportProgress(progress, 0, 0, QStringLiteral("Lendo propostas..."));
    auto in = readBatchInput(db);
    if (!in)
        return in.error();
    const qsizetype total = in->proposals.size();
    const RunText text =
        runText(db, context, QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    QList<PmeReceivablesOutcome> outcomes(total);
    QList<int> pending;
    // What is stored was read without locks: a proposal that lacks nothing it can write is
    // done; the others are read again under their locks before anything is written.
    for (int i = 0; i < total; ++i) {
        const QList<PlannedInstallment> plan = in->planOf(in->proposals[i]);
        if (lacksWritable(plan, in->stored[i])) {
            pending << i;
            continue;
        }
        QStringList none;
        outcomes[i] = appendMissing(db, in->proposals[i], plan, in->stored[i], text, none, none);
    }
    qint64 done = total - pending.size();
    reportProgress(progress, done, total, progressText(done, total));
    for (qsizetype at = 0; at < pending.size();) {
        const QList<int> chunk = nextChunk(*in, pending, at);
        if (auto st = writeChunk(db, *in, chunk, text, outcomes); !st)
            return st.error();
        at += chunk.size();
        done += chunk.size();
        reportProgress(progress, done, total, progressText(done, total));
    }

    PmeBatchOutcome out;
    out.proposals = int(total);
    for (int i = 0; i < total; ++i) {
        out.written += outcomes[i].written;
        if (!outcomes[i].stopMessage.isEmpty()) {
            ++out.stopped;
            out.stopMessages << outcomes[i].stopMessage + QStringLiteral(" (proposta ") +
                                    in->proposals[i].number + QLatin1Char(')');
        }
    }
    return out;
}

} // namespace arvo
