/*
 * Computes and stores the expected commission installments 3 to 24 of individual and adhesion
 * proposals in docreceber. planIndividualReceivables turns one proposal and two percentages into
 * 22 dated amounts. writeIndividualReceivables drops undated jobs, optionally takes sorted named
 * locks and its own transaction, then hands off to writeInTransaction. That step reads what is
 * already stored with a locking read and inserts only the missing installments in multi-row
 * INSERTs. regenerateIndividualReceivables builds jobs for every incomplete proposal from three
 * set-based reads and writes them in chunks of 500, each committed on its own.
 */
#include "production/IndividualReceivables.h"

#include "core/DateValue.h"
#include "production/DueDates.h"
#include "production/ReceivableLock.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace arvo {

namespace {

constexpr int kFirstInstallment = 3;
constexpr int kLastInstallment = 24;
// With 3 and 24 this is 22; regeneration treats a proposal as complete only when it has exactly 22
// distinct installments in that range.
constexpr int kInstallments = kLastInstallment - kFirstInstallment + 1;
// Proposals per locked write of the regeneration, and rows per INSERT statement.
constexpr int kChunk = 500;
// A full chunk of 500 proposals queues up to 500 x 22 = 11000 rows, which go out as three
// statements of 4000, 4000 and 3000 rows.
constexpr int kRowsPerInsert = 4000;

/// The server compares proposal numbers without case and without trailing blanks.
QString docKey(int insurer, const QString& number)
{
    // Only trailing blanks are dropped; leading blanks stay part of the key.
    QString n = number;
    while (n.endsWith(QLatin1Char(' ')))
        n.chop(1);
    // Example: insurer 7 and number "Ab12  " give "7|ab12", so stored rows and incoming jobs that
    // the server treats as equal land on the same key.
    return QString::number(insurer) + QLatin1Char('|') + n.toCaseFolded();
}

QString sqlDate(const QDate& d)
{
    // Wraps the dateForSql text in single quotes so it can be spliced into the VALUES list as a
    // literal.
    return QLatin1Char('\'') + dateForSql(d) + QLatin1Char('\'');
}

QString sqlNumber(double v)
{
    // Seventeen significant digits let the double round-trip exactly through text; 0.1 becomes
    // "0.10000000000000001".
    return QString::number(v, 'g', 17);
}

// Runs inside a transaction and under locks the caller already holds. It only receives non-empty
// lists of dated jobs, so the OR list below always has at least one term.
Result<IndividualReceivablesOutcome> writeInTransaction(Db& db,
                                                        const QList<IndividualReceivableJob>& jobs,
                                                        int company)
{
    IndividualReceivablesOutcome out;
    QStringList terms;
    QSet<QString> seenDocs;
    // Each distinct proposal gets one OR term, even when it appears in several jobs.
    for (const IndividualReceivableJob& j : jobs) {
        if (seenDocs.contains(docKey(j.source.insurer, j.source.number)))
            continue;
        seenDocs.insert(docKey(j.source.insurer, j.source.number));
        terms << QStringLiteral("(cliente = ") + QString::number(j.source.insurer) +
                     QStringLiteral(" AND doc = ") + db.quote(j.source.number) + QLatin1Char(')');
    }
    // A locking read sees what other seats committed after this transaction began.
    auto existing = db.select(QStringLiteral("SELECT cliente, doc, parc FROM docreceber WHERE "
                                             "parc BETWEEN %1 AND %2 AND (%3) FOR UPDATE")
                                  .arg(kFirstInstallment)
                                  .arg(kLastInstallment)
                                  .arg(terms.join(QStringLiteral(" OR "))));
    if (!existing)
        return existing.error();
    // Keys have the form "insurer|number#parc". The set also grows as rows are queued, so a
    // proposal repeated in `jobs` is queued once and its second pass counts all 22 installments as
    // alreadyThere.
    QSet<QString> have;
    for (const Row& r : *existing)
        have.insert(docKey(r.value(0).toInt(), r.value(1).toString()) + QLatin1Char('#') +
                    QString::number(r.value(2).toInt()));

    QStringList rows;
    // Sends the queued rows as one INSERT and empties the list before checking the result. An
    // empty list is a no-op, so the final call needs no guard.
    auto flush = [&]() -> Status {
        if (rows.isEmpty())
            return {};
        auto ins = db.exec(QStringLiteral("INSERT INTO docreceber (cliente, empresa, tipo, doc, "
                                          "emissao, valor, producao, liquido, vencto, parc) "
                                          "VALUES ") +
                           rows.join(QStringLiteral(", ")));
        rows.clear();
        if (!ins)
            return ins.error();
        return {};
    };
    for (const IndividualReceivableJob& j : jobs) {
        const IndividualReceivableSource& s = j.source;
        const QString key = docKey(s.insurer, s.number);
        // What every installment of the proposal shares, written once. One substitution: the
        // proposal number may hold "%1" and must not be read as a place marker.
        const QString prefix = QStringLiteral("(%1, %2, 'OU', %3, %4, %5, %6, ")
                                   .arg(QString::number(s.insurer), QString::number(company),
                                        db.quote(s.number), sqlDate(s.effective),
                                        sqlNumber(s.premium), QString::number(s.code));
        // The plan is never empty here, because writeIndividualReceivables already dropped undated
        // jobs.
        for (const IndividualInstallment& i : planIndividualReceivables(s, j.p3, j.p4)) {
            const QString parcKey = key + QLatin1Char('#') + QString::number(i.parc);
            if (have.contains(parcKey)) {
                ++out.alreadyThere;
                continue;
            }
            have.insert(parcKey);
            rows << prefix + sqlNumber(i.liquido) + QStringLiteral(", ") + sqlDate(i.vencto) +
                        QStringLiteral(", ") + QString::number(i.parc) + QLatin1Char(')');
            // Counts queued rows; if a later flush fails, the error is returned and these counts
            // are discarded.
            ++out.written;
            if (rows.size() >= kRowsPerInsert) {
                if (auto st = flush(); !st)
                    return st.error();
            }
        }
    }
    // Sends the remainder that did not fill a 4000-row statement.
    if (auto st = flush(); !st)
        return st.error();
    return out;
}

} // namespace

