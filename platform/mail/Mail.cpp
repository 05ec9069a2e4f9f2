/*
 * Sends one plain-text e-mail, with optional file attachments, over SMTP through libcurl's easy
 * interface. sendMail checks the host and recipients and sets the server URL and login. It then
 * sets the envelope sender and recipients, the From, To and Subject headers, and a MIME body: a
 * quoted-printable text part followed by one base64 part per usable attachment. Everything is sent
 * in one blocking transfer. Attachments that cannot be added are listed in the returned MailReport
 * and do not stop the send; a missing host or recipient, or a failed transfer, becomes an Error.
 */
#include "platform/mail/Mail.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <curl/curl.h>

#include <memory>

namespace arvo {

namespace {

// Brackets libcurl's process-wide setup. sendMail holds it as a function-local static, so the
// first send runs the init and program exit runs the cleanup.
struct CurlGlobal
{
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

// Each entry may hold several addresses separated by ";" or ",". For {"a@x; b@y", " ,c@z"} the
// result is ["a@x", "b@y", "c@z"]; blank pieces are dropped.
QStringList splitAddresses(const QStringList& list)
{
    QStringList out;
    for (const QString& entry : list) {
        for (const QString& a : entry.split(QRegularExpression(QStringLiteral("[;,]")),
                                            Qt::SkipEmptyParts)) {
            if (!a.trimmed().isEmpty())
                out << a.trimmed();
        }
    }
    return out;
}

// The address, trimmed and in UTF-8, wrapped in angle brackets as the SMTP envelope takes it.
QByteArray angle(const QString& address)
{
    return "<" + address.trimmed().toUtf8() + ">";
}

} // namespace

// Text is passed through as is when every character is printable ASCII (32 to 126). Anything else,
// including a tab or a line break, turns the whole text into one base64 encoded word of its UTF-8
// bytes between "=?UTF-8?B?" and "?=".
QByteArray encodeHeader(const QString& text)
{
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() < 32 || c.unicode() > 126) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

Result<MailReport> sendMail(const SmtpSettings& settings, const MailMessage& message)
{
    static CurlGlobal global;
    // Checks run before any curl work, so bad input costs no connection attempt.
    const QStringList recipients = splitAddresses(message.to);
    if (settings.host.trimmed().isEmpty())
        return Error{QStringLiteral("Servidor de e-mail não configurado."), {}};
    if (recipients.isEmpty())
        return Error{QStringLiteral("Nenhum destinatário."), {}};

    // curl_easy_cleanup frees the handle on every return path.
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return Error{QStringLiteral("Não foi possível iniciar o envio de e-mail."), {}};
    CURL* h = curl.get();

    // ImplicitTls uses the smtps scheme, so TLS starts with the connection. StartTls stays on smtp
    // and asks for the upgrade below. With neither, no TLS option is set.
    const char* scheme = settings.security == SmtpSettings::Security::ImplicitTls ? "smtps"
                                                                                 : "smtp";
    const QByteArray url =
        QStringLiteral("%1://%2:%3")
            .arg(QLatin1String(scheme), settings.host, QString::number(settings.port))
            .toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    // CURLUSESSL_ALL makes the transfer fail instead of going on unencrypted when the upgrade
    // cannot be made.
    if (settings.security == SmtpSettings::Security::StartTls)
        curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    // Login is attempted only when a user name is set; without one the password is not passed.
    if (!user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    // The connect phase is capped at 15 seconds, while the whole transfer gets four times the
    // setting. With 30 seconds configured, connecting may take 15 s and the send 120 s; with 10,
    // the limits are 10 s and 40 s.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(qMin(settings.timeoutSeconds, 15)));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, long(settings.timeoutSeconds * 4));
    // Stops libcurl from using signals to enforce these timeouts.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);

    const QByteArray from = angle(message.from);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    // curl_slist_append returns the new list head, so each append goes through release() and
    // reset() and the smart pointer always owns the current list.
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> rcpt(nullptr, curl_slist_free_all);
    // Holds every byte array whose pointer is handed to libcurl, so each one lives until this
    // function returns.
    QList<QByteArray> keep;
    for (const QString& r : recipients) {
        keep << angle(r);
        rcpt.reset(curl_slist_append(rcpt.release(), keep.last().constData()));
    }
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.get());

    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(nullptr, curl_slist_free_all);
    keep << "From: " + message.from.toUtf8();
    headers.reset(curl_slist_append(headers.release(), keep.last().constData()));
    // The To header lists the split and trimmed recipients, not the raw entries of message.to.
    keep << "To: " + recipients.join(QStringLiteral(", ")).toUtf8();
    headers.reset(curl_slist_append(headers.release(), keep.last().constData()));
    keep << "Subject: " + encodeHeader(message.subject);
    headers.reset(curl_slist_append(headers.release(), keep.last().constData()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, void (*)(curl_mime*)> mime(curl_mime_init(h), curl_mime_free);
    curl_mimepart* text = curl_mime_addpart(mime.get());
    QByteArray body = message.body.toUtf8();
    // Line ends become CRLF in two steps. Existing CRLF pairs first fall back to LF so they are
    // not doubled: "a\r\nb\nc" becomes "a\r\nb\r\nc".
    body.replace("\r\n", "\n").replace("\n", "\r\n");
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");

    MailReport report;
    for (const QString& path : message.attachments) {
        QFileInfo info(path);
        // A missing or unreadable path is recorded and skipped; the mail still goes out without
        // it.
        if (!info.isFile() || !info.isReadable()) {
            report.attachmentErrors << QStringLiteral("arquivo não encontrado: ") + path;
            continue;
        }
        curl_mimepart* part = curl_mime_addpart(mime.get());
        const QByteArray file = QFile::encodeName(info.absoluteFilePath());
        const QByteArray name = info.fileName().toUtf8();
        // libcurl reads the file while sending. Each later step runs only if the previous one
        // succeeded, and the message of the first failure is recorded.
        CURLcode rc = curl_mime_filedata(part, file.constData());
        if (rc == CURLE_OK)
            rc = curl_mime_filename(part, name.constData());
        // The type comes from the suffix, compared case-insensitively: "PDF" or "pdf" gives
        // application/pdf, anything else a generic binary type.
        if (rc == CURLE_OK)
            rc = curl_mime_type(part, info.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0
                                          ? "application/pdf"
                                          : "application/octet-stream");
        if (rc == CURLE_OK)
            rc = curl_mime_encoder(part, "base64");
        if (rc != CURLE_OK)
            report.attachmentErrors << QString::fromUtf8(curl_easy_strerror(rc));
    }
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());

    // On failure libcurl writes a detailed message here. If it stays empty, the generic text for
    // the result code is used.
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK) {
        const QString detail = errorText[0] ? QString::fromUtf8(errorText)
                                            : QString::fromUtf8(curl_easy_strerror(rc));
        return Error{QStringLiteral("Falha ao enviar o e-mail."), detail};
    }
    // A successful send can still carry attachmentErrors for the caller to show.
    return report;
}

} // namespace arvo
