#pragma once

// The main window described once, as data, for every front-end: its caption and outer
// size, each control with its given object name, role, kind, caption, client geometry,
// start state and place in the tab order, the two hidden labels, and the menu bar with
// its captions exactly as shown and its shortcuts. The Qt window and the Win32 window
// build themselves from it, and their tests read their expected values from it.

#include <cstdint>
#include <span>
#include <string>

namespace ywf {

// The controls, by what they do. The order is the tab order.
enum class Control {
    numberEdit,     // 编辑框1: the number of parts, or the length of a text split
    equalPartsBox,  // 选择框1: cut into equal parts
    mp3Radio,       // 单选框1: MP3 mode
    txtRadio,       // 单选框2: TXT mode
    openButton,     // 按钮1: load a source file
    cutButton,      // 按钮2: cut or split
    unloadButton,   // 按钮3: unload the source file
    contactButton,  // 按钮4: open the contact link
};
inline constexpr int kControlCount = 8;

// The two hidden labels that receive feedback events.
enum class Label {
    position,  // 标签1: the player's position reports
    hotkey,    // 标签2: the presses of the system-wide hotkeys
};
inline constexpr int kLabelCount = 2;

// The menu items that run a handler, by what they do.
enum class MenuItem {
    play,
    stop,
    pause,
    resume,
    help,
    // "b播报(和b)": reports and checks by ear.
    reportPosition,
    reportMarks,
    playSelection,
    playAfterStart,
    playBeforeEnd,
    back1,
    forward1,
    back10,
    forward10,
    suspendHotkeys,  // checkable, unticked at start
    listShortcuts,
};
inline constexpr int kMenuItemCount = 16;

// The four playback items of the first menu, in menu order; they are always enabled or
// disabled together.
inline constexpr MenuItem kPlaybackItems[] = {MenuItem::play, MenuItem::stop, MenuItem::pause,
                                              MenuItem::resume};

enum class ControlKind { edit, checkBox, radioButton, pushButton };

struct Rect {
    int left, top, width, height;
};

struct ControlDescription {
    Control role;
    const char* objectName;  // the given name, kept as the widget's object name
    ControlKind kind;
    const char* caption;         // "" for the edit box
    const char* accessibleName;  // what a screen reader calls it
    Rect geometry;               // client coordinates in pixels
    bool checked;                // at start
};

struct LabelDescription {
    Label role;
    const char* objectName;
    Rect geometry;  // never shown
};

// A Ctrl+letter shortcut; key 0 means none.
struct Shortcut {
    char key = 0;  // 'A'..'Z'
};

struct MenuItemDescription {
    MenuItem role;
    const char* caption;
    Shortcut shortcut;
    bool checkable = false;  // shows a tick; unticked at start
};

struct MenuDescription {
    const char* objectName;
    const char* caption;
    std::span<const MenuItemDescription> items;
};

struct WindowDescription {
    const char* caption;
    int outerWidth;  // frame, title bar and menu bar included
    int outerHeight;
    std::span<const ControlDescription> controls;  // in tab order
    std::span<const LabelDescription> labels;
    std::span<const MenuDescription> menus;  // in menu-bar order
    const char* openDialogName;              // the file dialog component
    // The status line below the buttons: the last report's text, read-only, outside the
    // tab order, for a screen reader's review.
    const char* statusLineName;
    Rect statusLine;
};

const WindowDescription& mainWindowDescription();

const ControlDescription& describe(Control control);
const LabelDescription& describe(Label label);
const MenuItemDescription& describe(MenuItem item);

// "Ctrl+P" for a shortcut on P, "" for none: the text shown after an item's caption.
std::string shortcutText(Shortcut shortcut);

}  // namespace ywf
