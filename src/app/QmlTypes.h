#pragma once

// The screens' behaviour classes live in brivo-client-screens and brivo-client-core, which know
// nothing of QML; they are registered to the "Brivo" module here, as foreign types.

#include "BrivoApp.h"
#include "BrivoAppStartup.h"
#include "chat/client/SkinPreferences.h"
#include "chat/client/component/InputMessageTextArea.h"
#include "chat/client/managers/SmiliesManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/SuperImage.h"
#include "views/Home.h"
#include "views/Login.h"
#include "views/main/ChatView.h"
#include "views/main/PrivateChatView.h"
#include "views/main/PrivateChatWindowsManager.h"
#include "views/main/RoomsView.h"
#include "views/main/SettingsTab.h"
#include "views/renderers/AvatarUserListItemRenderer.h"
#include "views/renderers/OnlineUserMicrophone.h"
#include "views/renderers/UsersOnlineRenderer.h"
#include "views/settings/AdvertsView.h"
#include "views/settings/BannedViews.h"
#include "views/settings/ChangePasswordView.h"
#include "views/settings/ChatOptionsView.h"
#include "views/settings/EmoticonsView.h"
#include "views/settings/GroupsViews.h"
#include "views/settings/LogsView.h"
#include "views/settings/OptionsForm.h"
#include "views/settings/ProfileView.h"
#include "views/settings/RecordListForm.h"
#include "views/settings/SettingsRoomsView.h"
#include "views/settings/SettingsView.h"
#include "views/settings/SiteOptionScreens.h"
#include "views/settings/TemplateView.h"
#include "views/settings/UsersView.h"
#include "views/support/AdvertRotation.h"
#include "views/support/AudioLevels.h"
#include "views/support/CallDisplay.h"
#include "views/support/ChatInputGroup.h"
#include "views/support/ConnectionBanner.h"
#include "views/support/ConversationModel.h"
#include "views/support/GlobalMessageHolder.h"
#include "views/support/GlobalMessageView.h"
#include "views/support/RemoteVideoManager.h"
#include "views/support/VideoTiles.h"
#include "views/support/VideoView.h"
#include "views/users/UserLists.h"

#include <QAbstractItemModel>
#include <QJSEngine>
#include <QQmlEngine>
#include <qqmlregistration.h>

namespace brivo::qml {

// Keeps the QML engine from deleting an object it did not make. An engine takes over what a
// singleton's create() returns unless the ownership was set explicitly, and would then delete an
// instance that C++ code still reaches through getInstance(). The pointer comes back unchanged, so
// the call can wrap the return value.
template <class T>
T* cppOwned(T* object) {
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

// The pattern for the singletons below. The QML name is given explicitly because the struct's own
// name ends in Foreign, and QML should see the name of the class.
struct BrivoAppForeign {
    Q_GADGET
    QML_FOREIGN(brivo::BrivoApp)
    QML_NAMED_ELEMENT(BrivoApp)
    QML_SINGLETON
public:
    // Qt calls this instead of a constructor when an engine first needs the singleton. Q_GADGET
    // leaves the struct in private access, which is why the public label has to stand before it.
    static brivo::BrivoApp* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(brivo::BrivoApp::getInstance());
    }
};

struct GlobalMessageHolderForeign {
    Q_GADGET
    QML_FOREIGN(brivo::GlobalMessageHolder)
    QML_NAMED_ELEMENT(GlobalMessageHolder)
    QML_SINGLETON
public:
    // Without this function Qt would look for a default constructor, and QML could end up with a
    // second object beside the one from getInstance().
    static brivo::GlobalMessageHolder* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(brivo::GlobalMessageHolder::getInstance());
    }
};

struct RemoteVideoManagerForeign {
    Q_GADGET
    QML_FOREIGN(brivo::RemoteVideoManager)
    QML_NAMED_ELEMENT(RemoteVideoManager)
    QML_SINGLETON
public:
    // Both parameters are required by the signature Qt looks for, even though the instance does
    // not depend on the engine.
    static brivo::RemoteVideoManager* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(brivo::RemoteVideoManager::getInstance());
    }
};

