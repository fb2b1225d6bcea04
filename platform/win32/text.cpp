/*
 * Converts between the tool's UTF-8 and the UTF-16 that Win32 takes, each in two passes: the first
 * call only measures the result, the second fills a string of exactly that size.
 */
#include "platform/win32/text.hpp"

#include <windows.h>

namespace ywf::win32 {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
    return out;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int size = static_cast<int>(utf16.size());
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring widePath(std::string_view utf8Path) {
    std::wstring path = widen(utf8Path);
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    const bool driveAbsolute = path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
    // MAX_PATH is 260, so a drive-absolute path of 248 or more characters gets the prefix, e.g.
    // "C:\" plus 250 more; relative paths never do, since the prefix works only on full paths.
    if (driveAbsolute && path.size() >= MAX_PATH - 12) path.insert(0, L"\\\\?\\");
    return path;
}

}  // namespace ywf::win32
