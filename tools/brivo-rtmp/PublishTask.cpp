/*
 * Publishes the tags of an FLV file as a live stream. start() reads the whole file into m_tags
 * before connecting, so a bad file fails without a connection. After Publish.Start, sendDue()
 * walks the list from m_next and re-arms m_pace whenever it has to wait, so it continues where it
 * left off. When the list is used up, finishPublishing() prints the totals and closes the stream.
 */
#include "PublishTask.h"

#include "flv/FlvReader.h"

#include <QFile>

namespace brivo::tools {

namespace {

// What a live publisher sends in front of its metadata so servers keep it for new players.
const QByteArray kSetDataFrame("\x02\x00\x0d@setDataFrame", 16);
// An AMF0 string: marker 2, a two-byte length (10 here), then the characters, 13 bytes in all. The
// size is passed explicitly because the zero byte would otherwise end the literal early.
const QByteArray kOnMetaData("\x02\x00\x0aonMetaData", 13);

} // namespace

PublishTask::PublishTask(Options options, QString name, QString file, bool fast, QObject* parent)
    : ClientTask(std::move(options), parent)
    , m_name(std::move(name))
    , m_file(std::move(file))
    , m_fast(fast) {
    m_pace.setSingleShot(true);
    m_pace.setTimerType(Qt::PreciseTimer);
    connect(&m_pace, &QTimer::timeout, this, &PublishTask::sendDue);
}

void PublishTask::start() {
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly)) {
        printErr(QStringLiteral("error: cannot open %1: %2").arg(m_file, file.errorString()));
        done(Exit::File);
        return;
    }
    flv::FlvReader::File flv;
    QString error;
    if (!flv::FlvReader::readAll(&file, flv, &error)) {
        printErr(QStringLiteral("error: %1: %2").arg(m_file, error));
        done(Exit::File);
        return;
    }
    m_tags = std::move(flv.tags);
    // Pacing is relative to the first tag, so a file that starts at 5000 ms does not begin with a
    // five-second pause.
    if (!m_tags.isEmpty())
        m_baseTimestamp = m_tags.first().timestamp;
    ClientTask::start();
}

void PublishTask::onConnected() {
    m_stream = new rtmp::NetStream(connection(), this);
    connect(m_stream, &rtmp::NetStream::netStatus, this, &PublishTask::onStreamStatus);
    m_stream->publish(m_name, QStringLiteral("live"));
    armTimeout(options().timeoutMs);
}

void PublishTask::onStreamStatus(const rtmp::NetStatus& status) {
    if (options().verbose || status.level == QLatin1String("error"))
        printErr(QStringLiteral("%1 %2 %3").arg(status.level, status.code, status.description).trimmed());
    // m_publishing lets only the first Publish.Start begin sending; a repeat would reset the clock
    // and upset the pacing.
    if (status.code == QLatin1String("NetStream.Publish.Start") && !m_publishing) {
        armTimeout(0);
        m_publishing = true;
        m_clock.start();
        sendDue();
    } else if (status.level == QLatin1String("error")) {
        finishAfterClose(Exit::CallFailed);
    }
}

void PublishTask::sendTag(const flv::FlvTag& tag) {
    switch (tag.type) {
    case flv::TagType::Audio:
        m_stream->sendAudio(tag.timestamp, tag.data);
        ++m_counts[0];
        break;
    case flv::TagType::Video:
        m_stream->sendVideo(tag.timestamp, tag.data);
        ++m_counts[1];
        break;
    case flv::TagType::ScriptData:
        // Only data beginning with the onMetaData name gets the prefix; other script data goes out
        // unchanged.
        m_stream->sendData(tag.timestamp,
                           tag.data.startsWith(kOnMetaData) ? kSetDataFrame + tag.data : tag.data);
        ++m_counts[2];
        break;
    }
}

void PublishTask::sendDue() {
    if (!m_stream || isDone())
        return;
    // In fast mode hand the event loop back now and then so the socket drains.
    int batch = 0;
    while (m_next < m_tags.size()) {
        const flv::FlvTag& tag = m_tags.at(m_next);
        if (m_fast) {
            // 64 tags go out per pass. The 65th only starts the zero timer; m_next has not moved,
            // so the next pass begins with that tag.
            if (++batch > 64) {
                m_pace.start(0);
                return;
            }
        } else {
            // With a base of 5000, a tag at 5040 is due at 40 ms; if the clock shows 25, the timer
            // waits 15 ms. Tags already overdue go out at once, so a late wake-up is caught up
            // rather than added to later tags. Timestamps before the base count as due
            // immediately.
            const qint64 due = qMax<qint64>(0, qint64(tag.timestamp) - qint64(m_baseTimestamp));
            const qint64 now = m_clock.elapsed();
            if (due > now) {
                m_pace.start(int(due - now));
                return;
            }
        }
        sendTag(tag);
        ++m_next;
    }
    // Reached after the last tag, and straight away when the file held no tags.
    finishPublishing();
}

void PublishTask::finishPublishing() {
    printOut(QStringLiteral("published %1 tags (%2 audio, %3 video, %4 data) in %5 s")
                 .arg(m_tags.size())
                 .arg(m_counts[0])
                 .arg(m_counts[1])
                 .arg(m_counts[2])
                 .arg(m_clock.elapsed() / 1000.0, 0, 'f', 3));
    m_stream->close();
    finishAfterClose(Exit::Ok);
}

} // namespace brivo::tools
