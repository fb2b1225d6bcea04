#pragma once

// Information: the help message and the contact link.

#include "app/tool.hpp"

namespace ywf {

void showHelp(Tool& tool);         // "s说明(和s)"
void openContactLink(Tool& tool);  // click of 按钮4 "联系我"

}  // namespace ywf
