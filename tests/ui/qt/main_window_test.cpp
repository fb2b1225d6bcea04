// The real main window under Qt's offscreen platform: its description, keyboard
// behaviour, menu, colours and accessibility.

#include "ui/qt/main_window.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/window_description.hpp"
#include "support/qt_text.hpp"
#include "ui/qt/menu_access.hpp"

namespace ywf {
namespace {

using test::qs;

// Every expected caption, geometry, name, shortcut and the tab order come from the
// window's one description; what a kind of control becomes in Qt is this test's own.
const char* qtClassOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::edit:
            return "QLineEdit";
        case ControlKind::checkBox:
            return "QCheckBox";
        case ControlKind::radioButton:
            return "QRadioButton";
        case ControlKind::pushButton:
            return "QPushButton";
    }
    return "";
}

QAccessible::Role accessibleRoleOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::edit:
            return QAccessible::EditableText;
        case ControlKind::checkBox:
            return QAccessible::CheckBox;
        case ControlKind::radioButton:
            return QAccessible::RadioButton;
        case ControlKind::pushButton:
            return QAccessible::Button;
    }
    return QAccessible::NoRole;
}

QRect toQRect(const Rect& r) {
    return {r.left, r.top, r.width, r.height};
}

// The Qt key of a described Ctrl+letter shortcut.
Qt::Key keyOf(MenuItem item) {
    return Qt::Key(Qt::Key_A + (describe(item).shortcut.key - 'A'));
}

std::vector<const ControlDescription*> controlsOfKind(ControlKind kind) {
    std::vector<const ControlDescription*> found;
    for (const ControlDescription& d : mainWindowDescription().controls) {
        if (d.kind == kind) found.push_back(&d);
    }
    return found;
}

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { window = std::make_unique<MainWindow>(); }

    // Shows the window and makes it the active one, so keys and shortcuts reach it.
    void showActive() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QWidget* named(const char* name) const { return window->findChild<QWidget*>(qs(name)); }
    QWidget* control(Control c) const { return window->control(c); }
    QString focusName() const {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName() : QStringLiteral("(none)");
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, ControlsHaveTheirKindCaptionGeometryAndStartState) {
    showActive();
    ASSERT_EQ(mainWindowDescription().controls.size(), std::size_t(kControlCount));
    for (const ControlDescription& d : mainWindowDescription().controls) {
        SCOPED_TRACE(d.objectName);
        QWidget* w = named(d.objectName);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w, control(d.role));
        EXPECT_TRUE(w->inherits(qtClassOf(d.kind)));
        EXPECT_EQ(w->geometry(), toQRect(d.geometry));  // client coordinates, below the menu bar
        EXPECT_EQ(w->parentWidget(), window->centralWidget());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isEnabled());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_EQ(b->text(), qs(d.caption));
            EXPECT_EQ(b->isChecked(), d.checked);
        } else {
            EXPECT_EQ(static_cast<QLineEdit*>(w)->text(), QString());
        }
    }
    // The radio buttons form one automatic group; the check box flips itself.
    EXPECT_TRUE(static_cast<QRadioButton*>(control(Control::mp3Radio))->autoExclusive());
    EXPECT_TRUE(static_cast<QCheckBox*>(control(Control::equalPartsBox))->isCheckable());
    // The edit box starts with the focus.
    EXPECT_EQ(QApplication::focusWidget(), control(Control::numberEdit));
}

TEST_F(MainWindowTest, HiddenLabelsAreEventSinksOutsideTheWidgetTree) {
    for (const LabelDescription& d : mainWindowDescription().labels) {
        SCOPED_TRACE(d.objectName);
        QObject* label = window->findChild<QObject*>(qs(d.objectName));
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->isWidgetType());  // never shown, never focused
        EXPECT_EQ(label, &window->feedbackLabel(d.role));
    }
    EXPECT_EQ(static_cast<FeedbackSink*>(&window->feedbackLabel(Label::position)),
              &window->positionLabel());
    EXPECT_EQ(static_cast<FeedbackSink*>(&window->feedbackLabel(Label::hotkey)),
              &window->hotkeyLabel());
}

