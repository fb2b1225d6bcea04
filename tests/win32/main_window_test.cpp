// The real Win32 window read back with Win32 calls and compared with the shared window
// description: classes, captions, geometry, styles, start states, the tab order, the
// radio group, the number box's filter, the menu and its accelerators, the accessible
// names through oleacc, the background, the hidden labels and the focus after a message.
// Needs a display (tests/win32/session.sh gives Wine one).

#include "ui/win32/main_window.hpp"

#include <windows.h>
// After windows.h, which the other system headers need.
#include <gtest/gtest.h>
#include <oleacc.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/texts.hpp"
#include "platform/win32/message_box.hpp"
#include "platform/win32/text.hpp"

namespace ywf {
namespace {

using win32::narrow;
using win32::widen;

// Runs a real Win32MainWindow on the test thread and reads it back through Win32 and oleacc calls,
// comparing each result with mainWindowDescription(). Each test gets a fresh fixture window, shown
// and pumped before the body runs. key() hands a keystroke to the window's translate() first and
// dispatches it only if translate() declines it, so accelerators, Tab and the radio arrows are
// tested the way the message loop meets them. HeldKeys fakes modifier state for this thread only.
// A global environment starts COM before any window exists.
std::string textOf(HWND hwnd) {
    // The buffer holds 511 characters plus the terminator; GetWindowTextW cuts a longer caption
    // short rather than overflowing.
    wchar_t buffer[512] = {};
    ::GetWindowTextW(hwnd, buffer, 512);
    // Narrowed so it can be compared with the description's char strings.
    return narrow(buffer);
}

std::string classOf(HWND hwnd) {
    wchar_t buffer[64] = {};
    ::GetClassNameW(hwnd, buffer, 64);
    std::string name = narrow(buffer);
    // Lower-cased so the check does not depend on the case the system reports, e.g. "Edit" becomes
    // "edit"; the unsigned char cast keeps tolower defined for bytes above 127.
    for (char& c : name) c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Runs the window's own messages until nothing is left.
void pump() {
    MSG message;
    // TranslateMessage is needed here: it turns WM_KEYDOWN into WM_CHAR, which the number box's
    // filter and the accelerator tests depend on.
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// Holds the given keys down in this thread's keyboard state while it lives.
class HeldKeys {
  public:
    // Only this thread's keyboard state changes, so GetKeyState in the window's handlers sees the
    // keys as down without any real input.
    explicit HeldKeys(std::initializer_list<BYTE> keys) {
        ::GetKeyboardState(saved_);
        BYTE state[256];
        ::GetKeyboardState(state);
        // 0x80 is the "down" bit of a key-state byte.
        for (BYTE k : keys) state[k] = 0x80;
        ::SetKeyboardState(state);
    }
    // Restores the state saved before any change, so keys held by one test never leak into the
    // next.
    ~HeldKeys() { ::SetKeyboardState(saved_); }

  private:
    BYTE saved_[256];
};

// COM runs on the test thread, as in the tool, before any window is made: the number
// box's name is then also annotated through Dynamic Annotation where the system has it.
class ComEnvironment : public ::testing::Environment {
  public:
    // Single-threaded apartment on the thread that makes the windows; the result is not checked.
    void SetUp() override { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { ::CoUninitialize(); }
};
// gtest takes ownership of the environment; the pointer is kept only to run the registration at
// static initialisation.
[[maybe_unused]] const auto* const kCom = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

// Each test gets its own window, recorded clicks and recorded menu commands, with the window
// already shown and its start-up messages handled.
class Win32Window : public ::testing::Test {
  protected:
    void SetUp() override {
        // Recorded rather than acted on, so tests compare what ran, and in which order, with a
        // list.
        window.onClick = [this](Control c) { clicks.push_back(c); };
        window.onMenuItem = [this](MenuItem m) { menuItems.push_back(m); };
        window.show(SW_SHOWNORMAL);
        // Without this pump the initial focus and paint messages would still be queued when a test
        // first reads the focus.
        pump();
    }
    // A key as the message loop sees it, sent to the focused control.
    bool key(WPARAM vk) {
        MSG m{};
        // Aimed at the focused control, as a real key press would be, so translate() can tell
        // which control the key is for.
        m.hwnd = ::GetFocus();
        m.message = WM_KEYDOWN;
        m.wParam = vk;
        // true means the window used the key itself (accelerator, Tab, radio arrow); it is then
        // not dispatched, or the control would see it a second time.
        const bool used = window.translate(m);
        if (!used) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
        // Delivers the WM_CHAR and any focus or command messages the key produced before the
        // caller looks.
        pump();
        return used;
    }
    Control focused() const {
        const HWND focus = ::GetFocus();
        for (const ControlDescription& d : mainWindowDescription().controls) {
            // Maps the focused handle back to its role by scanning every described control.
            if (window.control(d.role) == focus) return d.role;
        }
        ADD_FAILURE() << "the focus is on no control";
        // A placeholder after the recorded failure, so the calling test can carry on.
        return Control::numberEdit;
    }

    Win32MainWindow window;
    std::vector<Control> clicks;
    std::vector<MenuItem> menuItems;
};

TEST_F(Win32Window, FrameFollowsTheDescription) {
    const WindowDescription& d = mainWindowDescription();
    EXPECT_EQ(textOf(window.handle()), d.caption);
    RECT outer{};
    ::GetWindowRect(window.handle(), &outer);
    EXPECT_EQ(outer.right - outer.left, d.outerWidth);
    EXPECT_EQ(outer.bottom - outer.top, d.outerHeight);
    // Centred on the primary screen: with a 1024-pixel screen and a 380-pixel window, left is
    // (1024 - 380) / 2 = 322.
    EXPECT_EQ(outer.left, (::GetSystemMetrics(SM_CXSCREEN) - d.outerWidth) / 2);
    EXPECT_EQ(outer.top, (::GetSystemMetrics(SM_CYSCREEN) - d.outerHeight) / 2);
    const LONG_PTR style = ::GetWindowLongPtrW(window.handle(), GWL_STYLE);
    for (LONG_PTR bit : {WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX}) {
        EXPECT_EQ(style & bit, bit);
    }
    // WS_THICKFRAME would let the user resize the window.
    EXPECT_EQ(style & WS_THICKFRAME, 0) << "the frame is fixed";
    EXPECT_EQ(::GetWindowLongPtrW(window.handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(focused(), Control::numberEdit);
}

TEST_F(Win32Window, ControlsFollowTheDescription) {
    const HFONT guiFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    for (const ControlDescription& d : mainWindowDescription().controls) {
        SCOPED_TRACE(d.objectName);
        const HWND hwnd = window.control(d.role);
        ASSERT_NE(hwnd, nullptr);
        EXPECT_EQ(::GetParent(hwnd), window.handle());
        EXPECT_EQ(classOf(hwnd), d.kind == ControlKind::edit ? "edit" : "button");
        EXPECT_EQ(textOf(hwnd), d.caption);
        RECT r{};
        ::GetWindowRect(hwnd, &r);
        ::MapWindowPoints(nullptr, window.handle(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, d.geometry.left);
        EXPECT_EQ(r.top, d.geometry.top);
        EXPECT_EQ(r.right - r.left, d.geometry.width);
        EXPECT_EQ(r.bottom - r.top, d.geometry.height);
        EXPECT_TRUE(::IsWindowVisible(hwnd));
        EXPECT_TRUE(::IsWindowEnabled(hwnd));
        const LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
        EXPECT_EQ(style & WS_TABSTOP, WS_TABSTOP);
        // Compared by handle: the control must use the stock GUI font object itself.
        EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)), guiFont);
        switch (d.kind) {
            case ControlKind::edit:
                // No ES_NUMBER: the window does its own filtering of typed characters, which
                // NumberBoxTakesDigitsAndMinusTypedButAnythingPasted checks.
                EXPECT_EQ(style & (ES_MULTILINE | ES_CENTER | ES_RIGHT | ES_NUMBER), 0);
                EXPECT_EQ(style & ES_NOHIDESEL, 0) << "hides its selection without the focus";
                EXPECT_NE(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
                // 0x7FFFFFFE is the ceiling a single-line edit reports once its limit is lifted.
                EXPECT_GE(::SendMessageW(hwnd, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE)
                    << "no length limit";
                break;
            case ControlKind::checkBox:
                EXPECT_EQ(style & BS_TYPEMASK, BS_AUTOCHECKBOX);
                break;
            case ControlKind::radioButton:
                // A plain, not automatic, radio button: the window sets the check itself, as the
                // arrow-key test shows.
                EXPECT_EQ(style & BS_TYPEMASK, BS_RADIOBUTTON);
                break;
            case ControlKind::pushButton:
                EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON) << "no default button";
                break;
        }
        // Only check boxes and radio buttons carry a check state to compare.
        if (d.kind != ControlKind::edit && d.kind != ControlKind::pushButton) {
            EXPECT_EQ(::SendMessageW(hwnd, BM_GETCHECK, 0, 0),
                      d.checked ? BST_CHECKED : BST_UNCHECKED);
        }
    }
    EXPECT_TRUE(window.isChecked(Control::mp3Radio));
    EXPECT_FALSE(window.isChecked(Control::txtRadio));
}

// On a monitor at 150 % the window takes the size the system suggests and every control
// its geometry and font scaled from the 100 % description.
TEST_F(Win32Window, ScalesWithTheMonitor) {
    const WindowDescription& d = mainWindowDescription();
    // The rectangle the system would suggest at 144 DPI, 150 % of the described outer size.
    RECT suggested{100, 50, 100 + d.outerWidth * 3 / 2, 50 + d.outerHeight * 3 / 2};
    ::SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                   reinterpret_cast<LPARAM>(&suggested));
    RECT outer{};
    ::GetWindowRect(window.handle(), &outer);
    // 570 and 375 are 150 % of the described 380 by 250 frame, so the window took the suggested
    // rectangle as it is.
    EXPECT_EQ(outer.right - outer.left, 570);
    EXPECT_EQ(outer.bottom - outer.top, 375);
    LOGFONTW base{}, big{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(base), &base);
    for (const ControlDescription& c : d.controls) {
        SCOPED_TRACE(c.objectName);
        RECT r{};
        ::GetWindowRect(window.control(c.role), &r);
        ::MapWindowPoints(nullptr, window.handle(), reinterpret_cast<POINT*>(&r), 2);
        // 150 % of each figure, rounded to the nearest pixel.
        EXPECT_EQ(r.left, ::MulDiv(c.geometry.left, 3, 2));
        EXPECT_EQ(r.top, ::MulDiv(c.geometry.top, 3, 2));
        // For example, a width of 80 in the description must read 120 here.
        EXPECT_EQ(r.right - r.left, ::MulDiv(c.geometry.width, 3, 2));
        EXPECT_EQ(r.bottom - r.top, ::MulDiv(c.geometry.height, 3, 2));
        const auto font =
            reinterpret_cast<HFONT>(::SendMessageW(window.control(c.role), WM_GETFONT, 0, 0));
        ::GetObjectW(font, sizeof(big), &big);
        // The font height scales by 144/96, the same 150 %, with the face name unchanged.
        EXPECT_EQ(big.lfHeight, ::MulDiv(base.lfHeight, 144, 96));
        EXPECT_EQ(std::wstring(big.lfFaceName), std::wstring(base.lfFaceName));
    }
    ::SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(96, 96),
                   reinterpret_cast<LPARAM>(&suggested));
    const auto font = reinterpret_cast<HFONT>(
        ::SendMessageW(window.control(Control::cutButton), WM_GETFONT, 0, 0));
    // At 96 DPI the controls go back to the stock font object rather than keeping a scaled copy.
    EXPECT_EQ(font, static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))) << "back at 100 %";
}

TEST_F(Win32Window, TabWalksTheControlsInOrderSkippingDisabledOnes) {
    const auto& controls = mainWindowDescription().controls;
    // i runs from 1 to the number of controls, so the last Tab (i equal to the size) wraps round
    // to controls[0], where the focus started.
    for (std::size_t i = 1; i <= controls.size(); ++i) {
        EXPECT_TRUE(key(VK_TAB));
        EXPECT_EQ(focused(), controls[i % controls.size()].role) << "after " << i << " Tab";
    }
    {
        // Scoped so that Shift is released before the next key.
        HeldKeys shift{VK_SHIFT};
        key(VK_TAB);
    }
    // From the first control, Shift+Tab wraps to the last one in the description.
    EXPECT_EQ(focused(), Control::contactButton) << "Shift+Tab wraps backwards";
    window.setControlEnabled(Control::equalPartsBox, false);
    window.setControlEnabled(Control::mp3Radio, false);
    ::SetFocus(window.control(Control::numberEdit));
    key(VK_TAB);
    // Tab from the number box skips both disabled controls.
    EXPECT_EQ(focused(), Control::txtRadio);
    // Disabling the focused control hands the focus on.
    window.setControlEnabled(Control::txtRadio, false);
    EXPECT_EQ(focused(), Control::openButton);
    // Moving the focus by Tab or by disabling never runs a click.
    EXPECT_TRUE(clicks.empty());
}

TEST_F(Win32Window, ArrowKeysInTheRadioGroupCheckAndRunTheClick) {
    ::SetFocus(window.control(Control::mp3Radio));
    // The window handles the arrow itself (key returns true), moving the focus and the check
    // together.
    EXPECT_TRUE(key(VK_DOWN));
    EXPECT_EQ(focused(), Control::txtRadio);
    EXPECT_TRUE(window.isChecked(Control::txtRadio));
    EXPECT_FALSE(window.isChecked(Control::mp3Radio));
    EXPECT_TRUE(key(VK_RIGHT));  // wraps around
    EXPECT_EQ(focused(), Control::mp3Radio);
    EXPECT_TRUE(key(VK_UP));
    EXPECT_EQ(focused(), Control::txtRadio);
    // Each arrow move runs the click once for the radio button it lands on.
    EXPECT_EQ(clicks,
              (std::vector<Control>{Control::txtRadio, Control::mp3Radio, Control::txtRadio}));
    // Elsewhere the arrows are the control's own.
    ::SetFocus(window.control(Control::openButton));
    EXPECT_FALSE(key(VK_DOWN));
    EXPECT_EQ(focused(), Control::openButton);
}

TEST_F(Win32Window, CheckBoxFlipsBeforeItsClick) {
    std::vector<bool> seen;
    // Replaces the fixture's handler to read the check state at the moment the click runs.
    window.onClick = [&](Control c) { seen.push_back(window.isChecked(c)); };
    ::SendMessageW(window.control(Control::equalPartsBox), BM_CLICK, 0, 0);
    ::SendMessageW(window.control(Control::equalPartsBox), BM_CLICK, 0, 0);
    // The first BM_CLICK has already checked the box when the handler reads it, the second has
    // unchecked it.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(Win32Window, EscAndEnterDoNothing) {
    ::SetFocus(window.control(Control::cutButton));
    key(VK_RETURN);
    key(VK_ESCAPE);
    ::SetFocus(window.control(Control::numberEdit));
    key(VK_RETURN);
    key(VK_ESCAPE);
    // Neither key clicks anything or closes the window: no control is a default button.
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(::IsWindowVisible(window.handle()));
}

TEST_F(Win32Window, NumberBoxTakesDigitsAndMinusTypedButAnythingPasted) {
    const HWND edit = window.control(Control::numberEdit);
    // Only ASCII digits and '-' pass; the full-width '２', letters, space and '.' are dropped,
    // leaving "1-9".
    for (wchar_t c : std::wstring(L"1a-２x 9.")) ::SendMessageW(edit, WM_CHAR, c, 0);
    EXPECT_EQ(window.numberText(), "1-9");
    ::SendMessageW(edit, WM_CHAR, VK_BACK, 0);  // below 32: always passes
    EXPECT_EQ(window.numberText(), "1-");
    ASSERT_TRUE(::OpenClipboard(window.handle()));
    ::EmptyClipboard();
    const std::wstring pasted = L"abc十";
    // Clipboard data must be moveable global memory; after SetClipboardData the system owns it, so
    // it is not freed here.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (pasted.size() + 1) * sizeof(wchar_t));
    std::memcpy(::GlobalLock(memory), pasted.c_str(), (pasted.size() + 1) * sizeof(wchar_t));
    ::GlobalUnlock(memory);
    ::SetClipboardData(CF_UNICODETEXT, memory);
    ::CloseClipboard();
    ::SendMessageW(edit, WM_PASTE, 0, 0);
    // Pasting does not go through WM_CHAR, so the filter lets the whole pasted text in.
    EXPECT_EQ(window.numberText(), "1-abc十");
}

TEST_F(Win32Window, MenuCaptionsShortcutsAndAccelerators) {
    const auto& menus = mainWindowDescription().menus;
    const HMENU bar = window.menuBar();
    ASSERT_EQ(::GetMenuItemCount(bar), static_cast<int>(menus.size()));
    std::vector<ACCEL> table(
        static_cast<std::size_t>(::CopyAcceleratorTableW(window.accelerators(), nullptr, 0)));
    ::CopyAcceleratorTableW(window.accelerators(), table.data(), static_cast<int>(table.size()));
    std::size_t shortcuts = 0;
    for (std::size_t m = 0; m < menus.size(); ++m) {
        wchar_t caption[128] = {};
        ::GetMenuStringW(bar, static_cast<UINT>(m), caption, 128, MF_BYPOSITION);
        EXPECT_EQ(narrow(caption), menus[m].caption);
        // Captions carry no '&' mnemonics.
        EXPECT_EQ(std::string(menus[m].caption).find('&'), std::string::npos);
        const HMENU popup = ::GetSubMenu(bar, static_cast<int>(m));
        ASSERT_EQ(::GetMenuItemCount(popup), static_cast<int>(menus[m].items.size()));
        for (std::size_t i = 0; i < menus[m].items.size(); ++i) {
            const MenuItemDescription& item = menus[m].items[i];
            wchar_t text[128] = {};
            ::GetMenuStringW(popup, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
            std::string expected = item.caption;
            if (item.shortcut.key != 0)
                expected.append(1, '\t').append(shortcutText(item.shortcut));
            EXPECT_EQ(narrow(text), expected);
            EXPECT_EQ(::GetMenuItemID(popup, static_cast<int>(i)),
                      Win32MainWindow::commandOf(item.role));
            EXPECT_TRUE(window.isMenuItemEnabled(item.role));
            if (item.shortcut.key == 0) continue;
            ++shortcuts;
            bool found = false;
            for (const ACCEL& a : table) {
                found |= a.key == item.shortcut.key &&
                         a.cmd == Win32MainWindow::commandOf(item.role) &&
                         a.fVirt == (FVIRTKEY | FCONTROL);
            }
            EXPECT_TRUE(found) << item.caption;
        }
    }
    // The table has exactly one accelerator per menu shortcut, none extra.
    EXPECT_EQ(table.size(), shortcuts);
}

TEST_F(Win32Window, AcceleratorsRunTheirItemUnlessItIsDisabled) {
    // Ctrl stays down for the whole test, the 'K' at the end included.
    HeldKeys ctrl{VK_CONTROL};
    // Each key is taken by the accelerator, so key() reports it used.
    for (WPARAM k : {'P', 'T', 'K', 'J'}) EXPECT_TRUE(key(k));
    EXPECT_EQ(menuItems, (std::vector<MenuItem>{MenuItem::play, MenuItem::stop, MenuItem::pause,
                                                MenuItem::resume}));
    for (MenuItem item : kPlaybackItems) window.setMenuItemEnabled(item, false);
    EXPECT_TRUE(window.isPlayItemDisabled());
    menuItems.clear();
    for (WPARAM k : {'P', 'T', 'K', 'J'}) key(k);
    ::SendMessageW(window.handle(), WM_COMMAND, Win32MainWindow::commandOf(MenuItem::play), 0);
    EXPECT_TRUE(menuItems.empty());
    // The shortcuts work while the number box has the focus, without typing into it.
    for (MenuItem item : kPlaybackItems) window.setMenuItemEnabled(item, true);
    ::SetFocus(window.control(Control::numberEdit));
    key('K');
    EXPECT_EQ(menuItems, (std::vector<MenuItem>{MenuItem::pause}));
    // The accelerator consumed the key before TranslateMessage could make a character, so the box
    // stays empty.
    EXPECT_EQ(window.numberText(), "");
}

TEST_F(Win32Window, AccessibleNamesAreTheCaptions) {
    for (const ControlDescription& d : mainWindowDescription().controls) {
        SCOPED_TRACE(d.objectName);
        IAccessible* accessible = nullptr;
        ASSERT_EQ(
            ::AccessibleObjectFromWindow(window.control(d.role), OBJID_CLIENT, IID_IAccessible,
                                         reinterpret_cast<void**>(&accessible)),
            S_OK);
        VARIANT self;
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        EXPECT_EQ(accessible->get_accName(self, &name), S_OK);
        // A null name is read as empty, so the comparison still reports the difference.
        EXPECT_EQ(narrow(name != nullptr ? name : L""), d.accessibleName);
        ::SysFreeString(name);
        // Both the name string and the interface are the caller's to free.
        accessible->Release();
    }
    EXPECT_STREQ(describe(Control::numberEdit).accessibleName, texts::numberEditName);
}

// The status line holds the last report below the buttons, takes no Tab stop; the
// suspend item shows its tick.
TEST_F(Win32Window, StatusLineAndTickedItem) {
    const Rect& s = mainWindowDescription().statusLine;
    const HWND status = window.statusLine();
    ASSERT_NE(status, nullptr);
    // The status line is never a Tab stop.
    EXPECT_EQ(::GetWindowLongPtrW(status, GWL_STYLE) & WS_TABSTOP, 0);
    RECT r{};
    ::GetWindowRect(status, &r);
    ::MapWindowPoints(HWND_DESKTOP, window.handle(), reinterpret_cast<POINT*>(&r), 2);
    RECT buttons{};
    ::GetWindowRect(window.control(Control::unloadButton), &buttons);
    ::MapWindowPoints(HWND_DESKTOP, window.handle(), reinterpret_cast<POINT*>(&buttons), 2);
    // The status line lies wholly below the unload button and inside the client area.
    EXPECT_GE(r.top, buttons.bottom);
    RECT client{};
    ::GetClientRect(window.handle(), &client);
    EXPECT_LE(r.bottom, client.bottom);
    EXPECT_GT(s.width, 0);
    // report() writes the text into the status line.
    window.report("选区播放完毕");
    wchar_t text[128] = {};
    ::GetWindowTextW(status, text, 128);
    EXPECT_EQ(narrow(text), "选区播放完毕");
    const UINT id = Win32MainWindow::commandOf(MenuItem::suspendHotkeys);
    EXPECT_EQ(::GetMenuState(window.menuBar(), id, MF_BYCOMMAND) & MF_CHECKED, 0u);
    window.setMenuItemChecked(MenuItem::suspendHotkeys, true);
    EXPECT_NE(::GetMenuState(window.menuBar(), id, MF_BYCOMMAND) & MF_CHECKED, 0u);
    window.setMenuItemChecked(MenuItem::suspendHotkeys, false);
    EXPECT_EQ(::GetMenuState(window.menuBar(), id, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

TEST_F(Win32Window, BackgroundColoursTheSurfaceOnly) {
    // A COLORREF stores blue, green and red from the high byte down, so 0x0000FF is pure red.
    window.setBackgroundColour(0x0000FFu);  // red, as 0x00BBGGRR
    ::UpdateWindow(window.handle());
    pump();
    const HDC dc = ::GetDC(window.handle());
    // A point on the bare window surface, which takes the new colour.
    EXPECT_EQ(::GetPixel(dc, 5, 60), RGB(255, 0, 0));
    ::ReleaseDC(window.handle(), dc);
    const HWND box = window.control(Control::equalPartsBox);
    ::RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const HDC boxDc = ::GetDC(box);
    RECT r{};
    ::GetClientRect(box, &r);
    // The check box itself keeps the system button face; the colour is not passed to the controls.
    EXPECT_EQ(::GetPixel(boxDc, r.right - 2, 2), ::GetSysColor(COLOR_BTNFACE));
    ::ReleaseDC(box, boxDc);
    EXPECT_EQ(window.backgroundColour(), 0x0000FFu);
}

TEST_F(Win32Window, HiddenLabelsDeliverOnTheGuiThreadInOrder) {
    for (const LabelDescription& d : mainWindowDescription().labels) {
        // The labels are message-only windows, found by their class and by the object name used as
        // the window name.
        const HWND label = ::FindWindowExW(HWND_MESSAGE, nullptr, L"YinwenFeedbackLabel",
                                           widen(d.objectName).c_str());
        EXPECT_NE(label, nullptr) << d.objectName;
        EXPECT_FALSE(::IsWindowVisible(label));
    }
    const DWORD gui = ::GetCurrentThreadId();
    std::vector<std::pair<std::int32_t, std::int32_t>> received;
    bool onGui = true;
    window.feedbackLabel(Label::position).setHandler([&](std::int32_t a, std::int32_t b) {
        onGui &= ::GetCurrentThreadId() == gui;
        received.emplace_back(a, b);
    });
    std::thread worker([&] {
        // Posted from another thread: 200 ordered pairs, then one carrying INT32_MIN to show
        // extreme values pass through unchanged.
        for (std::int32_t i = 0; i < 200; ++i) window.positionLabel().post(i, -i);
        window.positionLabel().post(-1, INT32_MIN);
    });
    worker.join();
    // post() only queues; the worker has finished, yet nothing runs until this thread pumps.
    EXPECT_TRUE(received.empty()) << "nothing arrives before the GUI thread runs its messages";
    pump();
    ASSERT_EQ(received.size(), 201u);
    for (std::int32_t i = 0; i < 200; ++i)
        EXPECT_EQ(received[std::size_t(i)], std::make_pair(i, -i));
    EXPECT_EQ(received.back(), std::make_pair(-1, INT32_MIN));
    EXPECT_TRUE(onGui);
}

// A message box opened from a button: task-modal, no owner, its title and text; when it
// is dismissed, the window is active again with the focus on that button.
TEST_F(Win32Window, AfterAMessageTheFocusIsBackOnItsButton) {
    ::SetForegroundWindow(window.handle());
    ::SetFocus(window.control(Control::cutButton));
    pump();
    std::atomic<bool> seen{false};
    std::string title, text;
    // Starts non-null so the owner check fails if the box is never found.
    HWND owner = reinterpret_cast<HWND>(1);
    bool mainDisabled = false;
    std::thread closer([&] {
        // Gives up after 400 tries of 25 ms, about 10 seconds.
        for (int i = 0; i < 400 && !seen; ++i) {
            // Message boxes are dialogs of class "#32770"; this one is found by its title.
            const HWND box = ::FindWindowW(L"#32770", widen(texts::defaultTitle).c_str());
            if (box != nullptr && ::IsWindowVisible(box)) {
                title = textOf(box);
                owner = ::GetWindow(box, GW_OWNER);
                // Read while the box is still up, when a task-modal box has the tool's windows
                // disabled.
                mainDisabled = !::IsWindowEnabled(window.handle());
                wchar_t buffer[256] = {};
                for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
                     child = ::GetWindow(child, GW_HWNDNEXT)) {
                    ::GetWindowTextW(child, buffer, 256);
                    // The message text sits in one of the box's child windows.
                    if (narrow(buffer) == texts::success) text = narrow(buffer);
                }
                seen = true;
                ::PostMessageW(box, WM_COMMAND, IDOK, 0);
                return;
            }
            ::Sleep(25);
        }
    });
    Win32MessageService messages;
    // Blocks until the closer thread dismisses the box.
    messages.showMessage(texts::success, MessageKind::information, "");
    closer.join();
    // Handles the activation and focus messages that follow the box closing.
    pump();
    ASSERT_TRUE(seen);
    EXPECT_EQ(title, texts::defaultTitle);
    EXPECT_EQ(text, texts::success);
    EXPECT_EQ(owner, nullptr);
    EXPECT_TRUE(mainDisabled) << "the box blocks the tool";
    EXPECT_EQ(::GetActiveWindow(), window.handle());
    EXPECT_EQ(focused(), Control::cutButton);
}

// Closing runs the will-be-destroyed event once, destroys the window and ends the loop.
TEST_F(Win32Window, ClosingRunsItsEventOnceAndEndsTheLoop) {
    int closes = 0;
    window.onClose = [&] { ++closes; };
    ::PostMessageW(window.handle(), WM_CLOSE, 0, 0);
    // run() returns 0 once the destroyed window ends the message loop.
    EXPECT_EQ(window.run(), 0);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(::IsWindow(window.handle()));
}

TEST(Win32MessageBoxFlags, KindsAreTheIconsTaskModal) {
    EXPECT_EQ(messageBoxFlags(MessageKind::warning),
              unsigned(MB_OK | MB_ICONWARNING | MB_TASKMODAL | MB_SETFOREGROUND));
    EXPECT_EQ(messageBoxFlags(MessageKind::information),
              unsigned(MB_OK | MB_ICONINFORMATION | MB_TASKMODAL | MB_SETFOREGROUND));
    // These icon values are fixed by the Windows headers.
    EXPECT_EQ(unsigned(MB_ICONWARNING), 48u);
    EXPECT_EQ(unsigned(MB_ICONINFORMATION), 64u);
}

}  // namespace
}  // namespace ywf
