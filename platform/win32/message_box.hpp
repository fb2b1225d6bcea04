#pragma once

#include "platform/services.hpp"

namespace ywf {

// A standard message box with no owner, task-modal: every window of the tool is disabled
// until it is dismissed, and every screen reader reads it. Kind 48 shows the warning
// icon, kind 64 the information icon. Afterwards the window that was active is activated
// again.
class Win32MessageService final : public MessageService {
  public:
    void showMessage(const std::string& text, MessageKind kind, const std::string& title) override;
    // A task dialog (Common Controls 6) with the warning icon and two buttons named
    // acceptText and cancelText, cancelText the default: Enter or Escape cancels.
    // Without version 6 (no manifest activating it), an OK / Cancel message box with
    // Cancel the default.
    bool confirm(const std::string& text, const std::string& title, const std::string& acceptText,
                 const std::string& cancelText) override;
};

// The flags MessageBoxW gets for a kind: the icon and MB_TASKMODAL.
unsigned messageBoxFlags(MessageKind kind);

}  // namespace ywf
