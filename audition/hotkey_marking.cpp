#include <algorithm>
#include <array>

#include "audition/audition.hpp"
#include "core/hotkeys.hpp"
#include "platform/audio/frame_map.hpp"

namespace ywf {
namespace {

// Where each hotkey's identifier is kept, in the order of registration.
struct HotkeyRow {
    Slot slot;
    Hotkey hotkey;
};

constexpr std::array<HotkeyRow, 4> kHotkeyRows = {{
    {Slot::hotkeyBack, Hotkey::seekBack},
    {Slot::hotkeyForward, Hotkey::seekForward},
    {Slot::hotkeyMarkStart, Hotkey::markStart},
    {Slot::hotkeyMarkEnd, Hotkey::markEnd},
}};

bool playing(Tool& tool) {
    return tool.platform.player.mp3PlayState() == 1;
}

// The marks cover what was heard while `percent` was reported: the start mark is the
// first frame of that percent (0 at 0 %), the end mark the first frame of the next one
// (the file's end at 99 and 100 %), from the same frame map as the player's seeks. Bytes
// that are no MP3 take the share of the length: percent × L / 100 for the start, the
// next percent's share for the end.
std::int32_t startMarkFor(ToolState& state, std::int32_t percent) {
    const mp3::FrameMap* map = state.frames();
    const std::uint64_t length = state.sourceBytes.size();
    return toWholeNumber(
        double(map ? map->startMark(percent) : mp3::startMarkByShare(length, percent)));
}

std::int32_t endMarkFor(ToolState& state, std::int32_t percent) {
    const mp3::FrameMap* map = state.frames();
    const std::uint64_t length = state.sourceBytes.size();
    return toWholeNumber(
        double(map ? map->endMark(percent) : mp3::endMarkByShare(length, percent)));
}

void seekTo(Tool& tool, std::int32_t percent) {
    tool.state.workSlots[Slot::seekPercent] = percent;
    tool.platform.player.playMp3(tool.state.sourcePath, tool.state.workSlots[Slot::seekPercent],
                                 tool.window.positionLabel());
}

}  // namespace

void registerHotkeys(Tool& tool) {
    for (const HotkeyRow& row : kHotkeyRows) {
        const HotkeyDescription& keys = describe(row.hotkey);
        tool.state.workSlots[row.slot] = tool.platform.hotkeys.registerHotkey(
            tool.window.hotkeyLabel(), keys.modifierCode, keys.keyCode);
    }
}

bool anyHotkeyRegistered(const ToolState& state) {
    for (const HotkeyRow& row : kHotkeyRows) {
        if (state.workSlots[row.slot] != 0) return true;
    }
    return false;
}

void releaseHotkeys(Tool& tool) {
    for (const HotkeyRow& row : kHotkeyRows) {
        tool.platform.hotkeys.unregisterHotkey(tool.state.workSlots[row.slot]);
    }
}

// Each test stands alone; the play state is asked only when the identifier matches.
void onHotkey(Tool& tool, std::int32_t identifier, std::int32_t /*unused*/) {
    WorkSlots& slots = tool.state.workSlots;
    if (identifier == slots[Slot::hotkeyBack] && playing(tool)) {
        seekTo(tool, std::max(slots[Slot::playPercent] - 1, 0));
    }
    if (identifier == slots[Slot::hotkeyForward] && playing(tool)) {
        seekTo(tool, std::min(slots[Slot::playPercent] + 1, 100));
    }
    if (identifier == slots[Slot::hotkeyMarkStart] && playing(tool)) {
        slots[Slot::markStart] = startMarkFor(tool.state, slots[Slot::playPercent]);
        tool.state.startMarked = true;
        tool.platform.player.playSoundBytes(markStartCue());
    }
    if (identifier == slots[Slot::hotkeyMarkEnd] && playing(tool)) {
        slots[Slot::markEnd] = endMarkFor(tool.state, slots[Slot::playPercent]);
        tool.state.endMarked = true;
        tool.platform.player.playSoundBytes(markEndCue());
    }
}

}  // namespace ywf
