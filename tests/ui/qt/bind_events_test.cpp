// Every event of the real window reaches its handler (the real handlers, on fake
// platform services).

#include "ui/qt/bind_events.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QTest>

#include "core/texts.hpp"
#include "events/events.hpp"
#include "support/fakes.hpp"
#include "ui/qt/main_window.hpp"

namespace ywf {
namespace {

// Checks that bindEvents wires each button, toggle, menu item and hidden label of the real
// MainWindow to the real Tool handlers, with every platform service replaced by a fake whose
// records the tests read back. BoundWindow holds state, window, fakes, Platform and Tool in one
// object; members are built in declaration order, so each is ready before the next one that uses
// it. Each test builds one, drives the window by clicks, toggles, triggers or label posts, and
// then asserts on ToolState, the window or a fake.
struct BoundWindow {
    ToolState state;
    MainWindow window;
    test::FakeFiles files;
    test::FakeOpenDialog openDialog;
    test::FakeFolderDialog folderDialog;
    test::FakeMessages messages;
    test::FakeClock clock;
    RandomGenerator random;
    test::FakeLink link;
    test::FakePlayer player;
    test::FakeHotkeys hotkeys;
    test::FakeProgress progress;
    // Declared after the fakes it is built from, so they are all constructed before it.
    Platform platform{files,  openDialog, folderDialog, messages, clock,
                      random, link,       player,       hotkeys,  progress};
    Tool tool{state, window, platform};

