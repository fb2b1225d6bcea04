// System-wide hotkeys on Windows (RegisterHotKey), with a second process (sound_helper)
// that tries or holds the same combinations; and the warning when none can be had.

#include "platform/win32/hotkeys.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "events/events.hpp"
#include "platform/win32/text.hpp"
#include "support/audio.hpp"
#include "support/fakes.hpp"
#include "ui/win32/bind_events.hpp"

namespace ywf {
namespace {

using test::RecordingSink;

// A plain top-level window standing in for the main window.
class HotkeyWindow {
  public:
    HotkeyWindow() {
        hwnd_ = ::CreateWindowW(L"STATIC", L"hotkeys-test", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    }
    ~HotkeyWindow() {
        if (::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
    }
    HWND handle() const { return hwnd_; }

  private:
    HWND hwnd_ = nullptr;
};

// Runs sound_helper with `arguments` and returns the first line it prints; `wait` false
// leaves it running (its handle in `process`).
std::string runHelper(const std::string& arguments, bool wait, HANDLE* process = nullptr) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return "no pipe";
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    std::wstring command =
        L"\"" + win32::widen(YWF_SOUND_HELPER) + L"\" " + win32::widen(arguments);
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &info)) {
        ::CloseHandle(readEnd);
        ::CloseHandle(writeEnd);
        return "not started";
    }
    ::CloseHandle(writeEnd);
    ::CloseHandle(info.hThread);
    std::string line;
    char c = 0;
    DWORD got = 0;
    while (::ReadFile(readEnd, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
        if (c != '\r') line += c;
    }
    ::CloseHandle(readEnd);
    if (wait) {
        ::WaitForSingleObject(info.hProcess, 30000);
        ::CloseHandle(info.hProcess);
    } else if (process != nullptr) {
        *process = info.hProcess;
    }
    return line;
}

void closeHolder(HANDLE process) {
    const HWND other = ::FindWindowW(L"ywf-hotkeys-other", nullptr);
    if (other != nullptr) ::PostMessageW(other, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) ::TerminateProcess(process, 1);
    ::CloseHandle(process);
}

// Delivers what was posted to this thread's windows.
void pump() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
}

TEST(Win32Hotkeys, ModifierCodesAreTheSystemsFlags) {
    const struct {
        std::int32_t code;
        UINT flags;
    } rows[] = {{1, MOD_CONTROL},
                {2, MOD_SHIFT},
                {4, MOD_ALT},
                {3, MOD_CONTROL | MOD_SHIFT},
                {5, MOD_CONTROL | MOD_ALT},
                {6, MOD_SHIFT | MOD_ALT},
                {8, 8},
                {0x4002, 0x4002}};
    for (const auto& row : rows) {
        EXPECT_EQ(Win32HotkeyService::systemModifiers(row.code), row.flags) << row.code;
    }
}

// The four in order, one identifier per call (a refused call uses one up), and the keys
// are taken from every other program while they are held.
TEST(Win32Hotkeys, IdentifiersCountTheCallsAndTheKeysAreHeldSystemWide) {
    HotkeyWindow window;
    Win32HotkeyService hotkeys([&] { return window.handle(); });
    RecordingSink sink;
    const std::int32_t w = hotkeys.registerHotkey(sink, 2, 'W');
    ASSERT_GT(w, 33000);
    EXPECT_EQ(hotkeys.registerHotkey(sink, 2, 'R'), w + 1);
    EXPECT_EQ(hotkeys.registerHotkey(sink, 2, 'U'), w + 2);
    EXPECT_EQ(hotkeys.registerHotkey(sink, 2, 'O'), w + 3);
    EXPECT_EQ(runHelper("try", true), "W0 R0 U0 O0");

    EXPECT_EQ(hotkeys.registerHotkey(sink, 2, 'W'), 0) << "held already";
    EXPECT_EQ(hotkeys.registerHotkey(sink, 1, 'W'), w + 5) << "Ctrl+W is another combination";
    EXPECT_TRUE(hotkeys.unregisterHotkey(w + 5));

    for (std::int32_t id = w; id <= w + 3; ++id) EXPECT_TRUE(hotkeys.unregisterHotkey(id));
    EXPECT_FALSE(hotkeys.unregisterHotkey(w));
    EXPECT_FALSE(hotkeys.unregisterHotkey(0));
    EXPECT_EQ(runHelper("try", true), "W1 R1 U1 O1");
}

TEST(Win32Hotkeys, NoWindowNoHotkey) {
    Win32HotkeyService hotkeys([] { return HWND(nullptr); });
    RecordingSink sink;
    EXPECT_EQ(hotkeys.registerHotkey(sink, 2, 'W'), 0);
    EXPECT_EQ(runHelper("try", true), "W1 R1 U1 O1");
}

// Held first by another program: that one is 0, the other three still work.
TEST(Win32Hotkeys, OneHeldElsewhereIsZeroAndTheOthersWork) {
    HANDLE holder = nullptr;
    ASSERT_EQ(runHelper("hold U", false, &holder), "held U1");
    HotkeyWindow window;
    Win32HotkeyService hotkeys([&] { return window.handle(); });
    RecordingSink sink;
    const std::int32_t w = hotkeys.registerHotkey(sink, 2, 'W');
    const std::int32_t r = hotkeys.registerHotkey(sink, 2, 'R');
    const std::int32_t u = hotkeys.registerHotkey(sink, 2, 'U');
    const std::int32_t o = hotkeys.registerHotkey(sink, 2, 'O');
    closeHolder(holder);
    EXPECT_GT(w, 33000);
    EXPECT_EQ(r, w + 1);
    EXPECT_EQ(u, 0);
    EXPECT_EQ(o, w + 3);
    // What the system sends for a press of each still-held one reaches the target.
    for (const std::int32_t id : {w, r, o}) {
        ::SendMessageW(window.handle(), WM_HOTKEY, WPARAM(id), MAKELPARAM(MOD_SHIFT, 'W'));
    }
    EXPECT_EQ(sink.values(), (std::vector<std::int32_t>{w, r, o}));
    EXPECT_FALSE(sink.nonZeroParam2());
}

// Presses go to the target from the first registration until the last release; the
// window's own handling of other messages is untouched.
TEST(Win32Hotkeys, PressesReachTheTargetWhileRegistered) {
    HotkeyWindow window;
    Win32HotkeyService hotkeys([&] { return window.handle(); });
    RecordingSink sink;
    const std::int32_t w = hotkeys.registerHotkey(sink, 2, 'W');
    ASSERT_GT(w, 33000);
    ::SendMessageW(window.handle(), WM_HOTKEY, WPARAM(w), 0);
    ::SendMessageW(window.handle(), WM_HOTKEY, WPARAM(w + 77), 0);  // not ours
    ::SetWindowTextW(window.handle(), L"still a window");
    wchar_t text[32] = {};
    ::GetWindowTextW(window.handle(), text, 32);
    EXPECT_EQ(std::wstring(text), L"still a window");
    EXPECT_TRUE(hotkeys.unregisterHotkey(w));
    ::SendMessageW(window.handle(), WM_HOTKEY, WPARAM(w), 0);
    pump();
    EXPECT_EQ(sink.values(), std::vector<std::int32_t>{w});
}

// A window that goes away takes its hotkeys with it; the service does not touch it again.
TEST(Win32Hotkeys, AWindowDestroyedWhileWatchedLetsTheKeysGo) {
    auto window = std::make_unique<HotkeyWindow>();
    Win32HotkeyService hotkeys([&] { return window ? window->handle() : nullptr; });
    RecordingSink sink;
    const std::int32_t w = hotkeys.registerHotkey(sink, 2, 'W');
    ASSERT_GT(w, 33000);
    window.reset();
    EXPECT_FALSE(hotkeys.unregisterHotkey(w));
    EXPECT_EQ(runHelper("try", true), "W1 R1 U1 O1");
}

// When not one of the four could be had, the tool says so once; otherwise it is silent.
TEST(Win32Hotkeys, TheToolSaysSoWhenNoneCouldBeRegistered) {
    for (const int refused : {0, 1, 3, 4}) {
        test::FakeTool t;
        const char keys[] = "WRUO";
        for (int i = 0; i < refused; ++i) t.hotkeys.refusedKeys[keys[i]] = true;
        onWindowCreated(t.tool);
        tellWhenNoHotkeys(t.tool);
        if (refused < 4) {
            EXPECT_TRUE(t.messages.shown.empty()) << refused;
            continue;
        }
        ASSERT_EQ(t.messages.shown.size(), 1u);
        EXPECT_EQ(t.messages.shown[0].text, kNoHotkeys);
        EXPECT_EQ(t.messages.shown[0].kind, MessageKind::warning);
        EXPECT_EQ(t.messages.shown[0].title, "警告");
    }
}

}  // namespace
}  // namespace ywf
