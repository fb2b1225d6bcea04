/*
 * Runs the split procedures on a ToolState whose source bytes come from text, writing through
 * FakeFiles into a TempDir and reading the outputs back. The Procedures fixture holds one folder,
 * state, file fake and clock. The table tests build their own TempDir and ToolState for each case
 * but share the fixture's FakeFiles. Each procedure reads its inputs from work slots (splitCount,
 * partSize, markStart, markEnd) that must be set before it runs. cutMp3Segment takes the plan that
 * planMp3Cut derives from the state and the clock's second.
 */
#include <gtest/gtest.h>

#include "split/split.hpp"
#include "support/fakes.hpp"
#include "support/temp_dir.hpp"

namespace ywf {
namespace {

using enum Slot;

using test::FakeClock;
using test::FakeFiles;
using test::TempDir;

class Procedures : public ::testing::Test {
  protected:
    // Sets the three fields a procedure needs to find its bytes and name its outputs, so outputs
    // land in this fixture's folder.
    void load(const std::string& bytes, const std::string& name = "a.mp3") {
        state.sourceBytes = ByteArray::fromText(bytes);
        state.outputFolder = dir.folder();
        state.sourceName = name;
    }
    // Reads an output named by the procedure's prefix joined to the source name; for example,
    // out("2") reads 2a.mp3.
    std::string out(const std::string& prefix, const std::string& name = "a.mp3") {
        return TempDir::read(dir.path(prefix + name));
    }
    // The part size is the floor of size / n, so n must not be 0 here; an ASSERT in a void helper
    // only returns from the helper, so the calling test goes on after a failed split.
    void equalParts(std::int32_t n) {
        state.workSlots[Slot::splitCount] = n;
        state.workSlots[Slot::partSize] = static_cast<std::int32_t>(state.sourceBytes.size() / n);
        OutputWriter writer(files);
        ASSERT_TRUE(splitEqualParts(state, writer).ok());
    }

