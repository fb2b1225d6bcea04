// Spoken reports on Windows: which channel a report takes (a UI Automation notification on
// the status line when a screen reader listens, else the system's voice), that the text
// arrives whole in UTF-16, that the window's reports reach the announcer, and the real
// system backends under Wine. Needs a display (tests/win32/session.sh gives Wine one).

#include "platform/win32/announcer.hpp"

#include <windows.h>
// After windows.h.
#include <gtest/gtest.h>
#include <objbase.h>
#include <uiautomationclient.h>

#include <iostream>
#include <string>
#include <vector>

#include "ui/win32/main_window.hpp"

namespace ywf {
namespace {

class ComEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { ::CoUninitialize(); }
};
[[maybe_unused]] const auto* const kCom = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

// One raised notification as the stand-in for UiaRaiseNotificationEvent saw it.
struct Notification {
    HWND element = nullptr;  // the native window of the element it was raised on
    int kind = -1;
    int processing = -1;
    std::wstring text;
    std::wstring activityId;
};

// The window handle behind a UI Automation element, as a screen reader would ask it.
HWND windowOf(IRawElementProviderSimple* provider) {
    VARIANT value;
    ::VariantInit(&value);
    HWND hwnd = nullptr;
    if (SUCCEEDED(provider->GetPropertyValue(UIA_NativeWindowHandlePropertyId, &value)) &&
        value.vt == VT_I4) {
        hwnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(value.lVal));
    }
    ::VariantClear(&value);
    return hwnd;
}

// Stand-ins for the system's pieces, recording what reached them. The element comes from
// the system's own UiaHostProviderFromHwnd, so the notification's element is a real one.
struct FakeSystem {
    bool screenReader = true;
    bool clientsListening = true;
    bool hasNotifications = true;
    HRESULT notifyResult = S_OK;
    bool hostFails = false;
    bool hasVoice = true;
    bool voiceTakes = true;
    std::vector<Notification> notifications;
    std::vector<std::wstring> spoken;
    std::vector<HWND> providersAsked;

    SpeechBackends backends() {
        const SpeechBackends system = systemSpeechBackends();
        SpeechBackends b;
        b.screenReaderRunning = [this] { return screenReader; };
        b.automationClientsListening = [this] { return clientsListening; };
        b.hostProvider = [this, real = system.hostProvider](HWND hwnd,
                                                            IRawElementProviderSimple** out) {
            providersAsked.push_back(hwnd);
            if (hostFails || !real) return E_FAIL;
            return real(hwnd, out);
        };
        if (hasNotifications) {
            b.raiseNotification = [this](IRawElementProviderSimple* provider, int kind,
                                         int processing, BSTR text, BSTR activity) {
                notifications.push_back({windowOf(provider), kind, processing,
                                         std::wstring(text, ::SysStringLen(text)),
                                         std::wstring(activity, ::SysStringLen(activity))});
                return notifyResult;
            };
        }
        if (hasVoice) {
            b.speak = [this](const std::wstring& text) {
                spoken.push_back(text);
                return voiceTakes;
            };
        }
        return b;
    }
};

class Win32AnnouncerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(systemSpeechBackends().hostProvider)
            << "UiaHostProviderFromHwnd is missing from UIAutomationCore.dll";
    }
    Win32MainWindow window;
};

// The report as the tool writes it (UTF-8) and as Windows must receive it (UTF-16).
const char* const kReport = "已播放 1小时03分12秒，共 36分05秒，百分之八";
const wchar_t* const kReportWide = L"已播放 1小时03分12秒，共 36分05秒，百分之八";

