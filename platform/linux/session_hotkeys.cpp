/*
 * Chooses the hotkey backend once, in the constructor, and forwards every registration and release
 * to it. On a session with WAYLAND_DISPLAY set, it asks the portal whether GlobalShortcuts is
 * offered and, if so, builds the portal service with a callback that reads the main window only
 * when it is needed. Otherwise it builds X11 grabs and, on Wayland only, prints one note to
 * standard error.
 */
#include "platform/linux/session_hotkeys.hpp"

#include <QGuiApplication>
#include <QWidget>
#include <cstdio>

#include "platform/portal/portal_hotkeys.hpp"
#include "platform/x11/x11_hotkeys.hpp"

namespace ywf {

SessionHotkeys::SessionHotkeys(MessageService& messages, std::optional<QDBusConnection> bus,
                               std::chrono::milliseconds portalTimeout) {
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (wayland) {
        const QDBusConnection connection = bus ? *bus : QDBusConnection::sessionBus();
        if (PortalHotkeyService::available(connection, portalTimeout)) {
            PortalHotkeyService::Options options;
            // The lambda captures this, so the window id is read when the shortcuts are bound,
            // after setMainWindow has had a chance to run, rather than here at construction.
            options.parentWindow = [this] { return parentWindow(); };
            service_ = std::make_unique<PortalHotkeyService>(connection, messages, options);
            backend_ = Backend::portal;
            return;
        }
    }
    service_ = std::make_unique<X11HotkeyService>();
    backend_ = Backend::x11;
    if (wayland) {
        std::fputs(
            "note: this Wayland desktop offers no GlobalShortcuts portal; the hotkeys "
            "work only while an X11 window has the focus\n",
            stderr);
    }
}

SessionHotkeys::~SessionHotkeys() = default;

std::string SessionHotkeys::refusalReason() const {
    // The downcast holds because the constructor sets backend_ to x11 only together with an
    // X11HotkeyService in service_.
    if (backend_ == Backend::x11)
        return static_cast<const X11HotkeyService&>(*service_).refusalReason();
    return "the desktop's shortcut portal refused them";
}

std::int32_t SessionHotkeys::registerHotkey(FeedbackSink& target, std::int32_t modifierCode,
                                            std::int32_t keyCode) {
    return service_->registerHotkey(target, modifierCode, keyCode);
}

bool SessionHotkeys::unregisterHotkey(std::int32_t identifier) {
    return service_->unregisterHotkey(identifier);
}

// "x11:" and the X window id in hex under X11 or XWayland; nothing the portal could use
// on other platforms.
std::string SessionHotkeys::parentWindow() const {
    // With no window set yet, or on any Qt platform other than xcb, the portal gets an empty
    // parent.
    if (mainWindow_ == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return {};
    }
    // The id is written in lower-case hex, so a winId of 255 gives "x11:ff".
    return "x11:" + QString::number(mainWindow_->winId(), 16).toStdString();
}

}  // namespace ywf
