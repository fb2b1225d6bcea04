#include "audition/reports.hpp"

#include <gtest/gtest.h>

#include "audition/audition.hpp"
#include "platform/audio/frame_map.hpp"
#include "support/fakes.hpp"

namespace ywf {
namespace {

using namespace reportTexts;
using test::FakeTool;

// A mono MPEG 2.5 layer III stream at 8 kHz and 8 kbit/s: 576 samples, 72 bytes and
// exactly 0.072 s a frame, so an hour is 50 000 frames and 3.6 MB.
ByteArray silentFrames(std::size_t count) {
    std::vector<std::uint8_t> bytes(count * 72, 0);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i * 72] = 0xFF;
        bytes[i * 72 + 1] = 0xE3;
        bytes[i * 72 + 2] = 0x18;
        bytes[i * 72 + 3] = 0xC0;
    }
    return ByteArray::copyOf(bytes);
}

class Reports : public ::testing::Test {
  protected:
    void SetUp() override { registerHotkeys(t.tool); }
    // Loads `frames` frames: 3000 are 3分36秒, 52 000 are 1小时02分24秒.
    void load(std::size_t frames) {
        t.state.sourcePath = "/music/a.mp3";
        t.state.sourceBytes = silentFrames(frames);
        ASSERT_NE(t.state.frames(), nullptr);
        ASSERT_EQ(t.state.frames()->frames(), frames);
    }
    void playAt(std::uint64_t frame) {
        t.player.state = 1;
        t.player.heard = frame;
    }
    std::uint64_t offsetOf(std::uint64_t frame) { return t.state.frames()->offsetOf(frame); }
    void mark(std::uint64_t startFrame, std::uint64_t endFrame) {
        t.state.workSlots[Slot::markStart] = std::int32_t(offsetOf(startFrame));
        t.state.workSlots[Slot::markEnd] = std::int32_t(offsetOf(endFrame));
        t.state.startMarked = t.state.endMarked = true;
    }
    std::string lastReport() const {
        return t.window.reports.empty() ? std::string() : t.window.reports.back();
    }

    FakeTool t;
};

TEST(SpokenTexts, DurationsAndPercents) {
    const std::pair<double, const char*> durations[] = {
        {0, "0分00秒"}, {192.9, "3分12秒"}, {2165, "36分05秒"}, {5999, "99分59秒"}};
    for (const auto& [secs, text] : durations) EXPECT_EQ(spokenDuration(secs, false), text);
    EXPECT_EQ(spokenDuration(3792, true), "1小时03分12秒");
    EXPECT_EQ(spokenDuration(36000, true), "10小时00分00秒");
    EXPECT_EQ(spokenDuration(59, true), "0小时00分59秒");
    const std::pair<int, const char*> percents[] = {
        {0, "百分之零"},    {8, "百分之八"},      {10, "百分之十"},     {11, "百分之十一"},
        {20, "百分之二十"}, {42, "百分之四十二"}, {99, "百分之九十九"}, {100, "百分之一百"}};
    for (const auto& [p, text] : percents) EXPECT_EQ(spokenPercent(p), text);
}

TEST_F(Reports, PositionInEveryState) {
    reportPosition(t.tool);
    EXPECT_EQ(lastReport(), notLoaded);

    t.state.sourcePath = "/music/a.mp3";
    t.state.sourceBytes = ByteArray::copyOf(std::vector<std::uint8_t>(333, 0x55));
    reportPosition(t.tool);
    EXPECT_EQ(lastReport(), notMp3);

    load(3000);
    reportPosition(t.tool);
    EXPECT_EQ(lastReport(), "没有在播放，共 3分36秒");

    playAt(2667);  // 192.02 s
    reportPosition(t.tool);
    EXPECT_EQ(lastReport(), "已播放 3分12秒，共 3分36秒，百分之八十八");

    t.player.state = -1;  // paused: still where it is
    reportPosition(t.tool);
    EXPECT_EQ(lastReport(), "已播放 3分12秒，共 3分36秒，百分之八十八");

    load(52000);
    playAt(0);
    reportPosition(t.tool);
    EXPECT_EQ(lastReport(), "已播放 0小时00分00秒，共 1小时02分24秒，百分之零");
    playAt(50000);
    reportPosition(t.tool);
    EXPECT_EQ(lastReport(), "已播放 1小时00分00秒，共 1小时02分24秒，百分之九十六");
}

