#include "platform/qt/modal_return.hpp"

#include <xcb/xcb.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QSet>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <memory>

namespace ywf {
namespace {

// Pauses after which the return is checked again: the window manager's own focus change
// may reach Qt only after the dialog's window is gone.
constexpr int kRecheckMs[] = {120, 400};

// How many message boxes are about to open (waiting for a key to come up). Meanwhile no
// window is given back: it would only be announced and left again at once.
int opening = 0;

// The keys of this application that are down, by native scan code. A key released while
// another application had the focus never reports its release here, so the set is cleared
// whenever the application loses the focus.
class HeldKeys final : public QObject {
  public:
    static HeldKeys& instance() {
        static HeldKeys* keys = [] {
            auto* k = new HeldKeys;
            k->setParent(qApp);
            qApp->installEventFilter(k);
            return k;
        }();
        return *keys;
    }
    bool any() const { return !held_.isEmpty(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                if (!key->isAutoRepeat()) held_.insert(code(key));
                break;
            }
            case QEvent::KeyRelease: {
                auto* key = static_cast<QKeyEvent*>(event);
                if (!key->isAutoRepeat()) held_.remove(code(key));
                break;
            }
            case QEvent::ApplicationStateChange:
                if (qApp->applicationState() != Qt::ApplicationActive) held_.clear();
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    static quint32 code(const QKeyEvent* key) {
        return key->nativeScanCode() != 0 ? key->nativeScanCode() : quint32(key->key());
    }
    QSet<quint32> held_;
};

QWidget* nextFocusable(QWidget* window, QWidget* from) {
    QWidget* w = from ? from : window;
    for (int guard = 0; guard < 1000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == from || w == window) break;
        if (w->window() == window && w->isEnabled() && w->isVisible() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            return w;
        }
    }
    return nullptr;
}

// Whether another program holds the keyboard focus, whatever Qt has recorded. Only X11
// tells; elsewhere no client can take the focus from another anyway. No focus, the root
// window, or one of the tool's own windows: nobody else holds it.
bool focusHeldElsewhere() {
    if (QGuiApplication::focusWindow() != nullptr) return false;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) return false;
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
        &std::free);
    if (reply == nullptr || reply->focus == XCB_NONE ||
        reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT) {
        return false;
    }
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0;
         xcb_screen_next(&it)) {
        if (it.data->root == reply->focus) return false;
    }
    for (QWindow* own : QGuiApplication::allWindows()) {
        if (own->handle() != nullptr && static_cast<xcb_window_t>(own->winId()) == reply->focus) {
            return false;
        }
    }
    return true;
}

// Closes a popup that the dialog opened and left open. Qt's file dialog does: when Return
// in its name box's completion list accepts the dialog, the list stays open, and with it
// its grab of the keyboard, until the dialog is destroyed. The dialog's teardown and what
// the caller does next can take a while on a busy machine; keys typed meanwhile went to
// the hidden list and were lost (Tab and Space right after a file was chosen, say).
void closeLeftoverPopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup) return;  // refused to close
    }
}

}  // namespace

void returnTo(QWidget* window, QWidget* focus, bool askWindowManager) {
    if (!window || !window->isVisible() || QApplication::activeModalWidget() || opening > 0) {
        return;
    }
    if (QApplication::activeWindow() != window) {
        if (askWindowManager) window->activateWindow();
        // The window manager has usually given the window the focus already; Qt only
        // missed it. Without this, Qt waits for a focus change that never comes.
        if (!QApplication::activeWindow()) QApplication::setActiveWindow(window);
    }
    if (QApplication::activeWindow() != window) return;
    QWidget* target = focus;
    if (!target || target->window() != window || !target->isEnabled() || !target->isVisible()) {
        target = nextFocusable(window, focus && focus->window() == window ? focus : nullptr);
    }
    if (target && !target->hasFocus()) target->setFocus(Qt::ActiveWindowFocusReason);
}

void watchHeldKeys() {
    HeldKeys::instance();
}

ModalReturn::ModalReturn() {
    watchHeldKeys();
    QWidget* window = QApplication::activeWindow();
    if (!window) {
        // Nothing is active (a dialog right after another): the last main window shown.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !w->isModal() && w->isWindow() && w->windowType() == Qt::Window) {
                window = w;
            }
        }
    }
    window_ = window;
    QWidget* focus = QApplication::focusWidget();
    focus_ =
        focus && focus->window() == window ? focus : (window ? window->focusWidget() : nullptr);
}

// From the event loop, once the handler that opened the dialog has gone on: when it opens
// a message box straight away, the window is given back only after that box.
ModalReturn::~ModalReturn() {
    closeLeftoverPopups();
    if (!window_) return;
    QTimer::singleShot(0, window_,
                       [window = window_, focus = focus_] { returnTo(window, focus, true); });
    for (int ms : kRecheckMs) {
        QTimer::singleShot(ms, window_, [window = window_, focus = focus_] {
            if (!window || QApplication::activeModalWidget()) return;
            if (QApplication::activeWindow() == window && window->focusWidget()) return;
            // Only Qt's own idea of the active window is mended here, and only while the
            // system's focus is really on the window: by now the user may have moved to
            // another program, which must keep the focus (making the window active in Qt
            // would ask for the focus back).
            if (focusHeldElsewhere()) return;
            returnTo(window, focus, false);
        });
    }
}

void waitForKeysReleased(int limitMs, int settleMs) {
    HeldKeys& keys = HeldKeys::instance();
    if (!keys.any() && QApplication::activeWindow()) return;
    const QScopedValueRollback<int> waiting(opening, opening + 1);
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer released;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (keys.any() && clock.elapsed() < limitMs) return;
        if (!released.isValid()) released.start();
        if (QApplication::activeWindow() || released.elapsed() >= settleMs) loop.quit();
    });
    poll.start(10);
    loop.exec();
}

}  // namespace ywf
