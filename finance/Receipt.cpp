/*
 * Builds the texts of a printed receipt and records it. issueReceipt checks the name and value and
 * composes the body, signature and date line before opening a transaction. Inside it, it takes the
 * next receipt number, writes an audit row and, for finance level "5", a cash entry on "CX" with a
 * second audit row. Every failure returns before the commit. documentLabel formats CPF and CNPJ
 * digits for both the party and the office. The two lookups search suppliers for outgoing receipts
 * and clients for incoming ones.
 */
#include "finance/Receipt.h"

#include "core/AmountInWords.h"
#include "core/InputHelpers.h"
#include "core/ReceiptNumber.h"
#include "finance/CashBook.h"

namespace arvo {

namespace {

// Turns multi-line text into one line for the audit and cash history, for example "a\r\nb "
// becomes "a b": carriage returns are dropped, line feeds become spaces, then the ends are
// trimmed.
QString oneLine(const QString& text)
{
    return QString(text).replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), u' ').trimmed();
}

// The cash history fitted to its 80 characters: the reference gives way, the name stays.
QString cashHistory(const QString& prefix, const QString& referente, const QString& name)
{
    const QString tail = QStringLiteral(" - ") + name;
    // Only the reference is shortened. With prefix "Vlr. ref rec " (13 characters) and name "JOSE"
    // (tail " - JOSE", 7), room is 60. When prefix and tail alone exceed 80, room is 0 and the
    // final left(80) cuts into the name.
    const int room = std::max(0, 80 - int(prefix.size() + tail.size()));
    return (prefix + referente.left(room) + tail).left(80);
}

} // namespace

QString documentLabel(const QString& text, bool withPrefix)
{
    // Works on the digits of the text, so a punctuated document gives the same label as bare
    // digits.
    const QString d = digitsOnly(text);
    if (d.isEmpty())
        return {};
    // Up to 11 digits take the CPF mask 3.3.3-2, for example 52998224725 becomes 529.982.247-25.
    // Twelve or more take the CNPJ mask 2.3.3/4-2, and digits past the fourteenth are dropped.
    if (d.size() < 12)
        return (withPrefix ? QStringLiteral("CPF: ") : QString()) + d.mid(0, 3) + u'.' +
               d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
    return (withPrefix ? QStringLiteral("CNPJ: ") : QString()) + d.mid(0, 2) + u'.' + d.mid(2, 3) +
           u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
}

