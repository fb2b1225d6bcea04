#pragma once

// A private D-Bus session bus and the fake desktop portal on it, for the tests of the
// portal hotkeys: nothing reaches the user's own session bus.

#include <sys/types.h>

#include <QProcess>
#include <QStringList>
#include <string>

namespace ywf::test {

// A dbus-daemon of its own, started with --print-address; ends with the object, or with
// the test process if that dies.
class PrivateSessionBus {
  public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Starts the daemon and sets DBUS_SESSION_BUS_ADDRESS to it; call before anything
    // connects to the session bus. False with a reason on stderr.
    bool start();

  private:
    pid_t pid_ = -1;
};

// tests/support/fake_portal.py on the session bus, with the given options; stops with the
// object. The portal's name is owned when start() returns true.
class FakePortal {
  public:
    explicit FakePortal(QStringList options = {});
    ~FakePortal();
    FakePortal(const FakePortal&) = delete;
    FakePortal& operator=(const FakePortal&) = delete;

    bool start();
    // Every call the portal received, each a JSON object with at least "call".
    QStringList calls() const;
    // Emits Activated for `shortcut` in `session`.
    void activate(const QString& session, const QString& shortcut) const;
    // Emits ShortcutsChanged: only `shortcuts` stay bound.
    void changeShortcuts(const QString& session, const QStringList& shortcuts) const;
    // Closes the session from the portal's side (Session.Closed).
    void closeSession(const QString& session) const;

  private:
    QStringList options_;
    QProcess process_;
};

}  // namespace ywf::test
