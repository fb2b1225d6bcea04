/*
 * Tests the audition commands: menu playback commands passed to the fake player, position reports
 * stored in the playPercent slot, and hotkeys that seek by one percent or set the start and end
 * marks. The fixture registers the hotkeys and loads 333 bytes that are not an MP3, so marks fall
 * back to a share of the byte length. The last test swaps in real MP3 fixtures, where marks come
 * from the frame map instead. Hotkeys act only while the fake player's state is 1, so each hotkey
 * test sets it first.
 */
#include "audition/audition.hpp"

#include <gtest/gtest.h>

#include "intake/intake.hpp"
#include "platform/audio/frame_map.hpp"
#include "support/fakes.hpp"

namespace ywf {
namespace {

using enum Slot;

using test::FakeTool;

// Fixture shared by every audition test; each test gets a fresh FakeTool, so player calls, sounds
// and slots start empty.
class Audition : public ::testing::Test {
  protected:
    // Hotkeys are registered before anything else so the hotkey slots hold the identifiers that
    // press() later sends back.
    void SetUp() override {
        registerHotkeys(t.tool);
        t.state.sourcePath = "/music/a.mp3";
        t.state.sourceBytes = ByteArray::copyOf(std::vector<std::uint8_t>(333, 0x55));
    }
    // Sends the identifier stored in the hotkey's slot, as the platform would when that key is
    // pressed.
    void press(Slot hotkey) { onHotkey(t.tool, t.state.workSlots[hotkey], 0); }
    std::int32_t slot(Slot s) const { return t.state.workSlots[s]; }

