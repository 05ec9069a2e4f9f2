/*
 * Reads and writes the producer ledger conta_produtor. listingBody builds a FROM and WHERE with
 * its parameters, and listLedger uses it twice: first in an UPDATE that stores a running saldo
 * starting from openingBalance, then in the SELECT that returns the rows. Because both use the
 * same body, the stored balances cover exactly the listed rows. ledgerHousekeeping tidies names
 * and zero-value rows, ledgerPayments reports a seller's debits, and postLedgerEntry stores a
 * manual entry with its audit row and payment posting in one transaction.
 */
#include "commissions/SellerLedger.h"

#include "core/Audit.h"
#include "core/DateValue.h"

namespace arvo {

namespace {

/// FROM and WHERE of the listing; the balance runs over exactly the rows it lists.
QString listingBody(const LedgerFilter& f, bool balanced, Params& params)
{
    // Outer joins: a manual entry typed without an insurer (or insured) is still the
    // producer's money and must list and count in the balance like any other row.
    QString sql = QStringLiteral(" FROM conta_produtor C LEFT JOIN clientes S ON S.codigo = "
                                 "C.seguradora LEFT JOIN seguros_clientes P ON P.codigo = "
                                 "C.segurado WHERE 1 = 1");
    // The period applies only when both dates are valid; with either one missing there is no date
    // filter.
    if (f.start.isValid() && f.end.isValid()) {
        sql += QStringLiteral(" AND C.data BETWEEN :start AND :end");
        params.insert(QStringLiteral("start"), dateForSql(f.start));
        params.insert(QStringLiteral("end"), dateForSql(f.end));
    }
    // Balanced mode filters only by producer and insured prefix and ignores historico, proposta
    // and apolice. The running balance therefore covers all of the producer's rows in the period,
    // whatever those filters hold.
    if (balanced) {
        sql += QStringLiteral(" AND C.repasse = :producer");
        params.insert(QStringLiteral("producer"), f.producer);
        if (!f.insured.isEmpty()) {
            sql += QStringLiteral(" AND P.nome LIKE :insured");
            params.insert(QStringLiteral("insured"), f.insured + QLatin1Char('%'));
        }
        return sql;
    }
    // Unbalanced mode matches the insured anywhere in the name, and the producer is not filtered
    // even when set: producer 7 with no period lists every producer's rows.
    if (!f.insured.isEmpty()) {
        sql += QStringLiteral(" AND P.nome LIKE :insured");
        params.insert(QStringLiteral("insured"), QLatin1Char('%') + f.insured + QLatin1Char('%'));
    }
    if (!f.historico.isEmpty()) {
        sql += QStringLiteral(" AND C.historico LIKE :historico");
        params.insert(QStringLiteral("historico"),
                      QLatin1Char('%') + f.historico + QLatin1Char('%'));
    }
    if (!f.proposta.isEmpty()) {
        sql += QStringLiteral(" AND C.proposta = :proposta");
        params.insert(QStringLiteral("proposta"), f.proposta);
    }
    if (!f.apolice.isEmpty()) {
        sql += QStringLiteral(" AND C.apolice = :apolice");
        params.insert(QStringLiteral("apolice"), f.apolice);
    }
    return sql;
}

// Shared by listLedger and ledgerPayments, so both return the same columns in the same order.
const char* kListingColumns =
    "SELECT C.codigo, C.producao, C.data, C.segurado, C.seguradora, C.vendedor, C.repasse, "
    "C.comissao, C.desconto, C.premio, C.taxa, C.parcelas, C.apolice, C.historico, C.cancelado, "
    "C.corretora, C.credito, C.debito, C.saldo, S.fantasia, P.nome, C.pago, C.proposta, "
    "C.pgtoem, C.ncheque, C.conta";

} // namespace

Status ledgerHousekeeping(Db& db, const QDate& start, const QDate& end)
{
    // The name fix and both deletions commit together or not at all.
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    if (auto r = db.exec(QStringLiteral("UPDATE seguros_clientes SET nome = :busca WHERE codigo = 0"),
                         {{QStringLiteral("busca"), QStringLiteral("N/I")}});
        !r)
        return r.error();
    const Params period = {{QStringLiteral("start"), dateForSql(start)},
                           {QStringLiteral("end"), dateForSql(end)}};
    // Only rows whose credit is exactly 0 are removed; a NULL credit does not satisfy = 0 and
    // stays.
    if (auto r = db.exec(QStringLiteral("DELETE FROM conta_produtor WHERE data BETWEEN :start AND "
                                        ":end AND historico LIKE '%Pgto Com%' AND credito = 0"),
                         period);
        !r)
        return r.error();
    if (auto r = db.exec(QStringLiteral("DELETE FROM conta_produtor WHERE data BETWEEN :start AND "
                                        ":end AND historico LIKE '%Encargos de produção%' "
                                        "AND debito = 0"),
                         period);
        !r)
        return r.error();
    return tx.commit();
}

Result<double> openingBalance(Db& db, int producer, const QDate& start)
{
    auto row = db.selectOne(QStringLiteral("SELECT SUM(credito) AS Credito, SUM(debito) AS Debito "
                                           "FROM conta_produtor WHERE repasse = :r AND data < :d"),
                            {{QStringLiteral("r"), producer}, {QStringLiteral("d"), dateForSql(start)}});
    if (!row)
        return row.error();
    const double credit = qMax(0.0, (**row)["Credito"].toDouble());
    const double debit = qMax(0.0, (**row)["Debito"].toDouble());
    return credit - debit;
}

Result<LedgerListing> listLedger(Db& db, const LedgerFilter& filter)
{
    LedgerListing listing;
    // A running balance needs all three; without them the listing is read as stored and saldo is
    // left untouched.
    listing.balanced = filter.producer > 0 && filter.start.isValid() && filter.end.isValid();
    Params params;
    const QString body = listingBody(filter, listing.balanced, params);
    if (listing.balanced) {
        auto opening = openingBalance(db, filter.producer, filter.start);
        if (!opening)
            return opening.error();
        listing.openingBalance = *opening;
        // Copy of params, so the later SELECT binds only the names its own text uses.
        Params update = params;
        // SUM OVER (ORDER BY data, codigo) is cumulative, so each row gets the opening plus every
        // row up to and including itself. Opening 100 followed by rows of +50 and -30 stores 150
        // and then 120. A NULL credit or debit counts as 0.
        update.insert(QStringLiteral("opening"), *opening);
        // One statement for the whole running balance, in date-then-code order.
        auto done = db.exec(
            QStringLiteral("UPDATE conta_produtor T JOIN (SELECT C.codigo, :opening + SUM("
                           "COALESCE(C.credito, 0) - COALESCE(C.debito, 0)) OVER (ORDER BY "
                           "C.data, C.codigo) AS running") +
                body + QStringLiteral(") B ON B.codigo = T.codigo SET T.saldo = B.running"),
            update);
        if (!done)
            return done.error();
    }
    // Same body, parameters and order as the UPDATE, so the saldo column runs down the listing in
    // display order.
    auto rows = db.select(QString::fromLatin1(kListingColumns) + body +
                              QStringLiteral(" ORDER BY C.data, C.codigo"),
                          params);
    if (!rows)
        return rows.error();
    listing.rows = std::move(*rows);
    return listing;
}

Result<Rows> ledgerPayments(Db& db, const QDate& start, const QDate& end, int seller)
{
    Params params{{QStringLiteral("start"), dateForSql(start)},
                  {QStringLiteral("end"), dateForSql(end)},
                  {QStringLiteral("seller"), seller}};
    // The WHERE is written here rather than taken from listingBody: it filters on vendedor instead
    // of repasse, keeps only debits above 0 and always applies the dates.
    return db.select(QString::fromLatin1(kListingColumns) +
                         QStringLiteral(" FROM conta_produtor C LEFT JOIN clientes S ON S.codigo = "
                                        "C.seguradora LEFT JOIN seguros_clientes P ON P.codigo = "
                                        "C.segurado WHERE C.data BETWEEN :start AND :end AND "
                                        "C.vendedor = :seller AND C.debito > 0 ORDER BY C.codigo"),
                     params);
}

Result<int> postLedgerEntry(Db& db, const LedgerEntry& e, const QString& user)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    QVariant producao;
    // producao stays NULL unless both insurer and proposal are given. LIMIT 1 has no ORDER BY, so
    // when several policies match, any one of them may be taken.
    if (e.seguradora && !e.proposta.isEmpty()) {
        auto found = db.scalar(QStringLiteral("SELECT codigo FROM seguros WHERE seguradora = :s "
                                              "AND proposta = :p LIMIT 1"),
                               {{QStringLiteral("s"), *e.seguradora},
                                {QStringLiteral("p"), e.proposta}});
        if (!found)
            return found.error();
        producao = *found;
    }
    // An empty optional becomes a NULL column.
    auto opt = [](const auto& v) { return v ? QVariant(*v) : QVariant(); };
    // None maps to nullptr, which stores pgtoem as NULL.
    const char* payment = e.payment == LedgerPayment::Cash       ? "D"
                          : e.payment == LedgerPayment::Transfer ? "T"
                          : e.payment == LedgerPayment::Cheque   ? "C"
                                                                 : nullptr;
    // vendedor and repasse both receive the producer. Only one of credito and debito is filled and
    // the other is NULL, which openingBalance's SUM skips and the running balance treats as 0.
    auto inserted = db.exec(
        QStringLiteral("INSERT INTO conta_produtor (data, segurado, seguradora, producao, vendedor, "
                       "repasse, comissao, desconto, taxa, parcelas, premio, apolice, historico, "
                       "corretora, credito, debito, pgtoem, ncheque, conta) VALUES (:data, "
                       ":segurado, :seguradora, :producao, :producer, :producer, :comissao, "
                       ":desconto, :taxa, :parcelas, :premio, :apolice, :historico, :corretora, "
                       ":credito, :debito, :pgtoem, :ncheque, :conta)"),
        {{QStringLiteral("data"), e.data},
         {QStringLiteral("segurado"), opt(e.segurado)},
         {QStringLiteral("seguradora"), opt(e.seguradora)},
         {QStringLiteral("producao"), producao},
         {QStringLiteral("producer"), e.producer},
         {QStringLiteral("comissao"), opt(e.comissao)},
         {QStringLiteral("desconto"), opt(e.desconto)},
         {QStringLiteral("taxa"), opt(e.taxa)},
         {QStringLiteral("parcelas"), opt(e.parcelas)},
         {QStringLiteral("premio"), e.premio},
         {QStringLiteral("apolice"), e.apolice.left(15)},
         {QStringLiteral("historico"), e.historico.left(50)},
         {QStringLiteral("corretora"), opt(e.corretora)},
         {QStringLiteral("credito"), e.credit ? QVariant(e.valor) : QVariant()},
         {QStringLiteral("debito"), e.credit ? QVariant() : QVariant(e.valor)},
         {QStringLiteral("pgtoem"), payment ? QVariant(QString::fromLatin1(payment)) : QVariant()},
         {QStringLiteral("ncheque"), opt(e.ncheque)},
         {QStringLiteral("conta"), e.conta.isEmpty() ? QVariant() : QVariant(e.conta.left(5))}});
    if (!inserted)
        return inserted.error();
    // Read right after the insert, before the audit and payment inserts.
    auto code = db.lastInsertId();
    if (!code)
        return code.error();

