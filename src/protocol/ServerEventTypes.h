#pragma once

// Type names of the event records the server pushes through the "brivo" shared object
// ("receiveEvent") and that clients post to each other through "DataService.postEvent".

/// The event types that may travel on the wire, X(CONSTANT, "type name"): the constants, the ALL
/// array and the client's QString mirrors are generated from this one list.
#define BRIVO_SERVER_EVENT_TYPES(X)                                                                          \
    /* Room control */                                                                                       \
    X(CONTROL_ROOM_CLEAR_TEXT, "control.room.cleartext")                                                     \
    X(CONTROL_USER_CHANGE_ROOM, "control.user.change_room")                                                  \
    /* Media state of a user */                                                                              \
    X(NOTIFICATION_CAMERA_TURN_ON, "notification.camera.turnon")                                             \
    X(NOTIFICATION_CAMERA_TURN_OFF, "notification.camera.turnoff")                                           \
    X(NOTIFICATION_MIC_TURN_ON, "notification.mic.turnon")                                                   \
    X(NOTIFICATION_MIC_TURN_OFF, "notification.mic.turnoff")                                                 \
    X(NOTIFICATION_MIC_SPEAK_ON, "notification.mic.speakon")                                                 \
    X(NOTIFICATION_MIC_SPEAK_OFF, "notification.mic.speakoff")                                               \
    X(NOTIFICATION_USER_START_WATCH_VIDEO, "notification.user.startwatchvideo")                              \
    X(NOTIFICATION_USER_STOP_WATCH_VIDEO, "notification.user.stopwatchvideo")                                \
    /* Users entering and leaving */                                                                         \
    X(NOTIFICATION_USER_ENTER_ROOM, "notification.user.enterroom")                                           \
    X(NOTIFICATION_USER_LEAVE_ROOM, "notification.user.leaveroom")                                           \
    X(NOTIFICATION_USER_LOGGED_OUT, "notification.user.loggedout")                                           \
    X(NOTIFICATION_USER_TIMED_OUT, "notification.user.timedout")                                             \
    /* Moderation */                                                                                         \
    X(NOTIFICATION_USER_KICKED, "notification.user.kicked")                                                  \
    X(NOTIFICATION_USER_DELETED, "notification.user.deleted")                                                \
    X(NOTIFICATION_USER_BANNED, "notification.user.banned")                                                  \
    X(NOTIFICATION_USER_BANNED_AUDIO, "notification.user.banned_audio")                                      \
    X(NOTIFICATION_USER_BANNED_VIDEO, "notification.user.banned_video")                                      \
    X(NOTIFICATION_USER_BANNED_TEXT, "notification.user.banned_text")                                        \
    X(NOTIFICATION_USER_BANNED_AUDIO_EXPIRED, "notification.user.banned_audio.expired")                      \
    /* A gag is over (personal, to the gagged user). */                                                      \
    X(NOTIFICATION_USER_BANNED_TEXT_EXPIRED, "notification.user.banned_text.expired")                        \
    /* Profile and presence */                                                                               \
    X(NOTIFICATION_USER_PROFILE_CHANGED, "notification.user.profilechanged")                                 \
    X(NOTIFICATION_USER_SETTINGS_CHANGED, "notification.user.settingschanged")                               \
    X(NOTIFICATION_USER_STATUS_CHANGED, "notification.user.statuschanged")                                   \
    X(NOTIFICATION_USER_VISIBILITY_CHANGED, "notification.user.visibilitychanged")                           \
    X(NOTIFICATION_USER_TYPE_START, "notification.user.type.start")                                          \
    X(NOTIFICATION_USER_TYPE_STOP, "notification.user.type.stop")                                            \
    /* Streams */                                                                                            \
    X(NOTIFICATION_USER_STREAM_REPUBLISH, "notification.user.stream.republish")                              \
    X(NOTIFICATION_USER_STREAM_PUBLISHED, "notification.user.stream_published")                              \
    X(NOTIFICATION_USER_STREAM_SETFARID, "notification.user.stream.setfarid")                                \
    X(RECONNECT_ALL_STREAMS, "reconnect.all.streams")                                                        \
    /* Invitations */                                                                                        \
    X(NOTIFICATION_INVITE_WEBCAM, "notification.invite.webcam")                                              \
    X(NOTIFICATION_INVITE_ROOM, "notification.invite.room")                                                  \
    /* Rooms */                                                                                              \
    X(NOTIFICATION_ROOM_CREATED, "notification.room.created")                                                \
    X(NOTIFICATION_ROOM_UPDATED, "notification.room.updated")                                                \
    X(NOTIFICATION_ROOM_DELETED, "notification.room.deleted")                                                \
    /* A room's member count changed (body: the count as the receiving client would be answered it). */      \
    X(NOTIFICATION_ROOM_CLIENTS_COUNT, "notification.room.clientscount")                                     \
    /* Site administration changed the groups (body null), public options (body: the new values) or */       \
    /* the smilies (body: all of them now). */                                                               \
    X(NOTIFICATION_GROUPS_CHANGED, "notification.groups.changed")                                            \
    X(NOTIFICATION_OPTIONS_CHANGED, "notification.options.changed")                                          \
    X(NOTIFICATION_SMILIES_CHANGED, "notification.smilies.changed")                                          \
    /* Messages */                                                                                           \
    X(MESSAGE_ROOM, "message.room")                                                                          \
    X(MESSAGE_PRIVATE, "message.private")                                                                    \
    X(MESSAGE_GLOBAL_PRIVATE, "message.global.private")                                                      \
    /* Private voice calls */                                                                                \
    X(INVITE_PRIVATEVOICE, "invite.privatevoice")                                                            \
    X(INVITE_PRIVATEVOICE_FORCE, "invite.privatevoice.force")                                                \
    X(PRIVATEVOICE_ACCEPT, "start.privatevoiceaccept")                                                       \
    X(PRIVATEVOICE_REJECT, "start.privatevoicereject")                                                       \
    X(PRIVATEVOICE_PLAY, "start.privatevoiceplay")                                                           \
    X(PRIVATEVOICE_STOP, "start.privatevoicestop")

namespace brivo::protocol {

/// Values of an event record's "scope" field.
namespace ServerEventScopes {
inline constexpr int PERSONAL = 0; ///< "receiver" is a client id
inline constexpr int ROOM = 1;     ///< "receiver" is a room id, "sender" one of its members
inline constexpr int GLOBAL = 2;   ///< for every client
} // namespace ServerEventScopes

namespace ServerEventTypes {
#define BRIVO_SERVER_EVENT_TYPE_CONSTANT(id, wire, ...) inline constexpr char id[] = wire;
#define BRIVO_SERVER_EVENT_TYPE_ENTRY(id, wire, ...) id,
BRIVO_SERVER_EVENT_TYPES(BRIVO_SERVER_EVENT_TYPE_CONSTANT)

/// Produced by the client's event manager for events not addressed to it; never on the wire.
inline constexpr char SPY_MESSAGE[] = "spy.message";

/// The types that may travel on the wire (SPY_MESSAGE excluded).
inline constexpr const char* ALL[] = {BRIVO_SERVER_EVENT_TYPES(BRIVO_SERVER_EVENT_TYPE_ENTRY)};
#undef BRIVO_SERVER_EVENT_TYPE_ENTRY
#undef BRIVO_SERVER_EVENT_TYPE_CONSTANT

} // namespace ServerEventTypes
} // namespace brivo::protocol
