#pragma once

// The remote method names both ends agree on. The client's services call them, the server's
// dispatch registers them; a name spelled twice is a typo waiting to happen.
//
// Each family is one X-macro list, X(CONSTANT, "wire name"); the constants and the ALL arrays
// are generated from it, so a name added to a list is at once known to the coverage tests.
//
// Every service method receives exactly one argument, the array of its values; "ping" alone is
// sent with no argument at all.

/// Methods the server may invoke on a client connection; the client answers each with nothing.
#define BRIVO_SERVER_INVOKED_METHODS(X)                                                                      \
    X(ON_DISCONNECT, "onDisconnect")                                                                         \
    X(ON_BW_CHECK, "onBWCheck")                                                                              \
    X(ON_BW_DONE, "onBWDone")                                                                                \
    X(ON_PLAY_STATUS, "onPlayStatus")                                                                        \
    X(PONG, "pong")

/// "ChatClientService": login, session, the local user's media state, buddies and blocked users.
#define BRIVO_CHAT_CLIENT_SERVICE_METHODS(X)                                                                 \
    X(LOGIN_BRIVO, "ChatClientService.loginBrivo")                                                           \
    X(LOGIN_GUEST, "ChatClientService.loginGuest")                                                           \
    X(LOGIN_SOCIAL, "ChatClientService.loginSocial")                                                         \
    X(GET_INITIAL_DATA, "ChatClientService.getInitialData")                                                  \
    X(REGISTER_CHAT_CLIENT, "ChatClientService.registerChatClient")                                          \
    X(LOGOUT, "ChatClientService.logout")                                                                    \
    X(REGISTER, "ChatClientService.register")                                                                \
    X(START_SPEAK, "ChatClientService.startSpeak")                                                           \
    X(STOP_SPEAK, "ChatClientService.stopSpeak")                                                             \
    X(TURN_ON_WEBCAM, "ChatClientService.turnOnWebcam")                                                      \
    X(TURN_OFF_WEBCAM, "ChatClientService.turnOffWebcam")                                                    \
    X(TURN_ON_MIC, "ChatClientService.turnOnMic")                                                            \
    X(TURN_OFF_MIC, "ChatClientService.turnOffMic")                                                          \
    X(SET_FAR_ID, "ChatClientService.setFarId")                                                              \
    X(CAN_WEBCAM, "ChatClientService.canWebcam")                                                             \
    X(SET_STATUS, "ChatClientService.setStatus")                                                             \
    X(TYPE_START, "ChatClientService.typeStart")                                                             \
    X(TYPE_STOP, "ChatClientService.typeStop")                                                               \
    X(CHANGE_VISIBILITY, "ChatClientService.changeVisibility")                                               \
    X(GET_ACTIVE_PERMISSIONS, "ChatClientService.getActivePermissions")                                      \
    X(ADD_BUDDY, "ChatClientService.addBuddy")                                                               \
    X(REMOVE_BUDDY, "ChatClientService.removeBuddy")                                                         \
    X(ADD_BLOCKED, "ChatClientService.addBlocked")                                                           \
    X(REMOVE_BLOCKED, "ChatClientService.removeBlocked")                                                     \
    X(IS_BUDDY, "ChatClientService.isBuddy")

/// "ChatRoomsService": switching and administering rooms.
#define BRIVO_CHAT_ROOMS_SERVICE_METHODS(X)                                                                  \
    X(SWITCH_ROOM, "ChatRoomsService.switchRoom")                                                            \
    X(CREATE_ROOM, "ChatRoomsService.createRoom")                                                            \
    X(SET_DEFAULT_ROOM, "ChatRoomsService.setDefaultRoom")                                                   \
    X(DELETE_ROOM, "ChatRoomsService.deleteRoom")                                                            \
    /* Values: see ChangeRoomValue below. */                                                                 \
    X(CHANGE_ROOM, "ChatRoomsService.changeRoom")

/// "ChatRoomService": messages, member counts, moderation.
#define BRIVO_CHAT_ROOM_SERVICE_METHODS(X)                                                                   \
    X(SEND_MESSAGE, "ChatRoomService.sendMessage")                                                           \
    X(SEND_PRIVATE_MESSAGE, "ChatRoomService.sendPrivateMessage")                                            \
    X(REQUEST_CLIENTS_COUNT, "ChatRoomService.requestClientsCount")                                          \
    X(KICK_CLIENT, "ChatRoomService.kickClient")                                                             \
    X(BAN_CLIENT, "ChatRoomService.banClient")                                                               \
    X(BAN_AUDIO, "ChatRoomService.banAudio")                                                                 \
    X(BAN_VIDEO, "ChatRoomService.banVideo")                                                                 \
    X(BAN_TEXT, "ChatRoomService.banText")                                                                   \
    X(GET_LOGIN_PAGE_LAST_MESSAGES, "ChatRoomService.getLoginPageLastMessages")                              \
    X(BANNED_IPS, "ChatRoomService.bannedIPs")                                                               \
    X(SELECT_MANAGE_USERS, "ChatRoomService.selectManageUsers")                                              \
    X(IS_BANNED, "ChatRoomService.isBanned")                                                                 \
    X(UNBAN_CLIENT, "ChatRoomService.unbanClient")                                                           \
    X(UNBAN_IP, "ChatRoomService.unbanIP")                                                                   \
    X(GET_MESSAGES_TILL, "ChatRoomService.getMessagesTill")

