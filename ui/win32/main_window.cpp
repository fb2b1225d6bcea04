/*
 * Builds and runs the tool's Win32 main window from the shared window description: a menu bar with
 * a matching Ctrl accelerator table, the controls, the feedback labels and a status line, all
 * placed at the description's pixels scaled to the window's dpi. The window procedure and the edit
 * box's subclass find the object through GWLP_USERDATA and pass menu commands and clicks to the
 * onMenuItem and onClick callbacks. The loop in run hands each message to translate first, which
 * handles accelerators, Tab order and the radio group's arrow keys itself. The focused control is
 * kept in lastFocus_ across deactivation, and closing runs onClose once before the loop ends.
 */
#include "ui/win32/main_window.hpp"

#include <commctrl.h>

#include <string>
#include <vector>

#include "core/texts.hpp"
#include "platform/win32/accessible_name.hpp"
#include "platform/win32/text.hpp"

namespace ywf {
namespace {

constexpr const wchar_t* kClassName = L"YinwenMainWindow";
constexpr UINT kBaseDpi = USER_DEFAULT_SCREEN_DPI;  // 96: the description's pixels

// MulDiv multiplies before dividing and rounds, so no precision is lost; for example 100 pixels at
// 144 dpi gives 100 * 144 / 96 = 150. A negative value, such as a font height, keeps its sign.
int scaled(int pixels, UINT dpi) {
    return ::MulDiv(pixels, static_cast<int>(dpi), static_cast<int>(kBaseDpi));
}

const wchar_t* classOf(ControlKind kind) {
    return kind == ControlKind::edit ? L"EDIT" : L"BUTTON";
}

// Every visible control is a tab stop; the edit box and the check box each stand alone,
// the two radio buttons form one group.
DWORD styleOf(const ControlDescription& d) {
    // The caller's description decides the kind; a kind outside the switch gets these base flags
    // alone.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    switch (d.kind) {
        case ControlKind::edit:
            return style | WS_GROUP | ES_LEFT | ES_AUTOHSCROLL;
        case ControlKind::checkBox:
            return style | WS_GROUP | BS_AUTOCHECKBOX | BS_MULTILINE | BS_VCENTER;
        case ControlKind::radioButton:
            // The group's automatic behaviour is the window's own (see the click), so that
            // focusing a radio button never checks it by itself.
            return style | (d.role == Control::mp3Radio ? WS_GROUP : 0) | BS_RADIOBUTTON |
                   BS_MULTILINE | BS_VCENTER;
        case ControlKind::pushButton:
            return style | WS_GROUP | BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER;
    }
    return style;
}

bool isRadio(Control control) {
    return describe(control).kind == ControlKind::radioButton;
}

void registerClassOnce(HINSTANCE instance) {
    // A function-local static runs the registration once per process, however many windows are
    // made. A failed registration is not checked here; the CreateWindowExW that follows would then
    // fail instead.
    static const bool registered = [instance] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = DefWindowProcW;  // replaced once the window knows its object
        wc.hInstance = instance;
        wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        return ::RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

}  // namespace

// The order matters: the menu must exist before CreateWindowExW, which takes it as the window's
// menu; the controls need hwnd_ as their parent; and layout needs both the controls and the dpi.
Win32MainWindow::Win32MainWindow() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    registerClassOnce(instance);
    const WindowDescription& d = mainWindowDescription();
    buildMenu();
    // Centred on the screen: left = (screen width - 380) / 2, the remainder dropped.
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - d.outerWidth) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - d.outerHeight) / 2;
    // Messages sent while the window is being created reach DefWindowProcW, the class procedure.
    // The object pointer is stored before the procedure is swapped, so procedure never sees this
    // window without its object.
    hwnd_ = ::CreateWindowExW(
        0, kClassName, win32::widen(d.caption).c_str(),
        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN,
        x, y, d.outerWidth, d.outerHeight, nullptr, menuBar_, instance, nullptr);
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure));

    buildControls();
    // The window is first made at the unscaled size. On any other dpi it is resized and centred
    // again; for example, a width of 400 at 144 dpi becomes 600.
    const UINT dpi = ::GetDpiForWindow(hwnd_);
    if (dpi != kBaseDpi) {
        const int width = scaled(d.outerWidth, dpi), height = scaled(d.outerHeight, dpi);
        ::SetWindowPos(hwnd_, nullptr, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                       (::GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Called at 96 dpi as well, since it is also what gives every control its font.
    layout(dpi);
    setBackgroundColour(kDefaultColour);
    // Focus rectangles show from the start: this is a keyboard tool.
    ::SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL),
                   0);
    // show gives the focus to lastFocus_, so the edit box has it when the window first appears.
    lastFocus_ = control(Control::numberEdit);
}

