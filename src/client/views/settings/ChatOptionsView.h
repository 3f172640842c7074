#pragma once

#include "views/settings/OptionsForm.h"

namespace brivo {

/// The chat options screen ("ChatOptions"): voice and video, the message limits, the notice
/// templates and the bad-word list. States: "normal" (the list and its add button) and "newBad"
/// (the entry row in place of the add button).
class ChatOptionsView : public brivo::OptionsForm { // qualified for the QML type registrar
    Q_OBJECT
    Q_PROPERTY(QString currentState READ currentState NOTIFY currentStateChanged)
    Q_PROPERTY(QStringList badWords READ badWords NOTIFY badWordsChanged)
    Q_PROPERTY(QString newBad READ newBad WRITE setNewBad NOTIFY newBadChanged)
public:
    /// The option keys of the screen's controls, in the order they are shown.
    static QStringList optionKeys();
    /// Where the bad-word list is stored, as a JSON list of texts.
    static constexpr const char* BAD_WORDS = "bad_words";

    explicit ChatOptionsView(QObject* parent = nullptr);

    QString title() const { return QStringLiteral("ChatOptions"); }
    QString currentState() const { return m_state; }
    QStringList badWords() const { return m_badWords; }
    QString newBad() const { return m_newBad; }
    void setNewBad(const QString& text);

    /// "normal": to "newBad".
    Q_INVOKABLE void addBad();
    /// "newBad": a non-empty entry is appended unchanged (twice when confirmed twice); the entry
    /// keeps its text. Back to "normal" either way.
    Q_INVOKABLE void confirmBad();
    /// "newBad": back to "normal" with the entry emptied.
    Q_INVOKABLE void cancelBad();
    Q_INVOKABLE void removeBad(int index);

signals:
    void currentStateChanged();
    void badWordsChanged();
    void newBadChanged();

protected:
    QVariantMap valuesToStore() const override;
    void loadedValues() override;

private:
    void setState(const QString& state);

    QString m_state = QStringLiteral("normal");
    QStringList m_badWords;
    QString m_newBad;
};

} // namespace brivo
