/*
 * Shows messages and OK/cancel questions with no owner window, then reactivates the window that
 * was active before. confirm looks up TaskDialogIndirect at run time and disables the thread's
 * visible, enabled windows by hand while the task dialog is open. It falls back to a task-modal
 * MessageBoxW when that function is missing or the dialog fails.
 */
#include "platform/win32/message_box.hpp"

#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include <vector>

#include "core/texts.hpp"
#include "platform/win32/text.hpp"

namespace ywf {

unsigned messageBoxFlags(MessageKind kind) {
    // The kinds are the icon flags themselves: 48 is MB_ICONWARNING, 64 MB_ICONINFORMATION.
    const unsigned icon = kind == MessageKind::warning ? MB_ICONWARNING : MB_ICONINFORMATION;
    // MB_TASKMODAL with no owner disables the calling thread's top-level windows, and
    // MB_SETFOREGROUND brings the box to the front.
    return MB_OK | icon | MB_TASKMODAL | MB_SETFOREGROUND;
}

void Win32MessageService::showMessage(const std::string& text, MessageKind kind,
                                      const std::string& title) {
    // Taken before the box appears, because the box itself becomes the active window.
    const HWND previous = ::GetActiveWindow();
    const std::string shown = title.empty() ? std::string(texts::defaultTitle) : title;
    ::MessageBoxW(nullptr, win32::widen(text).c_str(), win32::widen(shown).c_str(),
                  messageBoxFlags(kind));
    if (previous != nullptr && ::IsWindow(previous)) ::SetActiveWindow(previous);
}

bool Win32MessageService::confirm(const std::string& text, const std::string& title,
                                  const std::string& acceptText, const std::string& cancelText) {
    const HWND previous = ::GetActiveWindow();
    const std::string shown = title.empty() ? std::string(texts::defaultTitle) : title;
    const std::wstring wideText = win32::widen(text), wideTitle = win32::widen(shown);
    const std::wstring accept = win32::widen(acceptText), cancel = win32::widen(cancelText);
    // Only version 6 of the common controls has the task dialog: looked up rather than
    // imported, so that the tool still starts where it is missing.
    using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
    TaskDialogFunction taskDialog = nullptr;
    // LoadLibraryW adds a reference to the module, which is released as soon as the task dialog
    // has returned.
    const HMODULE controls = ::LoadLibraryW(L"comctl32.dll");
    if (controls != nullptr) {
        taskDialog = reinterpret_cast<TaskDialogFunction>(
            reinterpret_cast<void*>(::GetProcAddress(controls, "TaskDialogIndirect")));
    }
    // The answer starts as IDCANCEL, so any path that never sets it counts as a refusal.
    int answer = IDCANCEL;
    bool shownAsTask = false;
    if (taskDialog != nullptr) {
        const TASKDIALOG_BUTTON buttons[] = {{IDOK, accept.c_str()}, {IDCANCEL, cancel.c_str()}};
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof config;
        config.hwndParent = nullptr;
        // Escape and the close box answer IDCANCEL.
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
        config.pszWindowTitle = wideTitle.c_str();
        config.pszMainIcon = TD_WARNING_ICON;
        config.pszContent = wideText.c_str();
        config.cButtons = 2;
        config.pButtons = buttons;
        // Cancel is the default button, so Enter declines as well.
        config.nDefaultButton = IDCANCEL;
        // No owner, so the tool's windows are disabled by hand for the time of the question,
        // as a task-modal message box does.
        std::vector<HWND> disabled;
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND hwnd, LPARAM list) -> BOOL {
                if (::IsWindowVisible(hwnd) && ::IsWindowEnabled(hwnd)) {
                    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&disabled));
        for (const HWND hwnd : disabled) ::EnableWindow(hwnd, FALSE);
        // The answer counts only if the call succeeded; otherwise the message box below asks
        // instead.
        shownAsTask = SUCCEEDED(taskDialog(&config, &answer, nullptr, nullptr));
        // Exactly the windows disabled above are enabled again, and no others.
        for (const HWND hwnd : disabled) ::EnableWindow(hwnd, TRUE);
    }
    if (controls != nullptr) ::FreeLibrary(controls);
    // In the fallback the buttons are the system's own OK and Cancel, so acceptText and cancelText
    // are not shown; MB_DEFBUTTON2 makes Cancel the default.
    if (!shownAsTask) {
        answer = ::MessageBoxW(
            nullptr, wideText.c_str(), wideTitle.c_str(),
            MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_TASKMODAL | MB_SETFOREGROUND);
    }
    if (previous != nullptr && ::IsWindow(previous)) ::SetActiveWindow(previous);
    // Only OK accepts; Cancel, Escape and the close box all give IDCANCEL.
    return answer == IDOK;
}

}  // namespace ywf