/// "DataService": start-up settings, options, posted events, global messages, administration.
#define BRIVO_DATA_SERVICE_METHODS(X)                                                                        \
    X(GET_STARTUP_SETTINGS, "DataService.getStartupSettings")                                                \
    X(GET_MULTIPLE_OPTION_VALUES, "DataService.getMultipleOptionValues")                                     \
    X(SET_MULTIPLE_OPTION_VALUES, "DataService.setMultipleOptionValues")                                     \
    X(POST_EVENT, "DataService.postEvent")                                                                   \
    X(SEND_GLOBAL_PRIVATE_MESSAGE, "DataService.sendGlobalPrivateMessage")                                   \
    X(CHANGE_CLIENT_ROOM, "DataService.changeClientRoom")                                                    \
    /* Keep-alive every 15 s while connected; one value, the millisecond part of the time. */                \
    X(PING, "DataService.ping")                                                                              \
    X(GET_ALL_VISIBLE_CLIENTS_ONLINE, "DataService.getAllVisibleClientsOnline")                              \
    X(GET_MOST_VISITED_ALL_TIME, "DataService.getMostVisitedAllTime")                                        \
    X(GET_MOST_VISITED_TODAY, "DataService.getMostVisitedToday")                                             \
    X(GET_LATEST_REGISTERED_USERS, "DataService.getLatestRegisteredUsers")                                   \
    X(SET_CHAT_CLIENT_GROUP, "DataService.setChatClientGroup")                                               \
    X(CHANGE_PASSWORD, "DataService.changePassword")                                                         \
    X(SAVE_TEMPLATE, "DataService.saveTemplate")                                                             \
    X(SEARCH_CLIENTS, "DataService.searchClients")                                                           \
    X(DELETE_CHAT_CLIENT, "DataService.deleteChatClient")                                                    \
    /* Site administration without an older form: the moderation log (a page number, 50 entries a page,      \
     * newest first) and the smilies (code and image file name; old and new code; code). */                  \
    X(GET_MODERATION_LOG, "DataService.getModerationLog")                                                    \
    X(ADD_SMILEY, "DataService.addSmiley")                                                                   \
    X(CHANGE_SMILEY, "DataService.changeSmiley")                                                             \
    X(REMOVE_SMILEY, "DataService.removeSmiley")

/// "GroupsService": user groups.
#define BRIVO_GROUPS_SERVICE_METHODS(X)                                                                      \
    X(GET_GROUPS, "GroupsService.getGroups")                                                                 \
    X(CREATE_GROUP, "GroupsService.createGroup")                                                             \
    X(DELETE_GROUP, "GroupsService.deleteGroup")                                                             \
    X(SET_GROUP_PERMISSIONS, "GroupsService.setGroupPermissions")                                            \
    X(SET_GROUP_IMAGE, "GroupsService.setGroupImage")                                                        \
    X(SET_GROUP_COLOR, "GroupsService.setGroupColor")                                                        \
    X(GET_RULED_GROUPS_IDS, "GroupsService.getRuledGroupsIds")                                               \
    X(SET_RULED_GROUPS_IDS, "GroupsService.setRuledGroupsIds")                                               \
    X(SELECT_MANAGE_USERS_GROUP, "GroupsService.selectManageUsersGroup")

/// "ProfileService": profiles and client settings.
#define BRIVO_PROFILE_SERVICE_METHODS(X)                                                                     \
    X(GET_PROFILE, "ProfileService.getProfile")                                                              \
    X(SAVE_PROFILE, "ProfileService.saveProfile")                                                            \
    X(SAVE_SETTINGS, "ProfileService.saveSettings")

