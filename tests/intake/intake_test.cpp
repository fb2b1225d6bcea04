/*
 * Tests loading and unloading the source file: the open dialog's title and filter per mode, the
 * exact-case extension check, read failures mapped to warnings, locking of the mode controls after
 * a load, and unload re-enabling controls and setting both marks to 1. Real files are written to a
 * TempDir; dialogs, messages and window calls are fakes recording what they were given. The dialog
 * answers are queued before openSourceFile runs, so each call consumes one.
 */
#include "intake/intake.hpp"

#include <gtest/gtest.h>

#include "app/mode_switch.hpp"
#include "core/texts.hpp"
#include "split/split.hpp"
#include "support/fakes.hpp"
#include "support/temp_dir.hpp"

namespace ywf {
namespace {

using enum Slot;

using test::FakeTool;
using test::TempDir;

// The extension is everything after the last dot even across a slash; with no dot the whole path
// comes back, and a trailing dot gives an empty string.
TEST(FileExtension, TextAfterTheLastDot) {
    EXPECT_EQ(fileExtension("/music/a.b.mp3"), "mp3");
    EXPECT_EQ(fileExtension("/music/a."), "");
    EXPECT_EQ(fileExtension("/my.songs/readme"), "songs/readme");
    EXPECT_EQ(fileExtension("/music/readme"), "/music/readme");
}

class OpenSourceFile : public ::testing::Test {
  protected:
    // Queues the answer the next dialog open returns.
    void choose(const std::string& path) { t.openDialog.answers.push_back(path); }
    // Locked means all three mode controls are disabled; at() throws if one was never recorded.
    bool locked() const {
        return !t.window.enabled.at(Control::mp3Radio) && !t.window.enabled.at(Control::txtRadio) &&
               !t.window.enabled.at(Control::equalPartsBox);
    }
    FakeTool t;
    TempDir dir;
};

// Only an all-lowercase or all-uppercase extension of the current mode is accepted: "a.Mp3" is
// refused. A refusal shows one warning, reads no file and leaves the path in the dialog. Each case
// uses its own FakeTool so mode, messages and reads do not carry over.
TEST_F(OpenSourceFile, AcceptsOnlyTheTwoExactExtensionsOfTheMode) {
    struct Case {
        bool txtMode;
        std::string name;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {false, "a.mp3", true},  {false, "a.MP3", true},     {false, "a.Mp3", false},
        {false, "a.txt", false}, {false, "s.old.mp3", true}, {true, "a.txt", true},
        {true, "a.TXT", true},   {true, "a.Txt", false},     {true, "a.mp3", false},
        {true, "readme", false},
    };
    for (const Case& c : cases) {
        FakeTool tt;
        // The mode is switched before opening, so the dialog gets the txt title and filter.
        if (c.txtMode) selectTxtMode(tt.tool);
        const std::string path = dir.write(c.name, "data");
        tt.openDialog.answers.push_back(path);
        openSourceFile(tt.tool);
        EXPECT_EQ(tt.state.sourceLoaded(), c.accepted) << c.name;
        EXPECT_EQ(tt.openDialog.title(), c.txtMode ? texts::txtDialogTitle : texts::mp3DialogTitle);
        EXPECT_EQ(tt.openDialog.filter(), c.txtMode ? texts::txtFilter : texts::mp3Filter);
        if (c.accepted) {
            EXPECT_EQ(tt.state.sourcePath, path);
            EXPECT_EQ(bytesToText(tt.state.sourceBytes.view()), "data");
            EXPECT_TRUE(tt.messages.shown.empty());
        } else {
            ASSERT_EQ(tt.messages.shown.size(), 1u) << c.name;
            EXPECT_EQ(tt.messages.shown[0].text, c.txtMode ? texts::txtRefused : texts::mp3Refused);
            EXPECT_EQ(tt.messages.shown[0].kind, MessageKind::warning);
            EXPECT_EQ(tt.messages.shown[0].title, "警告");
            EXPECT_TRUE(tt.files.reads.empty());
            EXPECT_EQ(tt.openDialog.fileName(), path);  // the dialog keeps the refused path
        }
    }
}

// The log records the disable calls in order: both radio buttons, then the box; loading makes no
// player call.
TEST_F(OpenSourceFile, LocksTheModeControlsInOrder) {
    choose(dir.write("a.mp3", "x"));
    openSourceFile(t.tool);
    EXPECT_EQ(t.window.log,
              (std::vector<std::string>{"disable 单选框1", "disable 单选框2", "disable 选择框1"}));
    EXPECT_TRUE(locked());
    EXPECT_TRUE(t.player.calls.empty());
}

// A cancelled second open clears the loaded source but leaves the controls locked and the mark
// slot untouched; a cut afterwards reports that nothing is loaded.
TEST_F(OpenSourceFile, CancelAfterALoadedFileLeavesUnloadedButLocked) {
    choose(dir.write("a.mp3", "abc"));
    openSourceFile(t.tool);
    t.state.workSlots[Slot::markStart] = 7;
    t.openDialog.answers.push_back(std::nullopt);
    openSourceFile(t.tool);
    EXPECT_FALSE(t.state.sourceLoaded());
    EXPECT_TRUE(t.state.sourceBytes.empty());
    EXPECT_TRUE(locked());
    EXPECT_TRUE(t.messages.shown.empty());
    EXPECT_EQ(t.state.workSlots[Slot::markStart], 7);  // loading touches no slot
    cutCommand(t.tool);
    ASSERT_EQ(t.messages.shown.size(), 1u);
    EXPECT_EQ(t.messages.shown[0].text, texts::notLoaded);
}

// A zero-length file still counts as loaded and locks the controls.
TEST_F(OpenSourceFile, AnEmptyFileLoads) {
    choose(dir.write("empty.txt", ""));
    selectTxtMode(t.tool);
    openSourceFile(t.tool);
    EXPECT_TRUE(t.state.sourceLoaded());
    EXPECT_TRUE(t.state.sourceBytes.empty());
    EXPECT_TRUE(locked());
}

// With no injected error the fake performs a real read of a path never written. Each failure shows
// its own warning, and the empty window log shows nothing was locked.
TEST_F(OpenSourceFile, AFileThatCannotBeHadWholeIsRefusedAndNothingIsLocked) {
    struct Case {
        std::optional<ReadError> injected;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, texts::cannotRead},  // the real read of a vanished file
        {ReadError::cannotRead, texts::cannotRead},
        {ReadError::tooLarge, texts::tooLarge},
        {ReadError::noMemory, texts::noMemory},
    };
    for (const Case& c : cases) {
        FakeTool tt;
        tt.files.readError = c.injected;
        tt.openDialog.answers.push_back(dir.path("gone.mp3"));
        openSourceFile(tt.tool);
        EXPECT_FALSE(tt.state.sourceLoaded());
        EXPECT_TRUE(tt.window.log.empty());
        ASSERT_EQ(tt.messages.shown.size(), 1u);
        EXPECT_EQ(tt.messages.shown[0].text, c.expected);
        EXPECT_EQ(tt.messages.shown[0].title, "警告");
    }
}

// The source is cleared before the dialog opens, not only after it returns.
TEST_F(OpenSourceFile, TheDialogIsAlreadyUnloadedWhileItIsOpen) {
    choose(dir.write("a.mp3", "abc"));
    openSourceFile(t.tool);
    // A second attempt empties the source before the dialog shows.
    struct Watching final : OpenFileDialog {
        ToolState* state;
        // Starts true so the test fails if open() is never called.
        bool sawLoaded = true;
        void setTitle(const std::string&) override {}
        void setFilter(const std::string&) override {}
        std::string title() const override { return {}; }
        std::string filter() const override { return {}; }
        std::string fileName() const override { return {}; }
        bool open() override {
            sawLoaded = state->sourceLoaded() || !state->sourceBytes.empty();
            return false;
        }
    } watching;
    watching.state = &t.state;
    // Every platform service is the fixture's fake except the open dialog, which is replaced by
    // the watching one.
    Platform platform{t.files,  watching, t.folderDialog, t.messages, t.clock,
                      t.random, t.link,   t.player,       t.hotkeys,  t.progress};
    Tool tool{t.state, t.window, platform};
    openSourceFile(tool);
    EXPECT_FALSE(watching.sawLoaded);
}

// Unloading enables the four controls in the logged order and sets both marks to 1; the output
// folder, source name, split count, messages and playback are left as they were.
TEST(Unload, EnablesFourControlsClearsAndSetsMarksToOne) {
    FakeTool t;
    t.state.sourcePath = "/a.mp3";
    t.state.sourceBytes = ByteArray::fromText("abc");
    t.state.outputFolder = "/out/";
    t.state.sourceName = "a.mp3";
    t.state.workSlots[Slot::splitCount] = 9;
    t.window.edit = "12";
    unloadSourceFile(t.tool);
    EXPECT_EQ(t.window.log, (std::vector<std::string>{"enable 单选框1", "enable 单选框2",
                                                      "enable 按钮1", "enable 选择框1"}));
    EXPECT_FALSE(t.state.sourceLoaded());
    EXPECT_TRUE(t.state.sourceBytes.empty());
    EXPECT_EQ(t.state.workSlots[Slot::markStart], 1);
    EXPECT_EQ(t.state.workSlots[Slot::markEnd], 1);
    EXPECT_EQ(t.state.outputFolder, "/out/");
    EXPECT_EQ(t.state.sourceName, "a.mp3");
    EXPECT_EQ(t.state.workSlots[Slot::splitCount], 9);
    EXPECT_TRUE(t.messages.shown.empty());
    EXPECT_TRUE(t.player.calls.empty());  // the music goes on
}

}  // namespace
}  // namespace ywf