Result<ReceiptText> issueReceipt(Db& db, const ReceiptInput& in, const Parameters& office,
                                 const QString& user, const AuditStamp& stamp)
{
    // The value is judged in whole cents, so 0.004 rounds to 0 and is refused. This check and the
    // words check both run before the transaction, so a refused receipt takes no number.
    if (in.name.trimmed().isEmpty() || qRound64(in.valor * 100) <= 0)
        return Error{QStringLiteral("Preencha o Nome e o Valor!"), {}};
    auto words = amountInWords(in.valor);
    if (!words)
        return words.error();

    const bool entrada = in.direction == ReceiptDirection::In;
    const QString name = in.name.trimmed();
    const QString referente = oneLine(in.referente);
    const QString money = moneyForDisplay(in.valor);
    const QString party = documentLabel(in.document);
    const QString office_doc = documentLabel(office.cnpj, false);
    auto withDoc = [](const QString& who, const QString& doc) {
        return doc.isEmpty() ? who : who + QStringLiteral(", ") + doc;
    };

    ReceiptText r;
    // The body keeps the raw reference, line breaks included; only the audit and cash rows use the
    // one-line form.
    const QString importance = QStringLiteral(", a importância de R$ ") + money +
                               QStringLiteral(" (") + *words + QStringLiteral("), referente ao ") +
                               in.referente;
    // Incoming money: the party pays and the office signs with its own document. Outgoing money:
    // the text names the office as payer and the party signs.
    if (entrada) {
        r.body = QStringLiteral("Recebi do(a) Sr(a). ") + withDoc(name, party) + importance;
        r.signature = office.razaoSocial;
        r.signatureDoc = office_doc;
    } else {
        r.body = QStringLiteral("Recebi do(a) Sr(a). ") + withDoc(office.razaoSocial, office_doc) +
                 importance;
        r.signature = name;
        r.signatureDoc = party;
    }
    r.amount = QStringLiteral("Valor R$ ") + money;
    r.dateLine = in.city + QStringLiteral(", ") + longDate(in.date);

    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    auto number = nextReceiptNumber(db);
    if (!number)
        return number.error();
    r.number = *number;
    // The number is zero-padded to five digits and followed by the receipt date's year, for
    // example 42 in 2024 gives "00042/2024". The same text becomes the cash entry's doc.
    const QString numberText =
        QStringLiteral("%1/%2").arg(r.number, 5, 10, QLatin1Char('0')).arg(in.date.year());
    r.title = QStringLiteral("RECIBO - Nº: ") + numberText;

    const QString history = (entrada ? QStringLiteral("Vlr ref rec ") : QStringLiteral("Vlr ref pagto ")) + name;
    // The audit row carries the value and the one-line reference, cut to 70 characters, as its
    // obs.
    if (auto st = writeAudit(db, {stamp, user, QStringLiteral("RECIBO"), QStringLiteral("I"),
                                  history, 0, in.valor, referente.left(70)});
        !st)
        return st.error();
    // Other finance levels get only the receipt's audit row and no cash movement.
    if (in.financeLevel == QLatin1String("5")) {
        CashEntry cash;
        cash.conta = QStringLiteral("CX");
        cash.doc = numberText;
        cash.data = in.date;
        cash.tipo = entrada ? QStringLiteral("C") : QStringLiteral("D");
        (entrada ? cash.credito : cash.debito) = in.valor;
        cash.historico = cashHistory(entrada ? QStringLiteral("Vlr. ref rec ")
                                             : QStringLiteral("Vlr. ref pagto "),
                                     referente, name);
        if (auto posted = postCashEntry(db, cash, user, stamp); !posted)
            return posted.error();
        // The cash posting gets its own audit row under "FINANCEIRO", with the same history and no
        // obs.
        if (auto st = writeAudit(db, {stamp, user, QStringLiteral("FINANCEIRO"),
                                      QStringLiteral("I"), history, 0, in.valor, {}});
            !st)
            return st.error();
    }
    if (auto st = tx.commit(); !st)
        return st.error();
    return r;
}

} // namespace arvo

namespace arvo {

Result<std::optional<QString>> receiptPartyByDocument(Db& db, ReceiptDirection direction,
                                                      const QString& digits)
{
    // Outgoing receipts try the supplier's cpf column first and then cnpj. Incoming receipts have
    // one lookup, on the client's cnpj_cpf.
    const QStringList lookups =
        direction == ReceiptDirection::Out
            ? QStringList{QStringLiteral("SELECT nome FROM fornecedores WHERE cpf = :d"),
                          QStringLiteral("SELECT nome FROM fornecedores WHERE cnpj = :d")}
            : QStringList{QStringLiteral("SELECT nome FROM clientes WHERE cnpj_cpf = :d")};
    for (const QString& sql : lookups) {
        // The first query that returns a row decides the result; a database error stops the search
        // at once.
        auto hit = db.selectOne(sql + QStringLiteral(" LIMIT 1"), {{QStringLiteral("d"), digits}});
        if (!hit)
            return hit.error();
        if (hit->has_value())
            return std::optional<QString>((**hit).value(0).toString());
    }
    return std::optional<QString>();
}

Result<std::optional<ReceiptParty>> receiptPartyByCode(Db& db, ReceiptDirection direction,
                                                       qint64 code)
{
    // For a supplier, the document is cpf unless it is NULL or empty (NULLIF turns '' into NULL),
    // and cnpj otherwise.
    auto hit = db.selectOne(direction == ReceiptDirection::Out
                                ? QStringLiteral("SELECT nome, COALESCE(NULLIF(cpf, ''), cnpj) "
                                                 "FROM fornecedores WHERE codigo = :c")
                                : QStringLiteral("SELECT nome, cnpj_cpf FROM clientes "
                                                 "WHERE codigo = :c"),
                            {{QStringLiteral("c"), code}});
    if (!hit)
        return hit.error();
    if (!hit->has_value())
        return std::optional<ReceiptParty>();
    return std::optional<ReceiptParty>(
        ReceiptParty{(**hit).value(0).toString(), (**hit).value(1).toString()});
}

} // namespace arvo
