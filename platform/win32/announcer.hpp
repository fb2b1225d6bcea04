#pragma once

#include <windows.h>
// After windows.h.
#include <oleauto.h>
#include <uiautomationcore.h>

#include <functional>
#include <string>

#include "platform/services.hpp"

namespace ywf {

// What the Windows announcer speaks through. The system's own are `systemSpeechBackends()`;
// tests pass stand-ins. An empty function means the system lacks that piece.
struct SpeechBackends {
    // The system's screen-reader flag (SPI_GETSCREENREADER), set by NVDA, JAWS and Narrator.
    std::function<bool()> screenReaderRunning;
    // Whether any UI Automation client listens for events (UiaClientsAreListening).
    std::function<bool()> automationClientsListening;
    // The UI Automation element of a window (UiaHostProviderFromHwnd); the caller releases it.
    std::function<HRESULT(HWND, IRawElementProviderSimple**)> hostProvider;
    // Raises a UI Automation notification on an element (UiaRaiseNotificationEvent, Windows 10
    // 1709 and later): element, kind, processing, text, activity id.
    std::function<HRESULT(IRawElementProviderSimple*, int, int, BSTR, BSTR)> raiseNotification;
    // Speaks with the system's voice (SAPI), replacing what it was still saying. True when
    // the voice took the text.
    std::function<bool(const std::wstring&)> speak;
};

// The backends over the running system. UIAutomationCore.dll's functions are looked up at
// run time (the exe starts on systems without them); the SAPI voice is made on first use on
// the calling thread, whose COM the caller has initialised, and kept while any copy of the
// backends lives.
SpeechBackends systemSpeechBackends();

// UI Automation's notification kinds and processing rules (UIAutomationCoreApi.h of
// Windows 10 1709; older headers lack them).
enum : int { kNotificationActionCompleted = 2 };
enum : int { kNotificationImportantMostRecent = 1 };

// Speaks the tool's reports on Windows. When a screen reader runs (its flag is set) and a
// UI Automation client listens, the report goes to it as a UI Automation notification
// raised on `element` (the status line, which holds the same text): kind ActionCompleted,
// processing ImportantMostRecent, activity id "ywf.report". Otherwise, or when the
// notification cannot be raised, the system's SAPI voice says it, so a user without a
// screen reader, or with one that takes no notifications, still hears it. False when
// neither took the text. GUI thread only.
class Win32Announcer final : public Announcer {
  public:
    explicit Win32Announcer(HWND element, SpeechBackends backends = systemSpeechBackends());

    bool announce(const std::string& text) override;

    static constexpr const wchar_t* kActivityId = L"ywf.report";

  private:
    bool notify(const std::wstring& text);

    HWND element_;
    SpeechBackends backends_;
};

}  // namespace ywf