// Example: premium 1000, p3 50, p4 10 give installment 3 = 500 and installments 4 to 24 = 100
// each. An effective date that readDate rejects yields an empty plan.
QList<IndividualInstallment> planIndividualReceivables(const IndividualReceivableSource& source,
                                                       double p3, double p4)
{
    QList<IndividualInstallment> plan;
    const auto effective = readDate(QVariant(source.effective));
    if (!effective)
        return plan;
    for (int n = kFirstInstallment; n <= kLastInstallment; ++n) {
        IndividualInstallment i;
        i.parc = n;
        i.vencto = installmentDueDate(*effective, n);
        // Multiplies before dividing by 100, so p3 and p4 are percentages, not fractions.
        i.liquido = source.premium * (n == kFirstInstallment ? p3 : p4) / 100;
        plan << i;
    }
    return plan;
}

Result<IndividualReceivablesOutcome> writeIndividualReceivables(
    Db& db, const QList<IndividualReceivableJob>& jobs, int company, ReceivableWriteMode mode)
{
    // Jobs whose effective date readDate rejects are dropped first. If none remain, a zero outcome
    // comes back without touching the database.
    QList<IndividualReceivableJob> dated;
    for (const IndividualReceivableJob& j : jobs) {
        if (readDate(QVariant(j.source.effective)))
            dated << j;
    }
    if (dated.isEmpty())
        return IndividualReceivablesOutcome{};
    // In this mode no locks or transaction are taken here; the caller's commit or rollback decides
    // the fate of the rows.
    if (mode == ReceivableWriteMode::CallerTransaction)
        return writeInTransaction(db, dated, company);

    QStringList names;
    for (const IndividualReceivableJob& j : dated)
        names << receivableLockName(j.source.insurer, j.source.number);
    // Two seats sort the same proposals the same way and so take the locks in one order.
    names.sort(); // one order for every seat, so two batches never wait on each other in a ring
    // Declared before the transaction, so it is destroyed after it.
    NamedLocks locks(db);
    if (auto st = locks.take(names); !st)
        return st.error();
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    auto out = writeInTransaction(db, dated, company);
    // Returns the error without committing.
    if (!out)
        return out;
    if (auto st = tx.commit(); !st)
        return st.error();
    return out;
}