// The owned GDI objects are released only after the window that uses them is gone.
Win32MainWindow::~Win32MainWindow() {
    if (hwnd_ != nullptr && ::IsWindow(hwnd_)) {
        closing_ = true;  // no will-be-destroyed event when the object goes first
        ownerDestroys_ = true;
        ::DestroyWindow(hwnd_);
    }
    if (accelerators_ != nullptr) ::DestroyAcceleratorTable(accelerators_);
    // The stock GUI font is not owned, so it is deleted only when layout made a scaled copy.
    if (ownFont_) ::DeleteObject(font_);
    if (backgroundBrush_ != nullptr) ::DeleteObject(backgroundBrush_);
}

// Captions exactly as stored, with no '&': no letter is underlined. The shortcut follows a
// tab, and the accelerator table holds the same keys.
void Win32MainWindow::buildMenu() {
    // Each menu becomes a popup appended to the bar, and the bar owns its popups.
    menuBar_ = ::CreateMenu();
    std::vector<ACCEL> keys;
    for (const MenuDescription& m : mainWindowDescription().menus) {
        HMENU popup = ::CreatePopupMenu();
        for (const MenuItemDescription& item : m.items) {
            std::string text = item.caption;
            const std::string shortcut = shortcutText(item.shortcut);
            if (!shortcut.empty()) text.append(1, '\t').append(shortcut);
            ::AppendMenuW(popup, MF_STRING | MF_UNCHECKED, commandOf(item.role),
                          win32::widen(text).c_str());
            // Every accelerator is Ctrl plus a virtual key; an item whose shortcut key is zero
            // appears in the menu without one.
            if (item.shortcut.key != 0) {
                keys.push_back(ACCEL{FVIRTKEY | FCONTROL, static_cast<WORD>(item.shortcut.key),
                                     static_cast<WORD>(commandOf(item.role))});
            }
        }
        ::AppendMenuW(menuBar_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                      win32::widen(m.caption).c_str());
    }
    // The same command ids are used as in the menu, so an accelerator and a menu click reach the
    // same WM_COMMAND branch in handle.
    accelerators_ = ::CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

void Win32MainWindow::buildControls() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    for (const ControlDescription& d : mainWindowDescription().controls) {
        if (d.kind == ControlKind::edit) {
            // The edit box has no caption; screen readers name it from the static text
            // just before it, which takes no room on the surface.
            numberEditLabel_ =
                ::CreateWindowExW(0, L"STATIC", win32::widen(d.accessibleName).c_str(),
                                  WS_CHILD | WS_VISIBLE | SS_LEFT, d.geometry.left, d.geometry.top,
                                  0, 0, hwnd_, nullptr, instance, nullptr);
        }
        // The control id is 1000 plus the role, but clicks are matched by window handle through
        // indexOf, not by this id.
        const HWND hwnd = ::CreateWindowExW(
            d.kind == ControlKind::edit ? WS_EX_CLIENTEDGE : 0, classOf(d.kind),
            win32::widen(d.caption).c_str(), styleOf(d), d.geometry.left, d.geometry.top,
            d.geometry.width, d.geometry.height, hwnd_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(1000 + static_cast<int>(d.role))),
            instance, nullptr);
        ::SetWindowTextW(hwnd, win32::widen(d.caption).c_str());
        // controls_ is indexed by role, so the array's order is the Tab order that moveFocus
        // walks. The label and the status line are not in it and never take the focus.
        controls_[static_cast<std::size_t>(d.role)] = hwnd;
        if (d.kind == ControlKind::edit) {
            ::SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);  // no length limit
            // The name given here is cleared again in WM_DESTROY, before the edit box goes away.
            win32::annotateName(hwnd, win32::widen(d.accessibleName).c_str());
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            // The edit box is subclassed: its GWLP_USERDATA points at this object, and the
            // original procedure is kept so that editProcedure can pass on every message it does
            // not drop.
            editDefault_ = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
                hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&editProcedure)));
        }
        // Check boxes and radio buttons start in the state the description gives them.
        if (d.kind != ControlKind::edit && d.kind != ControlKind::pushButton) {
            setChecked(d.role, d.checked);
        }
    }
    for (const LabelDescription& d : mainWindowDescription().labels) {
        labels_[static_cast<std::size_t>(d.role)] = std::make_unique<FeedbackWindow>(d.objectName);
    }
    const Rect& s = mainWindowDescription().statusLine;
    // It is created at the unscaled geometry; layout moves it for the dpi.
    statusLine_ = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT, s.left,
                                    s.top, s.width, s.height, hwnd_, nullptr, instance, nullptr);
}