TEST_F(MainWindowTest, WindowIsFixedCentredAndCaptioned) {
    showActive();
    const WindowDescription& described = mainWindowDescription();
    EXPECT_EQ(window->windowTitle(), qs(described.caption));
    // No window manager frames the window here, so the window itself is the outer size.
    const QSize outer(described.outerWidth, described.outerHeight);
    EXPECT_EQ(window->frameGeometry().size(), outer);
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    const QRect screen = window->screen()->geometry();
    EXPECT_EQ(window->frameGeometry().topLeft(),
              QPoint(screen.x() + (screen.width() - outer.width()) / 2,
                     screen.y() + (screen.height() - outer.height()) / 2));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowStaysOnTopHint);
    // The controls fit in the client area below the menu bar.
    for (const ControlDescription& d : described.controls) {
        SCOPED_TRACE(d.objectName);
        EXPECT_TRUE(window->centralWidget()->rect().contains(toQRect(d.geometry)));
    }
}

TEST_F(MainWindowTest, MenuBarHoldsTheItemsAsStoredWithTheirShortcuts) {
    const auto& menus = mainWindowDescription().menus;
    const QList<QAction*> bar = window->menuBar()->actions();
    ASSERT_EQ(bar.size(), qsizetype(menus.size()));
    ASSERT_EQ(window->menus().size(), menus.size());
    QList<QAction*> all = bar;
    int described = 0;
    for (std::size_t m = 0; m < menus.size(); ++m) {
        SCOPED_TRACE(menus[m].caption);
        EXPECT_EQ(bar[qsizetype(m)]->text(), qs(menus[m].caption));
        EXPECT_EQ(bar[qsizetype(m)]->menu(), window->menus()[m]);
        const QList<QAction*> items = window->menus()[m]->actions();
        ASSERT_EQ(items.size(), qsizetype(menus[m].items.size()));
        for (std::size_t i = 0; i < menus[m].items.size(); ++i) {
            const MenuItemDescription& d = menus[m].items[i];
            QAction* a = items[qsizetype(i)];
            SCOPED_TRACE(d.caption);
            EXPECT_EQ(a, window->action(d.role));
            EXPECT_EQ(a->text(), qs(d.caption));
            EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText),
                      qs(shortcutText(d.shortcut)));
            EXPECT_TRUE(a->isEnabled());
            EXPECT_TRUE(a->isVisible());
            EXPECT_FALSE(a->isChecked());
            all << a;
            ++described;
        }
    }
    EXPECT_EQ(described, kMenuItemCount);  // every item that runs a handler is in the menu
    // The playback items lead the first menu, in their order.
    const QList<QAction*> first = window->menus()[0]->actions();
    for (std::size_t i = 0; i < std::size(kPlaybackItems); ++i) {
        EXPECT_EQ(first[qsizetype(i)], window->action(kPlaybackItems[i]));
    }
    for (QAction* a : all) {
        EXPECT_FALSE(a->text().contains(QLatin1Char('&'))) << a->text().toStdString();
    }
}

TEST_F(MainWindowTest, TabWalksTheStopsInOrderWrapsAndSkipsDisabled) {
    showActive();
    std::vector<const char*> order;  // the description lists the controls in tab order
    for (const ControlDescription& d : mainWindowDescription().controls) {
        order.push_back(d.objectName);
    }
    ASSERT_EQ(focusName(), qs(order[0]));
    for (std::size_t i = 1; i <= order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(focusName(), qs(order[i % order.size()])) << "after Tab " << i;
    }
    for (std::size_t i = order.size(); i > 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focusName(), qs(order[i - 1])) << "after Shift+Tab";
    }

    // As after a file is loaded: the mode and equal-parts controls are skipped.
    window->setControlEnabled(Control::mp3Radio, false);
    window->setControlEnabled(Control::txtRadio, false);
    window->setControlEnabled(Control::equalPartsBox, false);
    control(Control::numberEdit)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), control(Control::openButton));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), control(Control::numberEdit));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), control(Control::contactButton));
}

