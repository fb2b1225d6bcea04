#pragma once

#include <QProxyStyle>
#include <functional>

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

}  // namespace ywf
