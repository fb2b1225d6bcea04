#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/services.hpp"

namespace ywf {

// System-wide hotkeys through the desktop's GlobalShortcuts portal
// (org.freedesktop.portal.GlobalShortcuts on the session bus), for Wayland sessions, where
// an X11 grab sees keys only while an X11 window has the focus.
//
// The portal answers every request later, and the desktop may first ask the user in a
// dialog of its own, so a registration cannot wait for the answer: registerHotkey hands
// out the identifier at once (33000 + n, as every hotkey service does) and queues the
// shortcut; once the event loop runs, the queued shortcuts are bound together in one
// session, with the tool's names, descriptions and preferred triggers. A shortcut that
// the portal or the user declines never fires and its release returns false; the user
// is told in a message box which hotkeys do not work, and also while the desktop's
// dialog waits for an answer. An Activated signal of a bound shortcut posts
// (identifier, 0) to its target on the GUI thread. Releasing the last hotkey closes the
// session.
//
// Refused at once (0): a modifier or key code the portal cannot name, a combination
// already registered here, and any registration after the shortcuts were sent to the
// desktop (a session binds only once) or after the portal failed.
// GUI thread only; construct after the QCoreApplication and destroy before it.
class PortalHotkeyService final : public QObject, public HotkeyService {
    Q_OBJECT

  public:
    struct Options {
        // The parent window of the desktop's dialog: "x11:" and the X window id in hex
        // under X11 or XWayland, or "". Asked when the shortcuts are bound.
        std::function<std::string()> parentWindow;
        // How long CreateSession may take before the portal counts as failed.
        std::chrono::milliseconds answerTimeout{5000};
        // How long the binding may wait for the user before the tool says it waits.
        std::chrono::milliseconds pendingNotice{3000};
    };

    PortalHotkeyService(QDBusConnection bus, MessageService& messages, Options options);
    ~PortalHotkeyService() override;
    PortalHotkeyService(const PortalHotkeyService&) = delete;
    PortalHotkeyService& operator=(const PortalHotkeyService&) = delete;

    // Whether the portal on `bus` offers GlobalShortcuts (its `version` property is 1 or
    // more), waiting at most `timeout` for the answer.
    static bool available(QDBusConnection bus, std::chrono::milliseconds timeout);

    // Modifier codes: bits 1 Ctrl, 2 Shift, 4 Alt, 8 Super; at least one, no other bit.
    // Key codes: 'A'..'Z', '0'..'9', F1..F12 (112..123).
    std::int32_t registerHotkey(FeedbackSink& target, std::int32_t modifierCode,
                                std::int32_t keyCode) override;
    // True when the shortcut was bound; closes the session with the last release.
    bool unregisterHotkey(std::int32_t identifier) override;

    // Whether the desktop has bound the shortcut of `identifier`.
    bool isBound(std::int32_t identifier) const;
    // Whether the portal's answer about the shortcuts has arrived (or the portal failed).
    bool settled() const { return phase_ == Phase::bound || phase_ == Phase::failed; }

  private slots:
    void onSessionCreated(uint response, const QVariantMap& results);
    void onShortcutsBound(uint response, const QVariantMap& results);
    void onActivated(const QDBusMessage& message);
    void onShortcutsChanged(const QDBusMessage& message);
    void onSessionClosed();

  private:
    enum class Phase { idle, collecting, creating, binding, bound, failed };

    struct Registration {
        std::int32_t identifier;
        FeedbackSink* target;
        std::int32_t modifierCode;
        std::int32_t keyCode;
        QString name;         // the shortcut's id at the portal
        QString description;  // what the desktop shows
        bool bound = false;
    };

    void createSession();
    void bindShortcuts();
    QString newRequestPath(QString& token) const;
    bool awaitResponse(const QString& path, const char* slot);
    void stopAwaiting();
    void fail(const char* lead);
    void closeSession();
    void tellUser(const char* lead, const std::vector<const Registration*>& which,
                  MessageKind kind);
    std::vector<const Registration*> unbound() const;

    QDBusConnection bus_;
    MessageService& messages_;
    Options options_;
    Phase phase_ = Phase::idle;
    std::vector<Registration> registrations_;
    QString session_;      // the session's object path once created
    QString requestPath_;  // the request whose Response is awaited, or ""
    const char* requestSlot_ = nullptr;
    QTimer answerTimer_;
    QTimer pendingTimer_;
};

}  // namespace ywf
