/*
 * Loads an insurer's statement into the shared retorno table and compares each line with the
 * insurer's proposals, crediting nothing. analyseStatement checks the date and parses the file,
 * then takes the retorno lock and one transaction. Inside it, the function empties retorno,
 * inserts the lines in batches and fills vlrcomissionado with set-based updates. countOf then
 * counts unmatched and divergent lines before the commit. Each failure returns its error before
 * tx.commit is reached.
 */
#include "commissions/StatementAnalysis.h"

#include "commissions/RetornoLock.h"


#include <algorithm>

namespace arvo {

namespace {

// Runs a scalar query and converts it to int; a failed query passes its error through unchanged.
Result<int> countOf(Db& db, const QString& sql, const Params& params = {})
{
    auto v = db.scalar(sql, params);
    if (!v)
        return v.error();
    return v->toInt();
}

} // namespace

Result<StatementAnalysisOutcome> analyseStatement(Db& db, const StatementImportRequest& req,
                                                  const Progress& progress)
{
    if (!req.paymentDate.isValid())
        return Error{QStringLiteral("Data Inválida!"), {}};
    // Parsing happens before the lock and the DELETE, so a bad date or file returns without
    // emptying retorno.
    auto lines = readStatementFile(req.filePath, req.layout);
    if (!lines)
        return lines.error();

    RetornoLock lock(db);
    if (auto st = lock.acquire(); !st)
        return st.error();
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    if (auto st = db.exec(QStringLiteral("DELETE FROM retorno")); !st)
        return st.error();

    const QString pgto = db.quote(req.paymentDate);
    const qint64 total = lines->size();
    // With 1200 lines the inserts carry 500, 500 and 200 rows, and progress shows the key of each
    // batch's last line (indexes 499, 999, 1199).
    constexpr qsizetype chunk = 500;
    for (qsizetype from = 0; from < lines->size(); from += chunk) {
        const qsizetype to = std::min(lines->size(), from + chunk);
        reportProgress(progress, from, total,
                       QStringLiteral("Aguarde...Lendo Apólice: ") + (*lines)[to - 1].key);
        QStringList values;
        for (qsizetype i = from; i < to; ++i) {
            const StatementLine& l = (*lines)[i];
            // Every row starts with obs 'OK'; a line without a date stores SQL NULL in data_baixa.
            values << QStringLiteral("(%1, %2, %3, %4, %5, %6, %7, 'OK')")
                          .arg(pgto, db.quote(l.paid),
                               l.date ? db.quote(*l.date) : QStringLiteral("NULL"), db.quote(l.key),
                               QString::number(l.installment), db.quote(l.base), db.quote(l.name));
        }
        auto st = db.exec(QStringLiteral("INSERT INTO retorno (data_pgto, valor_doc, data_baixa, "
                                         "apolice, parcela, valor_base, nome, obs) VALUES ") +
                          values.join(QStringLiteral(", ")));
        if (!st)
            return st.error();
    }

    // Set-based, one column at a time so each look-up uses its index: the proposal number
    // first, then the contract; a line that matches nothing gets 0, never a stale value.
    const Params insurer{{QStringLiteral("c"), req.insurer}};
    const QString byNumber = QStringLiteral("FROM seguros S WHERE S.seguradora = :c AND S.proposta "
                                            "= R.apolice");
    const QString byContract = QStringLiteral("FROM seguros S WHERE S.seguradora = :c AND "
                                              "S.contrato = R.apolice");
    auto value = [](const QString& from) {
        return QStringLiteral("COALESCE((SELECT S.vlrcomissionado ") + from +
               QStringLiteral(" ORDER BY S.codigo LIMIT 1), 0)");
    };
    auto exists = [](const QString& from) {
        return QStringLiteral("EXISTS (SELECT 1 ") + from + QStringLiteral(")");
    };
    // Order matters: step 2 only touches lines with no proposta match, so a proposta match wins
    // over a contract match. Step 3 sets the remaining NULLs to 0. Among several matches the
    // lowest codigo wins.
    const QString steps[] = {
        QStringLiteral("UPDATE retorno R SET vlrcomissionado = ") + value(byNumber) +
            QStringLiteral(" WHERE ") + exists(byNumber),
        QStringLiteral("UPDATE retorno R SET vlrcomissionado = ") + value(byContract) +
            QStringLiteral(" WHERE NOT ") + exists(byNumber) + QStringLiteral(" AND ") +
            exists(byContract),
        QStringLiteral("UPDATE retorno R SET vlrcomissionado = 0 WHERE vlrcomissionado IS NULL"),
    };
    for (const QString& sql : steps) {
        if (auto st = db.exec(sql, insurer); !st)
            return st.error();
    }

    StatementAnalysisOutcome out;
    out.lines = int(total);
    // Uses the same predicates as the updates, counting lines that neither proposta nor contrato
    // matches.
    auto notFound = countOf(db,
                            QStringLiteral("SELECT COUNT(*) FROM retorno R WHERE NOT ") +
                                exists(byNumber) + QStringLiteral(" AND NOT ") + exists(byContract),
                            insurer);
    if (!notFound)
        return notFound.error();
    out.notFound = *notFound;
    // Compares at cents, so 10.004 against 10.00 is not divergent. An unmatched line with a
    // nonzero base also counts, since its value is 0.
    auto divergent =
        countOf(db, QStringLiteral("SELECT COUNT(*) FROM retorno WHERE "
                                   "ROUND(valor_base, 2) <> ROUND(vlrcomissionado, 2)"));
    if (!divergent)
        return divergent.error();
    out.divergent = *divergent;
    // Both counts ran inside the transaction, so they see the rows inserted above.
    if (auto st = tx.commit(); !st)
        return st.error();
    reportProgress(progress, total, total, QStringLiteral("Dados Importados..."));
    return out;
}

} // namespace arvo
