#include "support/session_bus.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTest>
#include <cstdio>
#include <cstdlib>

namespace ywf::test {
namespace {

const QString kPortalName = QStringLiteral("org.freedesktop.portal.Desktop");

QDBusMessage control(const QString& method) {
    return QDBusMessage::createMethodCall(kPortalName, QStringLiteral("/ywf/control"),
                                          QStringLiteral("org.ywf.test.FakePortal"), method);
}

bool portalOwned() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus != nullptr && bus->isServiceRegistered(kPortalName).value();
}

}  // namespace

PrivateSessionBus::~PrivateSessionBus() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

bool PrivateSessionBus::start() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        std::perror("pipe2");
        return false;
    }
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        std::perror("fork");
        return false;
    }
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        dup2(fds[1], 3);  // dup2 clears close-on-exec on the copy
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
               "--print-address=3", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // The daemon writes its address and a newline once it accepts connections.
    std::string address;
    pollfd p{fds[0], POLLIN, 0};
    while (address.find('\n') == std::string::npos) {
        if (poll(&p, 1, 20000) <= 0) break;
        char buffer[256];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        address.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (address.find('\n') == std::string::npos) {
        std::fprintf(stderr, "dbus-daemon did not report an address\n");
        return false;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address.substr(0, address.find('\n')).c_str(), 1);
    return true;
}

FakePortal::FakePortal(QStringList options) : options_(std::move(options)) {}

FakePortal::~FakePortal() {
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
    return QTest::qWaitFor(
               [this] { return portalOwned() || process_.state() == QProcess::NotRunning; },
               10000) &&
           portalOwned();
}

QStringList FakePortal::calls() const {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(control(QStringLiteral("Calls")));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().toStringList();
}

void FakePortal::activate(const QString& session, const QString& shortcut) const {
    QDBusMessage call = control(QStringLiteral("Activate"));
    call << QVariant::fromValue(QDBusObjectPath(session)) << shortcut;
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