TEST_F(Reports, MarksUnsetSetAndReversed) {
    reportMarks(t.tool);
    EXPECT_EQ(lastReport(), notLoaded);

    load(3000);
    reportMarks(t.tool);
    EXPECT_EQ(lastReport(), std::string(startUnset) + "，" + endUnset);

    // Marked by ear: Shift+U at 10 % is frame 300 (21.6 s), Shift+O at 49 % ends at 50 %.
    playAt(0);
    t.state.workSlots[Slot::playPercent] = 10;
    onHotkey(t.tool, t.state.workSlots[Slot::hotkeyMarkStart], 0);
    reportMarks(t.tool);
    EXPECT_EQ(lastReport(), std::string("开始 0分21秒，") + endUnset);
    t.state.workSlots[Slot::playPercent] = 49;
    onHotkey(t.tool, t.state.workSlots[Slot::hotkeyMarkEnd], 0);
    reportMarks(t.tool);
    // The length is the difference of the times as spoken (86.4 s between them).
    EXPECT_EQ(lastReport(), "开始 0分21秒，结束 1分48秒，长度 1分27秒");

    // Only the end set: the selection starts at the file's start, as a cut would.
    t.state.startMarked = false;
    t.state.workSlots[Slot::markStart] = 1;  // what a load leaves
    reportMarks(t.tool);
    EXPECT_EQ(lastReport(), std::string(startUnset) + "，结束 1分48秒，长度 1分48秒");

    mark(2000, 1000);
    reportMarks(t.tool);
    EXPECT_EQ(lastReport(), std::string("开始 2分24秒，结束 1分12秒，") + endBeforeStart);

    // The end mark at the file's end (99 % heard) is the whole length.
    t.state.workSlots[Slot::playPercent] = 99;
    onHotkey(t.tool, t.state.workSlots[Slot::hotkeyMarkEnd], 0);
    reportMarks(t.tool);
    EXPECT_EQ(lastReport(), "开始 2分24秒，结束 3分36秒，长度 1分12秒");

    load(52000);
    mark(0, 50000);
    reportMarks(t.tool);
    EXPECT_EQ(lastReport(), "开始 0小时00分00秒，结束 1小时00分00秒，长度 1小时00分00秒");
}

// The selection is played from the start mark's frame to the end mark's frame: the bytes
// [markStart, markEnd) a cut writes. When it plays out it says so; a stop says nothing.
TEST_F(Reports, PlaySelectionStopsAtTheEndMarkThenSaysSo) {
    load(3000);
    playSelection(t.tool);
    EXPECT_EQ(lastReport(), noSelection);
    EXPECT_TRUE(t.player.calls.empty());

    mark(1000, 2000);
    playSelection(t.tool);
    EXPECT_EQ(lastReport(), "播放选区，长度 1分12秒");
    EXPECT_EQ(t.player.calls.back(), "frames /music/a.mp3 1000 2000");
    EXPECT_EQ(t.player.lastSink, &t.window.positionSink);
    onPositionReport(t.tool, 66, kRangePlayed);
    EXPECT_EQ(lastReport(), selectionPlayed);
    EXPECT_EQ(t.state.workSlots[Slot::playPercent], 66);

    // The ordinary end of a file, or a second end report, says nothing more.
    const auto said = t.window.reports.size();
    onPositionReport(t.tool, 100, 0);
    onPositionReport(t.tool, 66, kRangePlayed);
    EXPECT_EQ(t.window.reports.size(), said);

    mark(2000, 2000);
    playSelection(t.tool);
    EXPECT_EQ(lastReport(), endBeforeStart);
    EXPECT_EQ(t.player.calls.size(), 1u);
}

TEST_F(Reports, PlayAroundTheMarks) {
    load(3000);
    playAfterStartMark(t.tool);
    EXPECT_EQ(lastReport(), startUnsetForPreview);
    playBeforeEndMark(t.tool);
    EXPECT_EQ(lastReport(), noSelection);
    EXPECT_TRUE(t.player.calls.empty());

    // 3 s are 42 frames (41.7); near the ends the range stops at the file.
    const struct {
        std::uint64_t start, end;
        const char* after;
        const char* before;
    } cases[] = {
        {1000, 2000, "frames /music/a.mp3 1000 1042", "frames /music/a.mp3 1958 2000"},
        {2990, 3000, "frames /music/a.mp3 2990 3000", "frames /music/a.mp3 2958 3000"},
        {0, 10, "frames /music/a.mp3 0 42", "frames /music/a.mp3 0 10"},
    };
    for (const auto& c : cases) {
        mark(c.start, c.end);
        playAfterStartMark(t.tool);
        EXPECT_EQ(t.player.calls.back(), c.after);
        playBeforeEndMark(t.tool);
        EXPECT_EQ(t.player.calls.back(), c.before);
    }
    onPositionReport(t.tool, 99, kRangePlayed);
    EXPECT_EQ(lastReport(), previewPlayed);
}

