/*
 * Feeds SkinPreferences a dark or light flag taken from the window colour, once on construction
 * and then from an application-wide event filter on each palette change.
 */
#include "SystemLookWatcher.h"

#include "chat/client/SkinPreferences.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace brivo::app {

SystemLookWatcher::SystemLookWatcher(QGuiApplication& app)
    : QObject(&app)
    , m_app(app) {
    SkinPreferences::getInstance()->setSystemDark(isDark(app));
    app.installEventFilter(this);
}

bool SystemLookWatcher::isDark(const QGuiApplication& app) {
    // Lightness runs from 0 to 255, so 127 counts as dark and 128 as light.
    return app.palette().color(QPalette::Window).lightness() < 128;
}

bool SystemLookWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_app && event->type() == QEvent::ApplicationPaletteChange)
        SkinPreferences::getInstance()->setSystemDark(isDark(m_app));
    return QObject::eventFilter(watched, event);
}

} // namespace brivo::app
