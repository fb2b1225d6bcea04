#include "ui/qt/main_window.hpp"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

#include "ui/qt/caption_button.hpp"
#include "ui/qt/menu_access.hpp"
#include "ui/qt/number_edit.hpp"

namespace ywf {
namespace {

QString qs(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QColor toQColor(std::uint32_t colour) {
    if (colour == kDefaultColour) return QGuiApplication::palette().color(QPalette::Button);
    return QColor(int(colour & 0xFFu), int((colour >> 8) & 0xFFu), int((colour >> 16) & 0xFFu));
}

// Radio buttons and the check box keep the default (button-face) background whatever
// colour the window surface takes.
void keepDefaultBackground(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, toQColor(kDefaultColour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QKeySequence toKeySequence(Shortcut shortcut) {
    if (shortcut.key == 0) return {};
    return QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_A + (shortcut.key - 'A')));
}

QWidget* makeControl(const ControlDescription& d, QWidget* client) {
    switch (d.kind) {
        case ControlKind::edit: {
            auto* edit = new NumberEdit(client);
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, Qt::white);
            palette.setColor(QPalette::Text, Qt::black);
            edit->setPalette(palette);
            return edit;
        }
        case ControlKind::checkBox: {
            auto* box = new QCheckBox(qs(d.caption), client);
            keepDefaultBackground(box);
            return box;
        }
        case ControlKind::radioButton: {
            auto* radio = new QRadioButton(qs(d.caption), client);
            keepDefaultBackground(radio);
            return radio;
        }
        case ControlKind::pushButton:
            return new CaptionButton(qs(d.caption), client);
    }
    return nullptr;
}

// How long a popup menu takes to be known to the screen reader after it opens.
constexpr int kPopupSettleMs = 150;

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(qs(mainWindowDescription().caption));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setAutoFillBackground(true);
    setCentralWidget(client_);

    buildMenu();
    buildControls(client_);
    setBackgroundColour(kDefaultColour);
    fitOuterFrame();
    control(Control::numberEdit)->setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() = default;

// Captions exactly as stored: they carry no '&', so nothing is underlined. Each menu is
// also called by its caption when it opens, and disabled items can be reached and heard.
// F10 opens the first menu, as in other applications of a Linux desktop.
void MainWindow::buildMenu() {
    installMenuItemAccessibility();
    for (const MenuDescription& m : mainWindowDescription().menus) {
        QMenu* menu = menuBar()->addMenu(qs(m.caption));
        menu->setObjectName(QString::fromLatin1(m.objectName));
        menu->setAccessibleName(qs(m.caption));
        for (const MenuItemDescription& item : m.items) {
            QAction* a = menu->addAction(qs(item.caption));
            a->setShortcut(toKeySequence(item.shortcut));
            a->setCheckable(item.checkable);
            a->setShortcutContext(Qt::WindowShortcut);
            actions_[static_cast<std::size_t>(item.role)] = a;
        }
        retellHighlightedItem(menu, kPopupSettleMs);
        keepFocusInOpenMenus(menu);
        menus_.push_back(menu);
    }
    // Made after the menu bar, so that it is destroyed after the menus that use it.
    auto* style = new MenuStyle;
    style->setParent(this);
    for (QMenu* menu : menus_) menu->setStyle(style);
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, this, [this] {
        if (!menus_.empty()) menuBar()->setActiveAction(menus_.front()->menuAction());
    });
}

void MainWindow::buildControls(QWidget* client) {
    for (const ControlDescription& d : mainWindowDescription().controls) {
        QWidget* w = makeControl(d, client);
        w->setObjectName(qs(d.objectName));
        w->setGeometry(d.geometry.left, d.geometry.top, d.geometry.width, d.geometry.height);
        w->setFocusPolicy(Qt::StrongFocus);
        w->setAccessibleName(qs(d.accessibleName));
        if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setChecked(d.checked);
        if (auto* r = qobject_cast<QRadioButton*>(w)) {
            r->installEventFilter(this);
            radioGroup_.push_back(r);
        }
        controls_[static_cast<std::size_t>(d.role)] = w;
    }
    for (std::size_t i = 0; i + 1 < controls_.size(); ++i) {
        setTabOrder(controls_[i], controls_[i + 1]);
    }

    // The menu's shortcuts reach the menu even while the number box has the focus.
    QList<QKeySequence> reserved;
    for (QAction* a : actions_) {
        if (!a->shortcut().isEmpty()) reserved << a->shortcut();
    }
    static_cast<NumberEdit*>(control(Control::numberEdit))->setReservedKeys(reserved);

    for (const LabelDescription& d : mainWindowDescription().labels) {
        labels_[static_cast<std::size_t>(d.role)] = new FeedbackLabel(d.objectName, this);
    }

    const WindowDescription& window = mainWindowDescription();
    statusLine_ = new QLabel(client);
    statusLine_->setObjectName(qs(window.statusLineName));
    statusLine_->setAccessibleName(qs(window.statusLineName));
    statusLine_->setGeometry(window.statusLine.left, window.statusLine.top, window.statusLine.width,
                             window.statusLine.height);
    statusLine_->setFocusPolicy(Qt::NoFocus);
    statusLine_->setTextInteractionFlags(Qt::NoTextInteraction);
}

void MainWindow::report(const std::string& text) {
    statusLine_->setText(QString::fromStdString(text));
    statusLine_->setAccessibleDescription(QString::fromStdString(text));
    if (announcer_ != nullptr) announcer_->announce(text);
}

// Outer size with the frame included, centred on the screen. The frame's size is known
// only once a window manager has framed the window; without one (a bare X server, the
// offscreen platform) the window itself takes the outer size.
void MainWindow::fitOuterFrame() {
    const int outerWidth = mainWindowDescription().outerWidth;
    const int outerHeight = mainWindowDescription().outerHeight;
    QMargins frame;
    if (QWindow* handle = windowHandle()) frame = handle->frameMargins();
    const QSize inner(outerWidth - frame.left() - frame.right(),
                      outerHeight - frame.top() - frame.bottom());
    if (size() != inner || minimumSize() != inner || maximumSize() != inner) {
        setFixedSize(inner);
    }
    const QRect screenArea = screen()->geometry();
    move(screenArea.x() + (screenArea.width() - outerWidth) / 2,
         screenArea.y() + (screenArea.height() - outerHeight) / 2);
    if (!frame.isNull()) frameFitted_ = true;
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!frameFitted_) fitOuterFrame();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (!frameFitted_ && windowHandle() && !windowHandle()->frameMargins().isNull()) {
        fitOuterFrame();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        closing_ = true;
        if (willBeDestroyed_) willBeDestroyed_();
    }
    event->accept();
}

