#pragma once

#include "app/tool.hpp"

namespace ywf {

class Win32MainWindow;

// Forwards every event of the Win32 window to the shared event table (events/events.hpp):
// the clicks, the menu items, the two labels' feedback events and the will-be-destroyed
// event. The created event is not an event of the window; main() runs it itself.
void bindEvents(Win32MainWindow& window, Tool& tool);

// After the created event: when not one of the four hotkeys could be registered (another
// program holds them), says so once in a warning, since a GUI program has no terminal to
// tell. Some of them refused is silent: the others work.
void tellWhenNoHotkeys(Tool& tool);

// The warning's text.
inline constexpr const char* kNoHotkeys =
    "快捷键 Shift+W、Shift+R、Shift+U、Shift+O 都已被其他程序占用，本工具不能用它们跳转和标记。"
    "请关闭占用这些快捷键的程序，再重新打开本工具。";

}  // namespace ywf
