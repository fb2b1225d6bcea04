/*
 * Registers system-wide hotkeys on the main window and delivers each press to its target. The
 * first registration subclasses the window, passing the service as reference data, so that watch
 * sees WM_HOTKEY. registered_ maps each identifier to the window and target; when it becomes empty
 * the subclass is removed. When the window is destroyed, watch drops every registration and the
 * subclass itself.
 */
#include "platform/win32/hotkeys.hpp"

// After windows.h (in hotkeys.hpp).
#include <commctrl.h>

namespace ywf {
namespace {

// Together with the watch function, this number identifies the subclass to SetWindowSubclass and
// RemoveWindowSubclass.
constexpr UINT_PTR kSubclass = 0x7977;  // this service's subclass of the window
constexpr std::int32_t kFirstIdentifier = 33000;
// Registration calls made in the process so far: identifiers are unique process-wide.
std::int32_t calls = 0;

}  // namespace

Win32HotkeyService::Win32HotkeyService(WindowOf window) : window_(std::move(window)) {}

// Each unregisterHotkey erases the entry at begin(), so the loop ends; the last erase already
// removes the watch, and stopWatching then returns at once.
Win32HotkeyService::~Win32HotkeyService() {
    while (!registered_.empty()) unregisterHotkey(registered_.begin()->first);
    stopWatching();
}

UINT Win32HotkeyService::systemModifiers(std::int32_t modifierCode) {
    switch (modifierCode) {
        case 1:
            return MOD_CONTROL;
        case 2:
            return MOD_SHIFT;
        case 4:
            return MOD_ALT;
        case 3:
            return MOD_CONTROL | MOD_SHIFT;
        case 5:
            return MOD_CONTROL | MOD_ALT;
        case 6:
            return MOD_SHIFT | MOD_ALT;
        default:
            // The codes differ from the MOD_* values (code 1 is Ctrl, but MOD_ALT is 1). Any other
            // value passes through: 7 becomes MOD_ALT | MOD_CONTROL | MOD_SHIFT.
            return UINT(modifierCode);
    }
}

std::int32_t Win32HotkeyService::registerHotkey(FeedbackSink& target, std::int32_t modifierCode,
                                                std::int32_t keyCode) {
    // The number is taken before any check, so the third call gets 33003 even if an earlier call
    // was refused.
    const std::int32_t identifier = kFirstIdentifier + ++calls;
    const HWND window = window_ ? window_() : nullptr;
    if (window == nullptr || !::IsWindow(window)) return 0;
    // The watch comes first, so that no press is missed between the two calls.
    if (watched_ == nullptr) {
        if (!::SetWindowSubclass(window, &Win32HotkeyService::watch, kSubclass,
                                 reinterpret_cast<DWORD_PTR>(this))) {
            return 0;
        }
        watched_ = window;
    }
    // Only one window is watched; a different window handle is refused. If nothing else is
    // registered, a failure also removes the watch set up just above.
    if (watched_ != window ||
        !::RegisterHotKey(window, identifier, systemModifiers(modifierCode), UINT(keyCode))) {
        if (registered_.empty()) stopWatching();
        return 0;
    }
    registered_[identifier] = Registered{window, &target};
    return identifier;
}

bool Win32HotkeyService::unregisterHotkey(std::int32_t identifier) {
    const auto found = registered_.find(identifier);
    if (found == registered_.end()) return false;
    // The entry is erased even when UnregisterHotKey fails; the result only tells the caller.
    const bool released = ::UnregisterHotKey(found->second.window, identifier) != 0;
    registered_.erase(found);
    if (registered_.empty()) stopWatching();
    return released;
}

void Win32HotkeyService::stopWatching() {
    if (watched_ == nullptr) return;
    if (::IsWindow(watched_)) {
        ::RemoveWindowSubclass(watched_, &Win32HotkeyService::watch, kSubclass);
    }
    watched_ = nullptr;
}

LRESULT CALLBACK Win32HotkeyService::watch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR /*subclass*/, DWORD_PTR self) {
    auto* service = reinterpret_cast<Win32HotkeyService*>(self);
    if (message == WM_HOTKEY) {
        const auto found = service->registered_.find(std::int32_t(wParam));
        if (found != service->registered_.end()) {
            // The target gets the identifier and 0. Returning here keeps the message from
            // DefSubclassProc; identifiers that are not in the map fall through to it.
            found->second.target->post(found->first, 0);
            return 0;
        }
    } else if (message == WM_NCDESTROY) {
        // The window goes: so do its hotkeys, and the watch with it.
        ::RemoveWindowSubclass(hwnd, &Win32HotkeyService::watch, kSubclass);
        service->registered_.clear();
        service->watched_ = nullptr;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace ywf
