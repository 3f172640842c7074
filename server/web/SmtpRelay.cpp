/*
 * Hands a mail message to an SMTP server over TCP, driven by socket events. send checks the
 * addresses and connects; from then on onReadyRead cuts the server's answers into lines, and
 * onReply checks each final code and writes the next command. Success, refusal, time-out and
 * socket errors all meet in finish, which reports the result once.
 */
#include "server/web/SmtpRelay.h"

#include "server/web/WebLog.h"

#include <QTcpSocket>

namespace brivo::server {

SmtpRelay::SmtpRelay(const QString& host, quint16 port, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_port(port)
    , m_socket(new QTcpSocket(this)) {
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        qCWarning(lcMailSpool) << "mail relay timed out";
        finish(false);
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &SmtpRelay::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (!m_accepted)
            qCWarning(lcMailSpool) << "mail relay connection failed:" << m_socket->errorString();
        // Once the relay has accepted the body, a lost connection still counts as success, since
        // the message is already in its hands.
        finish(m_accepted);
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { finish(m_accepted); });
}

SmtpRelay::~SmtpRelay() = default;

QString SmtpRelay::bareAddress(const QString& address) {
    QString bare = address.trimmed();
    // Takes the part in the last angle brackets: "Name <a@b>" gives "a@b", and a plain "a@b" stays
    // as it is.
    const qsizetype open = bare.lastIndexOf(QLatin1Char('<'));
    if (open >= 0) {
        const qsizetype close = bare.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            return {};
        bare = bare.mid(open + 1, close - open - 1).trimmed();
    }
    if (bare.count(QLatin1Char('@')) != 1 || bare.startsWith(QLatin1Char('@')) ||
        bare.endsWith(QLatin1Char('@')))
        return {};
    // The address goes into a command line between angle brackets, so a line break or bracket in
    // it would change the command.
    for (QChar c : bare) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return {};
    }
    return bare;
}

void SmtpRelay::send(const QString& envelopeFrom, const QString& envelopeTo, const QByteArray& text) {
    m_from = bareAddress(envelopeFrom);
    m_to = bareAddress(envelopeTo);
    if (m_from.isEmpty() || m_to.isEmpty() || text.isEmpty()) {
        // Queued so that finished is not emitted from inside send.
        QMetaObject::invokeMethod(
            this, [this] { finish(false); }, Qt::QueuedConnection);
        return;
    }
    // Dot-stuffing: a line that begins with "." gets a second one.
    m_text = text;
    // The first line has no line break before it, so the replacement below would miss it.
    // Unstuffed, a line holding only "." would end the message early.
    if (m_text.startsWith('.'))
        m_text.prepend('.');
    m_text.replace("\r\n.", "\r\n..");
    // One time limit covers the whole exchange; replies do not restart it.
    m_timeout.start(kTimeoutMs);
    m_socket->connectToHost(m_host, m_port);
}

void SmtpRelay::onReadyRead() {
    m_buffer += m_socket->readAll();
    if (m_buffer.size() > kMaxReplyBytes) {
        qCWarning(lcMailSpool) << "mail relay reply too long";
        return finish(false);
    }
    // A reply is complete on its last line: "NNN text" (continuation lines are "NNN-text").
    for (;;) {
        const qsizetype end = m_buffer.indexOf("\r\n");
        if (end < 0)
            return;
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        if (line.size() < 3)
            return finish(false);
        bool ok = false;
        const int code = line.left(3).toInt(&ok);
        if (!ok)
            return finish(false);
        // Only the last line of a reply is acted on: "250-A" followed by "250 B" counts as one
        // reply with code 250.
        if (line.size() > 3 && line[3] == '-')
            continue;
        onReply(code);
        // onReply may have ended the exchange, and then the lines left in the buffer no longer
        // matter.
        if (m_done)
            return;
    }
}

void SmtpRelay::onReply(int code) {
    const auto expect = [&](int wanted, Step next, const QByteArray& command) {
        // Only the first digit counts, so 251 passes where 250 is wanted.
        if (code / 100 != wanted / 100) {
            qCWarning(lcMailSpool) << "mail relay refused with" << code;
            return finish(false);
        }
        m_step = next;
        m_socket->write(command);
    };
    switch (m_step) {
    case Step::Greeting:
        return expect(220, Step::Ehlo, "EHLO brivo\r\n");
    case Step::Ehlo:
        return expect(250, Step::MailFrom, "MAIL FROM:<" + m_from.toUtf8() + ">\r\n");
    case Step::MailFrom:
        return expect(250, Step::RcptTo, "RCPT TO:<" + m_to.toUtf8() + ">\r\n");
    case Step::RcptTo:
        return expect(250, Step::Data, "DATA\r\n");
    case Step::Data:
        // The closing dot must stand on its own line, so the text has to end with CRLF, as
        // MailSpool::compose ensures.
        return expect(354, Step::Body, m_text + ".\r\n");
    case Step::Body:
        // Set before QUIT is written, so that the error and disconnected handlers already see the
        // message as accepted.
        m_accepted = code / 100 == 2;
        if (m_accepted)
            qCInfo(lcMailSpool) << "message handed to the mail relay";
        return expect(250, Step::Quit, "QUIT\r\n");
    case Step::Quit:
        // The code of the QUIT reply is ignored, because the message was accepted before.
        m_step = Step::Done;
        return finish(true);
    case Step::Done:
        return;
    }
}

void SmtpRelay::finish(bool ok) {
    if (m_done)
        return;
    m_done = true;
    m_timeout.stop();
    // Signals are cut before abort, which can itself emit disconnected and would lead back here.
    m_socket->disconnect(this);
    m_socket->abort();
    emit finished(ok);
}

} // namespace brivo::server
