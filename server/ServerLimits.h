#pragma once

#include <QString>
#include <QtGlobal>

namespace brivo::server {

/// What one client, one address or one account may take of the server. Every limit can be set
/// on the command line (`--limit name=value`); 0 turns a limit off where that makes sense.
struct ServerLimits {
    int maxConnections = 5000;            ///< RTMP connections in total
    int connectionsPerAddress = 20;       ///< RTMP connections of one network address
    int loginTimeoutSeconds = 20;         ///< a connection must log in within this time
    int loginsInFlight = 2;               ///< password checks one connection may have running
    int loginFreeFailures = 5;            ///< failed logins of an address or account before delays start
    int loginAddressMaxDelaySeconds = 60; ///< longest wait imposed on an address after failures
    int loginAccountMaxDelayMs = 5000;    ///< longest delay of an account's checks (never a lock-out)
    qint64 outgoingQueueBytes = 16 << 20; ///< bytes queued towards one client before it is dropped
    qint64 outgoingTotalBytes = qint64(512) << 20; ///< towards all clients; beyond, slow readers go
    int messagesPerMinute = 60;                    ///< room, private and global messages of one user
    int personalEventsPerMinute = 120;             ///< invitations, call and watch notices of one user
    int typingPerMinute = 120;                     ///< typing notices of one user
    int statusChangesPerMinute = 10;               ///< status texts of one user
    int profileSavesPerMinute = 10;                ///< profile saves of one user
    int settingsSavesPerMinute = 20;               ///< settings saves of one user
    int farIdsPerConnection = 32;                  ///< stream ids one connection may hold
    qint64 videoAvatarMaxBytes = 8 << 20;          ///< size of one recorded video avatar
    qint64 uploadQuotaBytes = 32 << 20;            ///< what one account may keep of uploaded files
    int webMaxConnections = 1000;                  ///< open HTTP connections in total
    int webConnectionsPerAddress = 50;             ///< open HTTP connections of one address
    int webHeaderTimeoutSeconds = 15;              ///< time to send a request's headers
    int webIdleTimeoutSeconds = 30;                ///< a kept-alive HTTP connection without a request
    /// Threads that own the RTMP sockets (the chat logic keeps its own); 0: the chat thread does it.
    int ioThreads = defaultIoThreads();
    /// Open connections per I/O thread: below it the chat thread owns the sockets itself, and each
    /// further multiple starts one more thread (up to ioThreads); 0 starts them all at once.
    int connectionsPerIoThread = 200;

    /// One per core.
    static int defaultIoThreads();

    /// Sets the limit called name ("connectionsPerAddress"); false for an unknown name or a bad value.
    bool set(const QString& name, const QString& value);
    /// The names set() knows, for the usage text.
    static QString names();
};

} // namespace brivo::server
