#include "platform/qt/modal_return.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QSet>
#include <QTimer>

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
    if (!window_) return;
    QTimer::singleShot(0, window_,
                       [window = window_, focus = focus_] { returnTo(window, focus, true); });
    for (int ms : kRecheckMs) {
        QTimer::singleShot(ms, window_, [window = window_, focus = focus_] {
            if (!window || QApplication::activeModalWidget()) return;
            if (QApplication::activeWindow() == window && window->focusWidget()) return;
            // Only Qt's own idea of the active window is mended here: by now the user may
            // have moved to another program, which must keep the focus.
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
