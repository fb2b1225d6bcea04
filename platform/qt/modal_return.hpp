#pragma once

#include <QPointer>
#include <QWidget>

namespace ywf {

// Around a modal dialog or message box: remembers the active window and the widget that
// had the keyboard focus when it opened, and gives both back when it closes. Qt can leave
// the main window inactive after a dialog although the window manager gave it the focus
// again; a screen reader then hears nothing more from it. The return is made from the
// event loop once the caller has gone on, and Qt's record is checked again a moment
// later, unless another program has taken the focus meanwhile; none is made while another modal
// window is open or about to open, so a message box that follows a dialog at once is announced
// straight after it. A popup the dialog left open (a completion list) is closed as it ends,
// so that it keeps no hold on the keyboard. GUI thread only.
class ModalReturn {
  public:
    ModalReturn();
    ~ModalReturn();
    ModalReturn(const ModalReturn&) = delete;
    ModalReturn& operator=(const ModalReturn&) = delete;

  private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

// Makes `window` active again with the focus on `focus`, or on the next control of its
// tab chain that can take it when `focus` is gone, hidden or disabled. Does nothing while
// a modal window is open or about to open, or when `window` is hidden. With `askWindowManager` the
// window system is asked to give the window the focus; without, only Qt's own record of the active
// window is set, and only when Qt knows of no active window at all.
void returnTo(QWidget* window, QWidget* focus, bool askWindowManager);

// Starts following which keys are held down in this application; the earlier the better,
// since a key pressed before is not known. GUI thread only; needs a QApplication.
void watchHeldKeys();

// Waits, running the event loop, until no key pressed in this application is still held
// down (for at most `limitMs` milliseconds), and then until a window of this application
// is active again (for at most `settleMs` more): after a dialog closes, the window
// manager gives the focus back a moment later. A window that appears while the key that
// opened it is still down, or just before the focus comes back to the window below it,
// is announced by screen readers only in part: they take the key's release or that
// focus change as the moment the windows changed. GUI thread only; needs a QApplication.
void waitForKeysReleased(int limitMs = 600, int settleMs = 250);

}  // namespace ywf
