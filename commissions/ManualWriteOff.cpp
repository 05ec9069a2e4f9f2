/*
 * Credits a producer's commission for one installment of a proposal and, for a write-off, settles
 * the insurer's receivable for it. writeOffProposals lists the proposals to choose from.
 * writeOffInstallment validates the request, takes the retorno lock and opens one transaction.
 * Inside it, it reads the proposal and, when the installment has no ledger rows yet, writes the
 * credit, the production charge and their audits. An anticipation then only stores the invoice. A
 * write-off updates or creates the docreceber row and settles it through settleDocumentWithin. Any
 * failure returns before the commit.
 */
#include "commissions/ManualWriteOff.h"

#include "commissions/ProductionCharge.h"
#include "commissions/RetornoLock.h"
#include "core/Audit.h"
#include "finance/Settlement.h"

#include <QTime>

#include <cmath>

namespace arvo {

namespace {

// Rounds to whole cents, e.g. 0.004 gives 0 and 0.006 gives 1, so amounts under half a cent count
// as zero.
qint64 cents(double value)
{
    return std::llround(value * 100);
}

// rate is the com column of the chosen installment. debencargos comes from the producer's
// fornecedores row.
struct ManualProposal
{
    int code = 0;
    QString tipo;
    int insured = 0;
    double rate = 0;
    double desccom = 0;
    QString number;
    QString contract;
    int insurer = 0;
    int seller = 0;
    int producer = 0;
    QString sellerNick;
    QString insurerName;
    QString insuredName;
    int debencargos = 0;
};

// Seller, insurer and insured are inner joins, so a proposal missing any of them reads as not
// found. The producer is a left join, and a missing producer yields debencargos 0. The installment
// number is spliced into the column name.
Result<ManualProposal> readProposal(Db& db, int code, int n)
{
    auto row = db.selectOne(
        QStringLiteral("SELECT S.codigo, S.tipo, S.segurado, S.com%1 AS rate, S.desccom, "
                       "S.proposta, S.contrato, S.seguradora, S.vendedor, S.produtor, V.apelido, "
                       "C.fantasia, F.nome AS nomesegurado, PR.debencargos FROM seguros S "
                       "JOIN fornecedores V ON S.vendedor = V.codigo "
                       "JOIN clientes C ON S.seguradora = C.codigo "
                       "JOIN seguros_clientes F ON S.segurado = F.codigo "
                       "LEFT JOIN fornecedores PR ON PR.codigo = S.produtor "
                       "WHERE S.codigo = :c")
            .arg(n), // n is 1..6, checked before
        {{QStringLiteral("c"), code}});
    if (!row)
        return row.error();
    if (!row->has_value())
        return Error{QStringLiteral("Consulte um Seguro!"), {}};
    const Row& r = **row;
    ManualProposal p;
    p.code = r["codigo"].toInt();
    p.tipo = r["tipo"].toString();
    p.insured = r["segurado"].toInt();
    p.rate = r["rate"].toDouble();
    p.desccom = r["desccom"].toDouble();
    p.number = r["proposta"].toString().trimmed();
    p.contract = r["contrato"].toString();
    p.insurer = r["seguradora"].toInt();
    p.seller = r["vendedor"].toInt();
    p.producer = r["produtor"].toInt();
    p.sellerNick = r["apelido"].toString();
    p.insurerName = r["fantasia"].toString();
    p.insuredName = r["nomesegurado"].toString();
    p.debencargos = r["debencargos"].toInt();
    return p;
}

// An empty optional binds a null QVariant, so that column stays null. taxa is always 0, the
// history is cut to 50 characters and the proposal number to 15.
Status insertLedger(Db& db, const ManualProposal& s, int n, const QDate& today, double rate,
                    double premio, std::optional<double> credit, std::optional<double> debit,
                    std::optional<double> discount, const QString& historico)
{
    auto done = db.exec(
        QStringLiteral("INSERT INTO conta_produtor (producao, data, parcelas, segurado, seguradora, "
                       "vendedor, repasse, comissao, premio, credito, debito, desconto, taxa, "
                       "historico, proposta) VALUES (:p, :d, :n, :s, :c, :v, :r, :com, :premio, "
                       ":cred, :deb, :desc, 0, :h, :prop)"),
        {{QStringLiteral("p"), s.code},
         {QStringLiteral("d"), today},
         {QStringLiteral("n"), n},
         {QStringLiteral("s"), s.insured},
         {QStringLiteral("c"), s.insurer},
         {QStringLiteral("v"), s.seller},
         {QStringLiteral("r"), s.producer},
         {QStringLiteral("com"), rate},
         {QStringLiteral("premio"), premio},
         {QStringLiteral("cred"), credit ? QVariant(*credit) : QVariant()},
         {QStringLiteral("deb"), debit ? QVariant(*debit) : QVariant()},
         {QStringLiteral("desc"), discount ? QVariant(*discount) : QVariant()},
         {QStringLiteral("h"), historico.left(50)},
         {QStringLiteral("prop"), s.number.left(15)}});
    if (!done)
        return done.error();
    return {};
}

} // namespace

// The name search escapes backslash, % and _ with a backslash and wraps the text in %, giving a
// literal substring match. Proposal and contract must match exactly. The product is an inner join
// too.
Result<Rows> writeOffProposals(Db& db, ProposalSearch by, const QString& text)
{
    QString condition;
    QString value = text.trimmed();
    switch (by) {
    case ProposalSearch::Proposal:
        condition = QStringLiteral("S.proposta = :t");
        break;
    case ProposalSearch::Contract:
        condition = QStringLiteral("S.contrato = :t");
        break;
    case ProposalSearch::Name:
        condition = QStringLiteral("F.nome LIKE :t");
        value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        value.replace(QLatin1Char('%'), QLatin1String("\\%"));
        value.replace(QLatin1Char('_'), QLatin1String("\\_"));
        value = QLatin1Char('%') + value + QLatin1Char('%');
        break;
    }
    return db.select(
        QStringLiteral("SELECT S.codigo, F.nome AS nomesegurado, S.proposta, S.contrato, V.apelido, "
                       "C.fantasia, P.nome AS produto, S.vlrcomissionado, S.com1, S.com2, S.com3, "
                       "S.com4, S.com5, S.com6, S.desccom, S.vendedor, S.produtor FROM seguros S "
                       "JOIN fornecedores V ON S.vendedor = V.codigo "
                       "JOIN clientes C ON S.seguradora = C.codigo "
                       "JOIN produtos P ON S.produto = P.codigo "
                       "JOIN seguros_clientes F ON S.segurado = F.codigo WHERE ") +
            condition + QStringLiteral(" ORDER BY S.proposta, S.codigo"),
        {{QStringLiteral("t"), value}});
}

// Trimmed whole numbers 1 to 6 only: "3" gives 3, while "7", "0" and "2a" give nothing.
std::optional<int> installmentNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > 6)
        return std::nullopt;
    return n;
}

