/*
 * Handles the main window's mode radios, the equal-parts box and the background colour. TXT mode
 * is the disabled state of the Play menu item. Each mode handler therefore returns at once when
 * the window is already in its mode; otherwise it switches the playback items and both radios
 * together.
 */
#include "app/mode_switch.hpp"

#include <array>

namespace ywf {
namespace {

// Background colours as 0x00BBGGRR.
constexpr std::array<std::uint32_t, 6> kBackgroundColours = {
    0x00FFA8FF, 0x0000E080, 0x0000D8D8, 0x00FF0090, 0x00ECECEC, 0x00FF8800,
};

void setPlaybackItemsEnabled(Window& window, bool enabled) {
    for (MenuItem item : kPlaybackItems) window.setMenuItemEnabled(item, enabled);
}

}  // namespace

void selectMp3Mode(Tool& tool) {
    Window& w = tool.window;
    if (!w.isPlayItemDisabled()) return;
    setPlaybackItemsEnabled(w, true);
    w.setChecked(Control::mp3Radio, true);
    w.setChecked(Control::txtRadio, false);
}

void selectTxtMode(Tool& tool) {
    Window& w = tool.window;
    if (w.isPlayItemDisabled()) return;
    setPlaybackItemsEnabled(w, false);
    w.setChecked(Control::txtRadio, true);
    w.setChecked(Control::mp3Radio, false);
}

void toggleEqualParts(Tool& tool) {
    // The stored flag decides the new value, not the box, and the box is then set to match so the
    // two stay in step.
    const bool ticked = !tool.state.equalPartsToggle;
    tool.window.setChecked(Control::equalPartsBox, ticked);
    tool.state.equalPartsToggle = ticked;
}

void setRandomBackground(Tool& tool) {
    const std::int32_t k = drawFreshlySeeded(tool, 1, 6);
    // The draw gives 1 to 6, so k - 1 indexes entries 0 to 5 of the six colours.
    tool.window.setBackgroundColour(kBackgroundColours[static_cast<std::size_t>(k - 1)]);
}

}  // namespace ywf
