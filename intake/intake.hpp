#pragma once

// Loading a source file and unloading it.

#include <string>

#include "app/tool.hpp"

namespace ywf {

void openSourceFile(Tool& tool);    // click of 按钮1 "打开文件..."
void unloadSourceFile(Tool& tool);  // click of 按钮3 "取消已调入文件"

// The text after the last "." of the path (the whole path when it has none).
std::string fileExtension(const std::string& path);

}  // namespace ywf
