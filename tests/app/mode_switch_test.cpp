/*
 * Tests for switching between MP3 and TXT mode, the equal-parts toggle and the random background,
 * each run on a fresh FakeTool whose window records its calls in a log and keeps check states and
 * menu enable flags. Tests read the state afterwards rather than through the real window.
 */
#include "app/mode_switch.hpp"

#include <gtest/gtest.h>

#include <set>

#include "support/fakes.hpp"

namespace ywf {
namespace {

using test::FakeTool;

TEST(ModeSwitch, TxtAndBackEnablesThePlaybackItemsInOrder) {
    FakeTool t;
    selectTxtMode(t.tool);
    EXPECT_TRUE(t.window.isPlayItemDisabled());
    EXPECT_TRUE(t.window.checked[Control::txtRadio]);
    EXPECT_FALSE(t.window.checked[Control::mp3Radio]);
    for (auto item : {MenuItem::stop, MenuItem::pause, MenuItem::resume})
        EXPECT_FALSE(t.window.menu[item]);

    // Clearing the log keeps only the calls made by the switch back, so the expected list checks
    // order: all four playback items are enabled before the radios change their check marks.
    t.window.log.clear();
    selectMp3Mode(t.tool);
    EXPECT_EQ(t.window.log,
              (std::vector<std::string>{"enable menu play", "enable menu stop", "enable menu pause",
                                        "enable menu resume", "check 单选框1", "uncheck 单选框2"}));
}

TEST(ModeSwitch, TheCurrentModeChangesNothing) {
    FakeTool t;
    // A fresh tool writes nothing here, so it starts in MP3 mode. Selecting the mode already shown
    // leaves the log empty.
    selectMp3Mode(t.tool);
    EXPECT_TRUE(t.window.log.empty());
    selectTxtMode(t.tool);
    t.window.log.clear();
    selectTxtMode(t.tool);
    EXPECT_TRUE(t.window.log.empty());
}

TEST(EqualParts, MirrorFollowsEachClick) {
    FakeTool t;
    toggleEqualParts(t.tool);
    EXPECT_TRUE(t.state.equalPartsToggle);
    EXPECT_TRUE(t.window.checked[Control::equalPartsBox]);
    toggleEqualParts(t.tool);
    EXPECT_FALSE(t.state.equalPartsToggle);
    EXPECT_FALSE(t.window.checked[Control::equalPartsBox]);
}

TEST(Background, EveryStartShowsAColourOfTheTable) {
    const std::set<std::uint32_t> table = {0x00FFA8FF, 0x0000E080, 0x0000D8D8,
                                           0x00FF0090, 0x00ECECEC, 0x00FF8800};
    std::set<std::uint32_t> seen;
    for (std::uint32_t tick = 0; tick < 200; ++tick) {
        FakeTool t;
        // Each of the 200 starts gets a different clock tick, so the comparison of the seen set
        // with the table can demand that every entry comes up.
        t.clock.tick = tick * 7919u;
        setRandomBackground(t.tool);
        EXPECT_TRUE(table.count(t.window.background)) << std::hex << t.window.background;
        seen.insert(t.window.background);
    }
    EXPECT_EQ(seen, table);  // every entry can come up
}

}  // namespace
}  // namespace ywf
