#include "platform/win32/link_opener.hpp"

#include <windows.h>
// After windows.h, which the other system headers need.
#include <shellapi.h>

#include "platform/win32/text.hpp"

namespace ywf {

void Win32LinkOpener::openLink(const std::string& link) {
    ::ShellExecuteW(nullptr, L"open", win32::widen(link).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace ywf