TEST_F(Reports, StepsOfSecondsStopAtTheFilesEnds) {
    stepSeconds(t.tool, 1);
    EXPECT_EQ(lastReport(), notLoaded);
    load(3000);
    stepSeconds(t.tool, -10);
    EXPECT_EQ(lastReport(), notPlayingForStep);
    t.player.state = -1;  // paused: the step would start it, so it is refused too
    stepSeconds(t.tool, 1);
    EXPECT_EQ(lastReport(), notPlayingForStep);
    EXPECT_TRUE(t.player.calls.empty());

    // 1 s is 14 frames (13.9), 10 s 139 (138.9); a step plays on to the file's end.
    const struct {
        std::uint64_t at;
        int seconds;
        const char* call;  // nullptr: no move, the end is said
    } cases[] = {
        {1000, -1, "frames /music/a.mp3 986 3000"},
        {1000, 1, "frames /music/a.mp3 1014 3000"},
        {1000, -10, "frames /music/a.mp3 861 3000"},
        {1000, 10, "frames /music/a.mp3 1139 3000"},
        {5, -1, "frames /music/a.mp3 0 3000"},
        {100, -10, "frames /music/a.mp3 0 3000"},
        {2985, 1, "frames /music/a.mp3 2999 3000"},
        {2986, 1, nullptr},
        {2900, 10, nullptr},
    };
    for (const auto& c : cases) {
        t.player.calls.clear();
        playAt(c.at);
        stepSeconds(t.tool, c.seconds);
        if (c.call) {
            ASSERT_EQ(t.player.calls.size(), 1u) << c.at << " " << c.seconds;
            EXPECT_EQ(t.player.calls.back(), c.call);
        } else {
            EXPECT_TRUE(t.player.calls.empty()) << c.at << " " << c.seconds;
            EXPECT_EQ(lastReport(), atEnd);
        }
    }
    // The end of a step's playback is the file's end: nothing is said, as for Play.
    const auto said = t.window.reports.size();
    onPositionReport(t.tool, 99, kRangePlayed);
    EXPECT_EQ(t.window.reports.size(), said);
}

// Suspending releases the four registered identifiers and leaves the slots at 0, so no
// press is taken; resuming registers the four keys again in the same order, with the next
// identifiers of the process, and names a key another program holds.
TEST_F(Reports, SuspendAndResumeTheGlobalHotkeys) {
    const std::vector<std::int32_t> first = {33001, 33002, 33003, 33004};
    EXPECT_EQ(t.state.workSlots[Slot::hotkeyBack], 33001);
    toggleHotkeySuspension(t.tool);
    EXPECT_TRUE(t.state.hotkeysSuspended);
    EXPECT_EQ(t.hotkeys.released, first);
    EXPECT_FALSE(anyHotkeyRegistered(t.state));
    EXPECT_EQ(lastReport(), hotkeysSuspended);
    EXPECT_TRUE(t.window.ticked[MenuItem::suspendHotkeys]);

    load(3000);
    playAt(10);
    onHotkey(t.tool, 33003, 0);
    EXPECT_FALSE(t.state.startMarked);
    EXPECT_TRUE(t.player.sounds.empty());

    toggleHotkeySuspension(t.tool);
    EXPECT_FALSE(t.state.hotkeysSuspended);
    EXPECT_EQ(lastReport(), hotkeysResumed);
    EXPECT_FALSE(t.window.ticked[MenuItem::suspendHotkeys]);
    const std::vector<std::pair<std::int32_t, std::int32_t>> keys = {
        {2, 'W'}, {2, 'R'}, {2, 'U'}, {2, 'O'}, {2, 'W'}, {2, 'R'}, {2, 'U'}, {2, 'O'}};
    EXPECT_EQ(t.hotkeys.registered, keys);
    EXPECT_EQ(t.state.workSlots[Slot::hotkeyBack], 33005);
    EXPECT_EQ(t.state.workSlots[Slot::hotkeyMarkEnd], 33008);
    onHotkey(t.tool, 33007, 0);
    EXPECT_TRUE(t.state.startMarked);

    t.hotkeys.refusedKeys['R'] = true;
    toggleHotkeySuspension(t.tool);
    toggleHotkeySuspension(t.tool);
    EXPECT_EQ(lastReport(), std::string(hotkeysPartlyResumed) + "Shift+R");
    EXPECT_EQ(t.state.workSlots[Slot::hotkeyForward], 0);
    EXPECT_EQ(t.state.workSlots[Slot::hotkeyMarkStart], 33011);
}

TEST_F(Reports, ShortcutListNamesEveryKey) {
    listShortcuts(t.tool);
    ASSERT_EQ(t.messages.shown.size(), 1u);
    const std::string& text = t.messages.shown[0].text;
    for (const char* key : {"Shift+W", "Shift+R", "Shift+U", "Shift+O", "F10"}) {
        EXPECT_NE(text.find(key), std::string::npos) << key;
    }
    for (const MenuDescription& menu : mainWindowDescription().menus) {
        for (const MenuItemDescription& item : menu.items) {
            EXPECT_NE(text.find(item.caption), std::string::npos) << item.caption;
            if (item.shortcut.key != 0) {
                EXPECT_NE(text.find(shortcutText(item.shortcut) + " " + item.caption),
                          std::string::npos)
                    << item.caption;
            }
        }
    }
    EXPECT_EQ(t.messages.shown[0].title, shortcutsTitle);
}

}  // namespace
}  // namespace ywf
