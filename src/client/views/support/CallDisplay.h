#pragma once

#include <QObject>
#include <QPointer>
#include <QSharedPointer>

namespace brivo {

class ChatClient;
class Timer;

/// The call panel of a private chat: waiting, answering (accept or dismiss) and the running call
/// with its elapsed time.
class CallDisplay : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentState READ currentState NOTIFY currentStateChanged)
    Q_PROPERTY(QString timeString READ timeString NOTIFY timeStringChanged)
    Q_PROPERTY(brivo::ChatClient* clientTo READ clientToObject NOTIFY clientToChanged)
    Q_PROPERTY(int pictureSize READ pictureSize CONSTANT)
    /// The local microphone sends silence during the call (the partner hears nothing, the meter still moves).
    Q_PROPERTY(
        bool microphoneMuted READ microphoneMuted WRITE setMicrophoneMuted NOTIFY microphoneMutedChanged)
    Q_MOC_INCLUDE("chat/client/models/ChatClient.h")
public:
    /// The panel's timer gives at most this many ticks over its life.
    static constexpr int kMaxTicks = 99999;

    explicit CallDisplay(QObject* parent = nullptr);

    QString currentState() const { return m_state; }
    /// "disabled", "waitingRemoteResponse", "waitingLocalResponse" or "inProgress"; setting the
    /// state it has changes nothing.
    void setCurrentState(const QString& state);
    QString timeString() const { return m_timeString; }
    int seconds() const { return m_count; }
    QSharedPointer<ChatClient> clientTo() const { return m_clientTo; }
    ChatClient* clientToObject() const { return m_clientTo.data(); }
    void setClientTo(const QSharedPointer<ChatClient>& client);
    int pictureSize() const { return 90; }

    /// The elapsed time text: whole minutes and seconds, each at least two digits.
    static QString formatTime(int seconds);

    bool microphoneMuted() const;
    void setMicrophoneMuted(bool on);
    Q_INVOKABLE void toggleMute() { setMicrophoneMuted(!microphoneMuted()); }

    Q_INVOKABLE void accept() { emit acceptCall(); }
    Q_INVOKABLE void dismiss() { emit dismissCall(); }

signals:
    void acceptCall();
    void dismissCall();
    void currentStateChanged();
    void timeStringChanged();
    void clientToChanged();
    void microphoneMutedChanged();

private:
    void tick();
    void setTime(int count);

    QString m_state = QStringLiteral("disabled");
    QString m_timeString = QStringLiteral("00:00");
    int m_count = 0;
    int m_ticks = 0;
    QPointer<Timer> m_timer;
    QSharedPointer<ChatClient> m_clientTo;
};

} // namespace brivo
