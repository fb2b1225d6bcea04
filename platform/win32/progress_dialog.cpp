/*
 * Runs work on a worker thread while the calling GUI thread keeps pumping messages, and shows a
 * progress dialog only once delayMs_ has passed. The loop waits on the worker's finished event and
 * the message queue at the same time. DialogState links the dialog's window procedure, through
 * GWLP_USERDATA, to the WorkProgress, and a 100 ms timer refreshes the label and the bar.
 * Cancelling only asks the work to stop; the dialog stays until the worker signals. Afterwards the
 * windows are enabled again, the dialog is destroyed, a swallowed WM_QUIT is posted again and any
 * exception from the work is rethrown on the calling thread.
 */
#include "platform/win32/progress_dialog.hpp"

#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "core/texts.hpp"
#include "platform/win32/accessible_name.hpp"
#include "platform/win32/text.hpp"

namespace ywf {
namespace {

// The bar runs from 0 to 1000, a step of one tenth of a percent.
constexpr int kBarMaximum = 1000;
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 100;
constexpr int kLabelId = 100, kBarNameId = 101, kBarId = 102;
constexpr const wchar_t* kClassName = L"YwfProgressDialog";

// Lives on runWithProgress's stack and outlives the dialog, which is destroyed before that
// function returns.
struct DialogState {
    WorkProgress* progress = nullptr;
    HWND label = nullptr, bar = nullptr, button = nullptr;
    // The last label text sent, so that only a change reaches SetWindowTextW.
    std::wstring shown;
};

void refresh(DialogState& state) {
    const WorkProgress::Snapshot s = state.progress->snapshot();
    const std::wstring text = win32::widen(Win32ProgressService::statusText(s));
    if (text != state.shown) {
        state.shown = text;
        ::SetWindowTextW(state.label, text.c_str());
    }
    // Parts and bytes both count, so that a million empty parts move the bar as well as
    // one large one.
    const double total = double(s.parts) + double(s.bytes);
    // With 4 parts, part 3, 600 bytes and 200 bytes done: done = 2 + 200 = 202, total = 604, so
    // the bar is at int(1000 * 202 / 604) = 334.
    const double done = double(std::max<std::int64_t>(s.part - 1, 0)) + double(s.bytesDone);
    // A total of zero gives an empty bar, and min caps the bar at full.
    const int value = total > 0 ? int(kBarMaximum * std::min(done / total, 1.0)) : 0;
    // The bar is set only when its position changes.
    if (::SendMessageW(state.bar, PBM_GETPOS, 0, 0) != value)
        ::SendMessageW(state.bar, PBM_SETPOS, WPARAM(value), 0);
}

void cancel(HWND dialog, DialogState& state) {
    // A second request does nothing once the work is cancelled.
    if (state.progress->cancelled()) return;
    state.progress->cancel();
    refresh(state);
    // The disabled button loses the focus; it stays in the dialog.
    ::SetFocus(dialog);
    ::EnableWindow(state.button, FALSE);
}

LRESULT CALLBACK dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The state pointer is null until createDialog stores it, and messages sent during
    // CreateWindowExW arrive before that; hence the null checks below.
    auto* state = reinterpret_cast<DialogState*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
        case WM_COMMAND:
            // The button, Enter (the default button) and Escape (IDCANCEL) all cancel.
            if (state != nullptr && (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK)) {
                cancel(hwnd, *state);
                return 0;
            }
            break;
        case WM_CLOSE:
            if (state != nullptr) cancel(hwnd, *state);
            return 0;  // the dialog stays until the work has stopped
        case WM_TIMER:
            if (state != nullptr && wParam == kRefreshTimer) refresh(*state);
            return 0;
        // Static text is drawn on the dialog's button-face colour, with no background of its own.
        case WM_CTLCOLORSTATIC:
            ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
        default:
            break;
    }
    // The class reserves DLGWINDOWEXTRA, so everything else goes to DefDlgProcW as it would for a
    // dialog.
    return ::DefDlgProcW(hwnd, message, wParam, lParam);
}

