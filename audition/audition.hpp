#pragma once

// Audition and marking: the playback commands of the menu, the position reports of the
// player, and the four system-wide hotkeys that seek and set the marks with their cues.

#include <cstdint>

#include "app/tool.hpp"
#include "core/bytes.hpp"

namespace ywf {

void playCommand(Tool& tool);    // MenuItem::play
void stopCommand(Tool& tool);    // MenuItem::stop
void pauseCommand(Tool& tool);   // MenuItem::pause
void resumeCommand(Tool& tool);  // MenuItem::resume
// The feedback event of 标签1: a position report in whole percent; the second value is
// kRangePlayed on the last report of a frame range played out, 0 otherwise.
void onPositionReport(Tool& tool, std::int32_t percent, std::int32_t unused);

// The window's created event: Shift+W, Shift+R, Shift+U, Shift+O, in that order.
void registerHotkeys(Tool& tool);
// The window's will-be-destroyed event.
void releaseHotkeys(Tool& tool);
// Whether at least one of the four hotkeys was registered (a refused one keeps 0).
bool anyHotkeyRegistered(const ToolState& state);
// The feedback event of 标签2: the identifier of the hotkey pressed (the second value is
// always 0).
void onHotkey(Tool& tool, std::int32_t identifier, std::int32_t unused);

// The two spoken cue clips, whole RIFF/WAVE files embedded in the binary.
ByteView markStartCue();  // confirms the start mark
ByteView markEndCue();    // confirms the end mark

}  // namespace ywf
