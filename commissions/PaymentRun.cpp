/*
 * Produces the producers' payment statements from conta_produtor and can record the payments.
 * selectStatement and filterSql build every statement query: filterSql appends each clause and
 * binds its value into the same Params map, and inList does the same for lists of codes.
 * runPaymentStatements sets the order: placeholder proposal, ledger housekeeping, detail, optional
 * PDFs, summary, optional recording, summary by insurer, then the bank-transfer rows.
 * recordPayments first removes the date's earlier payment debits and cash rows, then recomputes
 * and writes new ones in one transaction. kPaymentText is the history of every payment debit.
 * Deletion and the bank-transfer query both find those debits by that text.
 */
#include "commissions/PaymentRun.h"

#include "commissions/SellerLedger.h"
#include "commissions/StatementFiles.h"
#include "core/Audit.h"
#include "core/DateValue.h"
#include "platform/sheet/WorkbookWriter.h"

#include <QHash>

#include <cmath>

namespace arvo {

namespace {

// Payment debits are found by this exact history text, both when a rerun deletes them and when
// bankTransferRows reads them. Debits written under a different text would be neither replaced nor
// listed.
const QString kPaymentText = QStringLiteral("Pagto de Comissão");

/// The filters, in the order the statements apply them, with their values bound.
QString filterSql(const PaymentFilter& f, Params& params)
{
    // Every clause starts with " AND" and binds into the caller's map, so the returned SQL is
    // valid only with that same map. Setting both anticipation flags combines LIKE and NOT LIKE on
    // the same column, so no row matches.
    QString sql;
    if (f.insurer) {
        sql += QStringLiteral(" AND C.seguradora = :insurer");
        params.insert(QStringLiteral("insurer"), *f.insurer);
    }
    if (f.administrator) {
        sql += QStringLiteral(" AND G.administradora = :administrator");
        params.insert(QStringLiteral("administrator"), *f.administrator);
    }
    if (f.producer) {
        sql += QStringLiteral(" AND C.repasse = :producer");
        params.insert(QStringLiteral("producer"), *f.producer);
    }
    if (f.anticipation)
        sql += QStringLiteral(" AND C.historico LIKE '%ANTECIPAÇÃO%'");
    if (f.noAnticipation)
        sql += QStringLiteral(" AND C.historico NOT LIKE '%ANTECIPAÇÃO%'");
    if (!f.docOrigem.isEmpty()) {
        sql += QStringLiteral(" AND C.docorigem = :docorigem");
        params.insert(QStringLiteral("docorigem"), f.docOrigem);
    }
    // The period is always applied, and BETWEEN includes both ends. A one-day period therefore has
    // start equal to end.
    sql += QStringLiteral(" AND C.data BETWEEN :start AND :end");
    params.insert(QStringLiteral("start"), dateForSql(f.start));
    params.insert(QStringLiteral("end"), dateForSql(f.end));
    return sql;
}

/// A statement query: `select`, the joins every statement shares, the filters, then `tail`.
/// A row whose insurer, insured or proposal does not exist never shows. `producerKey` is the
/// column that reaches the producer's registry row F; R is the row of whom the line is paid to.
Result<Rows> selectStatement(Db& db, const PaymentFilter& filter, const QString& select,
                             const QString& producerKey, const QString& tail)
{
    Params params;
    // "WHERE 1 = 1" lets every filter clause begin with AND. S, P, G and F are inner joins, so a
    // row missing any of them is dropped. R is a left join, so a line whose repasse has no
    // registry row still shows, with null R columns.
    const QString sql = select +
                        QStringLiteral(" FROM conta_produtor C"
                                       " JOIN clientes S ON C.seguradora = S.codigo"
                                       " JOIN seguros_clientes P ON C.segurado = P.codigo"
                                       " JOIN seguros G ON C.producao = G.codigo"
                                       " JOIN fornecedores F ON ") +
                        producerKey +
                        QStringLiteral(" = F.codigo"
                                       " LEFT JOIN fornecedores R ON R.codigo = C.repasse"
                                       " WHERE 1 = 1") +
                        filterSql(filter, params) + tail;
    return db.select(sql, params);
}

/// Named placeholders :p0, :p1 ... for a list of codes.
QString inList(const QList<int>& codes, Params& params)
{
    // For codes {7, 12} this returns "(:p0,:p1)" and binds p0=7 and p1=12. The names must not
    // clash with the caller's other parameters, which here are pay, h, start, end and insurer.
    // Both callers return early rather than pass an empty list.
    QStringList names;
    for (int i = 0; i < codes.size(); ++i) {
        const QString name = QStringLiteral("p%1").arg(i);
        names << QLatin1Char(':') + name;
        params.insert(name, codes[i]);
    }
    return QLatin1Char('(') + names.join(QLatin1Char(',')) + QLatin1Char(')');
}

/// The cash-book text of a producer's payment, cut to its column.
QString cashText(const QString& name)
{
    // The text is both the cash row's history and the key used to find and delete it. The prefix
    // takes 14 characters, so two names that agree in their first 66 characters get the same text.
    return (QStringLiteral("Vlr ref pagto ") + name).left(80);
}

Error withDetail(const QString& message, const Error& cause)
{
    // The caller's message becomes the headline, and the underlying failure is kept as the detail.
    return Error{message, cause.text()};
}

/// Replaces the payments of `payments`' producers on the payment date: removes their earlier
/// debits and cash rows of that date, computes each balance again and records the positive
/// ones. One transaction: all or nothing.
Status recordPayments(Db& db, const PaymentRunRequest& req, const Rows& summary,
                      QList<ProducerPayment>& payments, const Progress& progress)
{
    // A summary line without an account owner is owed to no one.
    QList<ProducerPayment*> payable;
    // These are pointers into payments, so the list must not be resized while payable is in use.
    // Summary lines with repasse 0 or null come through as producer 0 and are left out.
    for (ProducerPayment& p : payments) {
        if (p.producer > 0)
            payable << &p;
    }
    if (payable.isEmpty())
        return {};
    // This is checked before the transaction opens, so a missing account writes nothing and leaves
    // no transaction behind.
    if (req.contaCaixa.trimmed().isEmpty())
        return Error{QStringLiteral("A Conta Caixa não está informada nos parâmetros; nenhum "
                                    "pagamento foi gravado."),
                     {}};
    // Every early return below happens before tx.commit(). The header's all-or-nothing promise
    // rests on that.
    Transaction tx(db);
    if (!tx.started())
        return withDetail(QStringLiteral("Nenhum pagamento foi gravado."), tx.started().error());
    const QString payDate = dateForSql(req.paymentDate);
    const auto failed = [](const Error& e) {
        return withDetail(QStringLiteral("Nenhum pagamento foi gravado."), e);
    };

    QList<int> producers;
    for (const ProducerPayment* p : payable)
        producers << p->producer;
    {
        Params params{{QStringLiteral("pay"), payDate}, {QStringLiteral("h"), kPaymentText}};
        const QString list = inList(producers, params);
        // Only these producers' payment debits on the payment date are deleted, so a rerun
        // replaces them instead of adding a second debit. Other producers' payments of the same
        // date stay.
        auto removed = db.exec(QStringLiteral("DELETE FROM conta_produtor WHERE data = :pay AND "
                                              "historico = :h AND repasse IN ") + list,
                               params);
        if (!removed)
            return failed(removed.error());
        // Cash rows carry no producer code, so they are matched per producer by cashText. A
        // producer renamed since the earlier run keeps its old cash row.
        auto removeCash = db.prepare(QStringLiteral("DELETE FROM financeiro WHERE data = :pay "
                                                    "AND historico = :h"));
        if (!removeCash)
            return failed(removeCash.error());
        for (const ProducerPayment* p : payable) {
            auto gone = removeCash->exec({{QStringLiteral("pay"), payDate},
                                          {QStringLiteral("h"), cashText(p->name)}});
            if (!gone)
                return failed(gone.error());
        }
    }

    // The balances, over the producer's whole account in the period.
    QHash<int, double> balances;
    {
        // This runs after the deletes, so an earlier payment debit dated inside the period no
        // longer lowers the balance. Only the insurer and anticipation filters are applied, and
        // there are no joins. The balance can therefore cover rows the statements leave out.
        Params params{{QStringLiteral("start"), dateForSql(req.filter.start)},
                      {QStringLiteral("end"), dateForSql(req.filter.end)}};
        QString sql = QStringLiteral("SELECT repasse, SUM(credito) AS credito, SUM(debito) AS "
                                     "debito FROM conta_produtor WHERE repasse IN ") +
                      inList(producers, params);
        if (req.filter.insurer) {
            sql += QStringLiteral(" AND seguradora = :insurer");
            params.insert(QStringLiteral("insurer"), *req.filter.insurer);
        }
        if (req.filter.anticipation)
            sql += QStringLiteral(" AND historico LIKE '%ANTECIPAÇÃO%'");
        if (req.filter.noAnticipation)
            sql += QStringLiteral(" AND historico NOT LIKE '%ANTECIPAÇÃO%'");
        sql += QStringLiteral(" AND data BETWEEN :start AND :end GROUP BY repasse");
        auto rows = db.select(sql, params);
        if (!rows)
            return failed(rows.error());
        // A producer with no ledger rows in the period gets no entry, and balances.value() below
        // gives it 0.
        for (const Row& r : *rows)
            balances.insert(r["repasse"].toInt(),
                            r["credito"].toDouble() - r["debito"].toDouble());
    }

    auto findCash = db.prepare(QStringLiteral("SELECT 1 FROM financeiro WHERE data = :pay AND "
                                              "historico = :h LIMIT 1"));
    auto insertCash = db.prepare(QStringLiteral(
        "INSERT INTO financeiro (conta, data, doc, historico, tipo, debito, Operador, "
        "Data_Operacao, Hora_Operacao) VALUES (:conta, :pay, :doc, :h, 'D', :v, :op, :today, "
        ":time)"));
    auto insertDebit = db.prepare(QStringLiteral(
        "INSERT INTO conta_produtor (data, producao, segurado, seguradora, vendedor, historico, "
        "corretora, debito, repasse) VALUES (:pay, 0, 0, 0, 0, :h, :corretora, :v, :producer)"));
    // All three statements are prepared before any row is written. A failed prepare aborts with
    // nothing inserted.
    for (auto* s : {&findCash, &insertCash, &insertDebit}) {
        if (!*s)
            return failed(s->error());
    }
    const AuditStamp stamp = AuditStamp::now();
    // The loop runs by index because summary[i] supplies the corretora of the same line; payments
    // holds one entry per summary row, in the same order.
    for (int i = 0; i < payments.size(); ++i) {
        ProducerPayment& p = payments[i];
        if (p.producer <= 0)
            continue;
        reportProgress(progress, i, payments.size(),
                       QStringLiteral("Gravando pagamento: %1").arg(p.name));
        // The displayed balance is replaced by the recomputed one. With credits 150.00 and debits
        // 149.996, the balance is 0.004; round(0.4) is 0, so nothing is paid. A balance of 0.005
        // rounds to 1 cent and is paid.
        p.balance = balances.value(p.producer, 0.0);
        // A balance that rounds to no cent is nothing to pay.
        if (std::round(p.balance * 100.0) <= 0)
            continue;
        const QString text = cashText(p.name);
        // The cash rows of these texts were deleted above, so a match here comes from an earlier
        // producer in this loop with the same cashText. That producer's cash row is kept and no
        // second one is written.
        auto found = findCash->select({{QStringLiteral("pay"), payDate}, {QStringLiteral("h"), text}});
        if (!found)
            return failed(found.error());
        if (found->isEmpty()) {
            // The account is cut to 5 characters and the operator to 30. doc is the payment date
            // as eight digits, yyyyMMdd.
            auto cash = insertCash->exec(
                {{QStringLiteral("conta"), req.contaCaixa.left(5)},
                 {QStringLiteral("pay"), payDate},
                 {QStringLiteral("doc"), req.paymentDate.toString(QStringLiteral("yyyyMMdd"))},
                 {QStringLiteral("h"), text},
                 {QStringLiteral("v"), p.balance},
                 {QStringLiteral("op"), req.user.left(30)},
                 {QStringLiteral("today"), stamp.date},
                 {QStringLiteral("time"), stamp.time}});
            if (!cash)
                return failed(cash.error());
        }
        // The debit points to producao 0, the placeholder proposal that runPaymentStatements
        // creates beforehand, with no insured, insurer or seller.
        auto debit = insertDebit->exec({{QStringLiteral("pay"), payDate},
                                        {QStringLiteral("h"), kPaymentText},
                                        {QStringLiteral("corretora"), summary[i]["corretora"]},
                                        {QStringLiteral("v"), p.balance},
                                        {QStringLiteral("producer"), p.producer}});
        if (!debit)
            return failed(debit.error());
        AuditEntry audit;
        audit.stamp = stamp;
        audit.operador = req.user;
        audit.rotina = QStringLiteral("CONTA_PRODUTOR");
        audit.operacao = QStringLiteral("I");
        audit.historico = p.name;
        audit.favorecido = p.producer;
        audit.valor = p.balance;
        audit.obs = kPaymentText;
        if (auto st = writeAudit(db, audit); !st)
            return failed(st.error());
        // paid is set before the commit, so the loop below clears it on every entry if the commit
        // fails.
        p.paid = true;
    }
    if (auto st = tx.commit(); !st) {
        for (ProducerPayment& p : payments)
            p.paid = false;
        return failed(st.error());
    }
    reportProgress(progress, payments.size(), payments.size(), QStringLiteral("Pagamentos gravados"));
    return {};
}

} // namespace

// First counts proposal 0. If it is missing, inserts a row and renumbers it to 0 in its own
// transaction. A failure is forgiven when a recount finds the row.
Status ensurePlaceholderProposal(Db& db)
{
    auto exists = [&db]() -> Result<bool> {
        auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM seguros WHERE codigo = 0"));
        if (!n)
            return n.error();
        return n->toInt() > 0;
    };
    auto found = exists();
    if (!found)
        return found.error();
    if (*found)
        return {};
    // AUTO_INCREMENT takes 0 as "assign a key": insert, then move exactly that row to 0.
    Status moved = [&db]() -> Status {
        Transaction tx(db);
        if (!tx.started())
            return tx.started();
        if (auto r = db.exec(QStringLiteral("INSERT INTO seguros (produto, proposta, seguradora, "
                                            "vendedor, producao) VALUES (0, '0', 0, 0, CURDATE())"));
            !r)
            return r.error();
        // LAST_INSERT_ID() is per connection in MySQL, so only the row this connection just
        // inserted is renumbered. A row inserted by another seat is never touched.
        if (auto r = db.exec(QStringLiteral("UPDATE seguros SET codigo = 0 WHERE codigo = "
                                            "LAST_INSERT_ID()"));
            !r)
            return r.error();
        return tx.commit();
    }();
    if (moved)
        return {};
    // Another seat may have created it meanwhile; then our insert was rolled back.
    found = exists();
    if (found && *found)
        return {};
    // When the row still does not exist, the original failure of the insert or update is returned.
    return moved;
}

// F is joined on C.vendedor, so a row whose seller is not in fornecedores is dropped. recebido is
// "N/L" when producao is null or ≤ 0. It is "SIM" when any docreceber row for the same producao
// and installment number (C.parcelas) has a payment date, and "NÃO" otherwise.
Result<Rows> paymentDetail(Db& db, const PaymentFilter& filter)
{
    return selectStatement(
        db, filter,
        QStringLiteral(
            "SELECT C.codigo, C.producao, C.data, C.segurado, C.seguradora, C.vendedor, "
            "C.comissao, C.desconto, C.premio, C.taxa, C.parcelas, C.apolice, C.historico, "
            "C.cancelado, C.corretora, C.credito, C.debito, C.saldo, S.fantasia, P.nome, C.pago, "
            "C.proposta, C.pgtoem, C.ncheque, C.conta, C.repasse AS produtor, "
            "R.nome AS repasse_nome, R.apelido AS repasse_apelido, R.cnpj AS repasse_cnpj, "
            "R.banco, R.agencia, R.cc, R.tipocc, "
            "CASE WHEN COALESCE(C.producao, 0) <= 0 THEN 'N/L' "
            "WHEN EXISTS (SELECT 1 FROM docreceber D WHERE D.pgto IS NOT NULL AND "
            "D.producao = C.producao AND D.parc = C.parcelas) THEN 'SIM' ELSE 'NÃO' END "
            "AS recebido"),
        QStringLiteral("C.vendedor"), QStringLiteral(" ORDER BY C.repasse, C.codigo"));
}

// F is joined through the proposal's producer (G.produtor), but rows are grouped by repasse. The
// name comes from the repasse registry row when there is one, otherwise from the proposal's
// producer. MAX keeps one corretora per producer, which recordPayments copies into the debit.
Result<Rows> paymentSummary(Db& db, const PaymentFilter& filter)
{
    return selectStatement(
        db, filter,
        QStringLiteral("SELECT C.repasse AS produtor, COALESCE(MAX(R.nome), MAX(F.nome)) AS nome, "
                       "MAX(C.corretora) AS corretora, SUM(C.desconto) AS desconto, "
                       "SUM(C.premio) AS premio, SUM(C.credito) AS credito, "
                       "SUM(C.debito) AS debito"),
        QStringLiteral("G.produtor"),
        QStringLiteral(" GROUP BY C.repasse ORDER BY nome, C.repasse"));
}

// This uses the same joins and name rule as paymentSummary, split further by the insurer's
// fantasia.
Result<Rows> paymentSummaryByInsurer(Db& db, const PaymentFilter& filter)
{
    return selectStatement(
        db, filter,
        QStringLiteral("SELECT C.repasse AS produtor, COALESCE(MAX(R.nome), MAX(F.nome)) AS nome, "
                       "S.fantasia, SUM(C.premio) AS premio, SUM(C.credito) AS credito, "
                       "SUM(C.debito) AS debito"),
        QStringLiteral("G.produtor"),
        QStringLiteral(" GROUP BY C.repasse, S.fantasia ORDER BY nome, C.repasse, S.fantasia"));
}

// Only payment debits of the date are read, so earlier runs' recorded payments show even when this
// run records nothing. Producers missing from fornecedores, and codes ≤ 0, produce no row.
Result<Rows> bankTransferRows(Db& db, const QDate& paymentDate, const QList<int>& producers)
{
    if (producers.isEmpty())
        return Rows{};
    Params params{{QStringLiteral("pay"), dateForSql(paymentDate)},
                  {QStringLiteral("h"), kPaymentText}};
    const QString sql =
        QStringLiteral("SELECT C.repasse, F.nome, MAX(C.data) AS data, F.banco, F.agencia, F.cc, "
                       "F.tipocc, F.homepage, SUM(C.credito) AS credito, SUM(C.debito) AS debito "
                       "FROM conta_produtor C JOIN fornecedores F ON C.repasse = F.codigo "
                       "WHERE C.historico = :h AND C.data = :pay AND C.repasse IN ") +
        inList(producers, params) + QStringLiteral(" GROUP BY C.repasse ORDER BY F.nome, C.repasse");
    return db.select(sql, params);
}

// Rows and columns count from 1. Tipo is "C.C." only for tipocc "S", and "C.P." for anything else,
// including empty. Valor is the summed payment debit. The date cell is left empty when the value
// cannot be read as a date.
Status writeBankTransferSheet(const QString& path, const Rows& transfers)
{
    WorkbookWriter sheet(path);
    const QStringList headings{QStringLiteral("Data"),  QStringLiteral("Nome do Repasse"),
                               QStringLiteral("Banco"), QStringLiteral("Agência"),
                               QStringLiteral("Conta"), QStringLiteral("Tipo"),
                               QStringLiteral("Valor"), QStringLiteral("Chave PIX")};
    for (int c = 0; c < headings.size(); ++c)
        sheet.write(1, c + 1, headings[c], true);
    int row = 2;
    for (const Row& r : transfers) {
        const auto date = readDate(r["data"]);
        sheet.write(row, 1, date ? QVariant(*date) : QVariant());
        sheet.write(row, 2, r["nome"].toString());
        sheet.write(row, 3, r["banco"].toString());
        sheet.write(row, 4, r["agencia"].toString());
        sheet.write(row, 5, r["cc"].toString());
        sheet.write(row, 6, r["tipocc"].toString() == QLatin1String("S") ? QStringLiteral("C.C.")
                                                                         : QStringLiteral("C.P."));
        sheet.writeMoney(row, 7, r["debito"].toDouble());
        sheet.write(row, 8, r["homepage"].toString());
        ++row;
    }
    sheet.setColumnWidth(2, 40);
    sheet.setColumnWidth(8, 30);
    return sheet.save();
}

// GROUP BY removes repeated names, and null or empty docorigem is excluded.
Result<QStringList> paymentDocOrigins(Db& db, const QDate& start, const QDate& end)
{
    auto rows = db.select(QStringLiteral("SELECT docorigem FROM conta_produtor WHERE data BETWEEN "
                                         ":start AND :end AND docorigem IS NOT NULL AND "
                                         "docorigem <> '' GROUP BY docorigem ORDER BY docorigem"),
                          {{QStringLiteral("start"), dateForSql(start)},
                           {QStringLiteral("end"), dateForSql(end)}});
    if (!rows)
        return rows.error();
    QStringList out;
    for (const Row& r : *rows)
        out << r["docorigem"].toString();
    return out;
}

// The insurer suffix is added only when a name is given. An empty name gives just the dated
// heading.
QString paymentSummaryTitle(const QDate& paymentDate, const QString& insurerName)
{
    QString title = QStringLiteral("Pagamento dos Repasses em ") +
                    paymentDate.toString(QStringLiteral("dd/MM/yyyy"));
    if (!insurerName.isEmpty())
        title += QStringLiteral(" - Filial: ") + insurerName;
    return title;
}

Result<PaymentRunResult> runPaymentStatements(Db& db, const PaymentRunRequest& req,
                                              const std::function<void(const Rows&)>& detailReady,
                                              const StatementPdfWriter& writePdf,
                                              const Progress& progress)
{
    // Bad or reversed dates are refused before anything touches the database.
    if (!req.filter.start.isValid() || !req.filter.end.isValid() || !req.paymentDate.isValid())
        return Error{QStringLiteral("Data Inválida!"), {}};
    if (req.filter.end < req.filter.start)
        return Error{QStringLiteral("Data inferior à data inicial de pesquisa!!"), {}};
    PaymentRunResult out;
    reportProgress(progress, 0, 0, QStringLiteral("Preparando o extrato"));
    // Proposal 0 must exist before recording, since every payment debit points to it.
    if (auto st = ensurePlaceholderProposal(db); !st)
        return st.error();
    if (auto st = ledgerHousekeeping(db, req.paymentDate, req.paymentDate); !st)
        return st.error();

    auto detail = paymentDetail(db, req.filter);
    if (!detail)
        return detail.error();
    out.detail = std::move(*detail);
    // The detail is handed over before any PDF or payment is written.
    if (detailReady)
        detailReady(out.detail);

    if (req.writePdfs) {
        if (!writePdf)
            return Error{QStringLiteral("Não há como gerar os arquivos PDF."), {}};
        if (auto st = ensureStatementFolder(req.pdfFolder); !st)
            return st.error();
        // The detail is ordered by producer: each producer's rows are one run of it.
        QList<qsizetype> starts;
        // For produtor values [3,3,5,5,5] this gives starts [0,2,5]: count 2, with groups [0,2)
        // and [2,5). Empty detail gives starts [0] and count 0. Grouping relies on paymentDetail's
        // ORDER BY C.repasse.
        for (qsizetype i = 0; i < out.detail.size(); ++i) {
            if (i == 0 || out.detail[i]["produtor"] != out.detail[i - 1]["produtor"])
                starts << i;
        }
        starts << out.detail.size();
        const qsizetype count = starts.size() - 1;
        for (qsizetype g = 0; g < count; ++g) {
            Rows part;
            part.columns = out.detail.columns;
            part.rows = out.detail.rows.mid(starts[g], starts[g + 1] - starts[g]);
            // Each group has at least one row, so part[0] always exists.
            const Row& head = part[0];
            // Rows without an account owner belong to no producer's statement.
            if (head["produtor"].toInt() <= 0)
                continue;
            // The file name uses the nickname, else the registry name, else the producer code.
            QString nickname = head["repasse_apelido"].toString().trimmed();
            if (nickname.isEmpty())
                nickname = head["repasse_nome"].toString().trimmed();
            if (nickname.isEmpty())
                nickname = head["produtor"].toString();
            const QString path = statementPdfPath(req.pdfFolder, nickname, req.paymentDate);
            reportProgress(progress, g, count, QStringLiteral("Gerando PDF: %1").arg(nickname));
            // A failed PDF stops the run before the summary, so nothing is recorded. Files already
            // written stay in the folder.
            if (auto st = writePdf(path, part); !st)
                return st.error();
            out.pdfFiles << path;
        }
    }

    auto summary = paymentSummary(db, req.filter);
    if (!summary)
        return summary.error();
    out.summary = std::move(*summary);
    // Every summary row gets a payment, producer 0 included. When recording, its balance is
    // replaced by the one recordPayments computes.
    for (const Row& r : out.summary) {
        ProducerPayment p;
        p.producer = r["produtor"].toInt();
        p.name = r["nome"].toString();
        p.credito = r["credito"].toDouble();
        p.debito = r["debito"].toDouble();
        p.balance = p.credito - p.debito;
        out.payments << p;
    }

    // A recording failure returns the error alone, and the summaries and transfers built so far
    // are discarded.
    if (req.record) {
        if (auto st = recordPayments(db, req, out.summary, out.payments, progress); !st)
            return st.error();
        out.recorded = true;
    }

    auto byInsurer = paymentSummaryByInsurer(db, req.filter);
    if (!byInsurer)
        return byInsurer.error();
    out.summaryByInsurer = std::move(*byInsurer);

    // The list includes producer 0 and unpaid producers. bankTransferRows simply finds no payment
    // debits for them.
    QList<int> producers;
    for (const ProducerPayment& p : out.payments)
        producers << p.producer;
    auto transfers = bankTransferRows(db, req.paymentDate, producers);
    if (!transfers)
        return transfers.error();
    out.bankTransfers = std::move(*transfers);
    return out;
}

Result<Rows> paymentFilterChoices(Db& db, PaymentFilterList list)
{
    // Producers breaks out to the query below the switch, and so does any other value of the enum.
    // Only suppliers of tipo 'J' are listed.
    switch (list) {
    case PaymentFilterList::Insurers:
        return db.select(
            QStringLiteral("SELECT codigo, fantasia FROM clientes ORDER BY fantasia, codigo"));
    case PaymentFilterList::Administrators:
        return db.select(QStringLiteral(
            "SELECT codigo, nome FROM adma WHERE ativo = 'S' ORDER BY nome, codigo"));
    case PaymentFilterList::Producers:
        break;
    }
    return db.select(QStringLiteral("SELECT codigo, apelido FROM fornecedores WHERE tipo = 'J' "
                                    "ORDER BY apelido, codigo"));
}

} // namespace arvo