TEST_F(MainWindowTest, ArrowKeysMoveTheRadioChoiceWithFocusAndClick) {
    showActive();
    auto* radio1 = static_cast<QRadioButton*>(control(Control::mp3Radio));
    auto* radio2 = static_cast<QRadioButton*>(control(Control::txtRadio));
    QSignalSpy clicks1(radio1, &QAbstractButton::clicked);
    QSignalSpy clicks2(radio2, &QAbstractButton::clicked);

    struct Row {
        Qt::Key key;
        QRadioButton* from;
        QRadioButton* to;
    };
    const Row rows[] = {
        {Qt::Key_Down, radio1, radio2},  {Qt::Key_Right, radio2, radio1},  // forward, wrapping
        {Qt::Key_Right, radio1, radio2}, {Qt::Key_Left, radio2, radio1},   // backward, wrapping
        {Qt::Key_Left, radio1, radio2},  {Qt::Key_Up, radio2, radio1},
    };
    int expected1 = 0, expected2 = 0;
    for (const Row& row : rows) {
        const std::unique_ptr<char[]> keyName(QTest::toString(row.key));  // ours to free
        SCOPED_TRACE(keyName.get());
        row.from->setFocus();
        QTest::keyClick(row.from, row.key);
        EXPECT_TRUE(row.to->hasFocus());
        EXPECT_TRUE(row.to->isChecked());
        EXPECT_FALSE(row.from->isChecked());
        (row.to == radio1 ? expected1 : expected2)++;
        EXPECT_EQ(clicks1.count(), expected1);
        EXPECT_EQ(clicks2.count(), expected2);
    }
}

TEST_F(MainWindowTest, SetCheckedSetsEachButtonExplicitly) {
    window->setChecked(Control::txtRadio, true);
    EXPECT_TRUE(window->isChecked(Control::txtRadio));
    EXPECT_FALSE(window->isChecked(Control::mp3Radio));
    // Unchecking the checked button of the group works, as the mode handlers expect.
    window->setChecked(Control::txtRadio, false);
    EXPECT_FALSE(window->isChecked(Control::txtRadio));
    window->setChecked(Control::mp3Radio, true);
    EXPECT_TRUE(window->isChecked(Control::mp3Radio));
    EXPECT_TRUE(static_cast<QRadioButton*>(control(Control::txtRadio))->autoExclusive());

    window->setChecked(Control::equalPartsBox, true);
    EXPECT_TRUE(window->isChecked(Control::equalPartsBox));
    window->setChecked(Control::equalPartsBox, false);
    EXPECT_FALSE(window->isChecked(Control::equalPartsBox));
}

TEST_F(MainWindowTest, MenuShortcutsSelectEnabledItemsOnlyEvenFromTheEditBox) {
    showActive();
    auto* edit = static_cast<QLineEdit*>(control(Control::numberEdit));
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    std::vector<Qt::Key> keys;
    for (MenuItem item : kPlaybackItems) {
        spies.push_back(std::make_unique<QSignalSpy>(window->action(item), &QAction::triggered));
        keys.push_back(keyOf(item));
    }
    const int n = int(keys.size());

    for (QWidget* focus : {control(Control::cutButton), static_cast<QWidget*>(edit)}) {
        SCOPED_TRACE(focus->objectName().toStdString());
        for (auto& spy : spies) spy->clear();
        edit->setText(QStringLiteral("123"));
        edit->setCursorPosition(0);
        focus->setFocus();

        // MP3 mode: each shortcut selects its item once.
        for (int i = 0; i < n; ++i) {
            QTest::keyClick(focus, keys[std::size_t(i)], Qt::ControlModifier);
            for (int j = 0; j < n; ++j) EXPECT_EQ(spies[std::size_t(j)]->count(), j <= i ? 1 : 0);
        }
        // TXT mode: the items are disabled and their shortcuts do nothing at all.
        for (MenuItem item : kPlaybackItems) window->setMenuItemEnabled(item, false);
        for (Qt::Key key : keys) QTest::keyClick(focus, key, Qt::ControlModifier);
        for (auto& spy : spies) EXPECT_EQ(spy->count(), 1);
        EXPECT_EQ(edit->text(), QStringLiteral("123"));  // Ctrl+K did not delete
        for (MenuItem item : kPlaybackItems) window->setMenuItemEnabled(item, true);
    }
}

