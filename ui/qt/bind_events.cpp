#include "ui/qt/bind_events.hpp"

#include <QAbstractButton>
#include <QAction>

#include "events/events.hpp"
#include "ui/qt/main_window.hpp"

namespace ywf {

void bindEvents(MainWindow& window, Tool& tool) {
    const WindowDescription& description = mainWindowDescription();
    for (const ControlDescription& c : description.controls) {
        if (QAbstractButton* button = window.button(c.role)) {
            QObject::connect(button, &QAbstractButton::clicked, &window,
                             [&tool, role = c.role] { onClick(tool, role); });
        }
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
