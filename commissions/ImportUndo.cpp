/*
 * Undoes one import run by playing its history back, under the retorno lock and in one
 * transaction. undoImport locks the run's importacoes row, loads the descriptions of every table
 * the run recorded rows of, and asks dependencies() why it must refuse. Reasons are a later run
 * that touched the same rows or installments, a commission payment after one of the run's credits,
 * or a row of the run that was changed or deleted since. With no reason, restoreTable deletes each
 * recorded row by key and reinserts its before-values from the stored JSON; retorno is restored
 * only while it holds exactly the rows the run inserted. The run is then marked 'D', an audit row
 * is written and the transaction commits unless dryRun.
 */
#include "commissions/ImportUndo.h"

#include "commissions/ImportHistory.h"
#include "commissions/RetornoLock.h"
#include "core/Audit.h"

#include <QStringList>

namespace arvo {

namespace {

/// How a changed row is named in a refusal.
QString describeRow(const QString& table, const Row& r)
{
    // gone is 1 when the LEFT JOIN found no current row, meaning the row was deleted after the
    // run.
    const bool gone = r["gone"].toInt() == 1;
    const QString what = r["what"].toString();
    const QString n = r["n"].toString();
    const QString verb = gone ? QStringLiteral("excluído") : QStringLiteral("alterado");
    // Ledger and receivable rows are named by proposal and installment; any other table falls back
    // to its key value (chave).
    if (table == QLatin1String("docreceber"))
        return QStringLiteral("o título a receber da proposta %1, parcela %2, foi %3 depois dela")
            .arg(what, n, verb);
    if (table == QLatin1String("conta_produtor"))
        return QStringLiteral("o lançamento da conta do produtor da proposta %1, parcela %2, foi "
                              "%3 depois dela")
            .arg(what, n, verb);
    return QStringLiteral("a linha %1 de %2 foi %3 depois dela")
        .arg(r["chave"].toString(), table, gone ? QStringLiteral("excluída") : QStringLiteral("alterada"));
}

/// The columns that name a row of a table in a refusal: (what, installment).
std::pair<QString, QString> namingColumns(const QString& table)
{
    // Other tables get an empty pair, which named() in dependencies turns into NULL.
    if (table == QLatin1String("docreceber"))
        return {QStringLiteral("doc"), QStringLiteral("parc")};
    if (table == QLatin1String("conta_produtor"))
        return {QStringLiteral("proposta"), QStringLiteral("parcelas")};
    return {};
}

/// Everything that keeps the run from being undone; empty when nothing does.
Result<QStringList> dependencies(Db& db, int id, const QList<HistoryTable>& tables)
{
    QStringList reasons;
    const Params run{{QStringLiteral("id"), id}};

    // Later runs that took the same rows or installments. Read from this run's rows outwards,
    // so the cost follows the run, not the years of history behind it; and only when a later
    // run is there at all.
    auto laterRuns = db.scalar(QStringLiteral("SELECT COUNT(*) FROM importacoes WHERE codigo > :id "
                                              "AND situacao <> 'D'"),
                               run);
    if (!laterRuns)
        return laterRuns.error();
    // The first subquery finds later runs that recorded the same table and key, excluding retorno.
    // The second finds later runs with lines of the same producao and parcela. Only runs not
    // undone count, and at most three are named.
    auto later = laterRuns->toInt() == 0 ? Result<Rows>(Rows()) : db.select(
        QStringLiteral(
            "SELECT I.codigo, I.arquivo, I.momento FROM importacoes I WHERE I.situacao <> 'D' AND "
            "(I.codigo IN (SELECT B.importacao FROM importacoes_alteracoes A FORCE INDEX "
            "(ix_importacoes_alteracoes_linha) STRAIGHT_JOIN importacoes_alteracoes B FORCE INDEX "
            "(ix_importacoes_alteracoes_tabela) ON B.tabela = A.tabela AND B.chave = A.chave AND "
            "B.importacao > A.importacao WHERE A.importacao = :id AND A.tabela <> 'retorno') OR "
            "I.codigo IN (SELECT M.importacao FROM importacoes_linhas L STRAIGHT_JOIN "
            "importacoes_linhas M FORCE INDEX (ix_importacoes_linhas_producao) ON M.producao = "
            "L.producao AND M.parcela = L.parcela AND M.importacao > L.importacao WHERE "
            "L.importacao = :id AND L.producao IS NOT NULL)) ORDER BY I.codigo LIMIT 3"),
        run);
    if (!later)
        return later.error();
    for (const Row& r : *later)
        reasons << QStringLiteral("a importação Nº %1 (%2, %3) importou depois as mesmas parcelas")
                       .arg(r["codigo"].toString(), r["arquivo"].toString(),
                            r["momento"].toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")));

    // A payment of a producer after a credit of the run: the run's credits grouped by producer
    // and date, each group against that producer's rows from its date on, so neither the
    // ledger nor the history is walked whole.
    auto paid = db.select(
        QStringLiteral("SELECT DISTINCT P.data, COALESCE(F.nome, P.repasse) AS nome FROM (SELECT "
                       "C.repasse, C.data, MIN(C.codigo) AS codigo FROM importacoes_alteracoes A "
                       "FORCE INDEX (ix_importacoes_alteracoes_linha) STRAIGHT_JOIN conta_produtor C "
                       "ON C.codigo = A.chave WHERE A.importacao = :id AND A.tabela = "
                       "'conta_produtor' AND A.operacao = 'I' GROUP BY C.repasse, C.data) G "
                       "STRAIGHT_JOIN conta_produtor P FORCE INDEX (ix_conta_produtor_repasse) ON "
                       "P.repasse = G.repasse AND P.historico = 'Pagto de Comissão' AND P.data >= "
                       "G.data AND P.codigo > G.codigo LEFT JOIN fornecedores F ON F.codigo = "
                       "P.repasse ORDER BY P.data LIMIT 3"),
        run);
    if (!paid)
        return paid.error();
    // A payment is a conta_produtor row of the same repasse with historico 'Pagto de Comissão',
    // dated on or after the credit and with a higher codigo than that date's first credit. The
    // name falls back to the repasse code when no fornecedores row exists.
    for (const Row& r : *paid)
        reasons << QStringLiteral("o pagamento de comissão de %1 a %2 incluiu créditos dela")
                       .arg(r["data"].toDate().toString(QStringLiteral("dd/MM/yyyy")),
                            r["nome"].toString());

    for (const HistoryTable& t : tables) {
        // Tables without a digest have nothing to compare against and are not checked for later
        // changes.
        if (!t.digested)
            continue;
        const auto [what, n] = namingColumns(t.name);
        const QString key = Db::quoteName(t.key);
        // The current value is preferred; for a deleted row the value comes from its stored antes
        // JSON.
        const auto named = [&](const QString& column) {
            if (column.isEmpty())
                return QStringLiteral("NULL");
            return QStringLiteral("COALESCE(T.%1, JSON_VALUE(A.antes, '$.%1'))").arg(column);
        };
        // NOT (x <=> y) treats two NULLs as equal. A row whose stored digest is NULL and is still
        // absent does not count as changed, while a present row whose MD5 over its digest columns
        // differs does.
        auto changed = db.select(
            // Walked by the run's own rows: ordered by codigo alone, the server would read the
            // whole history looking for three changed rows that are usually not there.
            QStringLiteral("SELECT A.chave, T.%1 IS NULL AS gone, %2 AS what, %3 AS n FROM "
                           "importacoes_alteracoes A FORCE INDEX (ix_importacoes_alteracoes_linha) "
                           "LEFT JOIN %4 T ON T.%1 = A.chave WHERE "
                           "A.importacao = :id AND A.tabela = '%4' AND NOT (A.depois <=> IF(T.%1 "
                           "IS NULL, NULL, MD5(%5))) ORDER BY A.codigo LIMIT 3")
                .arg(key, named(what), named(n), t.name,
                     jsonOfColumns(t.digestColumns, QStringLiteral("T"))),
            run);
        if (!changed)
            return changed.error();
        for (const Row& r : *changed)
            reasons << describeRow(t.name, r);
    }
    return reasons;
}

/// Whether retorno holds exactly the run's lines, as no later import or analysis replaced them.
Result<bool> retornoIsTheRuns(Db& db, int id)
{
    auto counts = db.selectOne(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM retorno) AS rows_now, (SELECT COUNT(*) FROM "
                       "importacoes_alteracoes A JOIN retorno T ON T.codigo = A.chave WHERE "
                       "A.importacao = :id AND A.tabela = 'retorno' AND A.operacao = 'I') AS ours"),
        {{QStringLiteral("id"), id}});
    if (!counts)
        return counts.error();
    const Row& r = **counts;
    // Equal counts mean every row now in retorno is one the run inserted: 40 rows, all inserted by
    // the run, gives true; an analysis that added 3 gives 43 against 40, so false.
    return r["rows_now"].toLongLong() == r["ours"].toLongLong();
}

/// Takes the run's rows out of `t` and puts back the rows as they were before it.
Status restoreTable(Db& db, int id, const HistoryTable& t, UndoOutcome& out)
{
    const QString run = QString::number(id);
    const QString key = Db::quoteName(t.key);
    // Every recorded row of the table is deleted, whatever its operation; rows the run inserted
    // have no antes, so the insert below leaves them out.
    auto removed = db.exec(QStringLiteral("DELETE T FROM %1 T JOIN importacoes_alteracoes A ON "
                                          "A.chave = T.%2 WHERE A.importacao = %3 AND A.tabela = "
                                          "'%1'")
                               .arg(t.name, key, run));
    if (!removed)
        return removed.error();
    QStringList columns;
    QStringList values;
    for (const QString& c : t.columns) {
        columns << Db::quoteName(c);
        // The column name is quoted inside the JSON path, so names with unusual characters still
        // resolve.
        values << QStringLiteral("JSON_VALUE(A.antes, '$.\"%1\"')").arg(c);
    }
    // The key is among t.columns, so restored rows keep their old keys; they are inserted in key
    // order.
    auto restored = db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM "
                                           "importacoes_alteracoes A WHERE A.importacao = %4 AND "
                                           "A.tabela = '%1' AND A.antes IS NOT NULL ORDER BY "
                                           "A.chave")
                                .arg(t.name, columns.join(QLatin1Char(',')),
                                     values.join(QLatin1Char(',')), run));
    if (!restored)
        return restored.error();
    // The affected row counts are kept per table for the caller.
    out.removed[t.name] = int(*removed);
    out.restored[t.name] = int(*restored);
    return {};
}

} // namespace

