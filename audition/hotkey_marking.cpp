#include <algorithm>
#include <array>
#include <cmath>

#include "audition/audition.hpp"
#include "platform/audio/mp3_scan.hpp"

namespace ywf {
namespace {

constexpr std::int32_t kShift = 2;  // the modifier code of Shift

struct HotkeyRow {
    Slot slot;
    std::int32_t keyCode;
};

// Registration order: Shift+W, Shift+R, Shift+U, Shift+O.
constexpr std::array<HotkeyRow, 4> kHotkeys = {{
    {Slot::hotkeyBack, 'W'},
    {Slot::hotkeyForward, 'R'},
    {Slot::hotkeyMarkStart, 'U'},
    {Slot::hotkeyMarkEnd, 'O'},
}};

bool playing(Tool& tool) {
    return tool.platform.player.mp3PlayState() == 1;
}

// The byte offset of a mark at `percent`: where the player starts playing at that
// percent when the file's seek table steers it, so the cut holds what was heard there;
// otherwise percent × L / 100 with the fraction dropped.
std::int32_t markFor(const ToolState& state, std::int32_t percent) {
    const ByteView bytes = state.sourceBytes.view();
    if (const auto offset = mp3::tocStartOffset(bytes, percent)) {
        return toWholeNumber(double(*offset));
    }
    return toWholeNumber(std::trunc(double(percent) * double(bytesLength(bytes)) / 100.0));
}

void seekTo(Tool& tool, std::int32_t percent) {
    tool.state.workSlots[Slot::seekPercent] = percent;
    tool.platform.player.playMp3(tool.state.sourcePath, tool.state.workSlots[Slot::seekPercent],
                                 tool.window.positionLabel());
}

}  // namespace

void registerHotkeys(Tool& tool) {
    for (const HotkeyRow& row : kHotkeys) {
        tool.state.workSlots[row.slot] =
            tool.platform.hotkeys.registerHotkey(tool.window.hotkeyLabel(), kShift, row.keyCode);
    }
}

bool anyHotkeyRegistered(const ToolState& state) {
    for (const HotkeyRow& row : kHotkeys) {
        if (state.workSlots[row.slot] != 0) return true;
    }
    return false;
}

void releaseHotkeys(Tool& tool) {
    for (const HotkeyRow& row : kHotkeys) {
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
        slots[Slot::markStart] = markFor(tool.state, slots[Slot::playPercent]);
        tool.platform.player.playSoundBytes(markStartCue());
    }
    if (identifier == slots[Slot::hotkeyMarkEnd] && playing(tool)) {
        slots[Slot::markEnd] = markFor(tool.state, slots[Slot::playPercent]);
        tool.platform.player.playSoundBytes(markEndCue());
    }
}

}  // namespace ywf