void Win32MainWindow::report(const std::string& text) {
    ::SetWindowTextW(statusLine_, win32::widen(text).c_str());
    // The text always goes to the status line; it is spoken only once setAnnouncer has given an
    // announcer.
    if (announcer_ != nullptr) announcer_->announce(text);
}

// Places the controls at the description's client geometry scaled to `dpi`, in the
// default GUI font at that size.
void Win32MainWindow::layout(UINT dpi) {
    // The font stays the shared stock object at 96 dpi, so nothing is then owned.
    HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    bool own = false;
    if (dpi != kBaseDpi) {
        LOGFONTW lf{};
        ::GetObjectW(font, sizeof(lf), &lf);
        // lfHeight is usually negative, a character height, and scaled keeps that sign.
        lf.lfHeight = scaled(lf.lfHeight, dpi);
        font = ::CreateFontIndirectW(&lf);
        own = true;
    }
    // Positions come from the description each time rather than from the current place, so
    // repeated dpi changes do not add up rounding errors.
    for (const ControlDescription& d : mainWindowDescription().controls) {
        const HWND hwnd = control(d.role);
        ::SetWindowPos(hwnd, nullptr, scaled(d.geometry.left, dpi), scaled(d.geometry.top, dpi),
                       scaled(d.geometry.width, dpi), scaled(d.geometry.height, dpi),
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    ::SendMessageW(numberEditLabel_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const Rect& s = mainWindowDescription().statusLine;
    ::SetWindowPos(statusLine_, nullptr, scaled(s.left, dpi), scaled(s.top, dpi),
                   scaled(s.width, dpi), scaled(s.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(statusLine_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // The old font is deleted only after every control has been given the new one, so none of them
    // is ever left holding a deleted font.
    if (ownFont_) ::DeleteObject(font_);
    font_ = font;
    ownFont_ = own;
}

// SetForegroundWindow brings the window to the front so that keys reach it at once.
void Win32MainWindow::show(int showCommand) {
    ::ShowWindow(hwnd_, showCommand);
    ::UpdateWindow(hwnd_);
    ::SetForegroundWindow(hwnd_);
    ::SetFocus(lastFocus_);
}

// GetMessageW returns zero on WM_QUIT, whose wParam is the code given to PostQuitMessage, here 0;
// it returns -1 on an error, and the loop then ends with 1.
int Win32MainWindow::run() {
    MSG message{};
    BOOL got;
    while ((got = ::GetMessageW(&message, nullptr, 0, 0)) != 0) {
        if (got == -1) return 1;
        // A message that translate has handled is neither translated nor dispatched again.
        if (translate(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

// Only messages for this window or one of its children are looked at. The accelerators come first,
// so a menu shortcut wins even while the edit box has the focus.
bool Win32MainWindow::translate(MSG& message) {
    if (hwnd_ == nullptr) return false;
    if (message.hwnd != hwnd_ && !::IsChild(hwnd_, message.hwnd)) return false;
    if (::TranslateAcceleratorW(hwnd_, accelerators_, &message)) return true;
    if (message.message != WM_KEYDOWN) return false;
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, alt = ::GetKeyState(VK_MENU) < 0;
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    // Any key held with Ctrl or Alt is left to the default handling.
    if (ctrl || alt) return false;
    switch (message.wParam) {
        // Tab is taken over in every control, the edit box included, so it never reaches a
        // control's own handling.
        case VK_TAB:
            moveFocus(::GetFocus(), !shift);
            return true;
        case VK_RIGHT:
        case VK_DOWN:
        case VK_LEFT:
        case VK_UP: {
            // Arrow keys on any other control, or with Shift held, go to the control as usual, so
            // the caret still moves in the edit box.
            if (shift) return false;
            const int index = indexOf(message.hwnd);
            if (index < 0 || !isRadio(static_cast<Control>(index))) return false;
            return moveRadioChoice(message.hwnd,
                                   message.wParam == VK_RIGHT || message.wParam == VK_DOWN);
        }
        default:
            return false;
    }
}

// The index returned is the control's role; -1 means the handle is not one of the controls, for
// example a null focus.
int Win32MainWindow::indexOf(HWND hwnd) const {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i] == hwnd) return static_cast<int>(i);
    }
    return -1;
}

// Tab and Shift+Tab walk the tab stops in their fixed order, wrapping around and skipping
// the disabled ones.
void Win32MainWindow::moveFocus(HWND from, bool forward) {
    // A focus from outside the controls starts just before the first control (forward) or just
    // after the last (backward). The double modulo keeps i in range for negative values; for
    // example, with 5 controls, going back one step from index 0 gives ((-1 % 5) + 5) % 5 = 4.
    const int count = kControlCount;
    int index = indexOf(from);
    if (index < 0) index = forward ? -1 : count;
    // At most count steps are taken, the last one landing on the starting control itself; if every
    // control is disabled or hidden, nothing happens.
    for (int step = 1; step <= count; ++step) {
        const int i = ((index + (forward ? step : -step)) % count + count) % count;
        const HWND to = controls_[static_cast<std::size_t>(i)];
        if (::IsWindowEnabled(to) && ::IsWindowVisible(to)) {
            ::SetFocus(to);
            // Reaching the edit box selects all of its text, so typing replaces the number.
            if (describe(static_cast<Control>(i)).kind == ControlKind::edit) {
                ::SendMessageW(to, EM_SETSEL, 0, -1);
            }
            return;
        }
    }
}

// The arrow keys in the radio group: the button reached becomes checked, takes the
// focus, and its click handler runs.
bool Win32MainWindow::moveRadioChoice(HWND from, bool forward) {
    // The group is every radio button in description order, found again on each key.
    std::vector<HWND> group;
    for (const ControlDescription& d : mainWindowDescription().controls) {
        if (d.kind == ControlKind::radioButton) group.push_back(control(d.role));
    }
    const int count = static_cast<int>(group.size());
    int index = 0;
    while (index < count && group[static_cast<std::size_t>(index)] != from) ++index;
    // Only the other buttons are tried (step below count); with two buttons, either direction
    // reaches the other one.
    for (int step = 1; step < count; ++step) {
        const int i = ((index + (forward ? step : -step)) % count + count) % count;
        const HWND to = group[static_cast<std::size_t>(i)];
        if (::IsWindowEnabled(to) && ::IsWindowVisible(to)) {
            ::SetFocus(to);
            ::SendMessageW(to, BM_CLICK, 0, 0);
            return true;
        }
    }
    return true;  // nowhere to go: the key is still the group's
}

FeedbackWindow& Win32MainWindow::feedbackLabel(Label label) const {
    // The label must be a valid role; labels_ holds one window per label, made in buildControls.
    return *labels_[static_cast<std::size_t>(label)];
}

void Win32MainWindow::setMenuItemEnabled(MenuItem item, bool enabled) {
    ::EnableMenuItem(menuBar_, commandOf(item), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool Win32MainWindow::isMenuItemEnabled(MenuItem item) const {
    const UINT state = ::GetMenuState(menuBar_, commandOf(item), MF_BYCOMMAND);
    // GetMenuState returns -1 for an unknown command, which counts as disabled.
    return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

void Win32MainWindow::setMenuItemChecked(MenuItem item, bool checked) {
    ::CheckMenuItem(menuBar_, commandOf(item),
                    MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// moveFocus runs while the control is still enabled, and since it visits the starting control only
// last, the focus goes to the next enabled control.
void Win32MainWindow::setControlEnabled(Control c, bool enabled) {
    const HWND hwnd = control(c);
    // A control that loses its focus by being disabled hands it to the next one, as Tab.
    if (!enabled && ::GetFocus() == hwnd) moveFocus(hwnd, true);
    ::EnableWindow(hwnd, enabled ? TRUE : FALSE);
}

void Win32MainWindow::setChecked(Control c, bool checked) {
    const HWND hwnd = control(c);
    ::SendMessageW(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    // The button control moves the tab stop of a radio button with its check; here both
    // stay tab stops.
    const LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    if ((style & WS_TABSTOP) == 0) ::SetWindowLongPtrW(hwnd, GWL_STYLE, style | WS_TABSTOP);
}

bool Win32MainWindow::isChecked(Control c) const {
    return ::SendMessageW(control(c), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::string Win32MainWindow::numberText() const {
    const HWND edit = control(Control::numberEdit);
    const int length = ::GetWindowTextLengthW(edit);
    // The extra character leaves room for the terminating null; the string is cut to the length
    // actually read, and a failed read gives an empty string.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(edit, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return win32::narrow(text);
}

void Win32MainWindow::setBackgroundColour(std::uint32_t colour) {
    background_ = colour;
    // With the default colour no brush is kept, and WM_ERASEBKGND then paints the button face.
    if (backgroundBrush_ != nullptr) ::DeleteObject(backgroundBrush_);
    backgroundBrush_ = nullptr;
    // 0x00BBGGRR is a COLORREF already.
    if (colour != kDefaultColour)
        backgroundBrush_ = ::CreateSolidBrush(static_cast<COLORREF>(colour));
    ::InvalidateRect(hwnd_, nullptr, TRUE);
}

// A window procedure must be static, so the object is looked up from GWLP_USERDATA; before that is
// set, the default procedure answers.
LRESULT CALLBACK Win32MainWindow::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32MainWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

LRESULT Win32MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            // Both a menu click and an accelerator arrive with lParam zero; a control's
            // notification carries its handle instead.
            if (lParam == 0) {  // a menu item or its accelerator
                const UINT id = LOWORD(wParam);
                for (int i = 0; i < kMenuItemCount; ++i) {
                    const auto item = static_cast<MenuItem>(i);
                    // A disabled item does nothing, whichever way it was reached.
                    if (id == commandOf(item) && isMenuItemEnabled(item) && onMenuItem) {
                        onMenuItem(item);
                    }
                }
                return 0;
            }
            // Only clicks are forwarded; other notifications, such as the edit box's change
            // notices, are ignored.
            if (HIWORD(wParam) == BN_CLICKED) {
                const int index = indexOf(reinterpret_cast<HWND>(lParam));
                if (index < 0) return 0;
                const auto role = static_cast<Control>(index);
                // The radio buttons use BS_RADIOBUTTON, not the automatic style, so the check is
                // set here for the whole group before onClick runs.
                if (isRadio(role)) {
                    // An automatic group: the clicked button is checked, the other not.
                    for (const ControlDescription& d : mainWindowDescription().controls) {
                        if (d.kind == ControlKind::radioButton) setChecked(d.role, d.role == role);
                    }
                }
                if (onClick) onClick(role);
            }
            return 0;
        }
        // Returning 1 tells Windows the background is erased, so the default erase does not paint
        // over this fill.
        case WM_ERASEBKGND: {
            RECT area{};
            ::GetClientRect(hwnd_, &area);
            const HBRUSH brush =
                backgroundBrush_ != nullptr ? backgroundBrush_ : ::GetSysColorBrush(COLOR_BTNFACE);
            ::FillRect(reinterpret_cast<HDC>(wParam), &area, brush);
            return 1;
        }
        case WM_CTLCOLORSTATIC: {
            // The radio buttons and the check box keep the button-face background.
            const HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
            ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
        }
        // The edit box is always black on white, whatever background colour the window has.
        case WM_CTLCOLOREDIT: {
            const HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetBkColor(dc, RGB(255, 255, 255));
            ::SetTextColor(dc, RGB(0, 0, 0));
            return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
        }
        case WM_ACTIVATE:
            // On deactivation the focused control is remembered, but only if it is one of the
            // window's own controls.
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = ::GetFocus();
                if (indexOf(focus) >= 0) lastFocus_ = focus;
            } else if (HIWORD(wParam) == 0) {  // not minimised
                // On activation the focus goes back to that control, or to the next enabled one
                // after it when it is disabled. Returning 0 stops the default handling from moving
                // the focus itself.
                if (lastFocus_ != nullptr && ::IsWindowEnabled(lastFocus_)) {
                    ::SetFocus(lastFocus_);
                } else {
                    moveFocus(lastFocus_, true);
                }
                return 0;
            }
            // Activation while minimised falls through to DefWindowProcW.
            break;
        case WM_SETFOCUS:
            // The window itself never keeps the focus; it passes it to the remembered control.
            if (lastFocus_ != nullptr && ::IsWindowEnabled(lastFocus_)) ::SetFocus(lastFocus_);
            return 0;
        // lParam holds the size and place Windows suggests for the new dpi, and HIWORD(wParam) is
        // the new dpi.
        case WM_DPICHANGED: {
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                           suggested->right - suggested->left, suggested->bottom - suggested->top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            layout(HIWORD(wParam));
            return 0;
        }
        case WM_CLOSE:
            // closing_ makes sure onClose runs at most once, even if WM_CLOSE comes again.
            if (!closing_) {
                closing_ = true;
                if (onClose) onClose();
            }
            ::DestroyWindow(hwnd_);
            return 0;
        case WM_DESTROY:
            win32::annotateName(control(Control::numberEdit), nullptr);
            // Closing the window ends the tool's message loop; an object that goes first
            // leaves the loop of its thread alone.
            if (!ownerDestroys_) ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd_, message, wParam, lParam);
}

// 编辑框1 accepts, of the printable characters typed, only the digits and the minus sign;
// characters below 32 (Backspace, the clipboard keys) always pass. Pasted text is not
// filtered: it never comes as typed characters.
LRESULT CALLBACK Win32MainWindow::editProcedure(HWND hwnd, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
    // This object was stored in the edit box's GWLP_USERDATA in buildControls, and it also
    // supplies the original edit procedure.
    auto* self = reinterpret_cast<Win32MainWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_CHAR) {
        const auto c = static_cast<wchar_t>(wParam);
        const bool printable = c >= 32 && c != 127;
        // Returning 0 drops the character without the edit control seeing it. For example, 'a'
        // (97) is dropped, while '5' and Backspace (8) pass.
        if (printable && !((c >= L'0' && c <= L'9') || c == L'-')) return 0;
    }
    return ::CallWindowProcW(self->editDefault_, hwnd, message, wParam, lParam);
}

}  // namespace ywf
