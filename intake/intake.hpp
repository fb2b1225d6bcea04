#pragma once

// Loading a source file and unloading it.

#include <string>

#include "app/tool.hpp"

namespace ywf {

void openSourceFile(Tool& tool);    // click of Control::openButton (按钮1)
void unloadSourceFile(Tool& tool);  // click of Control::unloadButton (按钮3)

// The text after the last "." of the path (the whole path when it has none).
std::string fileExtension(const std::string& path);

}  // namespace ywf