Result<UndoOutcome> undoImport(Db& db, int id, const QString& user, bool dryRun,
                               const Progress& progress)
{
    // No import may run meanwhile: it could use the rows being put back.
    RetornoLock lock(db);
    if (auto st = lock.acquire(); !st)
        return st.error();
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();

    // FOR UPDATE holds the run row until commit or rollback, so two undos of the same run cannot
    // both pass the state check.
    auto head = db.selectOne(QStringLiteral("SELECT situacao, arquivo, total_pago FROM importacoes "
                                            "WHERE codigo = :id FOR UPDATE"),
                             {{QStringLiteral("id"), id}});
    if (!head)
        return head.error();
    if (!head->has_value())
        return Error{QStringLiteral("A importação Nº %1 não existe.").arg(id), {}};
    const Row run = **head;
    if (run["situacao"].toString() == QLatin1String("D"))
        return Error{QStringLiteral("A importação Nº %1 já foi desfeita.").arg(id), {}};

    reportProgress(progress, 0, 0, QStringLiteral("Verificando o que depende da importação..."));
    // Tables come out in name order, which is also the order they are restored in.
    auto names = db.select(QStringLiteral("SELECT DISTINCT tabela FROM importacoes_alteracoes "
                                          "WHERE importacao = :id ORDER BY tabela"),
                           {{QStringLiteral("id"), id}});
    if (!names)
        return names.error();
    QList<HistoryTable> tables;
    for (const Row& r : *names) {
        auto t = historyTable(db, r.value(0).toString());
        if (!t)
            return t.error();
        tables << *t;
    }
    auto reasons = dependencies(db, id, tables);
    if (!reasons)
        return reasons.error();
    if (!reasons->isEmpty())
        return Error{QStringLiteral("A importação Nº %1 não pode ser desfeita: %2.")
                         .arg(QString::number(id), reasons->join(QStringLiteral("; "))),
                     {}};

    UndoOutcome out;
    out.run = id;
    // retorno is checked once, before any table is restored; when it fails, retorno is left as it
    // is and retornoRestored stays false.
    auto retorno = retornoIsTheRuns(db, id);
    if (!retorno)
        return retorno.error();
    qint64 step = 0;
    for (const HistoryTable& t : tables) {
        if (t.name == QLatin1String("retorno") && !*retorno)
            continue;
        // A skipped retorno is not counted as a step, so the steps can end below the table count
        // before the final report.
        reportProgress(progress, ++step, tables.size(),
                       QStringLiteral("Desfazendo: %1").arg(t.name));
        if (auto st = restoreTable(db, id, t, out); !st)
            return st.error();
        if (t.name == QLatin1String("retorno"))
            out.retornoRestored = true;
    }

    // The user name is cut to 30 characters for desfeita_por.
    auto marked = db.exec(QStringLiteral("UPDATE importacoes SET situacao = 'D', desfeita_em = "
                                         "NOW(), desfeita_por = :u WHERE codigo = :id"),
                          {{QStringLiteral("u"), user.left(30)}, {QStringLiteral("id"), id}});
    if (!marked)
        return marked.error();
    AuditEntry audit;
    audit.stamp = AuditStamp::now();
    audit.operador = user;
    audit.rotina = QStringLiteral("Retorno");
    audit.operacao = QStringLiteral("E");
    audit.historico = QStringLiteral("Desfazer Importação Nº %1").arg(id);
    // The audit value is the run's total paid, and the note its file path.
    audit.valor = run["total_pago"].toDouble();
    audit.obs = run["arquivo"].toString();
    if (auto st = writeAudit(db, audit); !st)
        return st.error();
    reportProgress(progress, tables.size(), tables.size(), QStringLiteral("Importação desfeita."));
    // A dry run performs every restore, the state change and the audit before returning the same
    // outcome a real undo would.
    if (dryRun)
        return out; // rolled back as the transaction goes out of scope
    if (auto st = tx.commit(); !st)
        return st.error();
    return out;
}

} // namespace arvo
