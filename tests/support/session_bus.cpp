/*
 * Runs a private dbus-daemon whose address becomes the process's session bus, and a fake portal
 * process reached over that bus. The portal is driven by blocking method calls on its /ywf/control
 * object. Whether it is up is judged only by whether its well-known name is registered on the
 * session bus, so the bus must be started before the portal.
 */
#include "support/session_bus.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "support/reporting_child.hpp"

namespace ywf::test {
namespace {

const QString kPortalName = QStringLiteral("org.freedesktop.portal.Desktop");

// Builds a call to the portal's test-control interface; every control method below goes through
// it.
QDBusMessage control(const QString& method) {
    return QDBusMessage::createMethodCall(kPortalName, QStringLiteral("/ywf/control"),
                                          QStringLiteral("org.ywf.test.FakePortal"), method);
}

bool portalOwned() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    // With no bus interface this is false, so a missing bus reads as no portal.
    return bus != nullptr && bus->isServiceRegistered(kPortalName).value();
}

}  // namespace

PrivateSessionBus::~PrivateSessionBus() {
    stopChild(pid_);
}

bool PrivateSessionBus::start() {
    const auto address = startReportingChild(
        {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3"}, pid_);
    if (!address) {
        std::fprintf(stderr, "dbus-daemon did not report an address\n");
        return false;
    }
    // Overwrites any inherited address, so later session-bus connections here, and processes
    // started afterwards with the inherited environment, use the private daemon.
    setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
    return true;
}

FakePortal::FakePortal(QStringList options) : options_(std::move(options)) {}

FakePortal::~FakePortal() {
    // Asks the process to end first and kills it only if it has not finished within 5 s.
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // The next portal of the test process must not meet this one's name.
    if (!QTest::qWaitFor([] { return !portalOwned(); }, 5000)) {
        std::fprintf(stderr, "the fake portal kept its name\n");
    }
}

bool FakePortal::start() {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(YWF_SYSTEM_PYTHON),
                   QStringList{QStringLiteral(YWF_FAKE_PORTAL)} + options_);
    if (!process_.waitForStarted(10000)) return false;
    // Waits until the name appears or the process exits; the final portalOwned() tells those
    // apart, so a portal that dies on start gives false without waiting the full 10 s.
    return QTest::qWaitFor(
               [this] { return portalOwned() || process_.state() == QProcess::NotRunning; },
               10000) &&
           portalOwned();
}

QStringList FakePortal::calls() const {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(control(QStringLiteral("Calls")));
    // An error reply or one without arguments gives an empty list.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().toStringList();
}

void FakePortal::activate(const QString& session, const QString& shortcut) const {
    QDBusMessage call = control(QStringLiteral("Activate"));
    // The session is sent as a D-Bus object path, not as a plain string.
    call << QVariant::fromValue(QDBusObjectPath(session)) << shortcut;
    // Blocking call whose reply is dropped, so a failed call leaves no trace here.
    QDBusConnection::sessionBus().call(call);
}

void FakePortal::changeShortcuts(const QString& session, const QStringList& shortcuts) const {
    QDBusMessage call = control(QStringLiteral("ChangeShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(session)) << shortcuts;
    QDBusConnection::sessionBus().call(call);
}

void FakePortal::closeSession(const QString& session) const {
    QDBusMessage call = control(QStringLiteral("CloseSession"));
    call << QVariant::fromValue(QDBusObjectPath(session));
    QDBusConnection::sessionBus().call(call);
}

}  // namespace ywf::test