    FakeTool t;
};

// Player state -1 means paused and 1 playing: pause acts only while playing and resume only while
// paused, so the repeated calls add nothing to the call log.
TEST_F(Audition, MenuCommands) {
    playCommand(t.tool);
    EXPECT_EQ(t.player.calls, (std::vector<std::string>{"play /music/a.mp3 0"}));
    // The position label is the sink the player reports to.
    EXPECT_EQ(t.player.lastSink, &t.window.positionLabel());
    pauseCommand(t.tool);
    EXPECT_EQ(t.player.state, -1);
    pauseCommand(t.tool);  // paused already: nothing
    resumeCommand(t.tool);
    EXPECT_EQ(t.player.state, 1);
    resumeCommand(t.tool);  // playing: nothing
    stopCommand(t.tool);
    EXPECT_EQ(t.player.calls,
              (std::vector<std::string>{"play /music/a.mp3 0", "pause", "resume", "stop"}));
    stopCommand(t.tool);  // stop always reaches the player
    EXPECT_EQ(t.player.calls.back(), "stop");
}

// An empty source path means nothing is loaded: no call reaches the player, so whatever already
// plays is not stopped either.
TEST_F(Audition, PlayWithNothingLoadedDoesNothing) {
    t.state.sourcePath.clear();
    t.player.state = 1;  // something else plays on
    playCommand(t.tool);
    EXPECT_TRUE(t.player.calls.empty());
    EXPECT_EQ(t.player.state, 1);
}

// Negative reports are dropped and the previous percent kept; 0 and 100 are stored. The second
// argument does not change the stored value: (0, 99) still stores 0.
TEST_F(Audition, PositionReportsKeepTheLastNonNegativeValue) {
    onPositionReport(t.tool, 42, 0);
    EXPECT_EQ(slot(playPercent), 42);
    onPositionReport(t.tool, -1, 0);
    EXPECT_EQ(slot(playPercent), 42);
    onPositionReport(t.tool, 0, 99);
    EXPECT_EQ(slot(playPercent), 0);
    onPositionReport(t.tool, 100, 0);
    EXPECT_EQ(slot(playPercent), 100);
}

// Back subtracts one and forward adds one from playPercent, clamped to 0..100: 1 back gives 0, 99
// forward gives 100. The seek restarts playback with a play call at the target percent.
TEST_F(Audition, SeeksClampAtBothEnds) {
    struct Case {
        Slot key;
        std::int32_t percent, expected;
    };
    const std::vector<Case> cases = {
        {hotkeyBack, 0, 0},       {hotkeyBack, 1, 0},        {hotkeyBack, 50, 49},
        {hotkeyForward, 99, 100}, {hotkeyForward, 100, 100}, {hotkeyForward, 10, 11},
    };
    for (const Case& c : cases) {
        // Each case resets the player so its expectations see only this press.
        t.player.state = 1;
        t.player.calls.clear();
        t.state.workSlots[Slot::playPercent] = c.percent;
        press(c.key);
        EXPECT_EQ(slot(seekPercent), c.expected);
        EXPECT_EQ(t.player.calls,
                  (std::vector<std::string>{"play /music/a.mp3 " + std::to_string(c.expected)}));
    }
}

// The target is computed from playPercent, which only a position report changes, so both presses
// compute 30 + 1 = 31, not 31 and then 32.
TEST_F(Audition, TwoSeeksBeforeAReportComputeTheSameTarget) {
    t.player.state = 1;
    t.state.workSlots[Slot::playPercent] = 30;
    press(hotkeyForward);
    press(hotkeyForward);
    EXPECT_EQ(t.player.calls,
              (std::vector<std::string>{"play /music/a.mp3 31", "play /music/a.mp3 31"}));
}

// Bytes that are no MP3: the start mark is the share of the length, the end mark the
// next percent's share, so the segment holds the percent that was heard.
TEST_F(Audition, MarksAreTheShareOfTheLengthWithTheCue) {
    // Start mark is floor(percent × 333 / 100) and end mark the next percent's share: 50 gives 166
    // and 169 (floor of 169.83); 99 and 100 both end at 333.
    struct Case {
        std::int32_t percent, mark, endMark;
    };
    const std::vector<Case> cases = {
        {50, 166, 169}, {0, 0, 3}, {100, 333, 333}, {1, 3, 6}, {99, 329, 333}};
    for (const Case& c : cases) {
        t.player.state = 1;
        t.player.sounds.clear();
        t.state.workSlots[Slot::playPercent] = c.percent;
        press(hotkeyMarkStart);
        EXPECT_EQ(slot(markStart), c.mark);
        press(hotkeyMarkEnd);
        EXPECT_EQ(slot(markEnd), c.endMark);
        // Each mark press sounds one cue: the start cue first, then the end cue, compared byte for
        // byte.
        ASSERT_EQ(t.player.sounds.size(), 2u);
        EXPECT_EQ(ByteView(t.player.sounds[0]).size(), markStartCue().size());
        EXPECT_TRUE(std::equal(t.player.sounds[0].begin(), t.player.sounds[0].end(),
                               markStartCue().begin()));
        EXPECT_TRUE(
            std::equal(t.player.sounds[1].begin(), t.player.sounds[1].end(), markEndCue().begin()));
    }
    // Checked once after all cases: no mark press made a playback call.
    EXPECT_TRUE(t.player.calls.empty());  // marking never touches playback
}

// States 0 and -1 are both not playing: none of the four hotkeys plays a cue, seeks or changes a
// slot.
TEST_F(Audition, NothingHappensUnlessPlaying) {
    for (std::int32_t state : {0, -1}) {
        t.player.state = state;
        t.state.workSlots[Slot::playPercent] = 40;
        for (Slot key : {hotkeyBack, hotkeyForward, hotkeyMarkStart, hotkeyMarkEnd}) press(key);
        EXPECT_TRUE(t.player.calls.empty());
        EXPECT_TRUE(t.player.sounds.empty());
        EXPECT_EQ(slot(markStart), 0);
        EXPECT_EQ(slot(seekPercent), 0);
    }
    // 40 % of 333 bytes is 133.2, floored to 133.
    t.player.state = 1;  // after resume the hotkeys work again
    press(hotkeyMarkStart);
    EXPECT_EQ(slot(markStart), 133);
}

// An identifier matching no hotkey slot returns before the player's state is queried; only a
// matching press queries it, once.
TEST_F(Audition, ThePlayStateIsAskedOnlyForAMatchingIdentifier) {
    t.player.state = 1;
    onHotkey(t.tool, 12345, 0);
    EXPECT_EQ(t.player.stateQueries, 0);
    press(hotkeyMarkEnd);
    EXPECT_EQ(t.player.stateQueries, 1);
}

// Unloading empties the source bytes, so the share of a zero length makes the start mark 0 while
// the cue still sounds. A seek then passes the empty path, hence the double space in the call, and
// afterwards the player state is 0.
TEST_F(Audition, AfterUnloadAMarkIsZeroAndASeekStopsPlayback) {
    t.player.state = 1;
    t.state.workSlots[Slot::playPercent] = 60;
    unloadSourceFile(t.tool);
    press(hotkeyMarkStart);
    EXPECT_EQ(slot(markStart), 0);
    EXPECT_EQ(t.player.sounds.size(), 1u);  // the cue still sounds
    press(hotkeyBack);
    EXPECT_EQ(slot(seekPercent), 59);
    EXPECT_EQ(t.player.calls, (std::vector<std::string>{"play  59"}));
    EXPECT_EQ(t.player.state, 0);
}

// On an MP3 the marks are frame boundaries of the player's frame map: the start mark is
// the first frame of the percent heard, the end mark the first frame of the next percent,
// so the segment holds every frame heard between the two presses, up to the file's end.
TEST_F(Audition, MarksAreTheFramesOfTheHeardPercent) {
    // Real fixture files are read from disk so the tool's marks can be compared with a frame map
    // built independently here.
    test::NativeFileService files;
    for (const char* name : {"vbr_stereo_44k_xing.mp3", "cbr_mono_44k.mp3", "vbr_noheader_44k.mp3",
                             "ape_id3v1_tail_mpeg2.mp3"}) {
        ReadResult read = files.readWholeFile(std::string(YWF_FIXTURES_DIR) + "/mp3/" + name);
        ASSERT_TRUE(read.ok()) << name;
        // The length is taken before the bytes are moved into the tool state.
        const std::int64_t length = read.bytes.size();
        const auto map = mp3::mapFrames(mp3::MemorySource(read.bytes.view()));
        ASSERT_TRUE(map) << name;
        // The tool now maps the same bytes as the map used for the expected values.
        t.state.sourceBytes = std::move(read.bytes);
        const std::uint64_t frames = map->frames();
        for (std::int32_t percent : {0, 1, 13, 50, 87, 98, 99, 100}) {
            t.player.state = 1;
            t.state.workSlots[Slot::playPercent] = percent;
            press(hotkeyMarkStart);
            press(hotkeyMarkEnd);
            // k is the percent's first frame: with 1000 frames, 13 % gives floor(13000 / 100) =
            // 130 and next is 140.
            const std::uint64_t k = std::uint64_t(percent) * frames / 100;
            const std::uint64_t next = std::uint64_t(percent + 1) * frames / 100;
            // At 0 % the start is 0 and at 100 % the file length; at 99 % and above the end is the
            // file length, so trailing bytes after the last frame stay inside the segment.
            const std::int64_t start = percent == 0 ? 0 : percent == 100 ? length : map->offsets[k];
            const std::int64_t end = percent >= 99 ? length : map->offsets[next];
            EXPECT_EQ(slot(markStart), start) << name << " at " << percent;
            EXPECT_EQ(slot(markEnd), end) << name << " at " << percent;
        }
    }
}

}  // namespace
}  // namespace ywf