struct VideoTilesForeign {
    Q_GADGET
    QML_FOREIGN(brivo::VideoTiles)
    QML_NAMED_ELEMENT(VideoTiles)
    QML_SINGLETON
public:
    // The same instance is returned on each call, so QML and C++ work on one shared state.
    static brivo::VideoTiles* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(brivo::VideoTiles::getInstance());
    }
};

// The pattern for types that QML may name but not create. The text in QML_UNCREATABLE is the error
// reported when a QML file tries to instantiate the type. No include above bears this class's
// name; it arrives through one of the others, so removing an include that looks unused can break
// this struct.
struct ChatViewMediaControlsForeign {
    Q_GADGET
    QML_FOREIGN(brivo::ChatViewMediaControls)
    QML_NAMED_ELEMENT(ChatViewMediaControls)
    QML_UNCREATABLE("created by the screens")
};

struct AdvertRotationForeign {
    Q_GADGET
    QML_FOREIGN(brivo::AdvertRotation)
    QML_NAMED_ELEMENT(AdvertRotation)
    QML_UNCREATABLE("created by the room screen")
};

struct AudioLevelsForeign {
    Q_GADGET
    QML_FOREIGN(brivo::AudioLevels)
    QML_NAMED_ELEMENT(AudioLevels)
    QML_UNCREATABLE("made by the media controls")
};

// Enums, properties and invokable methods of such a type stay usable on an object that C++ hands
// over; only creation from QML is refused.
struct SuperImageForeign {
    Q_GADGET
    QML_FOREIGN(brivo::SuperImage)
    QML_NAMED_ELEMENT(SuperImage)
    QML_UNCREATABLE("made by the model")
};

struct VideoViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::VideoView)
    QML_NAMED_ELEMENT(VideoView)
    QML_UNCREATABLE("created by the screens")
};

// Singletons stand among the uncreatable types here; the order of the structs has no effect on the
// registration.
struct SmiliesManagerForeign {
    Q_GADGET
    QML_FOREIGN(brivo::SmiliesManager)
    QML_NAMED_ELEMENT(SmiliesManager)
    QML_SINGLETON
public:
    static brivo::SmiliesManager* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(brivo::SmiliesManager::getInstance());
    }
};

struct SkinPreferencesForeign {
    Q_GADGET
    QML_FOREIGN(brivo::SkinPreferences)
    QML_NAMED_ELEMENT(SkinPreferences)
    QML_SINGLETON
public:
    // A null instance must not reach cppOwned(): QML would be left without the singleton.
    static brivo::SkinPreferences* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(brivo::SkinPreferences::getInstance());
    }
};

struct BrivoAppStartupForeign {
    Q_GADGET
    QML_FOREIGN(brivo::BrivoAppStartup)
    QML_NAMED_ELEMENT(BrivoAppStartup)
    QML_UNCREATABLE("created by the screens")
};

struct LoginForeign {
    Q_GADGET
    QML_FOREIGN(brivo::Login)
    QML_NAMED_ELEMENT(Login)
    QML_UNCREATABLE("created by the screens")
};

struct HomeForeign {
    Q_GADGET
    QML_FOREIGN(brivo::Home)
    QML_NAMED_ELEMENT(Home)
    QML_UNCREATABLE("created by the screens")
};

struct ChatViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::ChatView)
    QML_NAMED_ELEMENT(ChatView)
    QML_UNCREATABLE("created by the screens")
};

struct PrivateChatViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::PrivateChatView)
    QML_NAMED_ELEMENT(PrivateChatView)
    QML_UNCREATABLE("created by the screens")
};

struct CallDisplayForeign {
    Q_GADGET
    QML_FOREIGN(brivo::CallDisplay)
    QML_NAMED_ELEMENT(CallDisplay)
    QML_UNCREATABLE("created by the screens")
};