    // One stamp shared by the audit row and the payment posting.
    const AuditStamp stamp = AuditStamp::now();
    AuditEntry audit;
    audit.stamp = stamp;
    audit.operador = user;
    audit.rotina = QStringLiteral("CONTA_PRODUTOR");
    audit.operacao = QStringLiteral("I");
    audit.historico = (e.credit ? QStringLiteral("Crédito ") : QStringLiteral("Dédito ")) +
                      e.producerNickname;
    audit.favorecido = e.producer;
    audit.valor = e.valor;
    audit.obs = e.historico;
    if (auto st = writeAudit(db, audit); !st)
        return st.error();

    // A cheque becomes a payable to the producer, issued and due on the entry date, whose document
    // is the cheque number or empty.
    if (e.payment == LedgerPayment::Cheque) {
        auto posted = db.exec(
            QStringLiteral("INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, "
                           "valor, obs, Operador, Data_Operacao, Hora_Operacao, vale) VALUES "
                           "(:f, 'N', 'CH', :doc, :d, :d, :v, :obs, :op, :today, :time, 'N')"),
            {{QStringLiteral("f"), e.producer},
             {QStringLiteral("doc"), e.ncheque ? QString::number(*e.ncheque) : QString()},
             {QStringLiteral("d"), e.data},
             {QStringLiteral("v"), e.valor},
             {QStringLiteral("obs"), e.historico.left(120)},
             {QStringLiteral("op"), user.left(20)},
             {QStringLiteral("today"), stamp.date},
             {QStringLiteral("time"), stamp.time}});
        if (!posted)
            return posted.error();
    } else if (e.payment == LedgerPayment::Cash || e.payment == LedgerPayment::Transfer) {
        auto posted = db.exec(
            QStringLiteral("INSERT INTO financeiro (conta, data, doc, historico, tipo, debito, "
                           "Operador, Data_Operacao, Hora_Operacao) VALUES (:conta, :d, :doc, "
                           ":h, 'D', :v, :op, :today, :time)"),
            {{QStringLiteral("conta"), e.conta.isEmpty() ? QVariant() : QVariant(e.conta.left(5))},
             {QStringLiteral("d"), e.data},
             {QStringLiteral("doc"), e.data.toString(QStringLiteral("yyyyMMdd"))},
             {QStringLiteral("h"), (QStringLiteral("Vlr ref pagto ") + e.producerNickname).left(80)},
             {QStringLiteral("v"), e.valor},
             {QStringLiteral("op"), user.left(30)},
             {QStringLiteral("today"), stamp.date},
             {QStringLiteral("time"), stamp.time}});
        if (!posted)
            return posted.error();
    }
    // Any earlier return leaves the transaction uncommitted, so the ledger row, audit row and
    // posting are stored only together.
    if (auto st = tx.commit(); !st)
        return st.error();
    return int(*code);
}

} // namespace arvo
