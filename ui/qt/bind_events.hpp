#pragma once

#include "app/tool.hpp"

namespace ywf {

class MainWindow;

// Forwards every event of the Qt window to the shared event table (events/events.hpp):
// the clicks, the menu items, the two labels' feedback events and the will-be-destroyed
// event. The created event is not an event of the Qt window; main() runs it itself.
void bindEvents(MainWindow& window, Tool& tool);

}  // namespace ywf
