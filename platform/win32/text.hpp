#pragma once

#include <string>
#include <string_view>

namespace ywf::win32 {

// UTF-8 inside the tool, UTF-16 at every Win32 call. Invalid sequences become U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// A path as the wide Win32 file functions take it: '/' becomes '\', and an absolute path
// too long for the classic limit gets the "\\?\" prefix that lifts it.
std::wstring widePath(std::string_view utf8Path);

}  // namespace ywf::win32
