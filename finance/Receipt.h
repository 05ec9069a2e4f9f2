#pragma once

#include "core/Audit.h"
#include "core/Parameters.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QString>

#include <optional>

namespace arvo {

/// "Entrada": the brokerage receives; "Saida": the brokerage pays.
enum class ReceiptDirection { In, Out };

struct ReceiptInput
{
    ReceiptDirection direction = ReceiptDirection::Out;
    QString document;     ///< CPF or CNPJ of the other party, digits
    QString name;         ///< the other party
    double valor = 0;     ///< reais
    QString referente;    ///< what the money is for
    QString financeLevel; ///< usuarios.financeiro: "5" also posts to the cash account "CX"
    QString city;         ///< the date line's city
    QDate date;           ///< today
};

/// The texts of a printed receipt.
struct ReceiptText
{
    int number = 0;
    QString title;        ///< "RECIBO - Nº: 00042/2024"
    QString amount;       ///< "Valor R$ 1,00"
    QString body;
    QString dateLine;     ///< "São Luís, 05 de março de 2024"
    QString signature;    ///< who signs
    QString signatureDoc; ///< the signer's document under the signature
};

/// "CPF: 529.982.247-25" below 12 characters, "CNPJ: 12.345.678/0001-95" otherwise (without
/// the prefix when `withPrefix` is false); empty for an empty document.
QString documentLabel(const QString& digits, bool withPrefix = true);

/// Issues a receipt: takes the next shared receipt number and writes its audit row and, for
/// finance level "5", the cash row on "CX" with its audit row — all in one transaction, so a
/// number is never used twice nor lost to a failed write. Fails, using no number, when the
/// value cannot be written in words or the name or value is missing.
Result<ReceiptText> issueReceipt(Db& db, const ReceiptInput& input, const Parameters& office,
                                 const QString& user, const AuditStamp& stamp = AuditStamp::now());

} // namespace arvo

namespace arvo {

/// The receipt's other party found by its document: suppliers ("Saida", by CPF, then by CNPJ)
/// or clients ("Entrada"); nothing when none has it.
Result<std::optional<QString>> receiptPartyByDocument(Db& db, ReceiptDirection direction,
                                                      const QString& digits);

/// The name and document of a supplier ("Saida") or client ("Entrada") chosen by its code.
struct ReceiptParty
{
    QString name;
    QString document;
};
Result<std::optional<ReceiptParty>> receiptPartyByCode(Db& db, ReceiptDirection direction,
                                                       qint64 code);

} // namespace arvo