TEST_F(MainWindowTest, EditBoxDropsTypedPrintablesButKeepsPastedText) {
    showActive();
    auto* edit = static_cast<QLineEdit*>(control(Control::numberEdit));
    edit->setFocus();

    QTest::keyClicks(edit, QStringLiteral("a.x +"));
    QTest::keyClick(edit, Qt::Key_Period);
    EXPECT_EQ(edit->text(), QString());
    QTest::keyClick(edit, Qt::Key_Minus);
    QTest::keyClick(edit, Qt::Key_1);
    QTest::keyClick(edit, Qt::Key_2);
    EXPECT_EQ(edit->text(), QStringLiteral("-12"));
    QTest::keyClicks(edit, QStringLiteral("3b"));
    EXPECT_EQ(edit->text(), QStringLiteral("-123"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("-12"));

    // Full-width digits typed through an input method are dropped like any other
    // character; ASCII digits in the same commit are kept.
    QInputMethodEvent commit;
    commit.setCommitString(qs("4５x"));
    QApplication::sendEvent(edit, &commit);
    EXPECT_EQ(edit->text(), QStringLiteral("-124"));

    // Pasting is not typing: the clipboard's text goes in as it is.
    edit->clear();
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    // Leaving the box does not reformat it, and hides its selection.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(MainWindowTest, EscapeDoesNotCloseAndEnterPressesNoButton) {
    showActive();
    int closes = 0;
    window->setWillBeDestroyedHandler([&] { ++closes; });
    const auto buttons = controlsOfKind(ControlKind::pushButton);
    ASSERT_FALSE(buttons.empty());
    for (const ControlDescription* d : buttons) {
        SCOPED_TRACE(d->objectName);
        auto* b = static_cast<QPushButton*>(control(d->role));
        EXPECT_FALSE(b->autoDefault());
        EXPECT_FALSE(b->isDefault());
        QSignalSpy clicks(b, &QAbstractButton::clicked);
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Return);
        QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(b, Qt::Key_Escape);
        EXPECT_EQ(clicks.count(), 0);
        EXPECT_TRUE(b->hasFocus());
        QTest::keyClick(b, Qt::Key_Space);  // Space presses the focused button
        EXPECT_EQ(clicks.count(), 1);
    }
    control(Control::numberEdit)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), control(Control::numberEdit));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(closes, 0);

    // Closing runs the will-be-destroyed event exactly once.
    window->close();
    window->close();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, OnlyTheWindowSurfaceTakesTheBackgroundColour) {
    const QColor buttonFace = QGuiApplication::palette().color(QPalette::Button);
    QWidget* client = window->centralWidget();
    EXPECT_EQ(window->backgroundColour(), kDefaultColour);
    EXPECT_EQ(client->palette().color(QPalette::Window), buttonFace);

    struct Row {
        std::uint32_t value;
        QColor colour;
    };
    const Row rows[] = {
        {0x00FFA8FF, QColor(255, 168, 255)}, {0x0000E080, QColor(128, 224, 0)},
        {0x0000D8D8, QColor(216, 216, 0)},   {0x00FF0090, QColor(144, 0, 255)},
        {0x00ECECEC, QColor(236, 236, 236)}, {0x00FF8800, QColor(0, 136, 255)},
        {kDefaultColour, buttonFace},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        window->setBackgroundColour(row.value);
        EXPECT_EQ(window->backgroundColour(), row.value);
        EXPECT_TRUE(client->autoFillBackground());
        EXPECT_EQ(client->palette().color(QPalette::Window), row.colour);
        for (Control c : {Control::mp3Radio, Control::txtRadio, Control::equalPartsBox}) {
            QWidget* w = control(c);
            EXPECT_TRUE(w->autoFillBackground()) << describe(c).objectName;
            EXPECT_EQ(w->palette().color(QPalette::Window), buttonFace) << describe(c).objectName;
        }
        QWidget* edit = control(Control::numberEdit);
        EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::white));
        EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::black));
        EXPECT_EQ(window->menuBar()->palette().color(QPalette::Window),
                  window->palette().color(QPalette::Window));
    }
}

// Every object below `iface` in the accessibility tree.
void collect(QAccessibleInterface* iface, std::vector<QAccessibleInterface*>& out) {
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (!child) continue;
        out.push_back(child);
        collect(child, out);
    }
}

