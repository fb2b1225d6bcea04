/*
 * Drives cutCommand end to end through FakeTool, whose dialogs, messages, clock, progress and file
 * service are scripted or recorded, with real files under temporary folders. Each test first sets
 * the mode and the equal-parts box, queues a file for openSourceFile, then queues a folder answer
 * and an entry before calling cutCommand. Together the cases pin down which split runs, how the
 * entry is read, what is written and under which name, which message appears, and which state
 * survives a success, a cancel or a failure.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/mode_switch.hpp"
#include "core/texts.hpp"
#include "intake/intake.hpp"
#include "split/split.hpp"
#include "support/fakes.hpp"
#include "support/temp_dir.hpp"

namespace ywf {
namespace {

using enum Slot;

using test::FakeTool;
using test::TempDir;

// Fixture with one FakeTool and separate source and output folders; load and cut replay the user's
// steps in the order the command reads them.
class CutCommand : public ::testing::Test {
  protected:
    // Loads `content` as a file named `name` in `mode`, with the box ticked or not.
    void load(const std::string& content, const std::string& name, bool txt, bool ticked) {
        // The checked state is set in the fake window before toggleEqualParts runs, so that call
        // sees the box as ticked.
        if (txt) selectTxtMode(t.tool);
        if (ticked) {
            t.window.checked[Control::equalPartsBox] = true;
            toggleEqualParts(t.tool);
        }
        // The answer must be queued before openSourceFile, which takes it as the chosen file;
        // src.write yields the path of the file it created.
        t.openDialog.answers.push_back(src.write(name, content));
        openSourceFile(t.tool);
        ASSERT_TRUE(t.state.sourceLoaded());
    }
    void cut(const std::string& entry) {
        t.window.edit = entry;
        t.folderDialog.answers.push_back(out.path(""));  // no trailing '/'
        cutCommand(t.tool);
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> v;
        for (const auto& m : t.messages.shown) v.push_back(m.text);
        return v;
    }
    // A success is the last message being texts::success as an information box with an empty
    // title, unlike the titled warnings elsewhere.
    bool succeeded() const {
        return !t.messages.shown.empty() && t.messages.shown.back().text == texts::success &&
               t.messages.shown.back().kind == MessageKind::information &&
               t.messages.shown.back().title.empty();
    }

    FakeTool t;
    TempDir src, out;
};

TEST_F(CutCommand, NothingLoaded) {
    cutCommand(t.tool);
    // Without a loaded file the command warns and never reaches the folder dialog.
    EXPECT_EQ(texts(), (std::vector<std::string>{texts::notLoaded}));
    EXPECT_EQ(t.messages.shown[0].title, "警告");
    EXPECT_TRUE(t.folderDialog.titles.empty());
}

// Ticked gives count equal parts in either format, unticked TXT gives two parts, and unticked MP3
// gives one cut named by the clock's second (0 here), so even "whatever" and an empty entry
// succeed.
TEST_F(CutCommand, DecisionTableRunsTheRightProcedure) {
    struct Case {
        bool ticked, txt;
        std::string entry;
        std::vector<std::string> files;
    };
    const std::vector<Case> cases = {
        {true, false, "2", {"1a.mp3", "2a.mp3"}},
        {true, true, "3", {"1a.txt", "2a.txt", "3a.txt"}},
        {false, true, "4", {"1a.txt", "2a.txt"}},
        {false, false, "whatever", {"0a.mp3"}},  // not validated
        {false, false, "", {"0a.mp3"}},
    };
    for (const Case& c : cases) {
        FakeTool tt;
        TempDir s, o;
        if (c.txt) selectTxtMode(tt.tool);
        if (c.ticked) {
            tt.window.checked[Control::equalPartsBox] = true;
            toggleEqualParts(tt.tool);
        }
        tt.openDialog.answers.push_back(s.write(c.txt ? "a.txt" : "a.mp3", "0123456789"));
        openSourceFile(tt.tool);
        // Marks 1 and 5 give the MP3 cut a four-byte range.
        tt.state.workSlots[Slot::markStart] = 1;  // marks set by ear (an MP3 cut needs them)
        tt.state.workSlots[Slot::markEnd] = 5;
        tt.window.edit = c.entry;
        tt.folderDialog.answers.push_back(o.path(""));
        cutCommand(tt.tool);
        // Each part name is the part number, or the second for an MP3 cut, put in front of the
        // source name.
        EXPECT_EQ(o.names(), c.files) << c.ticked << c.txt << c.entry;
        ASSERT_FALSE(tt.messages.shown.empty());
        EXPECT_EQ(tt.messages.shown.back().text, texts::success);
        EXPECT_EQ(tt.folderDialog.titles, (std::vector<std::string>{"请选择保存路径"}));
    }
}

// Expected readings: the sign is dropped, fractions are cut off, trailing text and full-width
// digits are accepted, counts below 2 are refused except "1.99999995" kept as 1, values must fit
// an int32 (so -2147483648 fails), and "1d1" must give 10.
TEST_F(CutCommand, ValidationOfTheEntry) {
    struct Case {
        std::string entry;
        bool passes;
        std::int32_t count;
    };
    const std::vector<Case> cases = {
        {"-3", true, 3},
        {"2.9", true, 2},
        {"1.99999995", true, 1},
        {"1.5", false, 0},
        {"1", false, 0},
        {"0", false, 0},
        {"", false, 0},
        {"abc", false, 0},
        {"3abc", true, 3},
        {"３", true, 3},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"-2147483648", false, 0},
        {"1e10", false, 0},
        {"1e999", false, 0},
        {"1d1", true, 10},
    };
    for (const Case& c : cases) {
        FakeTool tt;
        TempDir s, o;
        tt.window.checked[Control::equalPartsBox] = true;
        toggleEqualParts(tt.tool);
        tt.openDialog.answers.push_back(s.write("a.mp3", "abc"));
        openSourceFile(tt.tool);
        tt.window.edit = c.entry;
        tt.folderDialog.answers.push_back({});  // cancel: stop right after the count
        cutCommand(tt.tool);
        // A passing entry leaves no message and its count in Slot::splitCount; a failing one shows
        // only texts::badNumber before any folder is asked for.
        if (c.passes) {
            EXPECT_TRUE(tt.messages.shown.empty()) << c.entry;
            EXPECT_EQ(tt.state.workSlots[Slot::splitCount], c.count) << c.entry;
            EXPECT_EQ(tt.folderDialog.titles.size(), 1u);
        } else {
            ASSERT_EQ(tt.messages.shown.size(), 1u) << c.entry;
            EXPECT_EQ(tt.messages.shown[0].text, texts::badNumber);
            EXPECT_TRUE(tt.folderDialog.titles.empty());
        }
        EXPECT_TRUE(tt.state.sourceLoaded());
    }
}

// The near-2 entry yields a count of 1, and that one part holds all six bytes as 1a.mp3.
TEST_F(CutCommand, TheTolerancePassesOneWholeFile) {
    load("abcdef", "a.mp3", false, true);
    cut("1.99999995");
    EXPECT_EQ(out.names(), (std::vector<std::string>{"1a.mp3"}));
    EXPECT_EQ(TempDir::read(out.path("1a.mp3")), "abcdef");
}

// Unticked TXT splits the text at the entry: 6 on five bytes is refused as too long yet still
// stored, while 5 gives "abcde" and an empty second part.
TEST_F(CutCommand, TxtLengthCheck) {
    load("abcde", "a.txt", true, false);
    cut("6");
    EXPECT_EQ(texts(), (std::vector<std::string>{texts::tooLong}));
    EXPECT_EQ(t.state.workSlots[Slot::splitCount], 6);
    EXPECT_TRUE(t.state.sourceLoaded());
    t.messages.shown.clear();
    cut("5");
    EXPECT_TRUE(succeeded());
    EXPECT_EQ(TempDir::read(out.path("1a.txt")), "abcde");
    EXPECT_EQ(TempDir::read(out.path("2a.txt")), "");
}

// With the box ticked a count larger than the text is allowed; five parts are written and the
// fifth must hold all of "abc".
TEST_F(CutCommand, TxtEqualPartsHasNoLengthCheck) {
    load("abc", "a.txt", true, true);
    cut("5");
    EXPECT_TRUE(succeeded());
    EXPECT_EQ(out.names().size(), 5u);
    EXPECT_EQ(TempDir::read(out.path("5a.txt")), "abc");
}

// Cancelling the folder dialog shows nothing, keeps the file and the stored count, leaves
// outputFolder empty, and the next cut opens the dialog again.
TEST_F(CutCommand, CancelledFolderKeepsTheFileAndAsksAgain) {
    load("0123456789", "a.txt", true, false);
    t.window.edit = "4";
    t.folderDialog.answers.push_back({});
    cutCommand(t.tool);
    EXPECT_TRUE(t.messages.shown.empty());
    EXPECT_TRUE(t.state.sourceLoaded());
    EXPECT_EQ(t.state.outputFolder, "");
    EXPECT_EQ(t.state.workSlots[Slot::splitCount], 4);
    cut("4");
    EXPECT_TRUE(succeeded());
    EXPECT_EQ(t.folderDialog.titles.size(), 2u);
}

// An MP3 cut of marks 3 and 7 writes "3456" to 42a.mp3. Afterwards the bytes and marks are
// cleared, but the folder, the name and the separator position (the source folder's length) stay,
// the MP3 radio and the box stay disabled, and a second cutCommand reports nothing loaded.
TEST_F(CutCommand, FinishedCutResetsButKeepsTheLock) {
    load("0123456789", "a.mp3", false, false);
    t.state.workSlots[Slot::markStart] = 3;
    t.state.workSlots[Slot::markEnd] = 7;
    t.clock.second = 42;
    cut("");
    EXPECT_TRUE(succeeded());
    EXPECT_EQ(TempDir::read(out.path("42a.mp3")), "3456");
    EXPECT_FALSE(t.state.sourceLoaded());
    EXPECT_TRUE(t.state.sourceBytes.empty());
    EXPECT_EQ(t.state.workSlots[Slot::markStart], 0);
    EXPECT_EQ(t.state.workSlots[Slot::markEnd], 0);
    EXPECT_EQ(t.state.outputFolder, out.folder());
    EXPECT_EQ(t.state.sourceName, "a.mp3");
    EXPECT_EQ(t.state.workSlots[Slot::nameSeparatorPos], textLength(src.folder()));
    EXPECT_FALSE(t.window.enabled[Control::mp3Radio]);
    EXPECT_FALSE(t.window.enabled[Control::equalPartsBox]);
    EXPECT_TRUE(t.player.calls.empty());
    t.messages.shown.clear();
    cutCommand(t.tool);
    EXPECT_EQ(texts(), (std::vector<std::string>{texts::notLoaded}));
}

TEST_F(CutCommand, RootFolderKeepsItsOneSlash) {
    load("abc", "a.mp3", false, false);
    // Records the paths instead of writing to the root folder.
    struct RecordedWrites final : FileService {
        // Each add only records its path and reports written; commit always succeeds and names no
        // failed target.
        struct Batch final : WriteBatch {
            std::vector<std::string>& paths;
            explicit Batch(std::vector<std::string>& p) : paths(p) {}
            WriteResult add(const std::string& p, ByteView, WorkProgress&) override {
                paths.push_back(p);
                return WriteResult::written;
            }
            WriteResult commit(WorkProgress&) override { return WriteResult::written; }
            std::string failedTarget() const override { return {}; }
        };
        std::vector<std::string> paths;
        ReadResult readWholeFile(const std::string&) override { return {}; }
        std::unique_ptr<WriteBatch> beginWrites() override {
            return std::make_unique<Batch>(paths);
        }
        bool exists(const std::string&) override { return false; }
    } files;
    // The Platform reuses the fake's services except files, and the Tool shares t.state and
    // t.window, so the checks below read the same state.
    Platform platform{files,    t.openDialog, t.folderDialog, t.messages, t.clock,
                      t.random, t.link,       t.player,       t.hotkeys,  t.progress};
    Tool tool{t.state, t.window, platform};
#ifdef _WIN32
    const std::string root = "C:\\";  // a drive's root
#else
    const std::string root = "/";
#endif
    t.folderDialog.answers.push_back(root);
    t.clock.second = 5;
    // markEnd 2 gives the cut a nonempty range; the one path must be the root joined to "5a.mp3"
    // with no doubled separator.
    t.state.workSlots[Slot::markEnd] = 2;
    cutCommand(tool);
    EXPECT_EQ(t.state.outputFolder, root);
    EXPECT_EQ(files.paths, (std::vector<std::string>{root + "5a.mp3"}));
}

// The multi-byte name stays whole, both in sourceName and in the written 1歌曲.mp3.
TEST_F(CutCommand, ANameWithMultiByteCharactersIsWhole) {
    load("abc", "歌曲.mp3", false, false);
    t.clock.second = 1;
    t.state.workSlots[Slot::markEnd] = 2;
    cut("");
    EXPECT_EQ(t.state.sourceName, "歌曲.mp3");
    EXPECT_TRUE(TempDir::exists(out.path("1歌曲.mp3")));
}

// A folder that does not exist makes the write fail: one warning names the full target path, and
// the bytes and marks 2 and 6 stay so the same cut can be repeated.
TEST_F(CutCommand, AFailedWriteWarnsAndKeepsEverythingForARetry) {
    load("0123456789", "a.mp3", false, false);
    t.state.workSlots[Slot::markStart] = 2;
    t.state.workSlots[Slot::markEnd] = 6;
    t.clock.second = 3;
    t.window.edit = "";
    t.folderDialog.answers.push_back(out.path("missing/folder"));
    cutCommand(t.tool);
    ASSERT_EQ(t.messages.shown.size(), 1u);
    const auto& warning = t.messages.shown[0];
    EXPECT_EQ(warning.kind, MessageKind::warning);
    EXPECT_EQ(warning.title, "警告");
    EXPECT_NE(warning.text.find(out.path("missing/folder/3a.mp3")), std::string::npos);
    EXPECT_TRUE(t.state.sourceLoaded());
    EXPECT_EQ(bytesToText(t.state.sourceBytes.view()), "0123456789");
    EXPECT_EQ(t.state.workSlots[Slot::markStart], 2);
    EXPECT_EQ(t.state.workSlots[Slot::markEnd], 6);

    cut("");  // retry into a folder that exists
    EXPECT_TRUE(succeeded());
    EXPECT_EQ(TempDir::read(out.path("3a.mp3")), "2345");
}

// An MP3 cut whose marks enclose nothing writes nothing and keeps the file and its marks.
TEST_F(CutCommand, AnEmptyMp3CutWarnsAndWritesNothing) {
    struct Case {
        const char* what;
        std::int32_t start, end;
    };
    // Each pair leaves [start, end) empty within the ten bytes: zero width, reversed, or wholly
    // past the end at 11 and 20.
    const Case cases[] = {
        {"unset since the last cut", 0, 0}, {"unset since an unload", 1, 1}, {"equal", 5, 5},
        {"the end before the start", 7, 3}, {"both past the end", 11, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTool tt;
        TempDir s, o;
        tt.openDialog.answers.push_back(s.write("a.mp3", "0123456789"));
        openSourceFile(tt.tool);
        tt.state.workSlots[Slot::markStart] = c.start;
        tt.state.workSlots[Slot::markEnd] = c.end;
        tt.folderDialog.answers.push_back(o.path(""));
        cutCommand(tt.tool);
        ASSERT_EQ(tt.messages.shown.size(), 1u);
        EXPECT_EQ(tt.messages.shown[0].text, texts::emptyCut);
        EXPECT_EQ(tt.messages.shown[0].kind, MessageKind::warning);
        EXPECT_EQ(tt.messages.shown[0].title, "警告");
        // The warning must mention both Shift+U and Shift+O, and neither the folder nor the fake
        // file service records a write.
        EXPECT_NE(tt.messages.shown[0].text.find("Shift+U"), std::string::npos);
        EXPECT_NE(tt.messages.shown[0].text.find("Shift+O"), std::string::npos);
        EXPECT_TRUE(o.names().empty());
        EXPECT_TRUE(tt.files.writes.empty());
        EXPECT_TRUE(tt.state.sourceLoaded());
        EXPECT_EQ(bytesToText(tt.state.sourceBytes.view()), "0123456789");
        EXPECT_EQ(tt.state.workSlots[Slot::markStart], c.start);
        EXPECT_EQ(tt.state.workSlots[Slot::markEnd], c.end);
    }
}

// An MP3 cut asks before it replaces anything; equal parts and TXT splits replace their
// own earlier parts without asking.
TEST_F(CutCommand, AnMp3CutAsksBeforeReplacingAFile) {
    load("0123456789", "a.mp3", false, false);
    t.state.workSlots[Slot::markStart] = 3;
    t.state.workSlots[Slot::markEnd] = 7;
    t.clock.second = 12;
    out.write("12a.mp3", "an earlier cut");
    cut("");  // no answer queued: the user takes the default, cancel
    // The question names the full target path and offers 替换 and 取消; declining leaves the old file,
    // the loaded source and marks 3 and 7 untouched.
    ASSERT_EQ(t.messages.questions.size(), 1u);
    const auto& q = t.messages.questions[0];
    EXPECT_NE(q.text.find(out.path("12a.mp3")), std::string::npos);
    EXPECT_EQ(q.acceptText, "替换");
    EXPECT_EQ(q.cancelText, "取消");
    EXPECT_TRUE(t.messages.shown.empty());
    EXPECT_EQ(TempDir::read(out.path("12a.mp3")), "an earlier cut");
    EXPECT_EQ(out.names(), (std::vector<std::string>{"12a.mp3"}));
    EXPECT_TRUE(t.state.sourceLoaded());
    EXPECT_EQ(t.state.workSlots[Slot::markStart], 3);
    EXPECT_EQ(t.state.workSlots[Slot::markEnd], 7);

    // A queued true accepts, so the second cut asks again and then replaces the file.
    t.messages.answers.push_back(true);
    cut("");
    EXPECT_EQ(t.messages.questions.size(), 2u);
    EXPECT_TRUE(succeeded());
    EXPECT_EQ(TempDir::read(out.path("12a.mp3")), "3456");  // [markStart, markEnd)

    // A TXT split of "abcdef" at 2 overwrites its own earlier 1a.txt and 2a.txt without any
    // question.
    FakeTool parts;
    TempDir s, o;
    o.write("1a.txt", "old 1");
    o.write("2a.txt", "old 2");
    selectTxtMode(parts.tool);
    parts.openDialog.answers.push_back(s.write("a.txt", "abcdef"));
    openSourceFile(parts.tool);
    parts.window.edit = "2";
    parts.folderDialog.answers.push_back(o.path(""));
    cutCommand(parts.tool);
    EXPECT_TRUE(parts.messages.questions.empty());
    EXPECT_EQ(TempDir::read(o.path("1a.txt")), "ab");
    EXPECT_EQ(TempDir::read(o.path("2a.txt")), "cdef");
}

// A split that fails part-way, or that the user cancels, writes none of its parts: the
// folder is as it was, the file stays loaded, and the warning says nothing was written.
TEST_F(CutCommand, AFailedOrCancelledSplitWritesNothingAndSaysSo) {
    // Twelve bytes go into six equal parts over a folder that already holds 1a, 3a and 5a. Whether
    // writing fails from part 3 or is cancelled at part 4, the folder must keep exactly those
    // three files with their old content.
    struct Case {
        const char* what;
        std::optional<std::size_t> failFrom, cancelAt;
        std::string expected;
    };
    const Case cases[] = {
        {"part 3 cannot be written", 3, std::nullopt,
         std::string(texts::writeFailedLead) + "3a.mp3" + texts::writeFailedTail},
        {"cancelled as part 4 begins", std::nullopt, 4, texts::cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTool tt;
        TempDir s, o;
        for (int i = 1; i <= 6; i += 2) o.write(std::to_string(i) + "a.mp3", "earlier part");
        tt.window.checked[Control::equalPartsBox] = true;
        toggleEqualParts(tt.tool);
        tt.openDialog.answers.push_back(s.write("a.mp3", "0123456789ab"));
        openSourceFile(tt.tool);
        tt.files.failWritesFrom = c.failFrom;
        tt.files.cancelAtWrite = c.cancelAt;
        tt.window.edit = "6";
        tt.folderDialog.answers.push_back(o.folder());
        cutCommand(tt.tool);
        ASSERT_EQ(tt.messages.shown.size(), 1u);
        std::string expected = c.expected;
        // The failure text is the lead, the folder path, the part name and the tail, so the folder
        // is inserted right after the lead.
        if (c.failFrom) expected.insert(std::strlen(texts::writeFailedLead), o.folder());
        EXPECT_EQ(tt.messages.shown[0].text, expected);
        EXPECT_EQ(tt.messages.shown[0].title, "警告");
        EXPECT_NE(tt.messages.shown[0].text.find("没有写入任何文件"), std::string::npos);
        EXPECT_EQ(o.names(), (std::vector<std::string>{"1a.mp3", "3a.mp3", "5a.mp3"}));
        for (const std::string& n : o.names()) EXPECT_EQ(TempDir::read(o.path(n)), "earlier part");
        EXPECT_TRUE(tt.state.sourceLoaded());
        EXPECT_EQ(tt.state.sourceBytes.size(), 12u);
    }
}

// The writing goes through the progress service, which sees every part.
TEST_F(CutCommand, TheWritingRunsUnderTheProgressService) {
    load("0123456789", "a.txt", true, true);
    cut("4");
    EXPECT_TRUE(succeeded());
    // Four TXT equal parts of ten bytes: the one progress window titled 正在保存 ends at part 4 of 4
    // with all 10 bytes done, and Slot::partIndex is left at 4.
    EXPECT_EQ(t.progress.titles, (std::vector<std::string>{"正在保存"}));
    EXPECT_EQ(t.progress.last.parts, 4);
    EXPECT_EQ(t.progress.last.part, 4);
    EXPECT_EQ(t.progress.last.bytes, 10u);
    EXPECT_EQ(t.progress.last.bytesDone, 10u);
    EXPECT_EQ(t.state.workSlots[Slot::partIndex], 4);
}

}  // namespace
}  // namespace ywf
