#pragma once

// The main window's own handlers: the mode switch, the equal-parts box and the random
// background colour of the created event.

#include "app/tool.hpp"

namespace ywf {

void selectMp3Mode(Tool& tool);     // click of Control::mp3Radio (单选框1)
void selectTxtMode(Tool& tool);     // click of Control::txtRadio (单选框2)
void toggleEqualParts(Tool& tool);  // click of 选择框1 (the box has already flipped)
void setRandomBackground(Tool& tool);

}  // namespace ywf
