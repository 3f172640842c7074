/*
 * Defines the logging categories the client classes write to, each pairing a C++ name with the
 * text that filter rules match at run time.
 */
#include "ClientLog.h"

// The shared "brivo." prefix lets the rule set in main silence debug output here while warnings
// still appear.
Q_LOGGING_CATEGORY(lcConfig, "brivo.client.config")
Q_LOGGING_CATEGORY(lcLocalPreferenceStore, "brivo.client.localpreferencestore")
Q_LOGGING_CATEGORY(lcRed5CommandNetConnectionManager, "brivo.client.red5commandnetconnectionmanager")
Q_LOGGING_CATEGORY(lcServerEventsManager, "brivo.client.servereventsmanager")
Q_LOGGING_CATEGORY(lcBrivoAppStartup, "brivo.client.brivoappstartup")
Q_LOGGING_CATEGORY(lcRemoteMediaNetStream, "brivo.client.remotemedianetstream")
Q_LOGGING_CATEGORY(lcMediaRemoteStreamsManager, "brivo.client.mediaremotestreamsmanager")
Q_LOGGING_CATEGORY(lcPrivateChatView, "brivo.client.privatechatview")
Q_LOGGING_CATEGORY(lcSendMediaNetStream, "brivo.client.sendmedianetstream")
Q_LOGGING_CATEGORY(lcMediaStreamManager, "brivo.client.mediastreammanager")
Q_LOGGING_CATEGORY(lcCameraManager, "brivo.client.cameramanager")
Q_LOGGING_CATEGORY(lcMicrophoneManager, "brivo.client.microphonemanager")
