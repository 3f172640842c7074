#pragma once

#include "rtmp/ServerApplication.h"
#include "server/storage/Id.h"

#include <QDateTime>
#include <functional>

namespace brivo::server {

class ChatStore;
class SessionRegistry;
struct Session;

/// What a user may do to or see of another: his group's rights, the ruling of one group over
/// another, the receivers' who-can settings and blocks, and what he may publish now. Reads the
/// live sessions first and the stored accounts for users who are not online.
class Rights {
public:
    Rights(ChatStore& store, const SessionRegistry& sessions, std::function<QDateTime()> now);

    qint32 groupPermissions(Id groupId) const;
    qint32 groupTabs(Id groupId) const;
    Id groupOfUser(Id userId) const;
    /// Ruling bits of actor over the target user's group (0 when none or unknown, or himself).
    qint32 permissionsOver(const Session& actor, Id targetUserId) const;
    /// Whether viewer may see the network address of users of this group (he rules it).
    bool seesAddressOf(const Session& viewer, Id groupId) const;
    /// The receiver's who-can-send-private-message setting lets sender contact him (or sender rules him).
    bool mayContact(const Session& sender, Id receiverId) const;
    /// Whether the receiver has blocked the sender: his private messages, typing notices and call
    /// invitations are then not delivered (the sender is told nothing, as for any refusal).
    bool isBlockedBy(Id receiverId, const Session& sender) const;
    /// Whether viewer may see the webcam of publisher: his "whoCanViewWebcam" admits the viewer,
    /// he invited him to his webcam, or the viewer rules him.
    bool mayWatchWebcam(const Session& viewer, const Session& publisher) const;
    /// The media the session may publish now: video unless the site's video is off or he is
    /// camera-banned; audio unless the site's voice is off, his group lacks allowUseMic or he is
    /// microphone-banned.
    rtmp::MediaKinds publishableMedia(const Session& session) const;

private:
    ChatStore& m_store;
    const SessionRegistry& m_sessions;
    std::function<QDateTime()> m_now;
};

} // namespace brivo::server
