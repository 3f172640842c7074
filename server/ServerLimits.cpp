/*
 * Lets limits be set by name from text, through one table that pairs each name with a pointer to
 * its field. set() searches the table and names() lists it in the same order, so a limit without a
 * row can neither be set by name nor show up in the usage text.
 */
#include "server/ServerLimits.h"

#include <QStringList>
#include <QThread>
#include <variant>

namespace brivo::server {

namespace {
using Field = std::variant<int ServerLimits::*, qint64 ServerLimits::*>;
// The variant remembers whether the field is int or qint64, which tells set() the range to check
// and the type to store.
struct Named {
    const char* name;
    Field field;
};
const Named kFields[] = {
    {"maxConnections", &ServerLimits::maxConnections},
    {"connectionsPerAddress", &ServerLimits::connectionsPerAddress},
    {"loginTimeoutSeconds", &ServerLimits::loginTimeoutSeconds},
    {"loginsInFlight", &ServerLimits::loginsInFlight},
    {"loginFreeFailures", &ServerLimits::loginFreeFailures},
    {"loginAddressMaxDelaySeconds", &ServerLimits::loginAddressMaxDelaySeconds},
    {"loginAccountMaxDelayMs", &ServerLimits::loginAccountMaxDelayMs},
    {"outgoingQueueBytes", &ServerLimits::outgoingQueueBytes},
    {"outgoingTotalBytes", &ServerLimits::outgoingTotalBytes},
    {"messagesPerMinute", &ServerLimits::messagesPerMinute},
    {"personalEventsPerMinute", &ServerLimits::personalEventsPerMinute},
    {"typingPerMinute", &ServerLimits::typingPerMinute},
    {"statusChangesPerMinute", &ServerLimits::statusChangesPerMinute},
    {"profileSavesPerMinute", &ServerLimits::profileSavesPerMinute},
    {"settingsSavesPerMinute", &ServerLimits::settingsSavesPerMinute},
    {"farIdsPerConnection", &ServerLimits::farIdsPerConnection},
    {"videoAvatarMaxBytes", &ServerLimits::videoAvatarMaxBytes},
    {"uploadQuotaBytes", &ServerLimits::uploadQuotaBytes},
    {"webMaxConnections", &ServerLimits::webMaxConnections},
    {"webConnectionsPerAddress", &ServerLimits::webConnectionsPerAddress},
    {"webHeaderTimeoutSeconds", &ServerLimits::webHeaderTimeoutSeconds},
    {"webIdleTimeoutSeconds", &ServerLimits::webIdleTimeoutSeconds},
    {"ioThreads", &ServerLimits::ioThreads},
    {"connectionsPerIoThread", &ServerLimits::connectionsPerIoThread},
};
} // namespace

bool ServerLimits::set(const QString& name, const QString& value) {
    bool ok = false;
    const qint64 v = value.toLongLong(&ok);
    // Text that is not a whole number, or does not fit 64 bits, fails here like a negative one; 0
    // passes.
    if (!ok || v < 0)
        return false;
    for (const Named& n : kFields) {
        if (name != QLatin1String(n.name))
            continue;
        if (const auto* f = std::get_if<int ServerLimits::*>(&n.field)) {
            // Refused rather than cut to fit: 3000000000 fails for messagesPerMinute but is
            // accepted for uploadQuotaBytes. The field keeps its old value on any failure.
            if (v > std::numeric_limits<int>::max())
                return false;
            this->*(*f) = static_cast<int>(v);
        } else {
            this->*std::get<qint64 ServerLimits::*>(n.field) = v;
        }
        return true;
    }
    return false;
}

int ServerLimits::defaultIoThreads() {
    // At least 1, so the default can never become the 0 that leaves the sockets to the chat
    // thread.
    return qMax(1, QThread::idealThreadCount());
}

QString ServerLimits::names() {
    QStringList out;
    for (const Named& n : kFields)
        out << QLatin1String(n.name);
    return out.join(QLatin1String(", "));
}

} // namespace brivo::server