Result<ManualWriteOffOutcome> writeOffInstallment(Db& db, const ManualWriteOffRequest& req,
                                                  ManualAction action)
{
    const bool writeOff = action == ManualAction::WriteOff;
    if (req.proposal <= 0)
        return Error{QStringLiteral("Consulte um Seguro!"), {}};
    const QString fields = writeOff ? QStringLiteral("Preencha: Parcela, Vlr. da Parcela e a Conta!")
                                    : QStringLiteral("Preencha: Parcela e o Vlr. da Parcela!");
    // A value below half a cent counts as empty. A null payment date counts as missing, while a
    // non-null invalid date is refused below as "Data Inválida!". These checks all write nothing.
    if (req.installment.trimmed().isEmpty() || cents(req.value) <= 0 ||
        (writeOff && (req.account.trimmed().isEmpty() || req.paymentDate.isNull())))
        return Error{fields, {}};
    // The installment picks the rate column: anything but 1 to 6 is refused before a write.
    const auto number = installmentNumber(req.installment);
    if (!number)
        return Error{QStringLiteral("Nº da Parcela inválido: informe um número de 1 a 6."), {}};
    const int n = *number;
    if (writeOff && !req.paymentDate.isValid())
        return Error{QStringLiteral("Data Inválida!"), {}};

    // The statement import's lock: a manual credit and an import never decide the same
    // installment at the same time.
    RetornoLock lock(db);
    if (auto st = lock.acquire(); !st)
        return st.error();
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();

    auto found = readProposal(db, req.proposal, n);
    if (!found)
        return found.error();
    const ManualProposal& s = *found;
    // The trimmed proposal number is the receivable's doc key below; an empty one is refused
    // before any write.
    if (s.number.isEmpty())
        return Error{QStringLiteral("Escolha um Produto com Proposta!"), {}};
    if (writeOff) {
        auto known = db.scalar(QStringLiteral("SELECT COUNT(*) FROM contascorrente WHERE conta = :c"),
                               {{QStringLiteral("c"), req.account.trimmed()}});
        if (!known)
            return known.error();
        if (known->toInt() == 0)
            return Error{QStringLiteral("Conta não Cadastrada"), {}};
    }

    // Open receivables sort first (false before true), then the lowest cod, and the chosen row is
    // locked. For example, cod 5 paid and cod 9 open gives 9.
    auto receivable = db.selectOne(
        QStringLiteral("SELECT cod, pgto FROM docreceber WHERE cliente = :c AND doc = :d AND "
                       "parc = :n ORDER BY pgto IS NOT NULL, cod LIMIT 1 FOR UPDATE"),
        {{QStringLiteral("c"), s.insurer}, {QStringLiteral("d"), s.number}, {QStringLiteral("n"), n}});
    if (!receivable)
        return receivable.error();
    // Because of that order, a write-off stops only when every matching receivable is paid. An
    // anticipation goes on either way.
    if (writeOff && receivable->has_value() && !(**receivable)["pgto"].isNull())
        return Error{QStringLiteral("A parcela %1 da proposta %2 já foi baixada em %3. Nada foi "
                                    "gravado.")
                         .arg(QString::number(n), s.number,
                              (**receivable)["pgto"].toDate().toString(QStringLiteral("dd/MM/yyyy"))),
                     {}};

    // A valid request date replaces today. One date and time stamp every audit row of this call.
    const QDate today = req.today.isValid() ? req.today : QDate::currentDate();
    const AuditStamp stamp{today, QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))};
    const QString parc = s.sellerNick + QStringLiteral(" - Parc. ") + QString::number(n);
    const QString ledgerRoutine = QStringLiteral("CONTA_PRODUTOR");
    ManualWriteOffOutcome out;

    // A zero rate writes no ledger rows, but the receivable is still handled below.
    if (s.rate > 0) {
        // A locking read: a credit another seat is writing for this installment is waited for.
        auto existing = db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT codigo FROM "
                                                 "conta_produtor WHERE producao = :p AND "
                                                 "parcelas = :n FOR UPDATE) L"),
                                  {{QStringLiteral("p"), s.code}, {QStringLiteral("n"), n}});
        if (!existing)
            return existing.error();
        // Existing rows for this production and installment skip the credit, charge and audits;
        // the call goes on to the receivable.
        if (existing->toInt() == 0) {
            const std::optional<double> discount =
                n == 2 ? std::optional<double>(s.desccom) : std::nullopt;
            // Value times rate percent, minus desccom only on installment 2: value 1000, rate 10
            // and desccom 15 give 85 on installment 2 and 100 on the others.
            out.credit = req.value * s.rate / 100 - discount.value_or(0);
            const QString history =
                (action == ManualAction::Anticipate ? QStringLiteral("Antecipação Com. Parc. ")
                                                    : QStringLiteral("Pgto Com. Parc. ")) +
                QString::number(n);
            if (auto st = insertLedger(db, s, n, today, s.rate, req.value, out.credit,
                                       std::nullopt, discount, history);
                !st)
                return st.error();
            out.credited = true;
            // A positive percent adds a debit row charged on the credit, with the credit stored as
            // premio. For example, a credit of 85 at 5 gives 4.25.
            const double p = productionChargeRate(s.tipo, s.debencargos, req.encPme, req.encInd);
            if (p > 0) {
                const double debit = out.credit * p / 100;
                if (auto st = insertLedger(db, s, n, today, p, out.credit, std::nullopt, debit,
                                           std::nullopt, kProductionChargeText);
                    !st)
                    return st.error();
                if (auto st = writeAudit(db, {stamp, req.user, ledgerRoutine, QStringLiteral("I"),
                                              parc, 0, debit,
                                              QStringLiteral("DEB. - ") + s.insuredName});
                    !st)
                    return st.error();
                out.charged = true;
            }
            // This audit records the installment value, not the credit.
            if (auto st = writeAudit(db, {stamp, req.user, ledgerRoutine, QStringLiteral("I"), parc,
                                          0, req.value,
                                          QStringLiteral("CRED. - ") + s.insuredName.left(50)});
                !st)
                return st.error();
        }
    }

    if (!writeOff) {
        // An anticipation settles nothing; it only records the invoice on the receivable. An
        // empty invoice leaves the one already stored.
        if (receivable->has_value() && !req.invoice.trimmed().isEmpty()) {
            auto done = db.exec(QStringLiteral("UPDATE docreceber SET docorigem = :o WHERE cod = :c"),
                                {{QStringLiteral("o"), req.invoice.trimmed().left(50)},
                                 {QStringLiteral("c"), (**receivable)["cod"]}});
            if (!done)
                return done.error();
        }
        // The anticipation commits here without settling the receivable or touching the cash book.
        if (auto st = tx.commit(); !st)
            return st.error();
        return out;
    }

    qint64 cod = 0;
    if (receivable->has_value()) {
        cod = (**receivable)["cod"].toLongLong();
        // A found receivable takes this call's value as liquido and is tied to the proposal before
        // settlement.
        auto done = db.exec(QStringLiteral("UPDATE docreceber SET liquido = :v, producao = :p "
                                           "WHERE cod = :c"),
                            {{QStringLiteral("v"), req.value},
                             {QStringLiteral("p"), s.code},
                             {QStringLiteral("c"), cod}});
        if (!done)
            return done.error();
    } else {
        // A new receivable is written open and settled below like a found one, so both get
        // their cash-book row.
        auto done = db.exec(
            QStringLiteral("INSERT INTO docreceber (cliente, empresa, tipo, doc, emissao, vencto, "
                           "valor, liquido, nf, parc, producao) VALUES (:c, :e, 'OU', :d, :dt, "
                           ":dt, :v, :v, :nf, :n, :p)"),
            {{QStringLiteral("c"), s.insurer},
             {QStringLiteral("e"), req.company},
             {QStringLiteral("d"), s.number.left(20)},
             {QStringLiteral("dt"), req.paymentDate},
             {QStringLiteral("v"), req.value},
             {QStringLiteral("nf"), s.contract.left(20)},
             {QStringLiteral("n"), n},
             {QStringLiteral("p"), s.code}});
        if (!done)
            return done.error();
        // The cod of the new row comes from lastInsertId within this transaction.
        auto id = db.lastInsertId();
        if (!id)
            return id.error();
        cod = *id;
        out.receivableCreated = true;
    }

    // The whole value is settled with no remainder row. The audit history reads e.g. "P: 123 -
    // Parc. 2", and the cash-book history names the insurer.
    SettlementRequest settle;
    settle.cod = cod;
    settle.conta = req.account.trimmed();
    settle.pgto = req.paymentDate;
    settle.valorpago = req.value;
    settle.docorigem = req.invoice.trimmed();
    settle.writeRemainder = false;
    settle.auditObs = QStringLiteral("BAIXA MANUAL");
    settle.auditHistory = QStringLiteral("P: ") + s.number + QStringLiteral(" - Parc. ") +
                          QString::number(n);
    settle.auditParty = s.insured;
    settle.cashHistory = QStringLiteral("Vlr Ref Rec ") + s.insurerName + QStringLiteral(" - Parc ") +
                         QString::number(n);
    settle.today = today;
    // Settlement runs inside this transaction with the shared stamp. The commit after it keeps the
    // credit, the receivable change and the cash-book row together.
    auto settled = settleDocumentWithin(db, DocumentKind::receivable(), settle, req.user, stamp);
    if (!settled)
        return settled.error();
    out.settled = true;
    out.cashCode = settled->cashCode;
    if (auto st = tx.commit(); !st)
        return st.error();
    return out;
}

} // namespace arvo
