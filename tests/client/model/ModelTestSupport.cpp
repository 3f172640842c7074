/*
 * Gives the model tests a fresh client core wired to a fake server link, plus canned records and a
 * signal recorder. A test resets first, then pushes records into the model and reads the sent
 * calls back through the fake link. Teardown resets the core again, so singleton state does not
 * reach the next test.
 */
#include "ModelTestSupport.h"

#include "chat/client/Options.h"
#include "chat/client/managers/BuddiesManager.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/managers/SoundsManager.h"

namespace brivo::test {

void resetModel() {
    resetClientCore();
    FakeCommandConnection::install();
    Options::getInstance()->setServerAddress(QStringLiteral("http://web"));
    // Called for its side effect: it brings the link up, and must follow the install or the cast
    // inside finds no fake.
    connection();
}

void tearDownModel() {
    resetClientCore();
}

QVariantMap clientRecord(int id, const QString& login, const QString& group, const QVariantMap& extra) {
    QVariantMap r{{"id", id}, {"login", login}, {"loginCensored", login}, {"visible", 1}};
    if (!group.isEmpty())
        r.insert("group_name", group);
    // Runs last so that extra wins on a shared key: passing {"visible", 0} replaces the 1 above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

QVariantMap groupRecord(int id, const QString& name, int permissions, const QVariantMap& extra) {
    QVariantMap r{{"id", id}, {"name", name}, {"permissions", permissions}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

} // namespace brivo::test

#include "chat/client/managers/Red5CommandNetConnectionManager.h"

namespace brivo::test {

FakeCommandConnection* connection() {
    auto* nc =
        qobject_cast<FakeCommandConnection*>(Red5CommandNetConnectionManager::getInstance()->netConnection());
    // Null when the current connection is not the fake; an already connected one is not made to
    // succeed twice.
    if (nc && !nc->isConnected())
        nc->succeed();
    if (nc)
        nc->answerPings = true; // model tests run the clock for minutes: the server stays healthy
    return nc;
}

} // namespace brivo::test

namespace brivo::test {

SignalOrder::SignalOrder(QObject* source, const QStringList& only) {
    const QMetaObject* mo = source->metaObject();
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("hit()"));
    // Starting at methodOffset() leaves out signals inherited from base classes.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() != QMetaMethod::Signal || m.parameterCount() != 0)
            continue;
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(m.name())))
            continue;
        connect(source, m, this, slot);
    }
}

void SignalOrder::hit() {
    // One slot serves every connected signal, so the index tells which one fired.
    const int index = senderSignalIndex();
    names.append(QString::fromLatin1(sender()->metaObject()->method(index).name()));
}

} // namespace brivo::test
