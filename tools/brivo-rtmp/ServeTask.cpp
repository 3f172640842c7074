/*
 * Runs an RTMP server that relays streams between clients, logs their arrivals and can record each
 * publication. ServeTask owns a RelayApplication, which admits every publish and play request and
 * can echo calls, and the RtmpServer that refers to it. With a record directory set, the relay's
 * tap provider makes one FlvRecorder per accepted stream name, which then receives the messages
 * until publishing stops. start() leaves the server running, and stop() closes it and finishes the
 * task.
 */
#include "ServeTask.h"

#include "MediaData.h"

#include "flv/FlvWriter.h"
#include "rtmp/ServerConnection.h"
#include "rtmp/StreamRelay.h"
#include "rtmp/StreamTap.h"

#include <QDir>
#include <QFile>

namespace brivo::tools {

namespace {

/// Writes one publication to an FLV file, timestamps as the publisher sent them.
class FlvRecorder : public rtmp::StreamTap {
public:
    // The writer keeps a pointer to m_file, so m_file has to stay declared before it.
    explicit FlvRecorder(const QString& path)
        : m_file(path)
        , m_writer(&m_file) {}

    // Truncates an existing file, so publishing the same name again replaces the earlier
    // recording. On false the caller drops the recorder and the stream goes unrecorded.
    bool open() {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !m_writer.writeHeader(true, true)) {
            printErr(
                QStringLiteral("record: cannot write %1: %2").arg(m_file.fileName(), m_file.errorString()));
            return false;
        }
        return true;
    }

    void onMedia(const QString& name, const rtmp::Message& m) override {
        Q_UNUSED(name);
        if (m_failed)
            return;
        flv::TagType type = flv::TagType::ScriptData;
        QByteArray body = m.payload;
        if (m.typeId == rtmp::MessageType::Audio) {
            type = flv::TagType::Audio;
        } else if (m.typeId == rtmp::MessageType::Video) {
            type = flv::TagType::Video;
        } else {
            // Only AMF0 data messages can hold recordable script data; other message types end up
            // with an empty body and are skipped.
            body = m.typeId == rtmp::MessageType::DataAmf0 ? recordableData(m.payload) : QByteArray();
            if (body.isEmpty())
                return;
        }
        if (!m_writer.writeTag(type, m.timestamp, body)) {
            printErr(QStringLiteral("record: %1").arg(m_writer.errorString()));
            // The first write error stops the recording for good, so it is reported once rather
            // than for every later message. The relay itself is not told.
            m_failed = true;
        }
    }

    void onPublishStop(const QString& name) override {
        // The file is closed before the line is printed, so a script waiting for that line finds
        // the file finished.
        m_file.close();
        printOut(QStringLiteral("recorded %1 to %2 (%3 tags)")
                     .arg(name, m_file.fileName())
                     .arg(m_writer.tagsWritten()));
    }

private:
    QFile m_file;
    flv::FlvWriter m_writer;
    bool m_failed = false;
};

/// Accepts everything and says so, so scripts can wait for a player or publisher to arrive.
/// With echo on, every call is answered with its argument (or the array of its arguments).
class RelayApplication : public rtmp::ServerApplication {
public:
    explicit RelayApplication(bool echo)
        : m_echo(echo) {}

    void onCall(rtmp::ServerConnection* connection, const QString& method, const amf::ValueList& args,
                rtmp::CallResponder responder) override {
        // Without echo the call goes to the base class, which decides on the answer.
        if (!m_echo) {
            ServerApplication::onCall(connection, method, args, responder);
            return;
        }
        // A single argument 5 comes back as 5, while 1 and 2 come back as the array [1,2]. A call
        // without arguments gets an empty array.
        responder.result(args.size() == 1 ? args.first() : amf::Value::array(args));
    }
    bool allowPublish(rtmp::ServerConnection* connection, const QString& name) override {
        printOut(QStringLiteral("client %1 publishes \"%2\"").arg(connection->id()).arg(name));
        return true;
    }
    bool allowPlay(rtmp::ServerConnection* connection, const QString& name) override {
        printOut(QStringLiteral("client %1 plays \"%2\"").arg(connection->id()).arg(name));
        return true;
    }

private:
    bool m_echo;
};

} // namespace

ServeTask::ServeTask(QString host, quint16 port, QString recordDir, bool echo, QObject* parent)
    : Task(parent)
    , m_host(std::move(host))
    , m_port(port)
    , m_recordDir(std::move(recordDir))
    , m_application(std::make_unique<RelayApplication>(echo)) {}

// The server is also a child of this task, but QObject deletes children only after the members,
// m_application included, are destroyed; hence the explicit delete.
ServeTask::~ServeTask() {
    // The server refers to the application: it goes first.
    delete m_server;
}

void ServeTask::start() {
    // Only literal addresses are parsed, with no name lookup, so a host name ends in the usage
    // error.
    const QHostAddress address(m_host);
    if (address.isNull()) {
        printErr(QStringLiteral("error: not an IP address: %1").arg(m_host));
        done(Exit::Usage);
        return;
    }
    // mkpath() also succeeds when the directory already exists.
    if (!m_recordDir.isEmpty() && !QDir().mkpath(m_recordDir)) {
        printErr(QStringLiteral("error: cannot create %1").arg(m_recordDir));
        done(Exit::File);
        return;
    }
    m_server = new rtmp::RtmpServer(m_application.get(), rtmp::ServerConfig{}, this);
    if (!m_server->listen(address, m_port)) {
        printErr(QStringLiteral("error: cannot listen on %1:%2: %3")
                     .arg(m_host)
                     .arg(m_port)
                     .arg(m_server->errorString()));
        done(Exit::Usage);
        return;
    }
    if (!m_recordDir.isEmpty()) {
        // The provider captures a copy of the path, so it does not depend on this task's members.
        const QString dir = m_recordDir;
        m_server->streams()->setTapProvider([dir](rtmp::ServerConnection*,
                                                  const QString& name) -> std::shared_ptr<rtmp::StreamTap> {
            // The name comes from the client and becomes part of a path: "live1" is written to
            // live1.flv in the record directory. A name that fails the check gets no recorder,
            // although allowPublish() does not refuse it.
            if (!isSafeFileName(name)) {
                printErr(QStringLiteral("record: not recording a stream whose name is not a safe file name"));
                return {};
            }
            auto recorder = std::make_shared<FlvRecorder>(QDir(dir).filePath(name + QStringLiteral(".flv")));
            if (!recorder->open())
                return {};
            return recorder;
        });
    }
    connect(m_server, &rtmp::RtmpServer::clientConnected, this, [](rtmp::ServerConnection* c) {
        printOut(QStringLiteral("client %1 connected from %2:%3 to \"%4\"")
                     .arg(c->id())
                     .arg(c->peerAddress().toString())
                     .arg(c->peerPort())
                     .arg(c->request().app));
    });
    connect(m_server->streams(), &rtmp::StreamRelay::publishStopped, this,
            [](const QString& name) { printOut(QStringLiteral("unpublished \"%1\"").arg(name)); });
    // Printed last, once the tap provider and signal handlers are in place, so a script can wait
    // for this line before connecting. The address and port are the ones the server reports.
    printOut(QStringLiteral("listening on %1:%2")
                 .arg(m_server->serverAddress().toString())
                 .arg(m_server->serverPort()));
}

void ServeTask::stop() {
    // The server does not exist if start() gave up on the address or the directory.
    if (m_server)
        m_server->close();
    done(Exit::Ok);
}

} // namespace brivo::tools
