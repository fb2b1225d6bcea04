#pragma once

#include <QProxyStyle>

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

}  // namespace ywf