TEST_F(MainWindowTest, ControlsAreNamedForAssistiveTechnology) {
    showActive();
    for (const ControlDescription& d : mainWindowDescription().controls) {
        SCOPED_TRACE(d.objectName);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control(d.role));
        ASSERT_NE(iface, nullptr);
        EXPECT_FALSE(std::string(d.accessibleName).empty());
        EXPECT_EQ(iface->text(QAccessible::Name), qs(d.accessibleName));
        EXPECT_EQ(iface->role(), accessibleRoleOf(d.kind));
        EXPECT_TRUE(iface->state().focusable);
    }
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window.get());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->text(QAccessible::Name), qs(mainWindowDescription().caption));

    // The hidden labels appear nowhere in the tree; the menu items carry their captions
    // and shortcuts.
    std::vector<QAccessibleInterface*> all;
    collect(top, all);
    for (QAccessibleInterface* iface : all) {
        if (QObject* o = iface->object()) {
            for (const LabelDescription& d : mainWindowDescription().labels) {
                EXPECT_NE(o->objectName(), qs(d.objectName));
            }
        }
    }
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(window->menus()[0]);
    ASSERT_NE(menu, nullptr);
    const auto& fileItems = mainWindowDescription().menus[0].items;
    ASSERT_EQ(menu->childCount(), int(fileItems.size()));
    for (std::size_t i = 0; i < fileItems.size(); ++i) {
        QAccessibleInterface* item = menu->child(int(i));
        EXPECT_EQ(item->text(QAccessible::Name), qs(fileItems[i].caption));
        EXPECT_EQ(item->text(QAccessible::Accelerator), qs(shortcutText(fileItems[i].shortcut)));
    }
}

// The menus as a screen reader on Linux reads them: each menu named by its caption, the
// shortcuts given in the accelerator form, disabled items reachable by the arrow keys,
// and F10 opening the first menu.
TEST_F(MainWindowTest, MenusSpeakToScreenReaders) {
    showActive();
    const WindowDescription& d = mainWindowDescription();
    for (std::size_t m = 0; m < d.menus.size(); ++m) {
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(window->menus()[m]);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->text(QAccessible::Name), qs(d.menus[m].caption));
        for (std::size_t i = 0; i < d.menus[m].items.size(); ++i) {
            const MenuItemDescription& item = d.menus[m].items[i];
            SCOPED_TRACE(item.caption);
            QAccessibleInterface* entry = menu->child(int(i));
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->text(QAccessible::Name), qs(item.caption));
            QAccessibleActionInterface* actions = entry->actionInterface();
            ASSERT_NE(actions, nullptr);
            const QStringList bindings =
                actions->keyBindingsForAction(QAccessibleActionInterface::pressAction());
            if (item.shortcut.key == 0) {
                EXPECT_TRUE(bindings.isEmpty());
            } else {
                const QString accelerator =
                    QStringLiteral("<Control>") + QChar(QLatin1Char(item.shortcut.key)).toLower();
                EXPECT_EQ(bindings, (QStringList{QString(), QString(), accelerator}));
            }
        }
    }
    EXPECT_EQ(acceleratorText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5)),
              QStringLiteral("<Control><Shift>F5"));
    EXPECT_EQ(acceleratorText(QKeySequence()), QString());

    // TXT mode: every item of the first menu disabled, yet Down reaches the first one.
    for (MenuItem item : kPlaybackItems) window->setMenuItemEnabled(item, false);
    QTest::keyClick(window.get(), Qt::Key_F10);
    QMenu* file = window->menus()[0];
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }));
    QTest::keyClick(file, Qt::Key_Down);
    EXPECT_EQ(file->activeAction(), window->action(MenuItem::play));
    QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(file)->child(0);
    EXPECT_TRUE(entry->state().disabled);
    EXPECT_TRUE(entry->state().focused);
    QTest::keyClick(file, Qt::Key_Return);  // a disabled item does nothing
    QTest::keyClick(file, Qt::Key_Escape);
}