    TempDir dir;
    ToolState state;
    FakeFiles files;
    FakeClock clock;
};

TEST_F(Procedures, OutputPathIsAPlainJoin) {
    load("", "歌.mp3");
    EXPECT_EQ(outputPathFor(state, "12"), dir.folder() + "12歌.mp3");
}

// Ten bytes in three parts gives a part size of 10 / 3 = 3, so parts one and two take three bytes
// and the third takes the remaining four; partIndex is left at the last part number.
TEST_F(Procedures, EqualPartsWithRemainderInTheLast) {
    load("0123456789");
    equalParts(3);
    EXPECT_EQ(out("1"), "012");
    EXPECT_EQ(out("2"), "345");
    EXPECT_EQ(out("3"), "6789");
    EXPECT_EQ(state.workSlots[Slot::partIndex], 3);
    EXPECT_EQ(dir.names().size(), 3u);
}

TEST_F(Procedures, EqualPartsEdges) {
    struct Case {
        std::string content;
        std::int32_t parts;
        std::vector<std::string> expected;  // by part number
    };
    // Three bytes in five parts gives a part size of 0, so every part but the last is empty and
    // the last takes all; an empty source still yields one empty file per part.
    const std::vector<Case> cases = {
        {"abc", 5, {"", "", "", "", "abc"}},  // more parts than bytes
        {"abcdef", 1, {"abcdef"}},
        {"", 3, {"", "", ""}},
        {"abcdef", 2, {"abc", "def"}},
    };
    for (const Case& c : cases) {
        TempDir d;
        ToolState s;
        s.sourceBytes = ByteArray::fromText(c.content);
        s.outputFolder = d.folder();
        s.sourceName = "f.txt";
        s.workSlots[Slot::splitCount] = c.parts;
        s.workSlots[Slot::partSize] = static_cast<std::int32_t>(c.content.size() / c.parts);
        // Each case writes through the fixture's shared FakeFiles; no failure is set, so the
        // shared write count does not matter here.
        OutputWriter writer(files);
        ASSERT_TRUE(splitEqualParts(s, writer).ok());
        ASSERT_EQ(d.names().size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(TempDir::read(d.path(std::to_string(i + 1) + "f.txt")), c.expected[i])
                << c.content << " part " << i + 1;
        }
    }
}

TEST_F(Procedures, TwoDigitPartNumbersAndRejoining) {
    std::string content;
    // i * 7 cut to a char runs through many byte values, including zero at i = 0, so this also
    // shows the equal split copying zero bytes as they are.
    for (int i = 0; i < 1000; ++i) content.push_back(static_cast<char>(i * 7));
    load(content);
    // 1000 / 12 = 83 bytes per part, and the twelfth part takes 1000 - 83 * 11 = 87; part numbers
    // are written without padding, as 12a.mp3 shows.
    equalParts(12);
    EXPECT_TRUE(TempDir::exists(dir.path("12a.mp3")));
    std::string joined;
    for (int i = 1; i <= 12; ++i) joined += out(std::to_string(i));
    EXPECT_EQ(joined, content);
    EXPECT_EQ(out("12").size(), 1000u - 83 * 11);
}

TEST_F(Procedures, NoPartsForACountBelowOne) {
    load("abc");
    // partSize is left unset; a count of 0 still reports success and writes nothing.
    state.workSlots[Slot::splitCount] = 0;
    OutputWriter writer(files);
    EXPECT_TRUE(splitEqualParts(state, writer).ok());
    EXPECT_TRUE(dir.names().empty());
}

TEST_F(Procedures, TextSplitCases) {
    struct Case {
        std::string content;
        std::int32_t at;
        std::string first, second;
    };
    // splitCount is the byte position of the cut, with no regard for multibyte characters; a zero
    // byte ends the text, so bytes after it are dropped, and a leading zero gives two empty files.
    const std::vector<Case> cases = {
        {"hello world", 5, "hello", " world"},
        {"abcde", 5, "abcde", ""},  // at the length
        {"A\xD6\xD0"
         "B",
         2, "A\xD6",
         "\xD0"
         "B"},  // through a two-byte character
        {"A中B", 2, "A\xE4",
         "\xB8\xAD"
         "B"},                                    // through a UTF-8 character
        {std::string("ab\0cd", 5), 1, "a", "b"},  // only the text before the zero byte
        {std::string("\0xyz", 4), 1, "", ""},
    };
    for (const Case& c : cases) {
        TempDir d;
        ToolState s;
        s.sourceBytes = ByteArray::fromText(c.content);
        s.outputFolder = d.folder();
        s.sourceName = "t.txt";
        s.workSlots[Slot::splitCount] = c.at;
        OutputWriter writer(files);
        ASSERT_TRUE(splitTextInTwo(s, writer).ok());
        EXPECT_EQ(TempDir::read(d.path("1t.txt")), c.first);
        EXPECT_EQ(TempDir::read(d.path("2t.txt")), c.second);
    }
}

TEST_F(Procedures, Mp3SegmentForEachRowOfTheMarks) {
    const std::string content = "0123456789";  // L = 10
    struct Case {
        std::int32_t start, end;
        std::string expected;
    };
    // The marks are byte offsets counted from 0: the segment is [start, min(end, L)).
    const std::vector<Case> cases = {
        {3, 7, "3456"},       {1, 10, "123456789"},
        {1, 50, "123456789"},                         // end clipped to L
        {0, 4, "0123"},       {0, 10, "0123456789"},  // the whole file
        {0, 0, ""},           {1, 1, ""},
        {7, 3, ""},  // end before start
        {11, 20, ""},         {5, 5, ""},
        {9, 10, "9"},  // the last byte can be cut
    };
    for (const Case& c : cases) {
        TempDir d;
        ToolState s;
        s.sourceBytes = ByteArray::fromText(content);
        s.outputFolder = d.folder();
        s.sourceName = "a.mp3";
        s.workSlots[Slot::markStart] = c.start;
        s.workSlots[Slot::markEnd] = c.end;
        // The clock's second becomes the output name's prefix, here 7a.mp3.
        clock.second = 7;
        OutputWriter writer(files);
        ASSERT_TRUE(cutMp3Segment(s, planMp3Cut(s, clock), writer).ok());
        EXPECT_EQ(TempDir::read(d.path("7a.mp3")), c.expected) << c.start << ".." << c.end;
        EXPECT_EQ(bytesToText(s.sourceBytes.view()), c.expected);  // now holds the segment
        // The marks themselves are left as they were after the source bytes are replaced.
        EXPECT_EQ(s.workSlots[Slot::markStart], c.start);
    }
}

TEST_F(Procedures, Mp3SegmentNamedBySecondZero) {
    load("abc");
    // A second of 0 still gives a prefix, 0, rather than none.
    clock.second = 0;
    OutputWriter writer(files);
    ASSERT_TRUE(cutMp3Segment(state, planMp3Cut(state, clock), writer).ok());
    EXPECT_TRUE(TempDir::exists(dir.path("0a.mp3")));
}

TEST_F(Procedures, AFailedWriteIsReportedAndKeepsEverythingWhole) {
    load("0123456789");
    // A stale second part is placed first, so the failure can be seen to leave it untouched.
    dir.write("2a.mp3", "old");
    // The second add fails, and the first part was only staged in the batch, so nothing new
    // reaches the folder.
    files.failWritesFrom = 2;
    state.workSlots[Slot::splitCount] = 3;
    state.workSlots[Slot::partSize] = 3;
    OutputWriter writer(files);
    const WriteOutcome parts = splitEqualParts(state, writer);
    EXPECT_EQ(parts.result, WriteResult::failed);
    EXPECT_EQ(parts.failedPath, dir.path("2a.mp3"));
    EXPECT_EQ(out("2"), "old");
    EXPECT_FALSE(TempDir::exists(dir.path("3a.mp3")));  // it stops at the first failure
    EXPECT_FALSE(TempDir::exists(dir.path("1a.mp3")));  // and writes none of the parts
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"2a.mp3"}));

    files.failWritesFrom = 1;
    // The fake counts writes over its whole life, so the list is cleared to make the next add
    // count as the first again.
    files.writes.clear();
    // For the text split, 4 is the cut position; its first output, 1a.mp3, is the failing write.
    state.workSlots[Slot::splitCount] = 4;
    EXPECT_EQ(splitTextInTwo(state, writer).failedPath, dir.path("1a.mp3"));

    state.workSlots[Slot::markStart] = 2;
    state.workSlots[Slot::markEnd] = 5;
    clock.second = 9;
    files.writes.clear();
    // The cut fails on 9a.mp3, and the source bytes stay as loaded instead of becoming the segment
    // 234.
    EXPECT_EQ(cutMp3Segment(state, planMp3Cut(state, clock), writer).failedPath,
              dir.path("9a.mp3"));
    EXPECT_EQ(bytesToText(state.sourceBytes.view()), "0123456789");  // still whole
}

}  // namespace
}  // namespace ywf
