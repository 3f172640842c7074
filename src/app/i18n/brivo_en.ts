<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AdvertsScreen</name>
    <message>
        <source>Show adverts</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Seconds before the shown advert changes</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>New advert</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Advert text</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Link (https://…)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>BannedScreen</name>
    <message>
        <source>Unban</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>BannerImage</name>
    <message>
        <source>Brivo</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>CallPanel</name>
    <message>
        <source>Calling...</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Accept</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Dismiss</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>End call</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Show chat</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Unmute</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Mute</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>ChangePasswordScreen</name>
    <message>
        <source>Current password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>New password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>New password again</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Change password</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>ChatOptionsScreen</name>
    <message>
        <source>Voice chat</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Video chat</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Limit the room text</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Messages kept in the room text</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Limit private conversations</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Messages kept in a private conversation</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Notice when a user enters (%username%)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Notice when a user leaves</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Notice when a user times out</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Bad words</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Add a word</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>ChatScreen</name>
    <message>
        <source>Media</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Webcam and microphone</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Room menu</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Clear the room's text</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Aa</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Message font</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Smileys</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Type a message</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Send</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Bold</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Italic</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Underline</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Red</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Green</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Blue</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Invitation</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>EmoticonsScreen</name>
    <message>
        <source>Code, for example :)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Add with a picture…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Pictures</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Change code</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>FileChooserButton</name>
    <message>
        <source>Supported files</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>FileUpload</name>
    <message>
        <source>The upload was not accepted.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>GlobalMessageScreen</name>
    <message>
        <source>Global Message</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>GroupsScreen</name>
    <message>
        <source>May kick</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>May ban</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>May silence text</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>May silence microphones and cameras</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>May move users to another room</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Rules these groups</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Delete group</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>New group</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Create</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>HomeScreen</name>
    <message>
        <source>Rooms</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Show the rooms</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Log out</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Retry now</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Chat</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Users</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Buddies</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Blocked</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Avatars</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Close the rooms</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Open the private chat</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>LoginScreen</name>
    <message>
        <source>You are banned from this chat for now.</source>
        <translation type="unfinished" />
    </message>
    <message numerus="yes">
        <source>%n users online</source>
        <translation><numerusform>%n user online</numerusform><numerusform>%n users online</numerusform></translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>User name</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Choose a nickname</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Your user name</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Your password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Guest</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Remember me</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Enter as guest</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Log in</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Create an account</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&lt;a href='recover'&gt;Forgot your password?&lt;/a&gt;</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>User name (3 to 20 characters)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Confirm the password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>E-mail address</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>I agree with the terms of use</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Register</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Recover your password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>We will send a recovery mail to the address of your account.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Send</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Logging in…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Password (at least %1 characters)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You are banned from this chat until %1.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>LogsScreen</name>
    <message>
        <source>Newer</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Page %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Older</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Brivo</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>MediaControls</name>
    <message>
        <source>Webcam</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Mic</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Hands-free</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Talking</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Hold to talk</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Mute all</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Unmute all</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Devices</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Microphone level</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Speaking hands-free</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>MediaSettingsPanel</name>
    <message>
        <source>Camera</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Microphone</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Speaker level</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Microphone level</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Microphone input</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Speaking</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Echo cancellation</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Noise suppression</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Automatic gain</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Show when I speak</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Output</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Output level</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>OptionsFormScreen</name>
    <message>
        <source>Save</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>PersonalSettingsScreen</name>
    <message>
        <source>Others may invite me to open my webcam</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Others may invite me to their room</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Who may send me private messages</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Who may view my webcam</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Language of the screens (this device)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Tell me of private messages, calls and mentions while the window is in the background (this device)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Your group may not change its settings.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>PrivateChatScreen</name>
    <message>
        <source>Close</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Close the private chat</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Add buddy</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Remove buddy</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Block</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Unblock</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Invite to room</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Invite to webcam</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Manage</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Global message</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Call...</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Call</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Show the call</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>More actions</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Type a private message</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Private message</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Send</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Kick</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ban</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Gag</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Close mic</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Close webcam</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Move</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Send to all</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>IP: %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>not known</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Country: %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Duration</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Duration in minutes</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>minutes</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Choose a room</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Room to move the user to</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>ProfileScreen</name>
    <message>
        <source>OK</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Male</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Female</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Country</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>City</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Marital status</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Year of birth</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>About me</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Avatar</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>No picture</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Uploaded picture</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Predefined avatar</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Recorded video</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Upload a picture or video…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Record</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Status and phrases</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>%1 at %2</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>RoomsScreen</name>
    <message>
        <source>New room</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Room name</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Most users</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Create</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 has a password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Room password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Enter</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>SettingsArea</name>
    <message>
        <source>‹ Back</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>SettingsRoomsScreen</name>
    <message>
        <source>Name</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Most users (0: no limit)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Position in the list</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Password (empty: none)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Description</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Welcome message (%username%)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Default room</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>New room</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Name of the new room</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Most users</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Create</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Choose a room to edit</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Room to edit</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>SettingsTab</name>
    <message>
        <source>Profile</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Change password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Users</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Bans</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Groups</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Rooms</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Chat settings</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Chat options</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Smileys</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Appearance</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Adverts</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Social logins</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Logs</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Windows</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>TemplateScreen</name>
    <message>
        <source>Save</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Revert</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Dark</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Pick the colour of %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Value of %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Red</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Green</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Blue</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 of %2</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>UserListPane</name>
    <message>
        <source>Nobody here yet</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>UserRow</name>
    <message>
        <source>Volume of %1: %2 %</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Volume of %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Normal volume</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Watch the webcam of %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 is watching your webcam</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Listen to %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Stop listening to %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Remove %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Group: %1</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>UsersScreen</name>
    <message>
        <source>Name</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Move</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>VideoTile</name>
    <message>
        <source>%1, speaking</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>left</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>paused</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>muted</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1's sound is off</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Close the webcam of %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Show %1 in a window of its own</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>VideoWindow</name>
    <message>
        <source>left</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>paused</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Close video</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Back among the webcams</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::AdvertsView</name>
    <message>
        <source>An advert needs a text, and its link must start with http:// or https://.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::AudioLevels</name>
    <message>
        <source>No sound output device: you will not hear the others. Connect speakers or a headset.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Your microphone sends only silence: check that it is plugged in and not muted.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::BannedViews</name>
    <message>
        <source>Nobody is banned.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::BrivoApp</name>
    <message>
        <source>Your session was ended by the chat.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::ChangePasswordView</name>
    <message>
        <source>Enter the current and the new password.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The new passwords do not match.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The new password needs at least %1 characters.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Sending…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Your password has been changed.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::ChatInputGroup</name>
    <message>
        <source>You are gagged: your messages are not sent for now.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Too many messages: sending is paused for a moment.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You are not in a room: choose one to send messages.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Your group may not send messages.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::ChatView</name>
    <message>
        <source>No room</source>
        <translation type="unfinished" />
    </message>
    <message numerus="yes">
        <source>%n in the room</source>
        <translation><numerusform>%n in the room</numerusform><numerusform>%n in the room</numerusform></translation>
    </message>
    <message>
        <source>Your gag is over: you may write again.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Not sent: %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Not sent: you are in another room now.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>A moderator moved you to %1.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source> moved you to %1.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>News:</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::ConnectionBanner</name>
    <message>
        <source>Connection lost, reconnecting in %1 s</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Connection lost, reconnecting…</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::EmoticonsView</name>
    <message>
        <source>Type the smiley's code first.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Uploading…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Smiley added.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Choose a smiley and type its new code.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Code changed.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Smiley removed.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::GroupsViews</name>
    <message>
        <source>Choose a group.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Saving…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Name the new group.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Group created.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Group deleted; its users are members now.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::Home</name>
    <message>
        <source>%1 new private messages, the latest from %2</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 new private messages from %2</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>New private message from %1</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::Login</name>
    <message>
        <source>The user name needs 3 to 20 characters.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>This user name is taken.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Type a password.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The two passwords are different.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Tick the box to agree with the terms of use.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The registration was refused.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Your account %1 is made: log in with it.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Your account %1 is made. A mail to %2 asks you to confirm the address.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>A recovery mail was sent to %1.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The server refused the request (%1 %2).</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The server refused the request: %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The password needs at least %1 characters.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::LogsView</name>
    <message>
        <source>No older entries.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nothing logged yet.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::OptionsForm</name>
    <message>
        <source>Loading…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Saving…</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::OutgoingMessages</name>
    <message>
        <source>Waiting for the connection…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Sending…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Not sent: %1 Tap to send again.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Not confirmed before the connection was lost. Tap to send again.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::PrivateChatView</name>
    <message>
        <source>Not sent: %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The user is offline.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 does not take private messages from you.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 is offline.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 is now one of your buddies.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 is no longer one of your buddies.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 is blocked: you see nothing more of his.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 is no longer blocked.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>for 1 minute</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>for %1 minutes</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Sent, waiting for the server...</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The server did not do it.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 is kicked out of the chat.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 is banned %2.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1's microphone is closed %2.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1's webcam is closed %2.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 is gagged %2.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 is moved to %2.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::ProfileView</name>
    <message>
        <source>The file cannot be read.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Video avatars are turned off on this site.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>No camera to record from.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Saving…</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::RoomsView</name>
    <message>
        <source>this room</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You may not enter %1 now.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Type the room's password.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 is full (%2 of %3).</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::SettingsRoomsView</name>
    <message>
        <source>Name the new room.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Room created.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Choose a room.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The most users must be a number.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Saving…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Room deleted.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Default room set.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::SettingsScreen</name>
    <message>
        <source>The server refused this.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Refused: %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The server did not store this.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Saved.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::SettingsTab</name>
    <message>
        <source>Settings</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::SettingsView</name>
    <message>
        <source>Everyone</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Buddies only</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nobody</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Group %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Saving…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Your group may not change its settings.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::TemplateView</name>
    <message>
        <source>Saving…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Saved: new visitors get this look.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::UsersView</name>
    <message>
        <source>Type part of a name.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Searching…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nobody found.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::app::AppLanguage</name>
    <message>
        <source>System language</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::app::DesktopNotifications</name>
    <message>
        <source>Private message from %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 is calling you</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Voice call</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 mentioned you in %2</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>PasswordEye</name>
    <message>
        <source>Hide the password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Show the password</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>AvatarsScreen</name>
    <message>
        <source>The webcam of %1 is on</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>brivo::UsersOnlineRenderer</name>
    <message>
        <source>Offline</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>FileChooser</name>
    <message>
        <source>Up</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished" />
    </message>
</context>
</TS>
