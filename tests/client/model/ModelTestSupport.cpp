#include "ModelTestSupport.h"

#include "chat/client/Options.h"
#include "chat/client/managers/BuddiesManager.h"
#include "chat/client/managers/GroupsManager.h"

namespace brivo::test {

void resetModel() {
    resetClientCore();
    BuddiesManager::resetInstance();
    GroupsManager::resetInstance();
    FakeCommandConnection::install();
    Options::getInstance()->setServerAddress(QStringLiteral("http://web"));
}

QVariantMap clientRecord(int id, const QString& login, const QString& group, const QVariantMap& extra) {
    QVariantMap r{{"id", id}, {"login", login}, {"loginCensored", login}, {"visible", 1}};
    if (!group.isEmpty())
        r.insert("group_name", group);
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
