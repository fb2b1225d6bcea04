#pragma once

#include <functional>

class QWidget;

namespace ywf {

// Ctrl+C and SIGTERM close `window`, so the run ends through the usual shut-down (the
// will-be-destroyed event, then the exit routine). The signal only writes a byte to a
// socket pair; the window is closed from the event loop. GUI thread only.
void closeOnTerminatingSignals(QWidget& window);

// Runs `start` from the event loop once `window` has been exposed for the first time.
// GUI thread only; call before the window is shown.
void runAfterFirstExposure(QWidget& window, std::function<void()> start);

}  // namespace ywf
