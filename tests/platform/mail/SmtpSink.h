/*
 * Serves as the SMTP server in mail tests, on loopback. The constructor reserves a free port,
 * serveOne starts a thread that listens there, answers one client line by line and records each
 * command line and the message body, and join waits for that thread. Call serveOne before the
 * client connects and join before reading commands or data, because the thread writes both. Every
 * command is accepted except RCPT when refusal is asked for; two free functions pull a MIME part
 * out of the recorded body and undo quoted-printable text.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <thread>

namespace arvo::test {

/// A minimal SMTP server on loopback that accepts one message and keeps what it was told.
class SmtpSink
{
public:
    // Lets the system pick a free port for a throwaway server, keeps the number and frees it when
    // probe goes out of scope; serveOne binds it again.
    SmtpSink()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
    }

    int port() const { return m_port; }

    /// Serves one client; returns the commands received and the DATA block.
    void serveOne(bool refuseRecipient = false)
    {
        // All work happens on this thread, with its own server and socket, through blocking waits
        // instead of an event loop.
        m_thread = std::thread([this, refuseRecipient] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, quint16(m_port));
            // Set after listen, so the caller's wait below returns only once the port is bound.
            m_listening = true;
            // No client within 20 s ends the thread with nothing recorded.
            if (!server.waitForNewConnection(20000))
                return;
            QTcpSocket* s = server.nextPendingConnection();
            auto send = [s](const QByteArray& line) {
                s->write(line + "\r\n");
                s->waitForBytesWritten(5000);
            };
            send("220 sink ESMTP");
            QByteArray buffer;
            bool inData = false;
            // Drains every complete line or DATA block from the buffer before waiting again, since
            // one read may carry several commands.
            while (s->state() == QAbstractSocket::ConnectedState) {
                if (!s->waitForReadyRead(20000))
                    break;
                buffer += s->readAll();
                while (true) {
                    if (inData) {
                        // The body ends at CRLF dot CRLF; data keeps the body's last CRLF and the
                        // five terminator bytes are dropped. For ab CRLF . CRLF, end is 2, data is
                        // ab CRLF and all 7 bytes leave the buffer.
                        const qsizetype end = buffer.indexOf("\r\n.\r\n");
                        if (end < 0)
                            break;
                        data = buffer.left(end + 2);
                        buffer.remove(0, end + 5);
                        inData = false;
                        send("250 queued");
                        continue;
                    }
                    const qsizetype eol = buffer.indexOf("\r\n");
                    if (eol < 0)
                        break;
                    const QByteArray line = buffer.left(eol);
                    buffer.remove(0, eol + 2);
                    commands << line;
                    // Commands match on their first four letters, any case, so MAIL FROM and
                    // others get the default 250.
                    const QByteArray verb = line.left(4).toUpper();
                    if (verb == "EHLO" || verb == "HELO")
                        send("250 sink");
                    else if (verb == "RCPT" && refuseRecipient)
                        send("550 no such user");
                    else if (verb == "DATA") {
                        send("354 go ahead");
                        inData = true;
                    } else if (verb == "QUIT") {
                        send("221 bye");
                        s->disconnectFromHost();
                        // QUIT ends the thread, which lets join return.
                        return;
                    } else
                        send("250 ok");
                }
            }
        });
        // serveOne blocks until the thread is listening, so a client started right after it finds
        // the port open.
        while (!m_listening)
            std::this_thread::yield();
    }

    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    // Written by the thread; read these only after join.
    QList<QByteArray> commands;
    QByteArray data;

private:
    int m_port = 0;
    std::atomic_bool m_listening{false};
    std::thread m_thread;
};

/// The body of the MIME part that follows `marker` in a DATA block.
inline QByteArray partFor(const QByteArray& data, const QByteArray& marker)
{
    // Finds the marker, skips to the blank line that ends that part's headers, and returns
    // everything up to the next CRLF followed by a boundary's dashes. An absent marker gives an
    // empty array.
    const qsizetype at = data.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype start = data.indexOf("\r\n\r\n", at) + 4;
    const qsizetype end = data.indexOf("\r\n--", start);
    return data.mid(start, end - start);
}

/// Quoted-printable text decoded.
inline QByteArray decodeQuotedPrintable(QByteArray in)
{
    // Soft line breaks go first, so a code split across two lines joins up again.
    in.replace("=\r\n", "");
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Needs both hex digits after the equals sign, otherwise it is copied as is; =C3=A1 yields
        // the two bytes C3 and A1.
        if (in[i] == '=' && i + 2 < in.size()) {
            out += char(in.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

} // namespace arvo::test
