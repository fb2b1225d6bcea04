#pragma once

#include <QProxyStyle>
#include <functional>

class QAccessibleEvent;
class QAction;
class QMenu;

namespace ywf {

// The menus as a screen reader on Linux expects them.
//
// Disabled items stay reachable with the arrow keys, so that a screen reader announces
// them as unavailable instead of the menu seeming silent (in TXT mode every item of the
// first menu is disabled).
class MenuStyle final : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

// Menu items tell their shortcut in the form "mnemonic;key path;accelerator" with the
// accelerator written as "<Control>p", the form screen readers on Linux read and
// announce; Qt's own menu items give "Ctrl+P" alone, which is not announced. Call once
// after the QApplication exists and before any menu is shown.
void installMenuItemAccessibility();

// "<Control>p" for Ctrl+P; "" for an empty sequence. The first key of the sequence only.
QString acceleratorText(const QKeySequence& sequence);

// A menu reached with Right or Left along the menu bar opens with its first item
// highlighted before a screen reader has taken in the new popup, and the item (with the
// menu's name) goes unheard. Once the menu has been open `settleMs`, and if it still is,
// its highlighted item is told again through `tell` (by default as the accessibility
// focus event); a screen reader keeps quiet about an item it has just read.
void retellHighlightedItem(QMenu* menu, int settleMs,
                           std::function<void(QMenu*, QAction*)> tell = {});

// While a menu is open the window under it keeps out of a screen reader's way. Moving
// along the menu bar closes one popup and opens the next; in between Qt gives the focus
// back to the window's own focus widget and activates the window again, and a screen
// reader then reads that widget and drops the menu's name heard on the way. While a
// menu is shown, focus and activation events of any other widget are held back, and so
// is the focus of the item a menu highlights as it opens until the menu has settled
// (see retellHighlightedItem, which tells it then): told at once, it made Orca skip the
// menu's name on the bar. All other accessibility events go on as before (to the update
// handler installed before, or to the accessibility bridge). The guard is in place only
// while `menu` (or another menu watched so) is open.
void keepFocusInOpenMenus(QMenu* menu);

// Whether the guard above holds `event` back: a focus or activation event of a widget
// under an open menu, or the focus of an item in a menu that has not settled yet.
bool isFocusUnderOpenMenu(QAccessibleEvent* event);

}  // namespace ywf
