#pragma once

#include <cstdint>
#include <string>

#include "core/feedback.hpp"
#include "core/window_description.hpp"

namespace ywf {

// Window colour as 0x00BBGGRR; kDefaultColour stands for the system's button-face colour.
constexpr std::uint32_t kDefaultColour = 0xFF000000u;

// The main window as the handlers see it. The Qt and Win32 windows implement it; tests use
// a fake. GUI thread only.
class Window {
  public:
    virtual ~Window() = default;

    virtual void setMenuItemEnabled(MenuItem item, bool enabled) = 0;
    virtual bool isMenuItemEnabled(MenuItem item) const = 0;
    // For a checkable item: shows or clears its tick.
    virtual void setMenuItemChecked(MenuItem item, bool checked) = 0;
    // TXT mode is exactly the disabled state of the Play item.
    bool isPlayItemDisabled() const { return !isMenuItemEnabled(MenuItem::play); }

    virtual void setControlEnabled(Control control, bool enabled) = 0;
    // For the two radio buttons and the equal-parts box.
    virtual void setChecked(Control control, bool checked) = 0;
    virtual bool isChecked(Control control) const = 0;
    virtual std::string numberText() const = 0;  // the text of the number box
    virtual void setBackgroundColour(std::uint32_t colour) = 0;

    // The hidden labels: 标签1 receives the player's position reports, 标签2 the hotkey
    // presses. Both deliver on the GUI thread.
    virtual FeedbackSink& positionLabel() = 0;
    virtual FeedbackSink& hotkeyLabel() = 0;

    // A spoken report: shown in the status line, where a screen reader's review finds it
    // again, and spoken through the user's screen reader where the platform allows.
    virtual void report(const std::string& text) = 0;
};

}  // namespace ywf
