/*
 * Presents one chat user as a tile by reading every value straight from the client object, with no
 * copies kept. All properties share the dataChanged signal, so any watched change makes QML read
 * them all again. The client is held in a QPointer, which turns null when the object is deleted,
 * and the getters then return empty or false values.
 */
#include "views/renderers/AvatarUserListItemRenderer.h"

#include "chat/client/ChatGroup.h"
#include "chat/client/models/ChatClient.h"
#include "views/main/PrivateChatWindowsManager.h"

namespace brivo {

QObject* AvatarUserListItemRenderer::chatClient() const {
    return m_client;
}

// Null or an object of another type is ignored and the former user stays.
void AvatarUserListItemRenderer::setChatClient(QObject* client) {
    auto* c = qobject_cast<ChatClient*>(client);
    if (!c || c == m_client)
        return;
    // Without this a reused tile would go on reacting to its former user.
    if (m_client)
        disconnect(m_client, nullptr, this, nullptr);
    m_client = c;
    // The tile follows its user: a webcam turned on or off, a new avatar, a new name or group, speech.
    using Change = void (ChatClient::*)();
    // The shared pointer type admits only signals without arguments; another one of that kind
    // needs just a new entry here.
    static constexpr Change kChanges[] = {
        &ChatClient::recordChanged,
        &ChatClient::chatClientVideoChanged,
        &ChatClient::chatClientAvatarSmallChanged,
        &ChatClient::chatClientGroupChanged,
        &ChatClient::groupAvatarSmallChange,
        &ChatClient::speakingChanged,
    };
    for (Change change : kChanges)
        connect(c, change, this, &AvatarUserListItemRenderer::dataChanged);
    emit dataChanged();
}

QString AvatarUserListItemRenderer::nickname() const {
    return m_client ? m_client->nicknameCensored() : QString();
}

QString AvatarUserListItemRenderer::avatarUrl() const {
    return m_client ? m_client->smallAvatarUrl() : QString();
}

QString AvatarUserListItemRenderer::groupIconUrl() const {
    if (!m_client)
        return {};
    const auto group = m_client->group();
    return group ? group->smallAvatarUrl() : QString();
}

bool AvatarUserListItemRenderer::webcam() const {
    return m_client && m_client->video();
}

bool AvatarUserListItemRenderer::speaking() const {
    return m_client && m_client->speaking();
}

void AvatarUserListItemRenderer::open() {
    // A separate conversation window, unlike a row, which opens the home screen's private chat.
    if (m_client)
        PrivateChatWindowsManager::getInstance()->startConversation(ChatClient::getById(m_client->id()));
}

} // namespace brivo
