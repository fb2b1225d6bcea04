/*
 * Turns SIGINT and SIGTERM into an ordinary window close, and defers a start routine until a
 * window is first exposed. The signal handler only writes one byte to a socket pair. A
 * QSocketNotifier on the other end wakes the event loop, which reads the byte, closes the window
 * and quits. The exposure watch is an event filter on the native window: it removes itself on the
 * first Expose and runs the routine from a zero-delay timer.
 */
#include "platform/qt/lifecycle.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <csignal>

namespace ywf {
namespace {

int signalPipe[2] = {-1, -1};

// Calls only write(), which may be used in signal context; its result is discarded, since a
// handler has no way to report a failure.
void onTerminatingSignal(int) {
    const char byte = 1;
    (void)!::write(signalPipe[1], &byte, 1);
}

}  // namespace

void closeOnTerminatingSignals(QWidget& window) {
    // On failure no notifier or handler is installed, so both signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte;
        (void)!::read(signalPipe[0], &byte, 1);
        window.close();
        QApplication::quit();  // also ends a dialog's loop if one is open
    });
    struct sigaction action {};
    action.sa_handler = onTerminatingSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

void runAfterFirstExposure(QWidget& window, std::function<void()> start) {
    struct Watch final : QObject {
        std::function<void()> start;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Expose && start) {
                watched->removeEventFilter(this);
                // The Watch is the timer's context, so `start` runs from the event loop rather
                // than inside the expose handling.
                QTimer::singleShot(0, this, [this] {
                    auto run = std::move(start);
                    run();
                    deleteLater();
                });
            }
            // Returning false lets the window still receive its Expose event.
            return false;
        }
    };
    window.winId();  // creates the native window, so its first exposure can be watched
    auto* watch = new Watch;
    watch->start = std::move(start);
    window.windowHandle()->installEventFilter(watch);
}

}  // namespace ywf
