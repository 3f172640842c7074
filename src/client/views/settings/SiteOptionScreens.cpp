/*
 * Supplies the field tables for two forms over site options. Each entry gives the option's key,
 * its label and the kind of value it holds, and the header's constructors hand the table to
 * OptionsForm. Adding an option to a screen therefore means adding one entry here.
 */
#include "views/settings/SiteOptionScreens.h"

namespace brivo {

// Static because the constructor calls it for the base class's argument, before any part of the
// object exists.
const QList<OptionsForm::Field>& SettingsChatView::fieldList() {
    // The order here is the order of the list handed to the form. Ranges and units, such as 0-100
    // or seconds, stand only in the label text; an entry has no separate place for limits.
    static const QList<Field> list = {
        {"isVideoAvatarRecordEnabled", "Video avatars may be recorded", "flag"},
        {"videoAvatarWidth", "Video avatar width", "number"},
        {"videoAvatarHeight", "Video avatar height", "number"},
        {"videoAvatarFps", "Video avatar frames per second", "number"},
        {"videoAvatarQuality", "Video avatar quality (0-100)", "number"},
        {"videoAvatarBandwidth", "Video avatar bandwidth (bytes per second)", "number"},
        {"videoAvatarAutoBandwidth", "Video avatar bandwidth chosen automatically", "flag"},
        {"videoAvatarAutoQuality", "Video avatar quality chosen automatically", "flag"},
        {"videoAvatarMaxLen", "Longest video avatar (seconds)", "number"},
        {"video_quality", "Webcam quality (0-100)", "number"},
        {"video_bandwidth", "Webcam bandwidth (bytes per second)", "number"},
        {"video_auto_bandwidth", "Webcam bandwidth chosen automatically", "flag"},
        {"video_auto_quality", "Webcam quality chosen automatically", "flag"},
        {"video_codec", "Webcam codec (h263 or h264)", "text"},
        {"audio_quality", "Microphone quality (0-10)", "number"},
        {"userAboutMeLimit", "Longest about-me text (0: no limit)", "number"},
        {"show_mood_status", "Show moods in the user rows", "flag"},
        {"show_mood_status_time", "Show users' local time in the rows", "flag"},
        {"guest_login", "Guests may log in", "flag"},
        {"registration", "New users may register", "flag"},
        {"email_verification", "Registration needs e-mail verification", "flag"},
        {"country_from_ip", "Find a user's country from his address", "flag"},
        {"user_message_limit_enabled", "Limit a user's messages", "flag"},
        {"user_message_limit", "Messages a user may send", "number"},
        {"default_font_size", "Default font size", "number"},
        {"last_messages_per_room", "Recent messages shown on entering a room", "number"},
        {"news_message", "News message", "longText"},
        {"recovery_text", "Password recovery text", "longText"},
    };
    // A reference to the function's static list, built on the first call and shared by every later
    // one, so it stays valid after the return.
    return list;
}

// Public identifiers have the kind "text" and the matching credentials "secret", which keeps the
// two apart for the form. A new credential needs "secret" too.
const QList<OptionsForm::Field>& SocialView::fieldList() {
    // No switch to turn logins through a network on: the server cannot verify such an identity
    // and refuses every one, so a switch would claim what does not happen.
    static const QList<Field> list = {
        {"facebook_id", "Facebook application id", "text"},
        {"facebook_secret", "Facebook application secret", "secret"},
        {"google_id", "Google client id", "text"},
        {"google_secret", "Google client secret", "secret"},
        {"twitter_key", "Twitter consumer key", "text"},
        {"twitter_secret", "Twitter consumer secret", "secret"},
    };
    return list;
}

} // namespace brivo
