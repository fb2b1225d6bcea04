#pragma once

#include <QDBusConnection>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/services.hpp"

class QWidget;

namespace ywf {

// The system-wide hotkeys of this desktop session, chosen once at start-up: on a Wayland
// session (WAYLAND_DISPLAY set) whose portal offers GlobalShortcuts, the portal; otherwise
// X11 grabs (through XWayland on a Wayland session). When neither can hold the keys
// whichever program has the focus, one line on standard error says so. GUI thread only;
// construct after the QApplication.
class SessionHotkeys final : public HotkeyService {
  public:
    enum class Backend { portal, x11 };

    // `portalTimeout` bounds the wait for the portal's answer at start-up. The session bus
    // is reached only on a Wayland session; `bus` stands for it in tests.
    explicit SessionHotkeys(MessageService& messages, std::optional<QDBusConnection> bus = {},
                            std::chrono::milliseconds portalTimeout = std::chrono::seconds(1));
    ~SessionHotkeys() override;
    SessionHotkeys(const SessionHotkeys&) = delete;
    SessionHotkeys& operator=(const SessionHotkeys&) = delete;

    // The window that the desktop's dialog about the shortcuts belongs to.
    void setMainWindow(const QWidget& window) { mainWindow_ = &window; }

    Backend backend() const { return backend_; }
    // Why no hotkey could be registered, for the note on standard error.
    std::string refusalReason() const;
    HotkeyService& service() { return *service_; }

    std::int32_t registerHotkey(FeedbackSink& target, std::int32_t modifierCode,
                                std::int32_t keyCode) override;
    bool unregisterHotkey(std::int32_t identifier) override;

  private:
    std::string parentWindow() const;

    const QWidget* mainWindow_ = nullptr;
    Backend backend_ = Backend::x11;
    std::unique_ptr<HotkeyService> service_;
};

}  // namespace ywf