    // Members are built before this body runs, so bindEvents sees a complete tool.
    BoundWindow() { bindEvents(window, tool); }
    void click(Control c) { window.button(c)->click(); }
};

TEST(BindEventsTest, ClicksReachTheirHandlers) {
    BoundWindow b;

    // The mode radios are driven both ways, so the play item goes disabled and then enabled again.
    b.click(Control::txtRadio);  // selectTxtMode
    EXPECT_FALSE(b.window.isMenuItemEnabled(MenuItem::play));
    EXPECT_FALSE(b.window.isMenuItemEnabled(MenuItem::resume));
    EXPECT_TRUE(b.window.isChecked(Control::txtRadio));
    b.click(Control::mp3Radio);  // selectMp3Mode
    EXPECT_TRUE(b.window.isMenuItemEnabled(MenuItem::play));
    EXPECT_TRUE(b.window.isChecked(Control::mp3Radio));
    EXPECT_FALSE(b.window.isChecked(Control::txtRadio));

    // The second click must undo the first in both the state and the check box.
    b.click(Control::equalPartsBox);  // toggleEqualParts
    EXPECT_TRUE(b.state.equalPartsToggle);
    EXPECT_TRUE(b.window.isChecked(Control::equalPartsBox));
    b.click(Control::equalPartsBox);
    EXPECT_FALSE(b.state.equalPartsToggle);
    EXPECT_FALSE(b.window.isChecked(Control::equalPartsBox));

    b.click(Control::unloadButton);  // unloadSourceFile
    EXPECT_EQ(b.state.workSlots[Slot::markStart], 1);
    EXPECT_EQ(b.state.workSlots[Slot::markEnd], 1);

    // Nothing has been loaded, so the handler shows exactly one message and nothing else.
    b.click(Control::cutButton);  // cutCommand, nothing loaded
    ASSERT_EQ(b.messages.shown.size(), 1u);
    EXPECT_EQ(b.messages.shown[0].text, texts::notLoaded);

    // The fake open dialog counts its openings and keeps the title it was shown with.
    b.click(Control::openButton);  // openSourceFile, cancelled
    EXPECT_EQ(b.openDialog.openings, 1);
    EXPECT_EQ(b.openDialog.title(), texts::mp3DialogTitle);

    b.click(Control::contactButton);  // openContactLink
    ASSERT_EQ(b.link.opened.size(), 1u);
    EXPECT_NE(b.link.opened[0].find("://message/?uin="), std::string::npos);
}

// An accessibility action (Toggle) changes a checked state without a click; the mode and
// the equal-parts mirror follow it all the same, once per change.
TEST(BindEventsTest, TogglesWithoutAClickReachTheirHandlers) {
    BoundWindow b;

    // toggle() changes the checked state without emitting clicked, so this exercises the toggled
    // path.
    b.window.button(Control::txtRadio)->toggle();
    EXPECT_FALSE(b.window.isMenuItemEnabled(MenuItem::play));
    EXPECT_TRUE(b.window.isChecked(Control::txtRadio));
    EXPECT_FALSE(b.window.isChecked(Control::mp3Radio));
    b.window.button(Control::mp3Radio)->toggle();
    EXPECT_TRUE(b.window.isMenuItemEnabled(MenuItem::play));
    EXPECT_FALSE(b.window.isChecked(Control::txtRadio));

    b.window.button(Control::equalPartsBox)->toggle();
    EXPECT_TRUE(b.state.equalPartsToggle);
    EXPECT_TRUE(b.window.isChecked(Control::equalPartsBox));
    b.click(Control::equalPartsBox);  // then the keyboard or the mouse: back in step
    EXPECT_FALSE(b.state.equalPartsToggle);
    EXPECT_FALSE(b.window.isChecked(Control::equalPartsBox));

    // A handler setting a state is no event of its own.
    b.window.setChecked(Control::equalPartsBox, true);
    EXPECT_FALSE(b.state.equalPartsToggle);
}

// One test covers the help item and the four playback items, checking their order in the fake
// player's call log.
TEST(BindEventsTest, MenuItemsReachTheirHandlers) {
    BoundWindow b;
    b.window.action(MenuItem::help)->trigger();  // showHelp
    ASSERT_EQ(b.messages.shown.size(), 1u);
    EXPECT_EQ(b.messages.shown[0].text, texts::helpText);
    EXPECT_EQ(b.messages.shown[0].title, texts::helpTitle);
    EXPECT_EQ(b.messages.shown[0].kind, MessageKind::information);

    // With a source path set, play passes that path and a position of 0 to the player.
    b.state.sourcePath = "/music/a.mp3";
    b.window.action(MenuItem::play)->trigger();
    b.window.action(MenuItem::pause)->trigger();
    b.window.action(MenuItem::resume)->trigger();
    b.window.action(MenuItem::stop)->trigger();
    EXPECT_EQ(b.player.calls,
              (std::vector<std::string>{"play /music/a.mp3 0", "pause", "resume", "stop"}));
    // The player gets the window's position label as its sink.
    EXPECT_EQ(b.player.lastSink, &b.window.positionLabel());
}

TEST(BindEventsTest, LabelsFeedTheirHandlersAndClosingReleasesTheHotkeys) {
    BoundWindow b;
    // Creating the window registers four hotkeys; the first is aimed at the hotkey label.
    onWindowCreated(b.tool);
    ASSERT_EQ(b.hotkeys.targets.size(), 4u);
    EXPECT_EQ(b.hotkeys.targets[0], &b.window.hotkeyLabel());

    b.window.positionLabel().post(42, 0);  // onPositionReport
    // The report comes through the event loop, so the test waits for it, up to 5000 ms, instead of
    // checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.state.workSlots[Slot::playPercent] == 42; }, 5000));

    // Shift+U while playing sets the start mark and plays its cue.
    b.state.sourcePath = "/music/a.mp3";
    b.state.sourceBytes = ByteArray::fromText(std::string(1000, 'x'));
    b.player.state = 1;
    b.window.hotkeyLabel().post(b.state.workSlots[Slot::hotkeyMarkStart], 0);  // onHotkey
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.player.sounds.size() == 1; }, 5000));
    // With playPercent at 42 from the report above and 1000 source bytes, the start mark 420 is 42
    // percent of 1000.
    EXPECT_EQ(b.state.workSlots[Slot::markStart], 420);

    b.window.close();  // onWindowWillBeDestroyed
    // The four hotkeys must be released in this order: back, forward, mark start, mark end.
    EXPECT_EQ(
        b.hotkeys.released,
        (std::vector<std::int32_t>{
            b.state.workSlots[Slot::hotkeyBack], b.state.workSlots[Slot::hotkeyForward],
            b.state.workSlots[Slot::hotkeyMarkStart], b.state.workSlots[Slot::hotkeyMarkEnd]}));
}

}  // namespace
}  // namespace ywf