// Which channel a report takes and what the announcer answers.
TEST_F(Win32AnnouncerTest, ChoosesTheChannel) {
    struct Case {
        const char* what;
        bool screenReader, clientsListening, hasNotifications;
        HRESULT notifyResult;
        bool hostFails, hasVoice, voiceTakes;
        // What reached the system, and the answer.
        bool notified, voiced, heard;
    };
    const Case cases[] = {
        {"screen reader listening", true, true, true, S_OK, false, true, true, true, false, true},
        {"notification refused", true, true, true, E_FAIL, false, true, true, true, true, true},
        {"system without notifications", true, true, false, S_OK, false, true, true, false, true,
         true},
        {"no element for the window", true, true, true, S_OK, true, true, true, false, true, true},
        {"flag set, no UIA client", true, false, true, S_OK, false, true, true, false, true, true},
        {"UIA client, no screen reader", false, true, true, S_OK, false, true, true, false, true,
         true},
        {"no screen reader at all", false, false, true, S_OK, false, true, true, false, true, true},
        {"no screen reader, no voice", false, false, true, S_OK, false, false, true, false, false,
         false},
        {"no screen reader, voice refuses", false, false, true, S_OK, false, true, false, false,
         true, false},
        {"notification refused, no voice", true, true, true, E_FAIL, false, false, true, true,
         false, false},
        {"nothing at all", false, false, false, S_OK, true, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSystem system;
        system.screenReader = c.screenReader;
        system.clientsListening = c.clientsListening;
        system.hasNotifications = c.hasNotifications;
        system.notifyResult = c.notifyResult;
        system.hostFails = c.hostFails;
        system.hasVoice = c.hasVoice;
        system.voiceTakes = c.voiceTakes;
        Win32Announcer announcer(window.statusLine(), system.backends());
        EXPECT_EQ(announcer.announce(kReport), c.heard);
        ASSERT_EQ(system.notifications.size(), c.notified ? 1u : 0u);
        if (c.notified) {
            const Notification& n = system.notifications.front();
            EXPECT_EQ(n.element, window.statusLine());
            EXPECT_EQ(n.kind, 2);        // NotificationKind_ActionCompleted
            EXPECT_EQ(n.processing, 1);  // NotificationProcessing_ImportantMostRecent
            EXPECT_EQ(n.text, kReportWide);
            EXPECT_EQ(n.activityId, L"ywf.report");
        }
        ASSERT_EQ(system.spoken.size(), c.voiced ? 1u : 0u);
        if (c.voiced) {
            EXPECT_EQ(system.spoken.front(), kReportWide);
        }
    }
}

// The window's reports go to the announcer as they go to the status line, every one of
// them; the voice cuts the last one short, so each is handed on whole.
TEST_F(Win32AnnouncerTest, WindowReportsReachTheScreenReaderWhole) {
    FakeSystem system;
    Win32Announcer announcer(window.statusLine(), system.backends());
    window.setAnnouncer(&announcer);
    window.report(kReport);
    window.report("选区播放完毕");
    ASSERT_EQ(system.notifications.size(), 2u);
    EXPECT_EQ(system.notifications[0].text, kReportWide);
    EXPECT_EQ(system.notifications[0].element, window.statusLine());
    EXPECT_EQ(system.notifications[1].text, L"选区播放完毕");
    EXPECT_EQ(system.providersAsked, (std::vector<HWND>{window.statusLine(), window.statusLine()}));
    EXPECT_TRUE(system.spoken.empty());
    wchar_t shown[128] = {};
    ::GetWindowTextW(window.statusLine(), shown, 128);
    EXPECT_STREQ(shown, L"选区播放完毕");

    system.screenReader = false;
    window.report("试听完毕");
    EXPECT_EQ(system.notifications.size(), 2u);
    EXPECT_EQ(system.spoken, std::vector<std::wstring>{L"试听完毕"});
    window.setAnnouncer(nullptr);
}

// Puts the session's screen-reader flag back as it was, whatever the test did to it.
class ScreenReaderFlagKept {
  public:
    ScreenReaderFlagKept() { ::SystemParametersInfoW(SPI_GETSCREENREADER, 0, &saved_, 0); }
    ~ScreenReaderFlagKept() { ::SystemParametersInfoW(SPI_SETSCREENREADER, saved_, nullptr, 0); }
    ScreenReaderFlagKept(const ScreenReaderFlagKept&) = delete;
    ScreenReaderFlagKept& operator=(const ScreenReaderFlagKept&) = delete;

  private:
    BOOL saved_ = FALSE;
};

// The system's own pieces under Wine: whatever Wine offers, the answer agrees with what
// reached the system and nothing crashes, with the screen-reader flag off and on.
TEST_F(Win32AnnouncerTest, SystemBackends) {
    const SpeechBackends system = systemSpeechBackends();
    ASSERT_TRUE(system.screenReaderRunning);
    ASSERT_TRUE(system.speak);
    std::cout << "UiaRaiseNotificationEvent: " << (system.raiseNotification ? "present" : "absent")
              << ", UiaClientsAreListening: "
              << (system.automationClientsListening
                      ? (system.automationClientsListening() ? "true" : "false")
                      : "absent")
              << ", screen-reader flag: " << system.screenReaderRunning() << '\n';
    // What the SAPI voice alone answers here (Wine 8 makes the voice, but its Speak is a
    // stub that refuses).
    const bool voiceSpeaks = system.speak(L"测试");
    std::cout << "SAPI voice speaks: " << voiceSpeaks << '\n';

    const ScreenReaderFlagKept kept;
    for (const BOOL flag : {FALSE, TRUE}) {
        SCOPED_TRACE(flag ? "screen-reader flag set" : "screen-reader flag clear");
        ASSERT_TRUE(::SystemParametersInfoW(SPI_SETSCREENREADER, flag, nullptr, 0));
        EXPECT_EQ(system.screenReaderRunning(), flag != FALSE);
        Win32Announcer announcer(window.statusLine());
        const bool notified = flag && system.raiseNotification &&
                              system.automationClientsListening &&
                              system.automationClientsListening();
        const bool heard = announcer.announce(kReport);
        if (!notified) {
            EXPECT_EQ(heard, voiceSpeaks);
        }
        // Again at once: the voice drops the first text, nothing piles up or crashes.
        EXPECT_EQ(announcer.announce("选区播放完毕"), heard);
    }
}

}  // namespace
}  // namespace ywf