// Right along the bar opens the next menu with its first item highlighted; once the menu
// has settled the item is told again, so that a screen reader that missed it (and the
// menu's name with it) hears it. A menu closed before then is not told about, nor one
// opened with nothing highlighted.
TEST(RetellHighlightedItem, TellsTheItemOfAMenuReachedAlongTheBarOnceSettled) {
    QMainWindow window;
    QMenu* first = window.menuBar()->addMenu(QStringLiteral("first"));
    first->addAction(QStringLiteral("a"));
    QMenu* second = window.menuBar()->addMenu(QStringLiteral("second"));
    QAction* b = second->addAction(QStringLiteral("b"));
    second->addAction(QStringLiteral("c"));
    std::vector<std::pair<QMenu*, QAction*>> told;
    for (QMenu* menu : {first, second}) {
        retellHighlightedItem(menu, 50, [&](QMenu* m, QAction* a) { told.emplace_back(m, a); });
    }
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    window.menuBar()->setActiveAction(first->menuAction());  // as F10 does: nothing highlighted
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->isVisible(); }));
    QTest::qWait(150);
    EXPECT_TRUE(told.empty());
    QTest::keyClick(first, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->isVisible(); }));
    EXPECT_EQ(second->activeAction(), b);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !told.empty(); }));
    EXPECT_EQ(told, (std::vector<std::pair<QMenu*, QAction*>>{{second, b}}));

    QTest::keyClick(second, Qt::Key_Left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->isVisible(); }));
    QTest::keyClick(first, Qt::Key_Escape);  // closed before it settled
    QTest::qWait(150);
    EXPECT_EQ(told.size(), 1u);
}

// Events a handler installed before the menus opened still receives.
std::vector<std::pair<QObject*, QAccessible::Event>> passedOn;
void recordPassedOn(QAccessibleEvent* event) {
    passedOn.emplace_back(event->object(), event->type());
}

// While a menu is open, a focus or re-activation event of the window under it is held
// back (moving along the bar gave the focus back to the window's edit box between two
// popups); the menus, the bar and leaving the window are still told. The item a menu
// highlights as it opens is held until the menu has settled, so that the menu's name on
// the bar comes first. Once the menus close, everything goes through again and the
// handler that stood before is back in place.
TEST(KeepFocusInOpenMenus, HoldsBackTheWindowsFocusWhileAMenuIsOpen) {
    QMainWindow window;
    auto* edit = new QLineEdit(&window);
    window.setCentralWidget(edit);
    QMenu* first = window.menuBar()->addMenu(QStringLiteral("first"));
    first->addAction(QStringLiteral("a"));
    QMenu* second = window.menuBar()->addMenu(QStringLiteral("second"));
    second->addAction(QStringLiteral("b"));
    for (QMenu* menu : {first, second}) {
        retellHighlightedItem(menu, 100, [](QMenu*, QAction*) {});
        keepFocusInOpenMenus(menu);
    }
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();

    QAccessibleEvent editFocus(edit, QAccessible::Focus);
    QAccessibleEvent barFocus(window.menuBar(), QAccessible::Focus);
    barFocus.setChild(1);
    QAccessibleEvent secondItemFocus(second, QAccessible::Focus);
    secondItemFocus.setChild(0);
    QAccessible::State active;
    active.active = true;
    QAccessibleStateChangeEvent windowActive(&window, active);
    QAccessibleEvent editText(edit, QAccessible::NameChanged);
    EXPECT_FALSE(isFocusUnderOpenMenu(&editFocus));  // no menu open

    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(&recordPassedOn);
    window.menuBar()->setActiveAction(first->menuAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->isVisible(); }));
    QTest::keyClick(first, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->isVisible(); }));
    EXPECT_TRUE(isFocusUnderOpenMenu(&editFocus));
    EXPECT_TRUE(isFocusUnderOpenMenu(&secondItemFocus));  // not settled yet
    EXPECT_FALSE(isFocusUnderOpenMenu(&barFocus));
    EXPECT_FALSE(isFocusUnderOpenMenu(&editText));
    EXPECT_EQ(isFocusUnderOpenMenu(&windowActive), window.isActiveWindow());

    // The guard stands in front of the handler installed before and passes the rest on.
    const QAccessible::UpdateHandler guard = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(guard);
    ASSERT_NE(guard, &recordPassedOn);
    passedOn.clear();
    guard(&editFocus);
    guard(&barFocus);
    guard(&editText);
    EXPECT_EQ(passedOn,
              (std::vector<std::pair<QObject*, QAccessible::Event>>{
                  {window.menuBar(), QAccessible::Focus}, {edit, QAccessible::NameChanged}}));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !isFocusUnderOpenMenu(&secondItemFocus); }));
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(isFocusUnderOpenMenu(&editFocus));

    QTest::keyClick(second, Qt::Key_Escape);
    if (window.menuBar()->activeAction()) QTest::keyClick(window.menuBar(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second->isVisible(); }));
    QTest::qWait(50);
    EXPECT_FALSE(isFocusUnderOpenMenu(&editFocus));
    EXPECT_EQ(QAccessible::installUpdateHandler(before), &recordPassedOn);
}

}  // namespace
}  // namespace ywf

