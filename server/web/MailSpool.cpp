/*
 * Builds plain-text mail messages and stores each one as its own .eml file. write hands the result
 * of compose to writeText, which also takes text composed earlier. An empty text stands for a
 * refused message, and writeText answers it with an empty path.
 */
#include "server/web/MailSpool.h"

#include "server/storage/PasswordHash.h"
#include "server/web/WebLog.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QSaveFile>

namespace brivo::server {

namespace {

bool isHeaderSafe(const QString& value) {
    // A line break in a value would end its header line and turn the rest into further headers.
    // Tabs and empty values fail too.
    for (QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return !value.isEmpty();
}

// Non-ASCII subjects travel as one RFC 2047 encoded word.
QByteArray encodedSubject(const QString& subject) {
    bool ascii = true;
    for (QChar c : subject)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return subject.toLatin1();
    // For example "é" is the bytes C3 A9 and becomes =?UTF-8?B?w6k=?=.
    return "=?UTF-8?B?" + subject.toUtf8().toBase64() + "?=";
}

} // namespace

QByteArray MailSpool::compose(const Message& message) {
    if (!isHeaderSafe(message.from) || !isHeaderSafe(message.to) || !isHeaderSafe(message.subject)) {
        qCWarning(lcMailSpool) << "message refused: unsafe header value";
        return {};
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString id = PasswordHash::randomHex(12);
    QString body = message.body;
    // Reducing CRLF to LF first keeps the second step from making CR CR LF out of line ends that
    // were already right.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QByteArray text;
    text += "From: " + message.from.toUtf8() + "\r\n";
    text += "To: " + message.to.toUtf8() + "\r\n";
    text += "Subject: " + encodedSubject(message.subject) + "\r\n";
    // The C locale keeps day and month names English on every system, and the fixed +0000 holds
    // because now is UTC.
    text +=
        "Date: " + QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss +0000")).toLatin1() +
        "\r\n";
    text += "Message-ID: <" + id.toLatin1() + "@brivo>\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=utf-8\r\n";
    text += "Content-Transfer-Encoding: 8bit\r\n";
    text += "\r\n";
    text += body.toUtf8();
    if (!text.endsWith("\r\n"))
        text += "\r\n";
    return text;
}

QString MailSpool::write(const Message& message) {
    return writeText(compose(message));
}

QString MailSpool::writeText(const QByteArray& text) {
    if (text.isEmpty() || !QDir().mkpath(m_folder))
        return {};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString id = PasswordHash::randomHex(6);
    // The UTC time makes names sort by age; the random part separates messages written in the same
    // millisecond.
    const QString path = QDir(m_folder).filePath(now.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) +
                                                 QLatin1Char('-') + id + ".eml");
    QSaveFile file(path);
    // QSaveFile puts the file under its final name only on commit, so a reader of the folder does
    // not meet a half-written message.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        qCWarning(lcMailSpool) << "cannot write to the mail spool" << m_folder;
        return {};
    }
    qCInfo(lcMailSpool) << "message spooled:" << QDir(m_folder).relativeFilePath(path);
    return path;
}

} // namespace brivo::server
