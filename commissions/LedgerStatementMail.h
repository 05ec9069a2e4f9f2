#pragma once

#include "platform/mail/Mail.h"

#include <QDate>
#include <QString>

namespace arvo {

/// What the statement e-mail to a producer is made of.
struct LedgerMailInput
{
    QString from;             ///< the sending account
    QString producerEmail;
    QString financeMailbox;   ///< copied, and named in the body as the address for replies
    QString producerNickname;
    QDate start;
    QDate end;
    QString pdfPath;          ///< the statement written for the period
};

/// The statement e-mail: subject "Extrato de Comissão", the fixed body naming the period and
/// the finance mailbox, the producer and the finance mailbox as recipients, the PDF attached.
MailMessage ledgerStatementMail(const LedgerMailInput& input);

} // namespace arvo
