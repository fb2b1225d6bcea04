#include "platform/win32/message_box.hpp"

#include <windows.h>

#include "core/texts.hpp"
#include "platform/win32/text.hpp"

namespace ywf {

unsigned messageBoxFlags(MessageKind kind) {
    // The kinds are the icon flags themselves: 48 is MB_ICONWARNING, 64 MB_ICONINFORMATION.
    const unsigned icon = kind == MessageKind::warning ? MB_ICONWARNING : MB_ICONINFORMATION;
    return MB_OK | icon | MB_TASKMODAL | MB_SETFOREGROUND;
}

void Win32MessageService::showMessage(const std::string& text, MessageKind kind,
                                      const std::string& title) {
    const HWND previous = ::GetActiveWindow();
    const std::string shown = title.empty() ? std::string(texts::defaultTitle) : title;
    ::MessageBoxW(nullptr, win32::widen(text).c_str(), win32::widen(shown).c_str(),
                  messageBoxFlags(kind));
    if (previous != nullptr && ::IsWindow(previous)) ::SetActiveWindow(previous);
}

bool Win32MessageService::confirm(const std::string& text, const std::string& title,
                                  const std::string&, const std::string&) {
    const HWND previous = ::GetActiveWindow();
    const std::string shown = title.empty() ? std::string(texts::defaultTitle) : title;
    const int answer = ::MessageBoxW(
        nullptr, win32::widen(text).c_str(), win32::widen(shown).c_str(),
        MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_TASKMODAL | MB_SETFOREGROUND);
    if (previous != nullptr && ::IsWindow(previous)) ::SetActiveWindow(previous);
    return answer == IDOK;
}

}  // namespace ywf