// Tab and Shift+Tab walk the tab stops in their fixed order, wrapping around and skipping
// the disabled ones.
bool MainWindow::focusNextPrevChild(bool next) {
    const int count = int(controls_.size());
    int index = -1;
    for (int i = 0; i < count; ++i) {
        if (controls_[std::size_t(i)]->hasFocus()) index = i;
    }
    if (index < 0) index = next ? -1 : count;
    for (int step = 1; step <= count; ++step) {
        const int i = ((index + (next ? step : -step)) % count + count) % count;
        QWidget* w = controls_[std::size_t(i)];
        if (w->isEnabled() && w->isVisible()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::NoModifier) {
            for (QRadioButton* r : radioGroup_) {
                if (watched != r) continue;
                switch (key->key()) {
                    case Qt::Key_Right:
                    case Qt::Key_Down:
                        return moveRadioChoice(r, true);
                    case Qt::Key_Left:
                    case Qt::Key_Up:
                        return moveRadioChoice(r, false);
                    default:
                        break;
                }
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The arrow keys in the radio group: the button reached becomes checked, takes the
// focus, and its click handler runs (through its clicked signal).
bool MainWindow::moveRadioChoice(QRadioButton* from, bool forward) {
    const int count = int(radioGroup_.size());
    int index = 0;
    while (index < count && radioGroup_[std::size_t(index)] != from) ++index;
    for (int step = 1; step < count; ++step) {
        const int i = ((index + (forward ? step : -step)) % count + count) % count;
        QRadioButton* to = radioGroup_[std::size_t(i)];
        if (to->isEnabled() && to->isVisible()) {
            to->setFocus(Qt::OtherFocusReason);
            to->click();
            return true;
        }
    }
    return true;  // nowhere to go: the key is still the group's
}

QWidget* MainWindow::control(Control c) const {
    return controls_[static_cast<std::size_t>(c)];
}

QAbstractButton* MainWindow::button(Control c) const {
    return qobject_cast<QAbstractButton*>(control(c));
}

QAction* MainWindow::action(MenuItem item) const {
    return actions_[static_cast<std::size_t>(item)];
}

FeedbackLabel& MainWindow::feedbackLabel(Label label) const {
    return *labels_[static_cast<std::size_t>(label)];
}

void MainWindow::setMenuItemEnabled(MenuItem item, bool enabled) {
    action(item)->setEnabled(enabled);
}

bool MainWindow::isMenuItemEnabled(MenuItem item) const {
    return action(item)->isEnabled();
}

void MainWindow::setMenuItemChecked(MenuItem item, bool checked) {
    action(item)->setChecked(checked);
}

void MainWindow::setControlEnabled(Control c, bool enabled) {
    control(c)->setEnabled(enabled);
}

void MainWindow::setChecked(Control c, bool checked) {
    QAbstractButton* b = button(c);
    if (!b) return;
    // Qt refuses to uncheck the checked button of an exclusive group; the handlers set
    // each radio button's state explicitly, so the group rule is lifted for the moment.
    const QScopedValueRollback<bool> setting(settingChecked_, true);
    const bool exclusive = b->autoExclusive();
    if (!checked && exclusive) b->setAutoExclusive(false);
    b->setChecked(checked);
    if (!checked && exclusive) b->setAutoExclusive(true);
}

bool MainWindow::isChecked(Control c) const {
    const QAbstractButton* b = button(c);
    return b && b->isChecked();
}

std::string MainWindow::numberText() const {
    return static_cast<QLineEdit*>(control(Control::numberEdit))->text().toStdString();
}

void MainWindow::setBackgroundColour(std::uint32_t colour) {
    background_ = colour;
    QPalette palette = client_->palette();
    palette.setColor(QPalette::Window, toQColor(colour));
    client_->setPalette(palette);
}

}  // namespace ywf
