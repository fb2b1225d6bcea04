/*
 * Keeps the main window's description as constant tables built at compile time: one row per
 * control, one per hidden label, three menus whose item arrays are reached through spans, and a
 * window record that ties them together. Controls and labels are looked up by using the role's
 * enum value as an array index, so their tables must list the roles in enum order, which a static
 * assertion checks at compile time. Menu items are found by scanning every menu in turn, so their
 * tables may follow any order.
 */
#include "core/window_description.hpp"

#include <array>

#include "core/texts.hpp"

namespace ywf {
namespace {

// The captions of the controls that a screen reader names by their caption.
constexpr const char* kEqualPartsCaption = "等份切割";
constexpr const char* kMp3Caption = "MP3文件";
constexpr const char* kTxtCaption = "TXT文件";
constexpr const char* kOpenCaption = "打开文件...";
constexpr const char* kCutCaption = "截取/切割";
constexpr const char* kUnloadCaption = "取消已调入文件";
constexpr const char* kContactCaption = "联系我";

// Rows follow the Control enum because describe() indexes this array by the enum value. Each
// shared caption constant fills both the caption and the accessible name, so the two stay equal;
// the edit row has no caption and takes its name from texts::numberEditName. Only the MP3 radio
// button row starts checked.
constexpr std::array<ControlDescription, kControlCount> kControls = {{
    {Control::numberEdit,
     "编辑框1",
     ControlKind::edit,
     "",
     texts::numberEditName,
     {150, 8, 80, 32},
     false},
    {Control::equalPartsBox,
     "选择框1",
     ControlKind::checkBox,
     kEqualPartsCaption,
     kEqualPartsCaption,
     {265, 8, 80, 32},
     false},
    {Control::mp3Radio,
     "单选框1",
     ControlKind::radioButton,
     kMp3Caption,
     kMp3Caption,
     {73, 73, 80, 24},
     true},
    {Control::txtRadio,
     "单选框2",
     ControlKind::radioButton,
     kTxtCaption,
     kTxtCaption,
     {227, 73, 80, 24},
     false},
    {Control::openButton,
     "按钮1",
     ControlKind::pushButton,
     kOpenCaption,
     kOpenCaption,
     {35, 138, 80, 32},
     false},
    {Control::cutButton,
     "按钮2",
     ControlKind::pushButton,
     kCutCaption,
     kCutCaption,
     {150, 138, 80, 32},
     false},
    {Control::unloadButton,
     "按钮3",
     ControlKind::pushButton,
     kUnloadCaption,
     kUnloadCaption,
     {265, 138, 80, 32},
     false},
    {Control::contactButton,
     "按钮4",
     ControlKind::pushButton,
     kContactCaption,
     kContactCaption,
     {35, 8, 80, 32},
     false},
}};

// Also in enum order, for the same indexing by describe().
constexpr std::array<LabelDescription, 2> kLabels = {{
    {Label::position, "标签1", {0, 0, 1, 1}},
    {Label::hotkey, "标签2", {8, 13, 1, 1}},
}};

// Unlike controls and labels, menu rows need no enum order: describe(MenuItem) finds them by
// scanning, not by index.
constexpr std::array<MenuItemDescription, 4> kFileItems = {{
    {MenuItem::play, "p播放(和p)", {'P'}},
    {MenuItem::stop, "t停止(和t)", {'T'}},
    {MenuItem::pause, "z暂停(和z)", {'K'}},
    {MenuItem::resume, "j继续播放(和j)", {'J'}},
}};

// The empty braces leave the shortcut key at 0, so shortcutText gives this item no suffix.
constexpr std::array<MenuItemDescription, 1> kAboutItems = {{
    {MenuItem::help, "s说明(和s)", {}},
}};

// Ctrl shortcuts that no other item uses, that leave the number box's editing keys alone
// (Ctrl+A/C/V/X/Z/Y, and Ctrl+D/E/H/K/U of some platforms' line editing) and the screen
// readers' Insert and CapsLock keys; the letters follow the global keys where they can:
// W back, R forward, O the end mark.
constexpr std::array<MenuItemDescription, 11> kReportItems = {{
    {MenuItem::reportPosition, "i报告播放位置(和i)", {'I'}},
    {MenuItem::reportMarks, "m报告标记(和m)", {'M'}},
    {MenuItem::playSelection, "l播放选区(和l)", {'L'}},
    {MenuItem::playAfterStart, "b试听开始标记后3秒(和b)", {'B'}},
    {MenuItem::playBeforeEnd, "o试听结束标记前3秒(和o)", {'O'}},
    {MenuItem::back1, "w后退1秒(和w)", {'W'}},
    {MenuItem::forward1, "r前进1秒(和r)", {'R'}},
    {MenuItem::back10, "s后退10秒(和s)", {'S'}},
    {MenuItem::forward10, "f前进10秒(和f)", {'F'}},
    {MenuItem::suspendHotkeys, "g暂停全局热键(和g)", {'G'}, true},
    {MenuItem::listShortcuts, "n快捷键列表(和n)", {'N'}},
}};

// The spans view the static arrays above, which live for the whole program, so these descriptions
// never dangle.
constexpr std::array<MenuDescription, 3> kMenus = {{
    {"fileMenu", "f文件(和f)", kFileItems},
    {"aboutMenu", "g关于(和g)", kAboutItems},
    {"reportMenu", "b播报(和b)", kReportItems},
}};

// The status line sits at top 174, just below the button row, whose bottom edge is 138 + 32 = 170.
constexpr WindowDescription kMainWindow = {
    texts::windowCaption, 380, 250, kControls, kLabels, kMenus, "通用对话框1", "状态",
    {8, 174, 364, 18},
};

// describe() finds a control or a label at the index of its role.
constexpr bool inRoleOrder() {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (static_cast<std::size_t>(kControls[i].role) != i) return false;
    }
    for (std::size_t i = 0; i < kLabels.size(); ++i) {
        if (static_cast<std::size_t>(kLabels[i].role) != i) return false;
    }
    return true;
}
// Reordering a table or adding a role out of place fails the build here, instead of letting
// describe() hand back another role's row.
static_assert(inRoleOrder());

}  // namespace

const WindowDescription& mainWindowDescription() {
    return kMainWindow;
}

const ControlDescription& describe(Control control) {
    return kControls[static_cast<std::size_t>(control)];
}

const LabelDescription& describe(Label label) {
    return kLabels[static_cast<std::size_t>(label)];
}

// Scans menus in menu-bar order and their items in menu order, returning the first row whose role
// matches; the three menus hold 4 + 1 + 11 = 16 items.
const MenuItemDescription& describe(MenuItem item) {
    for (const MenuDescription& menu : kMenus) {
        for (const MenuItemDescription& entry : menu.items) {
            if (entry.role == item) return entry;
        }
    }
    return kFileItems[0];  // unreachable: every item is described
}

std::string shortcutText(Shortcut shortcut) {
    // Without this check, key 0 would yield "Ctrl+" followed by a null character rather than an
    // empty string.
    if (shortcut.key == 0) return {};
    // Appends the single letter, so a shortcut on 'P' gives "Ctrl+P".
    return std::string("Ctrl+") + shortcut.key;
}

}  // namespace ywf
