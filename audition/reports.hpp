#pragma once

// Reports and checks by ear: where playback is, where the marks are, the selection played
// before it is cut, steps of seconds, the global hotkeys suspended and resumed, and the
// list of every key. Every time comes from the frame map of the loaded file, so what is
// said, what is played and what a cut writes agree to the frame. Each command ends in a
// report to the window (status line and screen reader).

#include <cstdint>
#include <string>

#include "app/tool.hpp"

namespace ywf {

// "3分12秒", "1小时03分12秒": whole seconds, hours only when `withHours`.
std::string spokenDuration(double seconds, bool withHours);
// "百分之八", "百分之四十二", "百分之一百": 0 to 100 in Chinese numerals.
std::string spokenPercent(std::int32_t percent);

void reportPosition(Tool& tool);
void reportMarks(Tool& tool);
// Plays from the start mark to the end mark, exactly the frames a cut would write.
void playSelection(Tool& tool);
// The 3 seconds after the start mark, or the 3 seconds before the end mark.
void playAfterStartMark(Tool& tool);
void playBeforeEndMark(Tool& tool);
// Moves the playing MP3 by whole seconds (negative: back).
void stepSeconds(Tool& tool, int seconds);
// Releases the four global hotkeys, or registers them again; says which.
void toggleHotkeySuspension(Tool& tool);
// A message with every key of the tool.
void listShortcuts(Tool& tool);
// A range played out: says so for a selection or a preview (second value kRangePlayed).
void onRangePlayed(Tool& tool);

namespace reportTexts {
inline constexpr const char* notLoaded = "没有调入文件";
inline constexpr const char* notMp3 = "调入的不是可播放的MP3文件";
inline constexpr const char* notPlayingLead = "没有在播放，共 ";
inline constexpr const char* heardLead = "已播放 ";
inline constexpr const char* totalLead = "，共 ";
inline constexpr const char* startUnset = "开始标记未设置，从开头算起";
inline constexpr const char* endUnset = "结束标记未设置";
inline constexpr const char* noSelection = "请先用Shift+O设置结束标记";
inline constexpr const char* endBeforeStart = "结束标记不在开始标记之后，选区为空";
inline constexpr const char* selectionPlaying = "播放选区，长度 ";
inline constexpr const char* selectionPlayed = "选区播放完毕";
inline constexpr const char* previewPlayed = "试听完毕";
inline constexpr const char* startUnsetForPreview = "请先用Shift+U设置开始标记";
inline constexpr const char* notPlayingForStep = "没有在播放，无法快进或快退";
inline constexpr const char* atEnd = "已到文件结尾";
inline constexpr const char* hotkeysSuspended =
    "全局热键已暂停，Shift+W、R、U、O可在其他程序中正常输入";
inline constexpr const char* hotkeysResumed = "全局热键已恢复";
inline constexpr const char* hotkeysPartlyResumed = "全局热键已恢复，但有按键被其他程序占用：";
inline constexpr const char* shortcutsTitle = "快捷键列表";
}  // namespace reportTexts

}  // namespace ywf
