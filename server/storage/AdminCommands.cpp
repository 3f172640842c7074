/*
 * Runs one account command against an already open store and returns an exit code. The command
 * word is checked first, then its arguments, then whether the user and group exist, and only after
 * that is a password read, so nobody types one for a request that is bound to fail. Passwords go
 * to the store as a client digest, not as typed. Terminal echo is handled by a scoped object,
 * which restores the settings on leaving the reading function.
 */
#include "server/storage/AdminCommands.h"

#include "protocol/AccountRules.h"

#include "server/storage/ChatStore.h"
#include "server/storage/PasswordHash.h"
#include "server/storage/StorageLog.h"

#include <QFile>
#include <QTextStream>
#include <termios.h>
#include <unistd.h>

namespace brivo::server {

namespace {

// Typing a password on a terminal: no echo while it is read.
class EchoOff {
public:
    // Acts only when the input stream sits on a file whose descriptor is a terminal. For a pipe or
    // a redirected file m_fd becomes -1, which suppresses the prompt and tells the destructor that
    // there is nothing to restore.
    explicit EchoOff(QTextStream& in, QTextStream& err) {
        auto* file = qobject_cast<QFile*>(in.device());
        m_fd = file ? file->handle() : -1;
        if (m_fd < 0 || !isatty(m_fd) || tcgetattr(m_fd, &m_saved) != 0) {
            m_fd = -1;
            return;
        }
        // Only the copy is changed; m_saved keeps the original settings for the destructor.
        // Clearing just ECHO leaves line editing, such as backspace, working.
        termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards input typed but not yet read, so stray keys do not end up in the
        // password. Echo goes off before the prompt appears, so an early answer is not shown.
        tcsetattr(m_fd, TCSAFLUSH, &quiet);
        err << "Password: ";
        err.flush();
        m_err = &err;
    }
    ~EchoOff() {
        if (m_fd < 0)
            return;
        // The user's Enter was not echoed, so a line break is written to keep the next message off
        // the prompt's line.
        tcsetattr(m_fd, TCSAFLUSH, &m_saved);
        *m_err << "\n";
        m_err->flush();
    }

private:
    int m_fd = -1;
    termios m_saved{};
    QTextStream* m_err = nullptr;
};

// The password is one line of input; surrounding line breaks are not part of it.
QString readPassword(QTextStream& in, QTextStream& err) {
    // Has to live until the line is read; its destructor turns the echo back on at return.
    EchoOff quiet(in, err);
    // readLine() already removes the line ending, and the loop below drops further carriage
    // returns. Spaces stay, as they may belong to the password.
    QString line = in.readLine();
    while (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// Without a reference, takes the group "Members", else the first group not named "Guests". With
// one, the name is tried before the id, so a group named "7" wins over the group whose id is 7.
// Returns nothing when no group fits.
std::optional<qint64> resolveGroup(ChatStore& store, const QString& groupRef) {
    if (groupRef.isEmpty()) {
        if (const auto members = store.groups().byName(QStringLiteral("Members")))
            return members->value(QStringLiteral("id")).toLongLong();
        for (const QVariant& g : store.groups().all()) {
            const QVariantMap m = g.toMap();
            if (m.value(QStringLiteral("name")).toString() != QLatin1String("Guests"))
                return m.value(QStringLiteral("id")).toLongLong();
        }
        return std::nullopt;
    }
    if (const auto byName = store.groups().byName(groupRef))
        return byName->value(QStringLiteral("id")).toLongLong();
    bool ok = false;
    const qint64 id = groupRef.toLongLong(&ok);
    if (ok && store.groups().byId(id))
        return id;
    return std::nullopt;
}

} // namespace

QString AdminCommands::usage() {
    return QStringLiteral(
        "usage: brivo-server --data DIR admin add-user NAME [--group GROUP] [--email ADDRESS]\n"
        "       brivo-server --data DIR admin set-password NAME\n"
        "       brivo-server --data DIR admin list-users\n"
        "The password is read as one line from standard input.\n");
}

int AdminCommands::run(ChatStore& store, const QStringList& args, QTextStream& in, QTextStream& out,
                       QTextStream& err) {
    if (args.isEmpty()) {
        err << usage();
        return 2;
    }
    const QString command = args.first();
    if (command == QLatin1String("list-users") && args.size() == 1) {
        for (const QVariant& u : store.users().search(QString(), 1000)) {
            const QVariantMap m = u.toMap();
            if (m.value(QStringLiteral("guest")).toBool())
                continue;
            out << m.value(QStringLiteral("login")).toString() << "\t"
                << m.value(QStringLiteral("group_name")).toString() << "\t"
                << m.value(QStringLiteral("email")).toString() << "\n";
        }
        out.flush();
        return 0;
    }
    // The other commands need a name in second place. A word starting with "--" there is taken as
    // an option with the name left out.
    if (args.size() < 2 || args.at(1).startsWith(QLatin1String("--"))) {
        err << usage();
        return 2;
    }
    // Trimmed once here, so the length check, the lookup and the stored login all use the same
    // text.
    const QString name = args.at(1).trimmed();
    if (command == QLatin1String("add-user")) {
        QString group;
        QString email;
        // An option in last place, without its value, fails the bounds check and ends in the usage
        // error, as an unknown word does.
        for (int i = 2; i < args.size(); ++i) {
            if (args.at(i) == QLatin1String("--group") && i + 1 < args.size()) {
                group = args.at(++i);
            } else if (args.at(i) == QLatin1String("--email") && i + 1 < args.size()) {
                email = args.at(++i);
            } else {
                err << usage();
                return 2;
            }
        }
        if (name.isEmpty() || name.size() > 20) {
            err << "The user name must have 1 to 20 characters.\n";
            return 1;
        }
        if (store.users().idByLogin(name)) {
            err << "A user named " << name << " exists already.\n";
            return 1;
        }
        const auto groupId = resolveGroup(store, group);
        if (!groupId) {
            err << "No such group: " << (group.isEmpty() ? QStringLiteral("(default)") : group) << "\n";
            return 1;
        }
        const QString password = readPassword(in, err);
        if (password.size() < protocol::kMinPasswordLength) {
            err << "A password needs at least " << protocol::kMinPasswordLength << " characters.\n";
            return 1;
        }
        const auto id = store.users().create(name, PasswordHash::clientDigest(password), email, *groupId);
        // The order matters: *id may be read only once create() is known to have returned one.
        if (!id || !store.users().setVerified(*id, true)) {
            err << "The user could not be created (check the e-mail address).\n";
            return 1;
        }
        qCInfo(lcAdminCommands) << "account created:" << name;
        out << "User " << name << " created with id " << id->value() << ".\n";
        out.flush();
        return 0;
    }
    if (command == QLatin1String("set-password") && args.size() == 2) {
        const auto id = store.users().idByLogin(name);
        if (!id) {
            err << "No such user: " << name << "\n";
            return 1;
        }
        const QString password = readPassword(in, err);
        if (password.size() < protocol::kMinPasswordLength) {
            err << "A password needs at least " << protocol::kMinPasswordLength << " characters.\n";
            return 1;
        }
        if (!store.users().setPassword(*id, PasswordHash::clientDigest(password))) {
            err << "The password could not be set (guest accounts have none).\n";
            return 1;
        }
        qCInfo(lcAdminCommands) << "password changed for" << name;
        out << "Password of " << name << " changed.\n";
        out.flush();
        return 0;
    }
    // Reached by unknown commands and by known ones with too many words, such as "list-users"
    // followed by a name.
    err << usage();
    return 2;
}

} // namespace brivo::server
