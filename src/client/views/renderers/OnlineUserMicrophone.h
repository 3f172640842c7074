#pragma once

#include <QObject>
#include <QPointer>

namespace brivo {

class ChatClient;

/// The microphone mark of a user row: speaking, on, or on but paused here; nothing while off.
class OnlineUserMicrophone : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* chatClient READ chatClient WRITE setChatClient NOTIFY stateChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString micSpeakImagePath READ micSpeakImagePath NOTIFY stateChanged)
    Q_PROPERTY(QString micOpenImagePath READ micOpenImagePath NOTIFY stateChanged)
    Q_PROPERTY(QString micCloseImagePath READ micCloseImagePath NOTIFY stateChanged)
public:
    explicit OnlineUserMicrophone(QObject* parent = nullptr);

    /// The three icons the initial data names (empty: the built-in ones are drawn).
    static void setServerIcons(const QString& open, const QString& close, const QString& speak);

    QObject* chatClient() const;
    void setChatClient(QObject* client);
    /// "micSpeak", "micOn", "micOff" or "" (microphone off).
    QString state() const;
    QString micSpeakImagePath() const;
    QString micOpenImagePath() const;
    QString micCloseImagePath() const;

    /// A tap pauses or resumes this user's sound.
    Q_INVOKABLE void toggle();
    /// Re-reads the client's state (its media events).
    Q_INVOKABLE void refresh() { emit stateChanged(); }

signals:
    void stateChanged();

private:
    QPointer<ChatClient> m_client;
};

} // namespace brivo
