#pragma once

// The remote method names both ends agree on. The client's services call them, the server's
// dispatch registers them; a name spelled twice is a typo waiting to happen.
//
// Every service method receives exactly one argument, the array of its values; "ping" alone is
// sent with no argument at all.

namespace brivo::protocol {

/// Name of the RTMP application and of the shared object that carries server events.
inline constexpr char APPLICATION_NAME[] = "brivo";
inline constexpr char SHARED_OBJECT_NAME[] = "brivo";
/// Method the server invokes on the shared object's client with one event record.
inline constexpr char RECEIVE_EVENT[] = "receiveEvent";

/// Client-to-server keep-alive, sent every 3 s with no argument.
inline constexpr char PING[] = "ping";

/// Methods the server may invoke on a client connection; the client answers each with nothing.
namespace ServerInvoked {
inline constexpr char ON_DISCONNECT[] = "onDisconnect";
inline constexpr char ON_BW_CHECK[] = "onBWCheck";
inline constexpr char ON_BW_DONE[] = "onBWDone";
inline constexpr char ON_PLAY_STATUS[] = "onPlayStatus";
inline constexpr char PONG[] = "pong";
inline constexpr const char* ALL[] = {ON_DISCONNECT, ON_BW_CHECK, ON_BW_DONE, ON_PLAY_STATUS, PONG};
} // namespace ServerInvoked

/// "ChatClientService": login, session, the local user's media state, buddies and blocked users.
namespace ChatClientService {
inline constexpr char LOGIN_BRIVO[] = "ChatClientService.loginBrivo";
inline constexpr char LOGIN_GUEST[] = "ChatClientService.loginGuest";
inline constexpr char LOGIN_SOCIAL[] = "ChatClientService.loginSocial";
inline constexpr char GET_INITIAL_DATA[] = "ChatClientService.getInitialData";
inline constexpr char REGISTER_CHAT_CLIENT[] = "ChatClientService.registerChatClient";
inline constexpr char LOGOUT[] = "ChatClientService.logout";
inline constexpr char REGISTER[] = "ChatClientService.register";
inline constexpr char START_SPEAK[] = "ChatClientService.startSpeak";
inline constexpr char STOP_SPEAK[] = "ChatClientService.stopSpeak";
inline constexpr char TURN_ON_WEBCAM[] = "ChatClientService.turnOnWebcam";
inline constexpr char TURN_OFF_WEBCAM[] = "ChatClientService.turnOffWebcam";
inline constexpr char TURN_ON_MIC[] = "ChatClientService.turnOnMic";
inline constexpr char TURN_OFF_MIC[] = "ChatClientService.turnOffMic";
inline constexpr char SET_FAR_ID[] = "ChatClientService.setFarId";
inline constexpr char CAN_WEBCAM[] = "ChatClientService.canWebcam";
inline constexpr char SET_STATUS[] = "ChatClientService.setStatus";
inline constexpr char TYPE_START[] = "ChatClientService.typeStart";
inline constexpr char TYPE_STOP[] = "ChatClientService.typeStop";
inline constexpr char CHANGE_VISIBILITY[] = "ChatClientService.changeVisibility";
inline constexpr char GET_ACTIVE_PERMISSIONS[] = "ChatClientService.getActivePermissions";
inline constexpr char ADD_BUDDY[] = "ChatClientService.addBuddy";
inline constexpr char REMOVE_BUDDY[] = "ChatClientService.removeBuddy";
inline constexpr char ADD_BLOCKED[] = "ChatClientService.addBlocked";
inline constexpr char REMOVE_BLOCKED[] = "ChatClientService.removeBlocked";
inline constexpr char IS_BUDDY[] = "ChatClientService.isBuddy";
inline constexpr const char* ALL[] = {
    LOGIN_BRIVO,     LOGIN_GUEST,  LOGIN_SOCIAL, GET_INITIAL_DATA,  REGISTER_CHAT_CLIENT,
    LOGOUT,          REGISTER,     START_SPEAK,  STOP_SPEAK,        TURN_ON_WEBCAM,
    TURN_OFF_WEBCAM, TURN_ON_MIC,  TURN_OFF_MIC, SET_FAR_ID,        CAN_WEBCAM,
    SET_STATUS,      TYPE_START,   TYPE_STOP,    CHANGE_VISIBILITY, GET_ACTIVE_PERMISSIONS,
    ADD_BUDDY,       REMOVE_BUDDY, ADD_BLOCKED,  REMOVE_BLOCKED,    IS_BUDDY};
} // namespace ChatClientService

/// "ChatRoomsService": switching and administering rooms.
namespace ChatRoomsService {
inline constexpr char SWITCH_ROOM[] = "ChatRoomsService.switchRoom";
inline constexpr char CREATE_ROOM[] = "ChatRoomsService.createRoom";
inline constexpr char SET_DEFAULT_ROOM[] = "ChatRoomsService.setDefaultRoom";
inline constexpr char DELETE_ROOM[] = "ChatRoomsService.deleteRoom";
/// Values: token, user id, room id, then the room's name (text), max_users (integer),
/// password (text), room_info_text (text), room_index (integer), welcome_message (text),
/// full_room_icon_image_path (text), name_text_color (unsigned integer).
inline constexpr char CHANGE_ROOM[] = "ChatRoomsService.changeRoom";
inline constexpr const char* ALL[] = {SWITCH_ROOM, CREATE_ROOM, SET_DEFAULT_ROOM, DELETE_ROOM, CHANGE_ROOM};
} // namespace ChatRoomsService

/// "ChatRoomService": messages, member counts, moderation.
namespace ChatRoomService {
inline constexpr char SEND_MESSAGE[] = "ChatRoomService.sendMessage";
inline constexpr char SEND_PRIVATE_MESSAGE[] = "ChatRoomService.sendPrivateMessage";
inline constexpr char REQUEST_CLIENTS_COUNT[] = "ChatRoomService.requestClientsCount";
inline constexpr char KICK_CLIENT[] = "ChatRoomService.kickClient";
inline constexpr char BAN_CLIENT[] = "ChatRoomService.banClient";
inline constexpr char BAN_AUDIO[] = "ChatRoomService.banAudio";
inline constexpr char BAN_VIDEO[] = "ChatRoomService.banVideo";
inline constexpr char BAN_TEXT[] = "ChatRoomService.banText";
inline constexpr char GET_LOGIN_PAGE_LAST_MESSAGES[] = "ChatRoomService.getLoginPageLastMessages";
inline constexpr char BANNED_IPS[] = "ChatRoomService.bannedIPs";
inline constexpr char SELECT_MANAGE_USERS[] = "ChatRoomService.selectManageUsers";
inline constexpr char IS_BANNED[] = "ChatRoomService.isBanned";
inline constexpr char UNBAN_CLIENT[] = "ChatRoomService.unbanClient";
inline constexpr char UNBAN_IP[] = "ChatRoomService.unbanIP";
inline constexpr char GET_MESSAGES_TILL[] = "ChatRoomService.getMessagesTill";
inline constexpr const char* ALL[] = {SEND_MESSAGE,
                                      SEND_PRIVATE_MESSAGE,
                                      REQUEST_CLIENTS_COUNT,
                                      KICK_CLIENT,
                                      BAN_CLIENT,
                                      BAN_AUDIO,
                                      BAN_VIDEO,
                                      BAN_TEXT,
                                      GET_LOGIN_PAGE_LAST_MESSAGES,
                                      BANNED_IPS,
                                      SELECT_MANAGE_USERS,
                                      IS_BANNED,
                                      UNBAN_CLIENT,
                                      UNBAN_IP,
                                      GET_MESSAGES_TILL};
} // namespace ChatRoomService

/// "DataService": start-up settings, options, posted events, global messages, administration.
namespace DataService {
inline constexpr char GET_STARTUP_SETTINGS[] = "DataService.getStartupSettings";
inline constexpr char GET_MULTIPLE_OPTION_VALUES[] = "DataService.getMultipleOptionValues";
inline constexpr char SET_MULTIPLE_OPTION_VALUES[] = "DataService.setMultipleOptionValues";
inline constexpr char POST_EVENT[] = "DataService.postEvent";
inline constexpr char SEND_GLOBAL_PRIVATE_MESSAGE[] = "DataService.sendGlobalPrivateMessage";
inline constexpr char CHANGE_CLIENT_ROOM[] = "DataService.changeClientRoom";
/// Keep-alive every 15 s while connected; one value, the millisecond part of the time.
inline constexpr char PING[] = "DataService.ping";
inline constexpr char GET_ALL_VISIBLE_CLIENTS_ONLINE[] = "DataService.getAllVisibleClientsOnline";
inline constexpr char GET_MOST_VISITED_ALL_TIME[] = "DataService.getMostVisitedAllTime";
inline constexpr char GET_MOST_VISITED_TODAY[] = "DataService.getMostVisitedToday";
inline constexpr char GET_LATEST_REGISTERED_USERS[] = "DataService.getLatestRegisteredUsers";
inline constexpr char SET_CHAT_CLIENT_GROUP[] = "DataService.setChatClientGroup";
inline constexpr char CHANGE_PASSWORD[] = "DataService.changePassword";
inline constexpr char SAVE_TEMPLATE[] = "DataService.saveTemplate";
inline constexpr char SEARCH_CLIENTS[] = "DataService.searchClients";
inline constexpr char DELETE_CHAT_CLIENT[] = "DataService.deleteChatClient";
/// Site administration without an older form: the moderation log (a page number, 50 entries a
/// page, newest first) and the smilies (code and image file name; old and new code; code).
inline constexpr char GET_MODERATION_LOG[] = "DataService.getModerationLog";
inline constexpr char ADD_SMILEY[] = "DataService.addSmiley";
inline constexpr char CHANGE_SMILEY[] = "DataService.changeSmiley";
inline constexpr char REMOVE_SMILEY[] = "DataService.removeSmiley";
inline constexpr const char* ALL[] = {GET_STARTUP_SETTINGS,
                                      GET_MULTIPLE_OPTION_VALUES,
                                      SET_MULTIPLE_OPTION_VALUES,
                                      POST_EVENT,
                                      SEND_GLOBAL_PRIVATE_MESSAGE,
                                      CHANGE_CLIENT_ROOM,
                                      PING,
                                      GET_ALL_VISIBLE_CLIENTS_ONLINE,
                                      GET_MOST_VISITED_ALL_TIME,
                                      GET_MOST_VISITED_TODAY,
                                      GET_LATEST_REGISTERED_USERS,
                                      SET_CHAT_CLIENT_GROUP,
                                      CHANGE_PASSWORD,
                                      SAVE_TEMPLATE,
                                      SEARCH_CLIENTS,
                                      DELETE_CHAT_CLIENT,
                                      GET_MODERATION_LOG,
                                      ADD_SMILEY,
                                      CHANGE_SMILEY,
                                      REMOVE_SMILEY};
} // namespace DataService

/// "GroupsService": user groups.
namespace GroupsService {
inline constexpr char GET_GROUPS[] = "GroupsService.getGroups";
inline constexpr char CREATE_GROUP[] = "GroupsService.createGroup";
inline constexpr char DELETE_GROUP[] = "GroupsService.deleteGroup";
inline constexpr char SET_GROUP_PERMISSIONS[] = "GroupsService.setGroupPermissions";
inline constexpr char SET_GROUP_IMAGE[] = "GroupsService.setGroupImage";
inline constexpr char SET_GROUP_COLOR[] = "GroupsService.setGroupColor";
inline constexpr char GET_RULED_GROUPS_IDS[] = "GroupsService.getRuledGroupsIds";
inline constexpr char SET_RULED_GROUPS_IDS[] = "GroupsService.setRuledGroupsIds";
inline constexpr char SELECT_MANAGE_USERS_GROUP[] = "GroupsService.selectManageUsersGroup";
inline constexpr const char* ALL[] = {
    GET_GROUPS,      CREATE_GROUP,         DELETE_GROUP,         SET_GROUP_PERMISSIONS,    SET_GROUP_IMAGE,
    SET_GROUP_COLOR, GET_RULED_GROUPS_IDS, SET_RULED_GROUPS_IDS, SELECT_MANAGE_USERS_GROUP};
} // namespace GroupsService

/// "ProfileService": profiles and client settings.
namespace ProfileService {
inline constexpr char GET_PROFILE[] = "ProfileService.getProfile";
inline constexpr char SAVE_PROFILE[] = "ProfileService.saveProfile";
inline constexpr char SAVE_SETTINGS[] = "ProfileService.saveSettings";
inline constexpr const char* ALL[] = {GET_PROFILE, SAVE_PROFILE, SAVE_SETTINGS};
} // namespace ProfileService

} // namespace brivo::protocol
