/*
 * Turns one client's microphone flags into a state name and icon paths for a user row. The getters
 * compute their answers on demand, so the single stateChanged signal, fed by the client's signals
 * and the mute option, is what makes bindings read them again. The icon paths belong to no object
 * but are shared within a thread.
 */
#include "views/renderers/OnlineUserMicrophone.h"

#include "chat/client/Options.h"
#include "chat/client/models/ChatClient.h"

namespace brivo {

namespace {
struct Icons {
    QString open, close, speak;
};
Icons& icons() {
    // One set for each thread: paths stored by setServerIcons are seen only by objects read on
    // that same thread.
    thread_local Icons i;
    return i;
}

} // namespace

OnlineUserMicrophone::OnlineUserMicrophone(QObject* parent)
    : QObject(parent) {
    connect(Options::getInstance(), &Options::isMutedChanged, this, &OnlineUserMicrophone::stateChanged);
}

void OnlineUserMicrophone::setServerIcons(const QString& open, const QString& close, const QString& speak) {
    icons() = {open, close, speak};
}

QObject* OnlineUserMicrophone::chatClient() const {
    return m_client;
}

void OnlineUserMicrophone::setChatClient(QObject* client) {
    // Null or an object of another type becomes a null client here, which empties the mark.
    auto* c = qobject_cast<ChatClient*>(client);
    if (c == m_client)
        return;
    // Without this a recycled row would go on signalling for the user it showed before.
    if (m_client)
        disconnect(m_client, nullptr, this, nullptr);
    m_client = c;
    if (c) {
        connect(c, &ChatClient::chatClientAudioChanged, this, &OnlineUserMicrophone::stateChanged);
        connect(c, &ChatClient::chatClientSpeakChanged, this, &OnlineUserMicrophone::stateChanged);
        connect(c, &ChatClient::chatClientIsPausedChanged, this, &OnlineUserMicrophone::stateChanged);
    }
    emit stateChanged();
}

QString OnlineUserMicrophone::state() const {
    if (!m_client)
        return {};
    // A user the local user muted shows so, also while he speaks: his sound is not heard here.
    if (m_client->audio() && m_client->isPaused())
        return QStringLiteral("micOff");
    // Tested before micOn, so a client with both flags set shows as speaking.
    if (m_client->micSpeak())
        return QStringLiteral("micSpeak");
    if (m_client->micOn())
        return QStringLiteral("micOn");
    return m_client->micOff() ? QStringLiteral("micOff") : QString();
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
        m_client->toggleMute();
    emit stateChanged();
}

} // namespace brivo