// A singleton, unlike the screen types around it: QML reaches it by its name alone and needs no
// object handed over.
struct PrivateChatWindowsManagerForeign {
    Q_GADGET
    QML_FOREIGN(brivo::PrivateChatWindowsManager)
    QML_NAMED_ELEMENT(PrivateChatWindowsManager)
    QML_SINGLETON
public:
    static brivo::PrivateChatWindowsManager* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(brivo::PrivateChatWindowsManager::getInstance());
    }
};

struct ConnectionBannerForeign {
    Q_GADGET
    QML_FOREIGN(brivo::ConnectionBanner)
    QML_NAMED_ELEMENT(ConnectionBanner)
    QML_UNCREATABLE("created by the screens")
};

struct ChatInputGroupForeign {
    Q_GADGET
    QML_FOREIGN(brivo::ChatInputGroup)
    QML_NAMED_ELEMENT(ChatInputGroup)
    QML_UNCREATABLE("created by the screens")
};

struct InputMessageTextAreaForeign {
    Q_GADGET
    QML_FOREIGN(brivo::InputMessageTextArea)
    QML_NAMED_ELEMENT(InputMessageTextArea)
    QML_UNCREATABLE("created by the screens")
};

struct ConversationModelForeign {
    Q_GADGET
    QML_FOREIGN(brivo::ConversationModel)
    QML_NAMED_ELEMENT(ConversationModel)
    QML_UNCREATABLE("created by the screens")
};

struct GlobalMessageViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::GlobalMessageView)
    QML_NAMED_ELEMENT(GlobalMessageView)
    QML_UNCREATABLE("created by the screens")
};

struct SettingsTabForeign {
    Q_GADGET
    QML_FOREIGN(brivo::SettingsTab)
    QML_NAMED_ELEMENT(SettingsTab)
    QML_UNCREATABLE("created by the screens")
};

// QML_FOREIGN registers just the class named. A class derived from it needs a struct of its own to
// have a name in QML.
struct OptionsFormForeign {
    Q_GADGET
    QML_FOREIGN(brivo::OptionsForm)
    QML_NAMED_ELEMENT(OptionsForm)
    QML_UNCREATABLE("created by the screens")
};

struct SettingsViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::SettingsView)
    QML_NAMED_ELEMENT(SettingsView)
    QML_UNCREATABLE("created by the screens")
};

struct ChangePasswordViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::ChangePasswordView)
    QML_NAMED_ELEMENT(ChangePasswordView)
    QML_UNCREATABLE("created by the screens")
};

struct RecordListFormForeign {
    Q_GADGET
    QML_FOREIGN(brivo::RecordListForm)
    QML_NAMED_ELEMENT(RecordListForm)
    QML_UNCREATABLE("created by the screens")
};

struct BannedViewsForeign {
    Q_GADGET
    QML_FOREIGN(brivo::BannedViews)
    QML_NAMED_ELEMENT(BannedViews)
    QML_UNCREATABLE("created by the screens")
};

struct UsersViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::UsersView)
    QML_NAMED_ELEMENT(UsersView)
    QML_UNCREATABLE("created by the screens")
};

struct LogsViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::LogsView)
    QML_NAMED_ELEMENT(LogsView)
    QML_UNCREATABLE("created by the screens")
};

struct GroupsViewsForeign {
    Q_GADGET
    QML_FOREIGN(brivo::GroupsViews)
    QML_NAMED_ELEMENT(GroupsViews)
    QML_UNCREATABLE("created by the screens")
};

struct SettingsRoomsViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::SettingsRoomsView)
    QML_NAMED_ELEMENT(SettingsRoomsView)
    QML_UNCREATABLE("created by the screens")
};

// Has no include of its own name above; the class comes in through another header, as does
// SocialView below.
struct SettingsChatViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::SettingsChatView)
    QML_NAMED_ELEMENT(SettingsChatView)
    QML_UNCREATABLE("created by the screens")
};

