/*
 * Connects the Win32 window's callbacks to the shared event functions. Each lambda holds the tool
 * by reference, so the tool must outlive every event the window can still raise. tellWhenNoHotkeys
 * reads the four hotkey slots, where zero counts as a hotkey that was not registered.
 */
#include "ui/win32/bind_events.hpp"

#include "core/texts.hpp"
#include "events/events.hpp"
#include "ui/win32/main_window.hpp"

namespace ywf {

void bindEvents(Win32MainWindow& window, Tool& tool) {
    window.onClick = [&tool](Control control) { ywf::onClick(tool, control); };
    window.onMenuItem = [&tool](MenuItem item) { ywf::onMenuItem(tool, item); };
    window.onClose = [&tool] { onWindowWillBeDestroyed(tool); };
    // Each label's handler captures its own role by value, so one label's feedback never reaches
    // another label's event.
    for (const LabelDescription& label : mainWindowDescription().labels) {
        window.feedbackLabel(label.role)
            .setHandler([&tool, role = label.role](std::int32_t p1, std::int32_t p2) {
                onFeedback(tool, role, p1, p2);
            });
    }
}

void tellWhenNoHotkeys(Tool& tool) {
    const auto& slots = tool.state.workSlots;
    if (slots[Slot::hotkeyBack] != 0 || slots[Slot::hotkeyForward] != 0 ||
        slots[Slot::hotkeyMarkStart] != 0 || slots[Slot::hotkeyMarkEnd] != 0) {
        return;
    }
    tool.platform.messages.showMessage(kNoHotkeys, MessageKind::warning, texts::warningTitle);
}

}  // namespace ywf
