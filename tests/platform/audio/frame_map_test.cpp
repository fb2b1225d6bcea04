/*
 * Tests mapFrames on every MP3 fixture kind against libmpg123 through a test oracle, checking
 * frame count and frame ends. It also checks the percent-to-frame and mark arithmetic on the map,
 * refusal of files holding no stream, header frames being excluded from the count, and the
 * byte-share marks used without a map.
 */
#include "platform/audio/frame_map.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/mpg123_oracle.hpp"

namespace ywf::mp3 {
namespace {

// EXPECT rather than ASSERT because the function returns a value; a missing file yields an empty
// vector.
std::vector<std::uint8_t> readFixture(const std::string& name) {
    std::ifstream in(std::string(YWF_MP3_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each entry becomes one instantiation of the EveryKind tests, named by the text before its first
// dot.
const char* const kKinds[] = {
    "cbr_mono_44k.mp3",        "cbr_stereo_44k_info_id3.mp3",
    "vbr_stereo_44k_xing.mp3", "vbr_mono_22k_mpeg2.mp3",
    "cbr_mono_11k_mpeg25.mp3", "cbr_mono_48k_crc.mp3",
    "vbri_mono_44k.mp3",       "id3v24_footer_junk.mp3",
    "vbr_noheader_44k.mp3",    "id3v2_large_vbr.mp3",
    "id3v2_stacked.mp3",       "ape_id3v1_tail_mpeg2.mp3",
    "truncated.mp3",           "garbage_tail.mp3",
};

class EveryKind : public ::testing::TestWithParam<const char*> {};

// Where each frame of the map ends: at the next one, or at the end of the audio.
std::vector<std::uint64_t> frameEnds(const FrameMap& map) {
    std::vector<std::uint64_t> ends(map.offsets.begin() + 1, map.offsets.end());
    ends.push_back(map.audioEnd);
    return ends;
}

// The map finds exactly the frames libmpg123 decodes, at the same places.
TEST_P(EveryKind, TheMapHoldsTheFramesLibmpg123Decodes) {
    const auto bytes = readFixture(GetParam());
    const auto map = mapFrames(MemorySource(bytes));
    ASSERT_TRUE(map.has_value());
    const auto judge = test::judgeWithMpg123(bytes);
    ASSERT_TRUE(judge.opened);
    EXPECT_EQ(map->frames(), judge.frames);
    auto ends = frameEnds(*map);
    // The map may hold more ends than the oracle reports, so only the oracle's prefix is compared,
    // and the map may have at most one frame more than the judged ends.
    ASSERT_GE(ends.size(), judge.ends.size());
    ends.resize(judge.ends.size());
    EXPECT_EQ(ends, judge.ends);
    EXPECT_GE(judge.ends.size() + 1, map->frames());
    // Asking for the offset one past the last frame gives the end of the audio.
    EXPECT_EQ(map->offsetOf(map->frames()), map->audioEnd);
}

// Seeks start at floor(p × T / 100); the marks for a percentage are its band's first
// frame and the next band's first frame, with 0 and the file size at the ends.
TEST_P(EveryKind, SeeksAndMarksUseTheBandsOfTheMap) {
    const auto bytes = readFixture(GetParam());
    const auto map = mapFrames(MemorySource(bytes));
    ASSERT_TRUE(map.has_value());
    const std::uint64_t t = map->frames();
    // For every percent the frame is floor(p × t / 100): with t = 1000 and p = 13 that is frame
    // 130.
    for (std::int32_t p = 0; p <= 100; ++p) {
        const std::uint64_t k = std::uint64_t(p) * t / 100;
        EXPECT_EQ(map->frameAt(p), k) << p;
        if (p == 0) {
            EXPECT_EQ(map->startMark(p), 0u);
        } else if (p < 100) {
            EXPECT_EQ(map->startMark(p), map->offsets[k]) << p;
        }
        // At 99 % and above the end mark is the whole file size, not the audio end, so any tail
        // after the last frame stays in the segment.
        if (p >= 99) {
            EXPECT_EQ(map->endMark(p), bytes.size()) << p;
        } else {
            const std::uint64_t next = std::uint64_t(p + 1) * t / 100;
            EXPECT_EQ(map->endMark(p), map->offsets[next]) << p;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EveryKind, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             const std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST(FrameMap, RefusesWhatHoldsNoStream) {
    for (const char* name : {"garbage.mp3", "empty.mp3"}) {
        EXPECT_FALSE(mapFrames(MemorySource(readFixture(name))).has_value()) << name;
    }
}

// The Xing header frame at offset 0 is found but not counted: the count equals the header's frame
// count, and the same audio without a header maps to the same number.
TEST(FrameMap, HeaderFramesAreKnownAndNotCounted) {
    const auto xing = mapFrames(MemorySource(readFixture("vbr_stereo_44k_xing.mp3")));
    ASSERT_TRUE(xing && xing->headerOffset);
    EXPECT_EQ(*xing->headerOffset, 0u);
    EXPECT_EQ(xing->frames(), *xing->vbr.frames);
    EXPECT_FALSE(xing->constantBitrate);
    const auto plain = mapFrames(MemorySource(readFixture("vbr_noheader_44k.mp3")));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->headerOffset);
    EXPECT_EQ(plain->frames(), xing->frames());
    EXPECT_FALSE(plain->constantBitrate);
    const auto cbr = mapFrames(MemorySource(readFixture("cbr_mono_44k.mp3")));
    ASSERT_TRUE(cbr);
    EXPECT_TRUE(cbr->constantBitrate);
}

// Without a map the marks take the file's share: 50 % of 333 bytes gives 166.
TEST(FrameMap, MarksByShare) {
    // The end mark takes the next percent's share: 51 % of 333 is 169.83, floored to 169.
    EXPECT_EQ(startMarkByShare(333, 50), 166u);
    EXPECT_EQ(endMarkByShare(333, 50), 169u);
    EXPECT_EQ(startMarkByShare(333, 0), 0u);
    EXPECT_EQ(endMarkByShare(333, 99), 333u);
    EXPECT_EQ(endMarkByShare(333, 100), 333u);
}

}  // namespace
}  // namespace ywf::mp3
