#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/window.hpp"
#include "platform/services.hpp"
#include "platform/win32/feedback_window.hpp"

namespace ywf {

// The tool's one window on Windows, built from the shared window description: standard
// EDIT and BUTTON controls at their client positions in the default GUI font, the menu
// bar with its accelerators, the two hidden labels and the background colour of the
// window's surface. Its pixel geometry is the size at 100 % and scales with the monitor.
// It implements the Window interface for the handlers. GUI thread only.
class Win32MainWindow final : public Window {
  public:
    Win32MainWindow();
    ~Win32MainWindow() override;
    Win32MainWindow(const Win32MainWindow&) = delete;
    Win32MainWindow& operator=(const Win32MainWindow&) = delete;

    // Window.
    void setMenuItemEnabled(MenuItem item, bool enabled) override;
    bool isMenuItemEnabled(MenuItem item) const override;
    void setMenuItemChecked(MenuItem item, bool checked) override;
    void setControlEnabled(Control control, bool enabled) override;
    void setChecked(Control control, bool checked) override;
    bool isChecked(Control control) const override;
    std::string numberText() const override;
    void setBackgroundColour(std::uint32_t colour) override;
    FeedbackSink& positionLabel() override { return feedbackLabel(Label::position); }
    FeedbackSink& hotkeyLabel() override { return feedbackLabel(Label::hotkey); }
    void report(const std::string& text) override;
    HWND statusLine() const { return statusLine_; }
    // Where reports are spoken besides the status line; none by default.
    void setAnnouncer(Announcer* announcer) { announcer_ = announcer; }

    // What the events are bound to. The close handler runs once, when the window is
    // closed, before it goes away (the will-be-destroyed event); no handler refuses it.
    std::function<void(Control)> onClick;
    std::function<void(MenuItem)> onMenuItem;
    std::function<void()> onClose;
    FeedbackWindow& feedbackLabel(Label label) const;

    void show(int showCommand);
    // Runs the message loop until the window is gone; returns the quit code.
    int run();
    // The keys the window handles before a message is dispatched: the menu's
    // accelerators, Tab and Shift+Tab, and the arrow keys in the radio group. True when
    // the message was used.
    bool translate(MSG& message);

    HWND handle() const { return hwnd_; }
    HWND control(Control control) const { return controls_[static_cast<std::size_t>(control)]; }
    HMENU menuBar() const { return menuBar_; }
    HACCEL accelerators() const { return accelerators_; }
    std::uint32_t backgroundColour() const { return background_; }
    // The command identifier of a menu item.
    static UINT commandOf(MenuItem item) { return 100u + static_cast<UINT>(item); }

  private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK editProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void buildMenu();
    void buildControls();
    void layout(UINT dpi);
    void moveFocus(HWND from, bool forward);
    bool moveRadioChoice(HWND from, bool forward);
    int indexOf(HWND control) const;

    HWND hwnd_ = nullptr;
    std::array<HWND, kControlCount> controls_{};  // by role, which is the tab order
    HWND numberEditLabel_ = nullptr;              // names the edit box for screen readers
    HWND statusLine_ = nullptr;                   // the last report, outside the tab order
    Announcer* announcer_ = nullptr;
    std::array<std::unique_ptr<FeedbackWindow>, kLabelCount> labels_;
    HMENU menuBar_ = nullptr;
    HACCEL accelerators_ = nullptr;
    HFONT font_ = nullptr;  // the default GUI font at the window's DPI (owned unless stock)
    bool ownFont_ = false;
    HBRUSH backgroundBrush_ = nullptr;
    std::uint32_t background_ = kDefaultColour;
    HWND lastFocus_ = nullptr;  // the control to focus again when the window is activated
    WNDPROC editDefault_ = nullptr;
    bool closing_ = false;
    bool ownerDestroys_ = false;  // destroyed by the destructor, not by a close
};

}  // namespace ywf