struct SocialViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::SocialView)
    QML_NAMED_ELEMENT(SocialView)
    QML_UNCREATABLE("created by the screens")
};

struct TemplateViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::TemplateView)
    QML_NAMED_ELEMENT(TemplateView)
    QML_UNCREATABLE("created by the screens")
};

struct AdvertsViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::AdvertsView)
    QML_NAMED_ELEMENT(AdvertsView)
    QML_UNCREATABLE("created by the screens")
};

struct EmoticonsViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::EmoticonsView)
    QML_NAMED_ELEMENT(EmoticonsView)
    QML_UNCREATABLE("created by the screens")
};

struct ProfileViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::ProfileView)
    QML_NAMED_ELEMENT(ProfileView)
    QML_UNCREATABLE("created by the screens")
};

struct ChatOptionsViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::ChatOptionsView)
    QML_NAMED_ELEMENT(ChatOptionsView)
    QML_UNCREATABLE("created by the screens")
};

struct RoomsViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::RoomsView)
    QML_NAMED_ELEMENT(RoomsView)
    QML_UNCREATABLE("created by the screens")
};

// This and the four list types after it have no include named after them either. The full class
// definition must be visible here, since a forward declaration is not enough for QML_FOREIGN.
struct UserListScreenForeign {
    Q_GADGET
    QML_FOREIGN(brivo::UserListScreen)
    QML_NAMED_ELEMENT(UserListScreen)
    QML_UNCREATABLE("created by the screens")
};

struct UserListViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::UserListView)
    QML_NAMED_ELEMENT(UserListView)
    QML_UNCREATABLE("created by the screens")
};

struct BuddyListViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::BuddyListView)
    QML_NAMED_ELEMENT(BuddyListView)
    QML_UNCREATABLE("created by the screens")
};

struct BlockListViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::BlockListView)
    QML_NAMED_ELEMENT(BlockListView)
    QML_UNCREATABLE("created by the screens")
};

struct AvatarsViewForeign {
    Q_GADGET
    QML_FOREIGN(brivo::AvatarsView)
    QML_NAMED_ELEMENT(AvatarsView)
    QML_UNCREATABLE("created by the screens")
};

// The lists' models are typed as QAbstractItemModel, which no Qt 6.4 module describes to QML tools.
struct AbstractItemModelForeign {
    // Anonymous: the type becomes known to the QML type system, so properties declared with it can
    // be resolved, but QML files get no name for it.
    Q_GADGET
    QML_FOREIGN(QAbstractItemModel)
    QML_ANONYMOUS
};

// Uncreatable like the screens, so QML only handles clients that C++ hands it.
struct ChatClientForeign {
    Q_GADGET
    QML_FOREIGN(brivo::ChatClient)
    QML_NAMED_ELEMENT(ChatClient)
    QML_UNCREATABLE("made by the model")
};

// Rows and marks are made by their list delegates.
struct UsersOnlineRendererForeign {
    // With neither QML_UNCREATABLE nor QML_SINGLETON, QML can write this type as an element. The
    // class therefore has to keep a public default constructor and must not become abstract.
    Q_GADGET
    QML_FOREIGN(brivo::UsersOnlineRenderer)
    QML_NAMED_ELEMENT(UsersOnlineRenderer)
};

struct AvatarUserListItemRendererForeign {
    Q_GADGET
    QML_FOREIGN(brivo::AvatarUserListItemRenderer)
    QML_NAMED_ELEMENT(AvatarUserListItemRenderer)
};

// Creatable as well: each element written in QML makes a separate object, which belongs to the QML
// side, so cppOwned() has no part here.
struct OnlineUserMicrophoneForeign {
    Q_GADGET
    QML_FOREIGN(brivo::OnlineUserMicrophone)
    QML_NAMED_ELEMENT(OnlineUserMicrophone)
};

} // namespace brivo::qml
