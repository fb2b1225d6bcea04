#include "platform/win32/announcer.hpp"

// After windows.h.
#include <objbase.h>
#include <sapi.h>

#include <memory>
#include <utility>

#include "platform/win32/text.hpp"

namespace ywf {
namespace {

// The system's voice object, SpVoice: {96749377-3391-11D2-9EE3-00C04F797396}.
constexpr CLSID kSpVoice = {
    0x96749377, 0x3391, 0x11D2, {0x9E, 0xE3, 0x00, 0xC0, 0x4F, 0x79, 0x73, 0x96}};

// A BSTR owned for the time of one call.
class Bstr {
  public:
    explicit Bstr(const std::wstring& text)
        : value_(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Bstr() { ::SysFreeString(value_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return value_; }

  private:
    BSTR value_;
};

// The SAPI voice, made on the first text and kept, so that the next text can cut the
// previous one short. Failing to make it is not remembered: SAPI may be installed later.
class SapiVoice {
  public:
    SapiVoice() = default;
    ~SapiVoice() {
        if (voice_ != nullptr) voice_->Release();
    }
    SapiVoice(const SapiVoice&) = delete;
    SapiVoice& operator=(const SapiVoice&) = delete;

    bool speak(const std::wstring& text) {
        if (voice_ == nullptr &&
            FAILED(::CoCreateInstance(kSpVoice, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ISpVoice),
                                      reinterpret_cast<void**>(&voice_)))) {
            voice_ = nullptr;
            return false;
        }
        // Asynchronous, so the window does not wait for the voice; what it was still
        // saying is dropped; the text is plain, never read as SAPI's XML markup.
        const DWORD flags = SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML;
        return SUCCEEDED(voice_->Speak(text.c_str(), flags, nullptr));
    }

  private:
    ISpVoice* voice_ = nullptr;
};

using HostProviderFunction = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
using RaiseNotificationFunction = HRESULT(WINAPI*)(IRawElementProviderSimple*, int, int, BSTR,
                                                   BSTR);
using ClientsListeningFunction = BOOL(WINAPI*)();

// A function of UIAutomationCore.dll, or null where the system lacks it.
template <typename Function>
Function automationFunction(const char* name) {
    // The library stays loaded for the process: the functions are kept in the backends.
    static const HMODULE library = ::LoadLibraryW(L"UIAutomationCore.dll");
    if (library == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

}  // namespace

SpeechBackends systemSpeechBackends() {
    SpeechBackends backends;
    backends.screenReaderRunning = [] {
        BOOL running = FALSE;
        return ::SystemParametersInfoW(SPI_GETSCREENREADER, 0, &running, 0) != FALSE &&
               running != FALSE;
    };
    if (const auto listening =
            automationFunction<ClientsListeningFunction>("UiaClientsAreListening")) {
        backends.automationClientsListening = [listening] { return listening() != FALSE; };
    }
    if (const auto host = automationFunction<HostProviderFunction>("UiaHostProviderFromHwnd")) {
        backends.hostProvider = host;
    }
    if (const auto raise =
            automationFunction<RaiseNotificationFunction>("UiaRaiseNotificationEvent")) {
        backends.raiseNotification = raise;
    }
    auto voice = std::make_shared<SapiVoice>();
    backends.speak = [voice](const std::wstring& text) { return voice->speak(text); };
    return backends;
}

Win32Announcer::Win32Announcer(HWND element, SpeechBackends backends)
    : element_(element), backends_(std::move(backends)) {}

bool Win32Announcer::announce(const std::string& text) {
    const std::wstring wide = win32::widen(text);
    const bool screenReader = backends_.screenReaderRunning && backends_.screenReaderRunning() &&
                              backends_.automationClientsListening &&
                              backends_.automationClientsListening();
    if (screenReader && notify(wide)) return true;
    return backends_.speak && backends_.speak(wide);
}

// Raises the notification on the element; false when any piece is missing or fails.
bool Win32Announcer::notify(const std::wstring& text) {
    if (!backends_.hostProvider || !backends_.raiseNotification || element_ == nullptr) {
        return false;
    }
    IRawElementProviderSimple* provider = nullptr;
    if (FAILED(backends_.hostProvider(element_, &provider)) || provider == nullptr) return false;
    const Bstr display(text);
    const Bstr activity(kActivityId);
    const bool raised = display.get() != nullptr && activity.get() != nullptr &&
                        SUCCEEDED(backends_.raiseNotification(
                            provider, kNotificationActionCompleted,
                            kNotificationImportantMostRecent, display.get(), activity.get()));
    provider->Release();
    return raised;
}

}  // namespace ywf
