/*
 * Builds the statement e-mail for one producer: the greeting, the period line between two "="
 * rules, and the no-reply note. Nothing is sent here.
 */
#include "commissions/LedgerStatementMail.h"

namespace arvo {

MailMessage ledgerStatementMail(const LedgerMailInput& in)
{
    const QString rule(96, u'=');
    const QString format = QStringLiteral("dd/MM/yyyy");
    const QStringList body{
        QStringLiteral("Olá ") + in.producerNickname + QStringLiteral("!"),
        QString(),
        rule,
        QStringLiteral("Segue em anexo o relatório do pagamento das comissões, no período de ") +
            in.start.toString(format) + QStringLiteral(" à ") + in.end.toString(format),
        rule,
        QStringLiteral("OBS: E-mail disparado automaticamente pelo sistema, favor não responder o "
                       "mesmo, caso necessite"),
        QStringLiteral("entrar em contato, envie o e-mail para: ") + in.financeMailbox,
    };
    MailMessage m;
    m.from = in.from;
    m.to << in.producerEmail;
    // The finance mailbox is added as a recipient only when it is not blank after trimming. The
    // body prints it untrimmed.
    if (!in.financeMailbox.trimmed().isEmpty())
        m.to << in.financeMailbox.trimmed();
    m.subject = QStringLiteral("Extrato de Comissão");
    m.body = body.join(u'\n');
    m.attachments << in.pdfPath;
    return m;
}

} // namespace arvo
