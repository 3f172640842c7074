#pragma once

#include "ClientTestSupport.h"

#include <QVariantList>
#include <QVariantMap>

namespace brivo::test {

/// Resets the client core and every process-wide object of the model; installs fake command
/// connections and sets the web server address to http://web.
void resetModel();
/// resetClientCore() and the model's own singletons.
void tearDownModel();

/// A client record: {"id", "login", "group_name", "visible": 1} plus `extra`.
QVariantMap clientRecord(int id, const QString& login, const QString& group = {},
                         const QVariantMap& extra = {});
/// A group record.
QVariantMap groupRecord(int id, const QString& name, int permissions, const QVariantMap& extra = {});

} // namespace brivo::test

#include "chat/client/Options.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/StreamControl.h"

#include <map>
#include <memory>

namespace brivo::test {

/// An incoming stream: its own pause, or the process-wide mute for public streams.
struct FakeStream : RemoteStreamControl {
    bool publicStream = true;
    bool muted = false;
    int muteCalls = 0;
    bool isMuted() const override { return muted || (publicStream && Options::getInstance()->isMuted()); }
    void mute(bool m) override {
        muted = m;
        ++muteCalls;
    }
};

/// A stream manager for the model: installs itself while it lives.
struct FakeStreams : StreamControl {
    static bool isLocal(const ChatClient& c) { return c.id() == Options::getInstance()->userId(); }
    FakeStreams() { StreamControl::setInstance(this); }
    ~FakeStreams() override { StreamControl::setInstance(nullptr); }
    QString nearId() const override { return near; }
    bool isPublicRemoteStreamCreated(const QSharedPointer<ChatClient>& c) const override {
        return c && !isLocal(*c) && publicStreams.count(c->id());
    }
    RemoteStreamControl* getPublicRemoteMediaStream(const QSharedPointer<ChatClient>& c) override {
        if (!c || isLocal(*c))
            return nullptr;
        auto& s = publicStreams[c->id()];
        if (!s)
            s = std::make_unique<FakeStream>();
        return s.get();
    }
    RemoteStreamControl* createPrivateRemoteMediaStream(const QSharedPointer<ChatClient>& c) override {
        if (!c || isLocal(*c))
            return nullptr;
        auto& s = privateStreams[c->id()];
        if (!s) {
            s = std::make_unique<FakeStream>();
            s->publicStream = false;
        }
        return s.get();
    }
    QString near;
    std::map<qint32, std::unique_ptr<FakeStream>> publicStreams;
    std::map<qint32, std::unique_ptr<FakeStream>> privateStreams;
};

/// The fake connection the model's calls went to (connected, so calls are sent at once).
FakeCommandConnection* connection();

} // namespace brivo::test

#include <QMetaMethod>
#include <QStringList>

namespace brivo::test {

/// Records, in order, the names of the parameterless signals an object raises.
class SignalOrder : public QObject {
    Q_OBJECT
public:
    /// Every parameterless signal of the object's own class, or only those named.
    explicit SignalOrder(QObject* source, const QStringList& only = {});
    QStringList names;

private slots:
    void hit();
};

} // namespace brivo::test
