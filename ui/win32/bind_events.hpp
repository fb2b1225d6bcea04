#pragma once

#include "app/tool.hpp"

namespace ywf {

class Win32MainWindow;

// Forwards every event of the Win32 window to the shared event table (events/events.hpp):
// the clicks, the menu items, the two labels' feedback events and the will-be-destroyed
// event. The created event is not an event of the window; main() runs it itself.
void bindEvents(Win32MainWindow& window, Tool& tool);

}  // namespace ywf
