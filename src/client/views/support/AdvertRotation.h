#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

namespace brivo {

class Timer;

/// The site's adverts as the room screen shows them: one at a time while the option
/// "adverts_enabled" is on and the list ("adverts", a JSON list of {text, link}) holds any, the
/// next one after "adverts_change_seconds" (at least 5 s), from the start again after the last.
/// Follows the options table, so an administrator's change shows at once.
class AdvertRotation : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY advertChanged)
    Q_PROPERTY(QString text READ text NOTIFY advertChanged)
    /// An http(s) address, or "" when the advert has none.
    Q_PROPERTY(QString link READ link NOTIFY advertChanged)
public:
    static constexpr int kMinSeconds = 5;
    explicit AdvertRotation(QObject* parent = nullptr);

    bool shown() const { return m_index >= 0 && m_index < m_adverts.size(); }
    QString text() const;
    QString link() const;
    int changeSeconds() const { return m_seconds; }

signals:
    void advertChanged();

private:
    void readOptions();
    void next();

    QVariantList m_adverts; ///< the valid ones, in order
    int m_index = -1;
    int m_seconds = 60;
    Timer* m_timer = nullptr;
};

} // namespace brivo
