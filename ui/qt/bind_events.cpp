#include "ui/qt/bind_events.hpp"

#include <QAbstractButton>
#include <QAction>

#include "events/events.hpp"
#include "ui/qt/main_window.hpp"

namespace ywf {

void bindEvents(MainWindow& window, Tool& tool) {
    const WindowDescription& description = mainWindowDescription();
    for (const ControlDescription& c : description.controls) {
        QAbstractButton* button = window.button(c.role);
        if (!button) continue;
        if (c.kind == ControlKind::pushButton) {
            QObject::connect(button, &QAbstractButton::clicked, &window,
                             [&tool, role = c.role] { onClick(tool, role); });
            continue;
        }
        // The mode and the equal-parts choice follow the checked state, whatever changed
        // it: a click, a key, or an accessibility action (Toggle changes the state without
        // a click). The handler runs once per change made by the user; a radio button's
        // handler when it becomes checked.
        const bool radio = c.kind == ControlKind::radioButton;
        QObject::connect(button, &QAbstractButton::toggled, &window,
                         [&tool, &window, radio, role = c.role](bool checked) {
                             if (window.isSettingChecked() || (radio && !checked)) return;
                             onClick(tool, role);
                         });
    }
    for (const MenuDescription& menu : description.menus) {
        for (const MenuItemDescription& item : menu.items) {
            QObject::connect(window.action(item.role), &QAction::triggered, &window,
                             [&tool, role = item.role] { onMenuItem(tool, role); });
        }
    }
    for (const LabelDescription& label : description.labels) {
        window.feedbackLabel(label.role)
            .setHandler([&tool, role = label.role](std::int32_t p1, std::int32_t p2) {
                onFeedback(tool, role, p1, p2);
            });
    }
    window.setWillBeDestroyedHandler([&tool] { onWindowWillBeDestroyed(tool); });
}

}  // namespace ywf
