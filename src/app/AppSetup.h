#pragma once

class QQmlApplicationEngine;
class QGuiApplication;

namespace brivo::app {

/// Registers the QML types, joins the sounds to the audio mixer and applies the look; the
/// application and the screen tests both start this way.
void setup(QGuiApplication& app);
/// Loads the root screen into the engine; false when it does not load.
bool loadMain(QQmlApplicationEngine& engine);

} // namespace brivo::app
