#pragma once

#include "views/settings/OptionsForm.h"

namespace brivo {

/// Adverts ("Adverts"): whether adverts show, how often the shown one changes, and the adverts
/// (a text and a link each). States: "adverts" (the common settings and the list) and "create"
/// (the new-advert form in their place).
class AdvertsView : public brivo::OptionsForm { // qualified for the QML type registrar
    Q_OBJECT
    Q_PROPERTY(QString currentState READ currentState NOTIFY currentStateChanged)
    /// [{text, link}]
    Q_PROPERTY(QVariantList adverts READ adverts NOTIFY advertsChanged)
    Q_PROPERTY(QString newText MEMBER m_newText NOTIFY newAdvertChanged)
    Q_PROPERTY(QString newLink MEMBER m_newLink NOTIFY newAdvertChanged)
public:
    static constexpr const char* ADVERTS = "adverts";
    explicit AdvertsView(QObject* parent = nullptr);

    QString currentState() const { return m_state; }
    QVariantList adverts() const { return m_adverts; }
    void setNewAdvert(const QString& text, const QString& link);

    Q_INVOKABLE void createButton();
    /// Adds the advert when it has a text and an http(s) link or none; back to "adverts".
    Q_INVOKABLE void confirmCreate();
    Q_INVOKABLE void cancelCreate();
    Q_INVOKABLE void removeAdvert(int index);

signals:
    void currentStateChanged();
    void advertsChanged();
    void newAdvertChanged();

protected:
    QVariantMap valuesToStore() const override;
    void loadedValues() override;

private:
    void setState(const QString& state);
    QString m_state = QStringLiteral("adverts");
    QVariantList m_adverts;
    QString m_newText, m_newLink;
};

} // namespace brivo
