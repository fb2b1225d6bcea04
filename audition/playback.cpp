/*
 * Carries the menu's playback commands to the player and records its position reports. Play clears
 * the range-play kind first, so a whole-file play ends silently. Pause acts only in play state 1,
 * and resume only in state -1.
 */
#include "audition/audition.hpp"
#include "audition/reports.hpp"

namespace ywf {

void playCommand(Tool& tool) {
    tool.state.rangePlay = ToolState::RangePlay::none;
    if (!tool.state.sourceLoaded()) return;
    tool.platform.player.playMp3(tool.state.sourcePath, 0, tool.window.positionLabel());
}

void stopCommand(Tool& tool) {
    tool.platform.player.stopPlaying();
}

void pauseCommand(Tool& tool) {
    Player& player = tool.platform.player;
    if (player.mp3PlayState() == 1) player.pauseMp3();
}

void resumeCommand(Tool& tool) {
    Player& player = tool.platform.player;
    if (player.mp3PlayState() == -1) player.resumeMp3();
}

void onPositionReport(Tool& tool, std::int32_t percent, std::int32_t played) {
    // A negative percent keeps the last playPercent, which the hotkeys seek and mark from.
    if (percent >= 0) tool.state.workSlots[Slot::playPercent] = percent;
    if (played == kRangePlayed) onRangePlayed(tool);
}

}  // namespace ywf
