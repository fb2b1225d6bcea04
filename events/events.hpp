#pragma once

// Which handler each event of the main window runs. Every front-end (the Qt window, the
// Win32 window) forwards its events here, so the binding is written once.

#include <cstdint>

#include "app/tool.hpp"

namespace ywf {

// The created event: the random background colour, then the hotkey registration.
void onWindowCreated(Tool& tool);
// The will-be-destroyed event: releases the hotkeys and nothing else; playback goes on
// and no variable is reset.
void onWindowWillBeDestroyed(Tool& tool);

// The click of a button, radio button or the check box (the edit box has no click).
void onClick(Tool& tool, Control control);
// The selection of a menu item, by mouse, keyboard or its shortcut.
void onMenuItem(Tool& tool, MenuItem item);
// The feedback event of a hidden label.
void onFeedback(Tool& tool, Label label, std::int32_t param1, std::int32_t param2);

}  // namespace ywf
