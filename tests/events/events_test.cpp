/*
 * Tests the window lifecycle: creation sets a non-default background and registers four hotkeys
 * that report to the hotkey label, and destruction releases them.
 */
#include "events/events.hpp"

#include <gtest/gtest.h>

#include "audition/audition.hpp"
#include "support/fakes.hpp"

namespace ywf {
namespace {

using enum Slot;

using test::FakeTool;

// The fake hands out identifiers from 33001 in registration order; destruction releases the same
// four in that order, and no playback call is made.
TEST(Lifecycle, CreatedSetsColourThenRegistersFourHotkeys) {
    FakeTool t;
    onWindowCreated(t.tool);
    EXPECT_NE(t.window.background, kDefaultColour);
    EXPECT_EQ(t.hotkeys.registered, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                                        {2, 87}, {2, 82}, {2, 85}, {2, 79}}));
    for (auto* target : t.hotkeys.targets) EXPECT_EQ(target, &t.window.hotkeyLabel());
    EXPECT_EQ(t.state.workSlots[Slot::hotkeyBack], 33001);
    EXPECT_EQ(t.state.workSlots[Slot::hotkeyMarkEnd], 33004);
    onWindowWillBeDestroyed(t.tool);
    EXPECT_EQ(t.hotkeys.released, (std::vector<std::int32_t>{33001, 33002, 33003, 33004}));
    EXPECT_TRUE(t.player.calls.empty());  // closing does not stop playback
}

// A refused key leaves its slot at 0 but still uses up its identifier, so the key after it gets
// 33003, not 33002.
TEST(Lifecycle, ARefusedHotkeyKeepsZeroAndItsNumber) {
    FakeTool t;
    t.hotkeys.refusedKeys[82] = true;
    registerHotkeys(t.tool);
    EXPECT_EQ(t.state.workSlots[Slot::hotkeyBack], 33001);
    EXPECT_EQ(t.state.workSlots[Slot::hotkeyForward], 0);
    EXPECT_EQ(t.state.workSlots[Slot::hotkeyMarkStart], 33003);
}

}  // namespace
}  // namespace ywf
