/*
 * Turns chat events into desktop notifications over D-Bus and brings the user back to the window
 * when one is clicked. setWindow() subscribes the three event handlers; each filters its event and
 * passes the texts to notify(), which sends the call without waiting. The service's reply carries
 * an id, and m_shown maps that id to the client whose conversation a click opens.
 * onActionInvoked() looks the id up and onClosed() removes it. Until setWindow() has been called
 * there are no subscriptions and notify() shows nothing.
 */
#include "DesktopNotifications.h"

#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/BlockedManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "util/VariantUtil.h"
#include "views/users/UserSelectedEvent.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QWindow>

Q_LOGGING_CATEGORY(lcDesktopNotifications, "brivo.app.desktopnotifications")

namespace brivo::app {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kKey = QStringLiteral("desktopNotifications");
constexpr int kBodyLength = 200;

LocalPreferenceStore* store() {
    return LocalPreferenceStore::getStore(LocalPreferenceStore::TESK_CHAT);
}

// The words of a message's markup, cut to a notification's length.
QString plainText(const QString& markup) {
    QString text = QTextDocumentFragment::fromHtml(markup).toPlainText().simplified();
    // The ellipsis counts towards the limit: 250 characters become 199 plus the ellipsis, while
    // exactly 200 stay whole.
    if (text.size() > kBodyLength)
        text = text.left(kBodyLength - 1) + QChar(0x2026);
    return text;
}

} // namespace

DesktopNotifications::DesktopNotifications(QObject* parent)
    : QObject(parent) {
    // Without a stored value m_enabled keeps its default of true, so the notifications are on
    // until the user switches them off.
    if (auto* s = store(); s && s->contains(kKey))
        m_enabled = VariantUtil::toBool(s->value(kKey));
}

DesktopNotifications* DesktopNotifications::instance() {
    auto* app = QCoreApplication::instance();
    auto* found = app->findChild<DesktopNotifications*>(QString(), Qt::FindDirectChildrenOnly);
    return found ? found : new DesktopNotifications(app);
}

DesktopNotifications* DesktopNotifications::create(QQmlEngine*, QJSEngine*) {
    DesktopNotifications* n = instance();
    QJSEngine::setObjectOwnership(n, QJSEngine::CppOwnership);
    return n;
}

void DesktopNotifications::setEnabled(bool on) {
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (auto* s = store()) {
        s->setValue(kKey, on);
        s->flush();
    }
    emit enabledChanged();
}

void DesktopNotifications::setWindow(QWindow* window) {
    m_window = window;
    // Once per event manager: tests start a fresh one for each case.
    auto* events = ServerEventsManager::getInstance();
    // The window above is replaced on every call, but a second subscription to the same manager is
    // skipped. m_subscribedTo is a QPointer, so it turns null when its manager is destroyed.
    if (m_subscribedTo == events)
        return;
    m_subscribedTo = events;
    events->subscribe(ServerEvent::MESSAGE_PRIVATE, this, &DesktopNotifications::onPrivateMessage);
    events->subscribe(ServerEvent::INVITE_PRIVATEVOICE, this, &DesktopNotifications::onCallInvitation);
    events->subscribe(ServerEvent::MESSAGE_ROOM, this, &DesktopNotifications::onRoomMessage);
}

// Also connects the two service signals, so clicks and closings are heard only on a bus that came
// through here. To use another bus than the session's, call this before the first notification is
// sent.
void DesktopNotifications::setBus(const QDBusConnection& bus) {
    m_bus = bus;
    m_bus->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                   SLOT(onActionInvoked(uint, QString)));
    m_bus->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                   SLOT(onClosed(uint, uint)));
}

// Opens the session bus at first use. Since this goes through setBus(), the signal handlers are in
// place before the first Notify call leaves.
QDBusConnection& DesktopNotifications::bus() {
    if (!m_bus)
        setBus(QDBusConnection::sessionBus());
    return *m_bus;
}

void DesktopNotifications::onPrivateMessage(ServerEvent& e) {
    const auto sender = e.senderChatClient();
    if (!sender || sender->isLocal())
        return;
    notify(tr("Private message from %1").arg(sender->nicknameCensored()),
           plainText(VariantUtil::toString(e.body())), QStringLiteral("im.received"), sender->id());
}

void DesktopNotifications::onCallInvitation(ServerEvent& e) {
    const auto sender = e.senderChatClient();
    if (!sender || BlockedManager::getInstance()->isBlocked(sender))
        return;
    notify(tr("%1 is calling you").arg(sender->nicknameCensored()), tr("Voice call"),
           QStringLiteral("call.incoming"), sender->id());
}

// Only a message from someone else in the room the user is in now can count as a mention.
void DesktopNotifications::onRoomMessage(ServerEvent& e) {
    if (!e.isReceiverChatRoomExists() || !e.isSenderChatClientExists() || !e.isReceiverRoomCurrent() ||
        e.isSenderChatClientLocal())
        return;
    const auto local = ChatClient::getLocalChatClient();
    if (!local)
        return;
    const QString text = plainText(VariantUtil::toString(e.body()));
    // The nickname as a word of its own: "alice," and "Alice!" mention alice, "malice" does not.
    const QRegularExpression mention(
        QStringLiteral("(^|[^\\w])%1($|[^\\w])").arg(QRegularExpression::escape(local->nicknameCensored())),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // An empty nickname has to be ruled out: the pattern would then match any two neighbouring
    // characters that are not word characters, such as the comma and space in "hi, all".
    if (local->nicknameCensored().isEmpty() || !mention.match(text).hasMatch())
        return;
    const auto room = e.receiverChatRoom();
    notify(tr("%1 mentioned you in %2")
               .arg(e.senderChatClient()->nicknameCensored(), room ? room->name() : QString()),
           text, QStringLiteral("im.received"), 0);
}

void DesktopNotifications::notify(const QString& summary, const QString& body, const QString& category,
                                  qint32 openChatWith) {
    if (!m_enabled || !m_window || m_window->isActive())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("category"), category},
                            {QStringLiteral("desktop-entry"), QStringLiteral("brivo")}};
    // The arguments follow the order of the Notify method: application name, id to replace (0 for
    // a new notification), icon, summary, body, actions, hints and timeout (-1 leaves it to the
    // service). Actions are pairs of key and label, and "default" is the key sent back for a click
    // on the notification itself.
    call << QStringLiteral("Brivo") << uint(0) << QStringLiteral("brivo") << summary << body
         << QStringList{QStringLiteral("default"), tr("Open")} << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, openChatWith](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    qCWarning(lcDesktopNotifications) << "no notification shown:" << reply.error().message();
                    return;
                }
                // The id is known only now, so a click can be matched only after the reply. A
                // failed call leaves no entry.
                m_shown.insert(reply.value(), openChatWith);
            });
}

void DesktopNotifications::onActionInvoked(uint id, const QString& action) {
    // The service's signals may concern notifications of other programs; an id that is not in
    // m_shown is ignored.
    const auto it = m_shown.constFind(id);
    if (it == m_shown.constEnd() || action != QLatin1String("default"))
        return;
    // Copied out first, since the iterator would not survive a change to m_shown while the window
    // is being raised.
    const qint32 chatWith = it.value();
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->requestActivate();
    }
    if (chatWith != 0)
        UserSelectedEvent::raise(chatWith);
}

// Drops the entry whatever the reason for closing, so m_shown does not grow with old
// notifications.
void DesktopNotifications::onClosed(uint id, uint) {
    m_shown.remove(id);
}

} // namespace brivo::app
