#include "ui/qt/menu_access.hpp"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace ywf {
namespace {

// Set on a menu from its opening until its highlighted item is told again.
constexpr const char* kSettling = "ywfMenuSettling";

// The menu or menu bar that shows `action`.
QWidget* ownerOf(const QAction* action) {
    for (QObject* o : action->associatedObjects()) {
        if (qobject_cast<QMenu*>(o) || qobject_cast<QMenuBar*>(o)) return static_cast<QWidget*>(o);
    }
    return nullptr;
}

// An item of a menu or of the menu bar, as Qt presents it, with the shortcut in the
// accelerator form.
class MenuItemAccessible final : public QAccessibleObject, public QAccessibleActionInterface {
  public:
    explicit MenuItemAccessible(QAction* action) : QAccessibleObject(action) {}

    QAction* action() const { return static_cast<QAction*>(object()); }
    QWidget* owner() const { return ownerOf(action()); }

    bool isValid() const override { return QAccessibleObject::isValid() && owner(); }
    QWindow* window() const override {
        QWidget* w = owner();
        return w && w->window() ? w->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(owner());
    }
    QAccessibleInterface* child(int index) const override {
        if (index == 0 && action()->menu()) {
            return QAccessible::queryAccessibleInterface(action()->menu());
        }
        return nullptr;
    }
    int childCount() const override { return action()->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && action()->menu() && child->object() == action()->menu() ? 0 : -1;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name: {
                QString name = action()->text();
                name.remove(QLatin1Char('&'));
                return name;
            }
            case QAccessible::Accelerator:
                return action()->shortcut().toString(QKeySequence::NativeText);
            default:
                return {};
        }
    }
    QRect rect() const override {
        QWidget* w = owner();
        QRect r;
        if (auto* bar = qobject_cast<QMenuBar*>(w)) r = bar->actionGeometry(action());
        if (auto* menu = qobject_cast<QMenu*>(w)) r = menu->actionGeometry(action());
        return w ? r.translated(w->mapToGlobal(QPoint(0, 0))) : r;
    }
    QAccessible::Role role() const override {
        return action()->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        QWidget* w = owner();
        if (!w || !w->isVisible() || !action()->isVisible()) s.invisible = true;
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->activeAction() == action()) {
            s.focused = true;
        }
        if (auto* bar = qobject_cast<QMenuBar*>(w); bar && bar->activeAction() == action()) {
            s.focused = true;
        }
        if (!action()->isSeparator()) s.focusable = true;
        if (action()->isSeparator() || !action()->isEnabled()) s.disabled = true;
        if (action()->isCheckable()) s.checkable = true;
        if (action()->isChecked()) s.checked = true;
        if (action()->menu()) s.hasPopup = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface) {
            return static_cast<QAccessibleActionInterface*>(this);
        }
        return nullptr;
    }

    QStringList actionNames() const override {
        if (action()->isSeparator()) return {};
        return {action()->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override {
        if (!action()->isEnabled()) return;
        if (name == pressAction()) {
            action()->trigger();
        } else if (name == showMenuAction()) {
            QMenu* sub = action()->menu();
            if (sub && sub->isVisible()) {
                sub->hide();
            } else if (auto* bar = qobject_cast<QMenuBar*>(owner())) {
                bar->setActiveAction(action());
            } else if (auto* menu = qobject_cast<QMenu*>(owner())) {
                menu->setActiveAction(action());
            }
        }
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name != pressAction()) return {};
        const QString accelerator = acceleratorText(action()->shortcut());
        if (accelerator.isEmpty()) return {};
        // Joined with ';' by the accessibility bridge: no mnemonic, no key path.
        return {QString(), QString(), accelerator};
    }
};

QAccessibleInterface* menuItemFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QAction")) return nullptr;
    auto* action = qobject_cast<QAction*>(object);
    if (!action || !ownerOf(action)) return nullptr;
    return new MenuItemAccessible(action);
}

}  // namespace

int MenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const {
    if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QString acceleratorText(const QKeySequence& sequence) {
    if (sequence.isEmpty()) return {};
    const QKeyCombination combination = sequence[0];
    QString text;
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    if (mods & Qt::ControlModifier) text += QStringLiteral("<Control>");
    if (mods & Qt::ShiftModifier) text += QStringLiteral("<Shift>");
    if (mods & Qt::AltModifier) text += QStringLiteral("<Alt>");
    if (mods & Qt::MetaModifier) text += QStringLiteral("<Super>");
    const QString key = QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    text += key.size() == 1 ? key.toLower() : key;
    return text;
}

void retellHighlightedItem(QMenu* menu, int settleMs, std::function<void(QMenu*, QAction*)> tell) {
    if (!tell) {
        tell = [](QMenu* shown, QAction* item) {
            QAccessibleEvent focus(shown, QAccessible::Focus);
            focus.setChild(int(shown->actions().indexOf(item)));
            QAccessible::updateAccessibility(&focus);
        };
    }
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, settleMs, tell] {
        menu->setProperty(kSettling, true);
        QTimer::singleShot(settleMs, menu, [menu, tell] {
            menu->setProperty(kSettling, QVariant());
            QAction* item = menu->activeAction();
            if (menu->isVisible() && item != nullptr) tell(menu, item);
        });
    });
}

namespace {

// The handler that stood before the guard while a menu is open.
QAccessible::UpdateHandler previousHandler = nullptr;

void toBridge(QAccessibleEvent* event);

void guard(QAccessibleEvent* event) {
    if (isFocusUnderOpenMenu(event)) return;
    if (previousHandler) {
        previousHandler(event);
    } else {
        toBridge(event);
    }
}

// Qt hands an event to the accessibility bridge when no handler is installed: step
// aside for this one event.
void toBridge(QAccessibleEvent* event) {
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&guard);
}

// The guard goes in front of whatever handler is installed, once.
void placeGuard() {
    const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(&guard);
    if (current != &guard) previousHandler = current;
}

// Once no menu is open; a handler installed after the guard is left alone.
void liftGuard() {
    if (qobject_cast<QMenu*>(QApplication::activePopupWidget())) return;
    const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(previousHandler);
    if (current != &guard) {
        QAccessible::installUpdateHandler(current);
    } else {
        previousHandler = nullptr;
    }
}

}  // namespace

bool isFocusUnderOpenMenu(QAccessibleEvent* event) {
    auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (open == nullptr || event == nullptr) return false;
    // The item a menu highlights as it opens is told once the menu has settled, after
    // the menu's own name on the bar; told at once, it made Orca skip the name.
    if (auto* menu = qobject_cast<QMenu*>(event->object());
        menu && event->type() == QAccessible::Focus && menu->property(kSettling).toBool()) {
        return true;
    }
    bool activation = false;
    if (event->type() == QAccessible::StateChanged) {
        // Only a window becoming active again; leaving it is still told.
        const auto* change = static_cast<QAccessibleStateChangeEvent*>(event);
        QAccessibleInterface* iface = event->accessibleInterface();
        activation = change->changedStates().active && iface && iface->state().active;
    }
    if (event->type() != QAccessible::Focus && !activation) return false;
    auto* widget = qobject_cast<QWidget*>(event->object());
    if (widget == nullptr || qobject_cast<QMenu*>(widget) || qobject_cast<QMenuBar*>(widget)) {
        return false;
    }
    // A popup of its own (a menu's tooltip, a list dropping down) keeps its focus.
    return widget->window()->windowType() != Qt::Popup;
}

void keepFocusInOpenMenus(QMenu* menu) {
    QObject::connect(menu, &QMenu::aboutToShow, menu, [] { placeGuard(); });
    // Along the bar the next menu opens before the queued check runs: the guard stays.
    // The check is the application's, so that it runs even when the menu is gone by then.
    QObject::connect(menu, &QMenu::aboutToHide, menu,
                     [] { QTimer::singleShot(0, qApp, [] { liftGuard(); }); });
}

void installMenuItemAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(menuItemFactory);
}

}  // namespace ywf
