#include "views/renderers/OnlineUserMicrophone.h"

#include "chat/client/models/ChatClient.h"
#include "util/VariantUtil.h"

#include <QMetaMethod>

namespace brivo {

namespace {
struct Icons {
    QString open, close, speak;
};
Icons& icons() {
    static Icons i;
    return i;
}

// A state accessor of the client when it has one, else the record's "audio" flag.
bool flag(const ChatClient& c, const char* name, bool fallback) {
    const QVariant v = c.property(name);
    return v.isValid() ? v.toBool() : fallback;
}
} // namespace

OnlineUserMicrophone::OnlineUserMicrophone(QObject* parent) : QObject(parent) {}

void OnlineUserMicrophone::setServerIcons(const QString& open, const QString& close, const QString& speak) {
    icons() = {open, close, speak};
}

QObject* OnlineUserMicrophone::chatClient() const {
    return m_client;
}

void OnlineUserMicrophone::setChatClient(QObject* client) {
    auto* c = qobject_cast<ChatClient*>(client);
    if (c == m_client)
        return;
    if (m_client)
        disconnect(m_client, nullptr, this, nullptr);
    m_client = c;
    if (c) {
        for (const char* sig : {"chatClientAudioChanged()", "chatClientSpeakChanged()", "chatClientPausedChanged()"}) {
            const int index = c->metaObject()->indexOfSignal(sig);
            if (index >= 0)
                connect(c, c->metaObject()->method(index), this, metaObject()->method(metaObject()->indexOfMethod("refresh()")));
        }
        connect(c, &ChatClient::recordChanged, this, &OnlineUserMicrophone::stateChanged);
    }
    emit stateChanged();
}

QString OnlineUserMicrophone::state() const {
    if (!m_client)
        return {};
    const bool audio = VariantUtil::isOne(m_client->record().value("audio"));
    if (flag(*m_client, "micSpeak", false))
        return QStringLiteral("micSpeak");
    if (flag(*m_client, "micOn", audio))
        return QStringLiteral("micOn");
    if (flag(*m_client, "micOff", false))
        return QStringLiteral("micOff");
    return {};
}

QString OnlineUserMicrophone::micSpeakImagePath() const {
    return icons().speak;
}

QString OnlineUserMicrophone::micOpenImagePath() const {
    return icons().open;
}

QString OnlineUserMicrophone::micCloseImagePath() const {
    return icons().close;
}

void OnlineUserMicrophone::toggle() {
    if (m_client)
        QMetaObject::invokeMethod(m_client, "toggleMute");
    emit stateChanged();
}

} // namespace brivo
