#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>

#include "platform/services.hpp"

namespace ywf {

// System-wide hotkeys with RegisterHotKey on the main window. From the first registration
// until every hotkey has been released, the service watches the window's messages (a
// window subclass); each WM_HOTKEY of a registered identifier is posted to its target on
// the GUI thread. GUI thread only.
class Win32HotkeyService final : public HotkeyService {
  public:
    // The main window's handle, asked afresh at each call (null before it exists).
    using WindowOf = std::function<HWND()>;

    explicit Win32HotkeyService(WindowOf window);
    // Releases what is still registered.
    ~Win32HotkeyService() override;
    Win32HotkeyService(const Win32HotkeyService&) = delete;
    Win32HotkeyService& operator=(const Win32HotkeyService&) = delete;

    // Modifier codes: 1 Ctrl, 2 Shift, 4 Alt, 3 Ctrl+Shift, 5 Ctrl+Alt, 6 Shift+Alt; any
    // other value goes to the system as its own MOD_* flags. The key code is a virtual-key
    // code. 33000 + n for the n-th call (a refused call uses up its number too), or 0 when
    // the system refuses: another program holds the combination, or there is no window.
    std::int32_t registerHotkey(FeedbackSink& target, std::int32_t modifierCode,
                                std::int32_t keyCode) override;
    // False for an identifier that is not registered (0 included).
    bool unregisterHotkey(std::int32_t identifier) override;

    // The system's MOD_* flags for a modifier code.
    static UINT systemModifiers(std::int32_t modifierCode);

  private:
    static LRESULT CALLBACK watch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR subclass, DWORD_PTR self);
    void stopWatching();

    struct Registered {
        HWND window;
        FeedbackSink* target;
    };
    WindowOf window_;
    std::map<std::int32_t, Registered> registered_;
    HWND watched_ = nullptr;
};

}  // namespace ywf