namespace brivo::protocol {

/// Name of the RTMP application and of the shared object that carries server events.
inline constexpr char APPLICATION_NAME[] = "brivo";
inline constexpr char SHARED_OBJECT_NAME[] = "brivo";
/// Method the server invokes on the shared object's client with one event record.
inline constexpr char RECEIVE_EVENT[] = "receiveEvent";

/// Client-to-server keep-alive, sent every 3 s with no argument.
inline constexpr char PING[] = "ping";

#define BRIVO_PROTOCOL_NAME_CONSTANT(id, wire, ...) inline constexpr char id[] = wire;
#define BRIVO_PROTOCOL_NAME_ENTRY(id, wire, ...) id,
#define BRIVO_PROTOCOL_WIRE_ENTRY(id, wire, ...) wire,

namespace ServerInvoked {
BRIVO_SERVER_INVOKED_METHODS(BRIVO_PROTOCOL_NAME_CONSTANT)
inline constexpr const char* ALL[] = {BRIVO_SERVER_INVOKED_METHODS(BRIVO_PROTOCOL_NAME_ENTRY)};
} // namespace ServerInvoked

namespace ChatClientService {
BRIVO_CHAT_CLIENT_SERVICE_METHODS(BRIVO_PROTOCOL_NAME_CONSTANT)
inline constexpr const char* ALL[] = {BRIVO_CHAT_CLIENT_SERVICE_METHODS(BRIVO_PROTOCOL_NAME_ENTRY)};
} // namespace ChatClientService

namespace ChatRoomsService {
BRIVO_CHAT_ROOMS_SERVICE_METHODS(BRIVO_PROTOCOL_NAME_CONSTANT)
inline constexpr const char* ALL[] = {BRIVO_CHAT_ROOMS_SERVICE_METHODS(BRIVO_PROTOCOL_NAME_ENTRY)};
} // namespace ChatRoomsService

namespace ChatRoomService {
BRIVO_CHAT_ROOM_SERVICE_METHODS(BRIVO_PROTOCOL_NAME_CONSTANT)
inline constexpr const char* ALL[] = {BRIVO_CHAT_ROOM_SERVICE_METHODS(BRIVO_PROTOCOL_NAME_ENTRY)};
} // namespace ChatRoomService

namespace DataService {
BRIVO_DATA_SERVICE_METHODS(BRIVO_PROTOCOL_NAME_CONSTANT)
inline constexpr const char* ALL[] = {BRIVO_DATA_SERVICE_METHODS(BRIVO_PROTOCOL_NAME_ENTRY)};
} // namespace DataService

namespace GroupsService {
BRIVO_GROUPS_SERVICE_METHODS(BRIVO_PROTOCOL_NAME_CONSTANT)
inline constexpr const char* ALL[] = {BRIVO_GROUPS_SERVICE_METHODS(BRIVO_PROTOCOL_NAME_ENTRY)};
} // namespace GroupsService

namespace ProfileService {
BRIVO_PROFILE_SERVICE_METHODS(BRIVO_PROTOCOL_NAME_CONSTANT)
inline constexpr const char* ALL[] = {BRIVO_PROFILE_SERVICE_METHODS(BRIVO_PROTOCOL_NAME_ENTRY)};
} // namespace ProfileService

namespace ChatRoomsService {
/// Where each value of CHANGE_ROOM goes: the server reads and the client writes by these
/// positions, so the two cannot disagree about the order of the room's texts.
enum ChangeRoomValue : int {
    CHANGE_ROOM_TOKEN,
    CHANGE_ROOM_USER_ID,
    CHANGE_ROOM_ROOM_ID,
    CHANGE_ROOM_NAME,            ///< text
    CHANGE_ROOM_MAX_USERS,       ///< integer
    CHANGE_ROOM_PASSWORD,        ///< text; null or the mask keeps the old one
    CHANGE_ROOM_WELCOME_MESSAGE, ///< text
    CHANGE_ROOM_ROOM_INDEX,      ///< integer
    CHANGE_ROOM_ROOM_INFO_TEXT,  ///< text
    CHANGE_ROOM_ICON_IMAGE,      ///< text
    CHANGE_ROOM_NAME_TEXT_COLOR, ///< unsigned integer
    CHANGE_ROOM_VALUE_COUNT
};
} // namespace ChatRoomsService

/// Every service method the server answers, all families together.
// clang-format off
inline constexpr const char* ALL_SERVICE_METHODS[] = {
    BRIVO_CHAT_CLIENT_SERVICE_METHODS(BRIVO_PROTOCOL_WIRE_ENTRY)
    BRIVO_CHAT_ROOMS_SERVICE_METHODS(BRIVO_PROTOCOL_WIRE_ENTRY)
    BRIVO_CHAT_ROOM_SERVICE_METHODS(BRIVO_PROTOCOL_WIRE_ENTRY)
    BRIVO_DATA_SERVICE_METHODS(BRIVO_PROTOCOL_WIRE_ENTRY)
    BRIVO_GROUPS_SERVICE_METHODS(BRIVO_PROTOCOL_WIRE_ENTRY)
    BRIVO_PROFILE_SERVICE_METHODS(BRIVO_PROTOCOL_WIRE_ENTRY)
};
// clang-format on

#undef BRIVO_PROTOCOL_WIRE_ENTRY
#undef BRIVO_PROTOCOL_NAME_ENTRY
#undef BRIVO_PROTOCOL_NAME_CONSTANT

} // namespace brivo::protocol
