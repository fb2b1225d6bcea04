/*
 * Builds the spoken reports and range plays around the loaded MP3's frame map. Each command first
 * gets a Timeline from timeline(), which reports why none exists and stops the command. Frames
 * then come from byte marks through frameOfByte, and times come from frame counts times one
 * frame's length. Range plays go through playFrames, which records the play's kind in rangePlay so
 * onRangePlayed can say what finished. One hours form, chosen from the file's total length, is
 * used for every time in a report.
 */
#include "audition/reports.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "audition/audition.hpp"
#include "core/window_description.hpp"
#include "platform/audio/frame_map.hpp"
#include "platform/audio/mp3_scan.hpp"

namespace ywf {
namespace {

using namespace reportTexts;

// The loaded file's frame map and the length of one frame in seconds.
struct Timeline {
    const mp3::FrameMap* map = nullptr;
    // Seconds per frame; for example, 1152 samples at 44100 Hz gives about 0.026 s.
    double frameSeconds = 0;

    std::uint64_t frames() const { return map->frames(); }
    double seconds(std::uint64_t frame) const { return double(frame) * frameSeconds; }
    // The length from `from` to `to` as the difference of the two times as they are
    // spoken (whole seconds), so that a listener's own sum agrees with it.
    double spokenSpan(std::uint64_t from, std::uint64_t to) const {
        // The 1e-9 keeps a time that falls just under a whole second through rounding error from
        // losing that second. Example: 1.9 s to 4.1 s is spoken as 3 s, not 2.2 s.
        return std::floor(seconds(to) + 1e-9) - std::floor(seconds(from) + 1e-9);
    }
    bool hasHours() const { return seconds(frames()) >= 3600; }
    // The frame that starts at byte `offset` (the first frame at or after it); T for the end.
    std::uint64_t frameOfByte(std::uint64_t offset) const {
        // lower_bound needs ascending offsets. A byte between two frame starts gives the later
        // frame, and a byte past every offset gives the count of offsets.
        const auto& offsets = map->offsets;
        return std::uint64_t(std::lower_bound(offsets.begin(), offsets.end(), offset) -
                             offsets.begin());
    }
    // Whole frames covering `secs` seconds, at least one.
    std::uint64_t framesFor(double secs) const {
        // At about 0.026 s a frame, 3 s is 114.8 frames and rounds to 115; a request of zero
        // seconds still gives one frame.
        return std::max<std::uint64_t>(1, std::uint64_t(std::llround(secs / frameSeconds)));
    }
};

// The timeline of the loaded bytes; says why there is none and returns nullopt.
std::optional<Timeline> timeline(Tool& tool) {
    if (!tool.state.sourceLoaded()) {
        tool.window.report(notLoaded);
        return std::nullopt;
    }
    const mp3::FrameMap* map = tool.state.frames();
    // A map with no sample rate or no samples per frame counts as no MP3, so frameSeconds is never
    // zero or negative.
    if (!map || map->first.sampleRate <= 0 || map->first.samplesPerFrame == 0) {
        tool.window.report(notMp3);
        return std::nullopt;
    }
    return Timeline{map, double(map->first.samplesPerFrame) / double(map->first.sampleRate)};
}

// The heard frame of the current player, when it plays or is paused.
std::optional<std::uint64_t> heard(Tool& tool) {
    // Play state 0 gives no heard frame. The player may still return nullopt while it plays or is
    // paused.
    if (tool.platform.player.mp3PlayState() == 0) return std::nullopt;
    return tool.platform.player.heardFrame();
}

std::uint64_t startFrame(const Tool& tool, const Timeline& line) {
    const std::int32_t mark = tool.state.workSlots[Slot::markStart];
    // An unset start mark means the first frame, and a negative slot value is clamped to byte 0.
    return tool.state.startMarked ? line.frameOfByte(std::uint64_t(std::max(mark, 0))) : 0;
}

std::uint64_t endFrame(const Tool& tool, const Timeline& line) {
    const std::int32_t mark = tool.state.workSlots[Slot::markEnd];
    // endMarked is not checked here; the callers check it. The result never exceeds the frame
    // count.
    return std::min(line.frameOfByte(std::uint64_t(std::max(mark, 0))), line.frames());
}

void playFrames(Tool& tool, std::uint64_t from, std::uint64_t to, ToolState::RangePlay kind) {
    tool.state.rangePlay = kind;
    tool.platform.player.playMp3Frames(tool.state.sourcePath, from, to,
                                       tool.window.positionLabel());
}

constexpr std::array<const char*, 10> kDigits = {"零", "一", "二", "三", "四",
                                                 "五", "六", "七", "八", "九"};

}  // namespace

std::string spokenDuration(double seconds, bool withHours) {
    const auto whole = std::int64_t(std::max(0.0, std::floor(seconds + 1e-9)));
    const std::int64_t h = whole / 3600;
    // Minutes wrap only in the hours form. 3725.4 s gives "1小时02分05秒" with hours and "62分05秒"
    // without.
    const std::int64_t m = withHours ? whole / 60 % 60 : whole / 60;
    const std::int64_t s = whole % 60;
    // Pads to two digits, so 5 becomes "05".
    const auto two = [](std::int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    std::string text;
    if (withHours)
        text = std::to_string(h) + "小时" + two(m) + "分";
    else
        text = std::to_string(m) + "分";
    return text + two(s) + "秒";
}

std::string spokenPercent(std::int32_t percent) {
    // Percents out of range are clamped, so -3 is spoken as zero and 120 as one hundred.
    const std::int32_t p = std::clamp(percent, 0, 100);
    std::string number;
    if (p == 100)
        number = "一百";
    else if (p < 10)
        number = kDigits[std::size_t(p)];
    else {
        const std::int32_t tens = p / 10;
        const std::int32_t ones = p % 10;
        // A tens digit of 1 is left out: 15 gives 十五, 37 gives 三十七 and 40 gives 四十.
        number = (tens == 1 ? std::string() : std::string(kDigits[std::size_t(tens)])) + "十" +
                 (ones == 0 ? std::string() : std::string(kDigits[std::size_t(ones)]));
    }
    return "百分之" + number;
}

void reportPosition(Tool& tool) {
    const auto line = timeline(tool);
    if (!line) return;
    const bool hours = line->hasHours();
    const std::string total = spokenDuration(line->seconds(line->frames()), hours);
    const auto frame = heard(tool);
    if (!frame) {
        tool.window.report(notPlayingLead + total);
        return;
    }
    // A heard frame past the end is held at the end, and the end is spoken as one hundred percent
    // rather than computed.
    const std::uint64_t at = std::min(*frame, line->frames());
    tool.window.report(
        heardLead + spokenDuration(line->seconds(at), hours) + totalLead + total + "，" +
        spokenPercent(at >= line->frames() ? 100 : mp3::percentOf(at, line->frames())));
}

void reportMarks(Tool& tool) {
    const auto line = timeline(tool);
    if (!line) return;
    const bool hours = line->hasHours();
    const std::uint64_t start = startFrame(tool, *line);
    std::string text = tool.state.startMarked
                           ? "开始 " + spokenDuration(line->seconds(start), hours)
                           : std::string(startUnset);
    if (!tool.state.endMarked) {
        tool.window.report(text + "，" + endUnset);
        return;
    }
    const std::uint64_t end = endFrame(tool, *line);
    text += "，结束 " + spokenDuration(line->seconds(end), hours);
    // An end mark at or before the start gets this warning in place of a length.
    if (end <= start) {
        tool.window.report(text + "，" + endBeforeStart);
        return;
    }
    tool.window.report(text + "，长度 " + spokenDuration(line->spokenSpan(start, end), hours));
}

void playSelection(Tool& tool) {
    const auto line = timeline(tool);
    if (!line) return;
    // Only the end mark is required; without a start mark the selection begins at frame 0.
    if (!tool.state.endMarked) {
        tool.window.report(noSelection);
        return;
    }
    const std::uint64_t start = startFrame(tool, *line);
    const std::uint64_t end = endFrame(tool, *line);
    if (end <= start) {
        tool.window.report(endBeforeStart);
        return;
    }
    // The length is spoken before playback starts.
    tool.window.report(selectionPlaying +
                       spokenDuration(line->spokenSpan(start, end), line->hasHours()));
    playFrames(tool, start, end, ToolState::RangePlay::selection);
}

void playAfterStartMark(Tool& tool) {
    const auto line = timeline(tool);
    if (!line) return;
    if (!tool.state.startMarked) {
        tool.window.report(startUnsetForPreview);
        return;
    }
    const std::uint64_t start = startFrame(tool, *line);
    // A start mark at or past the last frame leaves nothing to preview.
    if (start >= line->frames()) {
        tool.window.report(atEnd);
        return;
    }
    // Previews three seconds from the start mark, cut off at the file's end.
    playFrames(tool, start, std::min(start + line->framesFor(3), line->frames()),
               ToolState::RangePlay::preview);
}

void playBeforeEndMark(Tool& tool) {
    const auto line = timeline(tool);
    if (!line) return;
    if (!tool.state.endMarked) {
        tool.window.report(noSelection);
        return;
    }
    const std::uint64_t end = endFrame(tool, *line);
    const std::uint64_t span = line->framesFor(3);
    // Plays the three seconds that end at the end mark. When the mark is closer than that to the
    // file's start, the preview begins at frame 0.
    playFrames(tool, end > span ? end - span : 0, end, ToolState::RangePlay::preview);
}

void stepSeconds(Tool& tool, int seconds) {
    // Stepping needs a loaded file that is playing, and the report names which of the two is
    // missing.
    if (!tool.state.sourceLoaded() || tool.platform.player.mp3PlayState() != 1) {
        tool.window.report(tool.state.sourceLoaded() ? notPlayingForStep : notLoaded);
        return;
    }
    const auto line = timeline(tool);
    if (!line) return;
    const auto frame = tool.platform.player.heardFrame();
    if (!frame) return;  // the player has not mapped its frames yet: nothing to move from
    const std::uint64_t step = line->framesFor(std::abs(seconds));
    std::uint64_t target = 0;
    if (seconds < 0) {
        // Backward steps stop at frame 0. A forward step that reaches the last frame or beyond is
        // refused with the at-end report, and the player is left as it is.
        target = *frame > step ? *frame - step : 0;
    } else {
        if (*frame + step >= line->frames()) {
            tool.window.report(atEnd);
            return;
        }
        target = *frame + step;
    }
    // Plays from the target to the end as an ordinary play, so its played-out report stays silent.
    playFrames(tool, target, line->frames(), ToolState::RangePlay::none);
}

void toggleHotkeySuspension(Tool& tool) {
    ToolState& state = tool.state;
    if (!state.hotkeysSuspended) {
        // Releasing first and then zeroing the slots makes anyHotkeyRegistered false. It also lets
        // the resume path tell refused keys by a slot of 0.
        releaseHotkeys(tool);
        for (Slot slot :
             {Slot::hotkeyBack, Slot::hotkeyForward, Slot::hotkeyMarkStart, Slot::hotkeyMarkEnd}) {
            state.workSlots[slot] = 0;
        }
        state.hotkeysSuspended = true;
        tool.window.setMenuItemChecked(MenuItem::suspendHotkeys, true);
        tool.window.report(hotkeysSuspended);
        return;
    }
    registerHotkeys(tool);
    state.hotkeysSuspended = false;
    tool.window.setMenuItemChecked(MenuItem::suspendHotkeys, false);
    std::string refused;
    const std::array<std::pair<Slot, const char*>, 4> keys = {{{Slot::hotkeyBack, "Shift+W"},
                                                               {Slot::hotkeyForward, "Shift+R"},
                                                               {Slot::hotkeyMarkStart, "Shift+U"},
                                                               {Slot::hotkeyMarkEnd, "Shift+O"}}};
    // registerHotkeys has filled each slot anew. A slot still at 0 was refused, and the refused
    // names are joined with 、 in registration order.
    for (const auto& [slot, name] : keys) {
        if (state.workSlots[slot] == 0) refused += std::string(refused.empty() ? "" : "、") + name;
    }
    tool.window.report(refused.empty() ? std::string(hotkeysResumed)
                                       : hotkeysPartlyResumed + refused);
}

void listShortcuts(Tool& tool) {
    std::string text =
        "全局热键（在任何程序中，播放MP3时）：\nShift+W 后退百分之一\nShift+R 前进百分之一\n"
        "Shift+U 设置开始标记\nShift+O 设置结束标记\n";
    // The menu section is built from the window description, so changed captions or shortcuts
    // appear here without edits. An item with no shortcut is listed as （无快捷键）.
    for (const MenuDescription& menu : mainWindowDescription().menus) {
        text += std::string("\n") + menu.caption + "：\n";
        for (const MenuItemDescription& item : menu.items) {
            text += shortcutText(item.shortcut).empty() ? std::string("（无快捷键）")
                                                        : shortcutText(item.shortcut);
            text += std::string(" ") + item.caption + "\n";
        }
    }
    text += "\nF10 或 Alt 打开菜单栏";
    // The title goes to the report line first, and the full list then appears in an information
    // message.
    tool.window.report(shortcutsTitle);
    showInformation(tool, text, shortcutsTitle);
}

void onRangePlayed(Tool& tool) {
    const ToolState::RangePlay kind = tool.state.rangePlay;
    // The kind is cleared before the report, so a second played-out report for the same play says
    // nothing.
    tool.state.rangePlay = ToolState::RangePlay::none;
    if (kind == ToolState::RangePlay::selection) tool.window.report(selectionPlayed);
    if (kind == ToolState::RangePlay::preview) tool.window.report(previewPlayed);
}

}  // namespace ywf
