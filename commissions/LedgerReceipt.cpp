/*
 * Builds the texts of the receipt for a ledger payment. The amount is written in words first,
 * because that is the only step that can fail, so no partial receipt is built.
 */
#include "commissions/LedgerReceipt.h"

#include "core/AmountInWords.h"
#include "core/InputHelpers.h"

namespace arvo {

Result<LedgerReceipt> ledgerReceipt(const LedgerReceiptInput& in)
{
    auto words = amountInWords(in.amount);
    if (!words)
        return words.error();
    QString payment;
    switch (in.payment) {
    case LedgerPayment::Cheque: payment = QStringLiteral("CHEQUE Nº ") + in.chequeNumber; break;
    case LedgerPayment::Transfer: payment = QStringLiteral("TRANSFERÊNCIA BANCÁRIA"); break;
    // Any payment other than cheque or transfer prints as cash.
    default: payment = QStringLiteral("DINHEIRO"); break;
    }
    const QString money = moneyForDisplay(in.amount);
    LedgerReceipt r;
    // The number is zero-padded to five digits and followed by the year of the date, e.g. 42 in
    // 2024 gives "RECIBO - Nº: 00042/2024".
    r.title = QStringLiteral("RECIBO - Nº: %1/%2")
                  .arg(in.number, 5, 10, QLatin1Char('0'))
                  .arg(in.date.year());
    r.body = QStringLiteral("Recebi da ") + in.razaoSocial + QStringLiteral(", a importância de R$ ") +
             money + QStringLiteral(" (") + *words + QStringLiteral("), ") + payment +
             QStringLiteral(",  referente a(o) ") + in.historico;
    r.amount = QStringLiteral("Valor R$ ") + money;
    r.signature = in.producerNickname;
    const QString cpf = digitsOnly(in.producerCpf);
    // Only exactly 11 digits get the 000.000.000-00 layout; any other count prints as the bare
    // digits.
    r.cpf = QStringLiteral("CPF: ") +
            (cpf.size() == 11 ? QStringLiteral("%1.%2.%3-%4")
                                    .arg(cpf.mid(0, 3), cpf.mid(3, 3), cpf.mid(6, 3), cpf.mid(9, 2))
                              : cpf);
    r.dateLine = in.city + QStringLiteral(", ") + longDate(in.date);
    return r;
}

} // namespace arvo
