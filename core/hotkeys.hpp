#pragma once

// The tool's four system-wide hotkeys, described once: what each does, its keys in the
// tool's codes, and the name and description under which a desktop that asks the user
// (the GlobalShortcuts portal) shows and keeps it.

#include <array>
#include <cstdint>

namespace ywf {

enum class Hotkey { seekBack, seekForward, markStart, markEnd };

// Modifier codes: 1 Ctrl, 2 Shift, 4 Alt, sums for combinations.
inline constexpr std::int32_t kShiftModifier = 2;

struct HotkeyDescription {
    Hotkey role;
    std::int32_t modifierCode;
    std::int32_t keyCode;     // the capital letter
    const char* name;         // a stable identifier that says what it does
    const char* description;  // what the desktop shows the user
};

// In the order of registration.
inline constexpr std::array<HotkeyDescription, 4> kHotkeys = {{
    {Hotkey::seekBack, kShiftModifier, 'W', "seek-back", "后退百分之一"},
    {Hotkey::seekForward, kShiftModifier, 'R', "seek-forward", "前进百分之一"},
    {Hotkey::markStart, kShiftModifier, 'U', "mark-start", "设置开始位置"},
    {Hotkey::markEnd, kShiftModifier, 'O', "mark-end", "设置结束位置"},
}};

constexpr const HotkeyDescription& describe(Hotkey hotkey) {
    return kHotkeys[static_cast<std::size_t>(hotkey)];
}

// The tool's hotkey on these keys, or null.
constexpr const HotkeyDescription* findHotkey(std::int32_t modifierCode, std::int32_t keyCode) {
    for (const HotkeyDescription& d : kHotkeys) {
        if (d.modifierCode == modifierCode && d.keyCode == keyCode) return &d;
    }
    return nullptr;
}

}  // namespace ywf