namespace ywf {
namespace {

// The third menu, as the description gives it: its items in order with their shortcuts,
// the suspend item checkable and unticked; no two items share a shortcut and none takes
// a key of the number box's editing. The status line sits in the frame below the buttons,
// outside the tab order, and holds the last report.
TEST_F(MainWindowTest, ReportMenuAndStatusLineFollowTheDescription) {
    const WindowDescription& d = mainWindowDescription();
    ASSERT_EQ(window->menus().size(), d.menus.size());
    ASSERT_EQ(d.menus.size(), 3u);
    const MenuDescription& reports = d.menus[2];
    EXPECT_EQ(window->menus()[2]->title(), qs(reports.caption));
    const QList<QAction*> items = window->menus()[2]->actions();
    ASSERT_EQ(items.size(), qsizetype(reports.items.size()));
    for (std::size_t i = 0; i < reports.items.size(); ++i) {
        const MenuItemDescription& item = reports.items[i];
        SCOPED_TRACE(item.caption);
        EXPECT_EQ(items[qsizetype(i)], window->action(item.role));
        EXPECT_EQ(items[qsizetype(i)]->text(), qs(item.caption));
        EXPECT_EQ(items[qsizetype(i)]->shortcut().toString(QKeySequence::PortableText),
                  QString::fromStdString(shortcutText(item.shortcut)));
        EXPECT_EQ(items[qsizetype(i)]->isCheckable(), item.checkable);
        EXPECT_FALSE(items[qsizetype(i)]->isChecked());
    }
    std::string used;
    for (const MenuDescription& menu : d.menus) {
        for (const MenuItemDescription& item : menu.items) {
            if (item.shortcut.key == 0) continue;
            EXPECT_EQ(used.find(item.shortcut.key), std::string::npos) << item.caption;
            // The first menus' keys stay as they were (Ctrl+K among them).
            if (&menu == &reports) {
                EXPECT_EQ(std::string("ACVXZYDEHKU").find(item.shortcut.key), std::string::npos)
                    << item.caption;
            }
            used += item.shortcut.key;
        }
    }
    window->setMenuItemChecked(MenuItem::suspendHotkeys, true);
    EXPECT_TRUE(window->action(MenuItem::suspendHotkeys)->isChecked());
    window->setMenuItemChecked(MenuItem::suspendHotkeys, false);
    EXPECT_FALSE(window->action(MenuItem::suspendHotkeys)->isChecked());

    showActive();
    QLabel* status = window->statusLine();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->objectName(), qs(d.statusLineName));
    EXPECT_EQ(status->geometry(),
              QRect(d.statusLine.left, d.statusLine.top, d.statusLine.width, d.statusLine.height));
    EXPECT_EQ(status->focusPolicy(), Qt::NoFocus);
    const QRect buttons = window->control(Control::unloadButton)->geometry();
    EXPECT_GE(status->geometry().top(), buttons.bottom());
    EXPECT_LE(status->mapTo(window.get(), QPoint(0, status->height())).y(), window->height());
    EXPECT_LE(window->frameGeometry().width(), d.outerWidth);
    window->report("已播放 3分12秒，共 36分05秒，百分之八");
    EXPECT_EQ(status->text(), qs("已播放 3分12秒，共 36分05秒，百分之八"));
    // Tab never stops on it.
    for (int i = 0; i < kControlCount + 1; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), status);
    }
}

}  // namespace
}  // namespace ywf
