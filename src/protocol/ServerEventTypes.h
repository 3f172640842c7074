#pragma once

// Type names of the event records the server pushes through the "brivo" shared object
// ("receiveEvent") and that clients post to each other through "DataService.postEvent".

namespace brivo::protocol {

/// Values of an event record's "scope" field.
namespace ServerEventScopes {
inline constexpr int PERSONAL = 0; ///< "receiver" is a client id
inline constexpr int ROOM = 1;     ///< "receiver" is a room id, "sender" one of its members
inline constexpr int GLOBAL = 2;   ///< for every client
} // namespace ServerEventScopes

namespace ServerEventTypes {
// Room control
inline constexpr char CONTROL_ROOM_CLEAR_TEXT[] = "control.room.cleartext";
inline constexpr char CONTROL_USER_CHANGE_ROOM[] = "control.user.change_room";
// Media state of a user
inline constexpr char NOTIFICATION_CAMERA_TURN_ON[] = "notification.camera.turnon";
inline constexpr char NOTIFICATION_CAMERA_TURN_OFF[] = "notification.camera.turnoff";
inline constexpr char NOTIFICATION_MIC_TURN_ON[] = "notification.mic.turnon";
inline constexpr char NOTIFICATION_MIC_TURN_OFF[] = "notification.mic.turnoff";
inline constexpr char NOTIFICATION_MIC_SPEAK_ON[] = "notification.mic.speakon";
inline constexpr char NOTIFICATION_MIC_SPEAK_OFF[] = "notification.mic.speakoff";
inline constexpr char NOTIFICATION_USER_START_WATCH_VIDEO[] = "notification.user.startwatchvideo";
inline constexpr char NOTIFICATION_USER_STOP_WATCH_VIDEO[] = "notification.user.stopwatchvideo";
// Users entering and leaving
inline constexpr char NOTIFICATION_USER_ENTER_ROOM[] = "notification.user.enterroom";
inline constexpr char NOTIFICATION_USER_LEAVE_ROOM[] = "notification.user.leaveroom";
inline constexpr char NOTIFICATION_USER_LOGGED_OUT[] = "notification.user.loggedout";
inline constexpr char NOTIFICATION_USER_TIMED_OUT[] = "notification.user.timedout";
// Moderation
inline constexpr char NOTIFICATION_USER_KICKED[] = "notification.user.kicked";
inline constexpr char NOTIFICATION_USER_DELETED[] = "notification.user.deleted";
inline constexpr char NOTIFICATION_USER_BANNED[] = "notification.user.banned";
inline constexpr char NOTIFICATION_USER_BANNED_AUDIO[] = "notification.user.banned_audio";
inline constexpr char NOTIFICATION_USER_BANNED_VIDEO[] = "notification.user.banned_video";
inline constexpr char NOTIFICATION_USER_BANNED_TEXT[] = "notification.user.banned_text";
inline constexpr char NOTIFICATION_USER_BANNED_AUDIO_EXPIRED[] = "notification.user.banned_audio.expired";
// Profile and presence
inline constexpr char NOTIFICATION_USER_PROFILE_CHANGED[] = "notification.user.profilechanged";
inline constexpr char NOTIFICATION_USER_SETTINGS_CHANGED[] = "notification.user.settingschanged";
inline constexpr char NOTIFICATION_USER_STATUS_CHANGED[] = "notification.user.statuschanged";
inline constexpr char NOTIFICATION_USER_VISIBILITY_CHANGED[] = "notification.user.visibilitychanged";
inline constexpr char NOTIFICATION_USER_TYPE_START[] = "notification.user.type.start";
inline constexpr char NOTIFICATION_USER_TYPE_STOP[] = "notification.user.type.stop";
// Streams
inline constexpr char NOTIFICATION_USER_STREAM_REPUBLISH[] = "notification.user.stream.republish";
inline constexpr char NOTIFICATION_USER_STREAM_PUBLISHED[] = "notification.user.stream_published";
inline constexpr char NOTIFICATION_USER_STREAM_SETFARID[] = "notification.user.stream.setfarid";
inline constexpr char RECONNECT_ALL_STREAMS[] = "reconnect.all.streams";
// Invitations
inline constexpr char NOTIFICATION_INVITE_WEBCAM[] = "notification.invite.webcam";
inline constexpr char NOTIFICATION_INVITE_ROOM[] = "notification.invite.room";
// Rooms
inline constexpr char NOTIFICATION_ROOM_CREATED[] = "notification.room.created";
inline constexpr char NOTIFICATION_ROOM_UPDATED[] = "notification.room.updated";
inline constexpr char NOTIFICATION_ROOM_DELETED[] = "notification.room.deleted";
/// Site administration changed the groups (body null) or public options (body: the new values).
inline constexpr char NOTIFICATION_GROUPS_CHANGED[] = "notification.groups.changed";
inline constexpr char NOTIFICATION_OPTIONS_CHANGED[] = "notification.options.changed";
// Messages
inline constexpr char MESSAGE_ROOM[] = "message.room";
inline constexpr char MESSAGE_PRIVATE[] = "message.private";
inline constexpr char MESSAGE_GLOBAL_PRIVATE[] = "message.global.private";
// Private voice calls
inline constexpr char INVITE_PRIVATEVOICE[] = "invite.privatevoice";
inline constexpr char INVITE_PRIVATEVOICE_FORCE[] = "invite.privatevoice.force";
inline constexpr char PRIVATEVOICE_ACCEPT[] = "start.privatevoiceaccept";
inline constexpr char PRIVATEVOICE_REJECT[] = "start.privatevoicereject";
inline constexpr char PRIVATEVOICE_PLAY[] = "start.privatevoiceplay";
inline constexpr char PRIVATEVOICE_STOP[] = "start.privatevoicestop";

/// Produced by the client's event manager for events not addressed to it; never on the wire.
inline constexpr char SPY_MESSAGE[] = "spy.message";

/// The 45 types that may travel on the wire (SPY_MESSAGE excluded).
inline constexpr const char* ALL[] = {
    CONTROL_ROOM_CLEAR_TEXT,
    CONTROL_USER_CHANGE_ROOM,
    NOTIFICATION_CAMERA_TURN_ON,
    NOTIFICATION_CAMERA_TURN_OFF,
    NOTIFICATION_MIC_TURN_ON,
    NOTIFICATION_MIC_TURN_OFF,
    NOTIFICATION_MIC_SPEAK_ON,
    NOTIFICATION_MIC_SPEAK_OFF,
    NOTIFICATION_USER_START_WATCH_VIDEO,
    NOTIFICATION_USER_STOP_WATCH_VIDEO,
    NOTIFICATION_USER_ENTER_ROOM,
    NOTIFICATION_USER_LEAVE_ROOM,
    NOTIFICATION_USER_LOGGED_OUT,
    NOTIFICATION_USER_TIMED_OUT,
    NOTIFICATION_USER_KICKED,
    NOTIFICATION_USER_DELETED,
    NOTIFICATION_USER_BANNED,
    NOTIFICATION_USER_BANNED_AUDIO,
    NOTIFICATION_USER_BANNED_VIDEO,
    NOTIFICATION_USER_BANNED_TEXT,
    NOTIFICATION_USER_BANNED_AUDIO_EXPIRED,
    NOTIFICATION_USER_PROFILE_CHANGED,
    NOTIFICATION_USER_SETTINGS_CHANGED,
    NOTIFICATION_USER_STATUS_CHANGED,
    NOTIFICATION_USER_VISIBILITY_CHANGED,
    NOTIFICATION_USER_TYPE_START,
    NOTIFICATION_USER_TYPE_STOP,
    NOTIFICATION_USER_STREAM_REPUBLISH,
    NOTIFICATION_USER_STREAM_PUBLISHED,
    NOTIFICATION_USER_STREAM_SETFARID,
    RECONNECT_ALL_STREAMS,
    NOTIFICATION_INVITE_WEBCAM,
    NOTIFICATION_INVITE_ROOM,
    NOTIFICATION_ROOM_CREATED,
    NOTIFICATION_ROOM_UPDATED,
    NOTIFICATION_ROOM_DELETED,
    NOTIFICATION_GROUPS_CHANGED,
    NOTIFICATION_OPTIONS_CHANGED,
    MESSAGE_ROOM,
    MESSAGE_PRIVATE,
    MESSAGE_GLOBAL_PRIVATE,
    INVITE_PRIVATEVOICE,
    INVITE_PRIVATEVOICE_FORCE,
    PRIVATEVOICE_ACCEPT,
    PRIVATEVOICE_REJECT,
    PRIVATEVOICE_PLAY,
    PRIVATEVOICE_STOP,
};
static_assert(sizeof(ALL) / sizeof(ALL[0]) == 47);

} // namespace ServerEventTypes
} // namespace brivo::protocol
