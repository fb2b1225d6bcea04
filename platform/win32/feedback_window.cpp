/*
 * Lets any thread hand two 32-bit numbers to the thread that made a FeedbackWindow. post puts
 * kMessage on a hidden message-only window, and procedure, run by that thread's message loop,
 * finds the object through the window's user data and calls handler_.
 */
#include "platform/win32/feedback_window.hpp"

#include "platform/win32/text.hpp"

namespace ywf {
namespace {

constexpr const wchar_t* kClassName = L"YinwenFeedbackLabel";

void registerClassOnce() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        // The class keeps the default procedure; each window is switched to `procedure` only after
        // its user data points at the object.
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        return ::RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

}  // namespace

FeedbackWindow::FeedbackWindow(const char* objectName) {
    registerClassOnce();
    hwnd_ = ::CreateWindowExW(0, kClassName, win32::widen(objectName).c_str(), 0, 0, 0, 0, 0,
                              HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (hwnd_ != nullptr) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure));
    }
}

FeedbackWindow::~FeedbackWindow() {
    // User data is cleared before the window is destroyed, so a kMessage still dispatched finds
    // null and calls nothing.
    if (hwnd_ != nullptr) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
}

// param1 goes through uint32 so a negative value is not sign-extended into a 64-bit WPARAM: -1
// becomes 0xFFFFFFFF, and procedure casts it back to -1.
void FeedbackWindow::post(std::int32_t param1, std::int32_t param2) {
    ::PostMessageW(hwnd_, kMessage, static_cast<WPARAM>(static_cast<std::uint32_t>(param1)),
                   static_cast<LPARAM>(param2));
}

LRESULT CALLBACK FeedbackWindow::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMessage) {
        auto* self = reinterpret_cast<FeedbackWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self != nullptr && self->handler_) {
            self->handler_(static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam)),
                           static_cast<std::int32_t>(lParam));
        }
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace ywf
