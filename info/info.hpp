#pragma once

// Information: the help message and the contact link.

#include "app/tool.hpp"

namespace ywf {

void showHelp(Tool& tool);         // MenuItem::help
void openContactLink(Tool& tool);  // click of Control::contactButton (按钮4)

}  // namespace ywf
