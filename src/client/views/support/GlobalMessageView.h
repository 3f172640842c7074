#pragma once

#include "views/support/ConversationModel.h"

#include <QObject>

namespace brivo {

/// The screen of global messages: each time it is shown it appends the holder's current
/// message as one line, sender, ": ", then the message's markup.
class GlobalMessageView : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(brivo::ConversationModel* TAglobalMessage READ textArea CONSTANT)
public:
    /// Created when first shown: appends the first line at once.
    explicit GlobalMessageView(QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Global Message"); }
    ConversationModel* textArea() { return &m_text; }

    /// The root screen shows the view again: one more line from the holder.
    void shown();
    /// The back button.
    Q_INVOKABLE void back();

    /// One line of "user: message" as rich text (the message's markup takes effect).
    static QString line(const QString& user, const QString& message);

private:
    ConversationModel m_text;
};

} // namespace brivo