// The dialog's window class: a dialog class, so that the dialog manager handles Tab,
// Enter and Escape.
void registerClass() {
    // The static registers the class once per process. A failure is ignored, and createDialog then
    // returns null because CreateWindowExW fails.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = dialogProc;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = kClassName;
        return ::RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

HWND createDialog(const std::string& title, DialogState& state) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    registerClass();
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // Layout is in units at 96 DPI and scaled to the system DPI, with at least 96: at 144 DPI the
    // 320 wide client becomes 480.
    const UINT dpi = std::max<UINT>(::GetDpiForSystem(), 96);
    auto scale = [dpi](int v) { return ::MulDiv(v, int(dpi), 96); };
    RECT frame{0, 0, scale(320), scale(120)};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // The frame is centred on the primary screen.
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    const HWND dialog = ::CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClassName,
                                          win32::widen(title).c_str(), style, x, y, width, height,
                                          nullptr, nullptr, instance, nullptr);
    if (dialog == nullptr) return nullptr;
    ::SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    const HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    auto child = [&](const wchar_t* cls, const std::wstring& text, DWORD childStyle, int id, int cx,
                     int cy, int w, int h) {
        const HWND hwnd = ::CreateWindowExW(
            0, cls, text.c_str(), WS_CHILD | childStyle, scale(cx), scale(cy), scale(w), scale(h),
            dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return hwnd;
    };
    state.label = child(L"STATIC", L"", WS_VISIBLE | SS_LEFT, kLabelId, 12, 12, 296, 20);
    // The bar's accessible name, three ways: its own window text (what oleacc reads under
    // Wine), the zero-size text just before it (what oleacc reads for controls whose text
    // is no name), and Dynamic Annotation.
    child(L"STATIC", win32::widen(texts::progressBarName), WS_VISIBLE | SS_LEFT, kBarNameId, 12, 40,
          0, 0);
    const std::wstring barName = win32::widen(texts::progressBarName);
    state.bar = child(PROGRESS_CLASSW, barName, WS_VISIBLE, kBarId, 12, 40, 296, 18);
    win32::annotateName(state.bar, barName.c_str());
    ::SendMessageW(state.bar, PBM_SETRANGE32, 0, kBarMaximum);
    // The Cancel button has the identifier IDCANCEL and is made the default with DM_SETDEFID, so
    // Enter sends IDCANCEL as well.
    state.button = child(L"BUTTON", win32::widen(texts::cancelButton),
                         WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL, 220, 78, 88, 26);
    ::SendMessageW(dialog, DM_SETDEFID, IDCANCEL, 0);
    // The label and the bar are filled before the dialog is first shown.
    refresh(state);
    return dialog;
}

}  // namespace

std::string Win32ProgressService::statusText(const WorkProgress::Snapshot& s) {
    if (s.cancelled) return texts::progressCancelling;
    // A part of 0 is shown as 1; for example, part 0 of 5 reads as part 1 of 5.
    return std::string(texts::progressPartLead) +
           std::to_string(std::max<std::int64_t>(s.part, 1)) + texts::progressPartMiddle +
           std::to_string(s.parts) + texts::progressPartTail;
}

void Win32ProgressService::runWithProgress(const std::string& title, WorkProgress& progress,
                                           const std::function<void()>& work) {
    // No owner for the dialog, so the tool's windows are disabled by hand, as a modal
    // dialog of theirs would do.
    std::vector<HWND> disabled;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM list) -> BOOL {
            if (::IsWindowVisible(hwnd) && ::IsWindowEnabled(hwnd))
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&disabled));
    // Taken before the windows are disabled, to be activated again at the end.
    const HWND previous = ::GetActiveWindow();
    for (const HWND hwnd : disabled) ::EnableWindow(hwnd, FALSE);

    // A manual-reset event that starts unsignalled; once the worker sets it, it stays set.
    const HANDLE finished = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::exception_ptr failure;
    // The worker captures by reference; join below keeps every captured local alive until the
    // worker ends.
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        ::SetEvent(finished);
    });

    DialogState state;
    state.progress = &progress;
    HWND dialog = nullptr;
    bool quit = false;
    int quitCode = 0;
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        DWORD wait = INFINITE;
        if (dialog == nullptr) {
            const ULONGLONG elapsed = ::GetTickCount64() - start;
            // Until the delay is reached, the wait lasts only the rest of it: with delayMs_ 500
            // and 120 ms elapsed, it waits 380 ms.
            if (elapsed >= delayMs_) {
                dialog = createDialog(title, state);
                if (dialog != nullptr) {
                    ::SetTimer(dialog, kRefreshTimer, kRefreshMs, nullptr);
                    ::ShowWindow(dialog, SW_SHOW);
                    ::SetForegroundWindow(dialog);
                    ::SetFocus(state.button);
                }
            } else {
                wait = DWORD(delayMs_ - elapsed);
            }
        }
        const DWORD woke =
            ::MsgWaitForMultipleObjectsEx(1, &finished, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        // The loop ends when the worker has finished or the wait fails; a timeout or new messages
        // lead on to the pump below.
        if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) break;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Kept for the tool's own loop, once the work is over.
                quit = true;
                quitCode = int(msg.wParam);
                continue;
            }
            // IsDialogMessageW gives Tab, Enter and Escape their dialog meanings before normal
            // dispatch.
            if (dialog != nullptr && ::IsDialogMessageW(dialog, &msg)) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // After the event the worker only has to return, so the join does not block the message loop
    // for long.
    worker.join();
    ::CloseHandle(finished);
    for (const HWND hwnd : disabled) {
        // A window may have been destroyed while the work ran, so it is enabled only if it still
        // exists.
        if (::IsWindow(hwnd)) ::EnableWindow(hwnd, TRUE);
    }
    if (dialog != nullptr) {
        ::KillTimer(dialog, kRefreshTimer);
        // The annotation is removed while the bar still exists, before the dialog and its children
        // are destroyed.
        win32::annotateName(state.bar, nullptr);
        ::DestroyWindow(dialog);
    }
    if (previous != nullptr && ::IsWindow(previous)) ::SetActiveWindow(previous);
    // The WM_QUIT removed in the loop is posted again for the tool's own loop.
    if (quit) ::PostQuitMessage(quitCode);
    // The exception reaches the caller only after all cleanup is done.
    if (failure) std::rethrow_exception(failure);
}

}  // namespace ywf
