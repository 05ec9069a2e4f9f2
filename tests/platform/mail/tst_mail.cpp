/*
 * Drives sendMail against SmtpSink over plain TCP on loopback and checks what the sink recorded:
 * the envelope commands, the encoded subject, the text body and a base64 attachment. Further cases
 * cover a refused recipient and header encoding alone. Each sending case starts the sink, sends,
 * then joins the sink before reading what it recorded.
 */
#include "platform/mail/Mail.h"
#include "tests/platform/mail/SmtpSink.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;
using arvo::test::decodeQuotedPrintable;
using arvo::test::partFor;
using arvo::test::SmtpSink;

class TestMail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sendsMessageWithAttachment();
    void refusedRecipientIsAFailure();
    void encodesHeaders_data();
    void encodesHeaders();
};

void TestMail::sendsMessageWithAttachment()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("ANA 20241211.PDF"));
    QByteArray bytes;
    // Every byte value 0 to 255 in turn, so a base64 round trip that altered any byte would fail.
    for (int i = 0; i < 5000; ++i)
        bytes += char(i % 256);
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    SmtpSink sink;
    sink.serveOne();
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = sink.port();
    s.security = SmtpSettings::Security::None;
    MailMessage m;
    m.from = QStringLiteral("comissoes@velmor.test");
    // One entry holding two addresses joined by a semicolon must yield two RCPT commands.
    m.to = {QStringLiteral("ana@x.test;financeiro@velmor.test")};
    m.subject = QStringLiteral("Extrato de Comissão");
    m.body = QStringLiteral("Olá ANA!\n\nSegue em anexo o relatório.");
    // The second file does not exist: the send still succeeds and reports one attachment error.
    m.attachments = {pdf, dir.filePath(QStringLiteral("missing.PDF"))};
    auto sent = sendMail(s, m);
    sink.join();
    QVERIFY2(sent, qPrintable(sent.ok() ? QString() : sent.error().text()));
    QCOMPARE(sent->attachmentErrors.size(), qsizetype(1));

    QVERIFY(sink.commands.contains("MAIL FROM:<comissoes@velmor.test>"));
    QVERIFY(sink.commands.contains("RCPT TO:<ana@x.test>"));
    QVERIFY(sink.commands.contains("RCPT TO:<financeiro@velmor.test>"));
    // The subject is matched against encodeHeader's own output, which encodesHeaders checks
    // separately.
    QVERIFY(sink.data.contains("Subject: " + encodeHeader(m.subject)));
    // After quoted-printable decoding, the body's line breaks come back as CRLF.
    QCOMPARE(QString::fromUtf8(decodeQuotedPrintable(partFor(sink.data, "text/plain"))),
             QStringLiteral("Olá ANA!\r\n\r\nSegue em anexo o relatório."));
    QVERIFY(sink.data.contains("filename=\"ANA 20241211.PDF\""));
    // The base64 body is wrapped in CRLF lines, removed before decoding.
    const QByteArray attached =
        QByteArray::fromBase64(partFor(sink.data, "filename=\"ANA 20241211.PDF\"")
                                   .replace("\r\n", ""));
    QCOMPARE(attached, bytes);
}

void TestMail::refusedRecipientIsAFailure()
{
    SmtpSink sink;
    sink.serveOne(true);
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = sink.port();
    s.security = SmtpSettings::Security::None;
    MailMessage m{QStringLiteral("a@b.test"), {QStringLiteral("nobody@b.test")},
                  QStringLiteral("x"), QStringLiteral("y"), {}};
    auto sent = sendMail(s, m);
    sink.join();
    QVERIFY(!sent);
    // A refused RCPT fails the whole send, with this fixed message and a non-empty detail.
    QCOMPARE(sent.error().message, QStringLiteral("Falha ao enviar o e-mail."));
    QVERIFY(!sent.error().detail.isEmpty());
}

void TestMail::encodesHeaders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("ascii stays") << "Extrato" << QByteArray("Extrato");
    // Non-ASCII text becomes one UTF-8 base64 encoded-word; ASCII passes unchanged.
    QTest::newRow("accented") << "Comissão"
                              << "=?UTF-8?B?" + QStringLiteral("Comissão").toUtf8().toBase64() + "?=";
}

void TestMail::encodesHeaders()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    QCOMPARE(encodeHeader(text), encoded);
}

QTEST_GUILESS_MAIN(TestMail)
#include "tst_mail.moc"
