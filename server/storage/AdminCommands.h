#pragma once

#include <QStringList>

class QTextStream;

namespace brivo::server {

class ChatStore;

/// The "admin" subcommand of brivo-server: account management from the command line.
///   admin add-user NAME [--group GROUP] [--email ADDRESS]   password read from in (one line)
///   admin set-password NAME                                 new password read from in (one line)
///   admin list-users
/// GROUP is a group name or id (default: Members, else the first non-guest group).
/// Passwords are never echoed or logged.
class AdminCommands {
public:
    /// args are the words after "admin". Returns the process exit code (0 success, 1 failure,
    /// 2 usage error); messages go to out and err.
    static int run(ChatStore& store, const QStringList& args, QTextStream& in, QTextStream& out,
                   QTextStream& err);
    static QString usage();
};

} // namespace brivo::server