// An `onlyProposal` of 0 matches every proposal, through the ":only = 0" test in the query.
Result<IndividualRegenerationOutcome> regenerateIndividualReceivables(Db& db, int company,
                                                                      const Progress& progress,
                                                                      int onlyProposal)
{
    IndividualRegenerationOutcome out;
    // Reports zero of zero before the reads, so the screen shows activity while they run.
    reportProgress(progress, 0, 0, QStringLiteral("Lendo propostas..."));
    // PME proposals have receivables of their own rule; only lines 02 and 05 are regenerated.
    auto proposals = db.select(QStringLiteral(
        "SELECT codigo, seguradora, proposta, efetivacao, vlrcomissionado, produto FROM seguros "
        "WHERE seguradora > 0 AND segurado > 0 AND produto > 0 AND tipo IN ('02', '05') "
        "AND (:only = 0 OR codigo = :only) ORDER BY codigo"),
        {{QStringLiteral("only"), onlyProposal}});
    if (!proposals)
        return proposals.error();
    // The rate row of a product: the first one the table holds, as a grouped read returns it.
    auto rates = db.select(QStringLiteral("SELECT produto, com3, com4 FROM com_prod_filial"));
    if (!rates)
        return rates.error();
    // Without ORDER BY, "first" is whatever order the server returns; later rows of the same
    // product are ignored.
    QHash<int, QPair<double, double>> rateBy;
    for (const Row& r : *rates) {
        const int product = r.value(0).toInt();
        if (!rateBy.contains(product))
            rateBy.insert(product, {r.value(1).toDouble(), r.value(2).toDouble()});
    }
    // A proposal with 21 of its 22 installments is not in this set. It gets a job, and
    // writeInTransaction then stores only the missing one.
    auto complete = db.select(QStringLiteral(
        "SELECT cliente, doc FROM docreceber WHERE parc BETWEEN %1 AND %2 GROUP BY cliente, doc "
        "HAVING COUNT(DISTINCT parc) = %3")
                                  .arg(kFirstInstallment)
                                  .arg(kLastInstallment)
                                  .arg(kInstallments));
    if (!complete)
        return complete.error();
    QSet<QString> done;
    for (const Row& r : *complete)
        done.insert(docKey(r.value(0).toInt(), r.value(1).toString()));

    QList<IndividualReceivableJob> jobs;
    for (const Row& r : *proposals) {
        // Every row read is counted. Missing rate is checked before missing date, so a proposal
        // lacking both counts only as withoutRate. Complete proposals are counted here but get no
        // job.
        ++out.proposals;
        const auto rate = rateBy.constFind(r.value(5).toInt());
        if (rate == rateBy.cend()) {
            ++out.withoutRate;
            continue;
        }
        const auto effective = readDate(r.value(3));
        if (!effective) {
            ++out.withoutEffective;
            continue;
        }
        IndividualReceivableJob j;
        j.source.code = r.value(0).toInt();
        j.source.insurer = r.value(1).toInt();
        j.source.number = r.value(2).toString();
        j.source.effective = *effective;
        j.source.premium = r.value(4).toDouble();
        j.p3 = rate->first;
        j.p4 = rate->second;
        if (!done.contains(docKey(j.source.insurer, j.source.number)))
            jobs << j;
    }

    const qint64 total = jobs.size();
    // Example: 1200 jobs give chunks of 500, 500 and 200, with progress at 500, 1000 and 1200 of
    // 1200. Each chunk commits on its own, so an error stops the run but leaves earlier chunks
    // stored.
    for (qint64 start = 0; start < total; start += kChunk) {
        auto one = writeIndividualReceivables(db, jobs.mid(start, kChunk), company);
        if (!one)
            return one.error();
        // Only newly stored installments are added; alreadyThere is not carried into the
        // regeneration outcome.
        out.written += one->written;
        const qint64 reached = std::min<qint64>(start + kChunk, total);
        reportProgress(progress, reached, total,
                       QStringLiteral("Gerando parcelas: %1 de %2").arg(reached).arg(total));
    }
    return out;
}

} // namespace arvo
