#pragma once

#include <QObject>

class QGuiApplication;

namespace brivo::app {

/// Tells the appearance values whether the system is dark, at start and again whenever the
/// application's palette changes (Qt 6.4 has no colour-scheme query: a dark window colour is the
/// system's dark mode).
class SystemLookWatcher : public QObject {
    Q_OBJECT
public:
    explicit SystemLookWatcher(QGuiApplication& app);
    static bool isDark(const QGuiApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGuiApplication& m_app;
};

} // namespace brivo::app
