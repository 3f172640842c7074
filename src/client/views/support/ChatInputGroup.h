#pragma once

#include "chat/client/component/InputMessageTextArea.h"

#include <QObject>
#include <QPointer>

namespace brivo {

class Timer;

/// The message input of the room and private views: send checks with flood control and its
/// doubling suspension, Enter handling, typing signals and the input's font look.
class ChatInputGroup : public QObject {
    Q_OBJECT
    Q_PROPERTY(brivo::InputMessageTextArea* TIchatInput READ input CONSTANT)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY sendEnabledChanged)
    Q_PROPERTY(bool isPrivate READ isPrivate WRITE setIsPrivate NOTIFY isPrivateChanged)
    Q_PROPERTY(QString refusal READ refusal NOTIFY refusalChanged)
    Q_PROPERTY(QString inputColor READ inputColor NOTIFY fontSettingsApplied)
    Q_PROPERTY(bool inputBold READ inputBold NOTIFY fontSettingsApplied)
    Q_PROPERTY(bool inputItalic READ inputItalic NOTIFY fontSettingsApplied)
    Q_PROPERTY(bool inputUnderline READ inputUnderline NOTIFY fontSettingsApplied)
public:
    static constexpr int kFloodTickMs = 1000;
    static constexpr int kTypingStopMs = 3000;

    explicit ChatInputGroup(QObject* parent = nullptr);

    InputMessageTextArea* input() const { return m_input; }
    bool sendEnabled() const { return m_sendEnabled; }
    bool isPrivate() const { return m_isPrivate; }
    void setIsPrivate(bool isPrivate);

    /// The send button.
    Q_INVOKABLE void send();
    /// Runs the send checks and raises messageSent with the markup.
    Q_INVOKABLE void sendMessage();
    /// The Enter key's edit (it would split the paragraph): sends instead; the input is emptied
    /// once the message went out, and keeps what was typed when it was refused.
    Q_INVOKABLE void enterPressed();
    /// Any key released in the input.
    Q_INVOKABLE void keyReleased(bool isEnter);
    /// The input announced an edit (typing).
    Q_INVOKABLE void textEdited();
    /// Appends a smiley's code to the input.
    Q_INVOKABLE void insertSmiley(const QString& code) { m_input->appendText(code); }
    /// Shows the input in the local user's font settings.
    Q_INVOKABLE void applyFontSettings();

    QString inputColor() const { return m_color; }
    bool inputBold() const { return m_bold; }
    bool inputItalic() const { return m_italic; }
    bool inputUnderline() const { return m_underline; }

    /// Why the last message was not sent, in words; empty once sent or edited.
    QString refusal() const { return m_refusal; }
    void setRefusal(const QString& why);

    int floodCount() const { return m_floodCount; }
    int suspendTime() const { return m_suspendTime; }
    bool isTyping() const { return m_isTyping; }

signals:
    /// "messageSent": the markup to send and the local user's displayed nickname.
    void messageSent(const QString& message, const QString& nickname);
    void typeStart();
    void typeStop();
    void sendEnabledChanged();
    void isPrivateChanged();
    void fontSettingsApplied();
    void refusalChanged();

private:
    static QString gaggedText();
    bool sendChecksPass();
    void floodStep();
    void floodTick();
    void suspendTick();
    void signalTyping();
    void setSendEnabled(bool enabled);

    InputMessageTextArea* m_input;
    bool m_sendEnabled = true;
    bool m_isPrivate = false;
    int m_floodCount = 0;
    int m_suspendTime = 5;
    int m_suspendCounter = 0;
    QPointer<Timer> m_floodTimer;
    QPointer<Timer> m_suspendTimer;
    bool m_isTyping = false;
    QString m_refusal;
    QPointer<Timer> m_typingTimer;
    QString m_color = QStringLiteral("#000000");
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
};

} // namespace brivo
