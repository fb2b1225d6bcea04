#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/audio/frame_map.hpp"
#include "split/split.hpp"
#include "support/fakes.hpp"
#include "support/mpg123_oracle.hpp"
#include "support/temp_dir.hpp"

namespace ywf {
namespace {

using test::FakeClock;
using test::FakeFiles;
using test::TempDir;

std::vector<std::uint8_t> readFixture(const std::string& name) {
    const std::string text = TempDir::read(std::string(YWF_MP3_FIXTURES) + "/" + name);
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

const char* const kKinds[] = {
    "cbr_mono_44k.mp3",
    "cbr_stereo_44k_info_id3.mp3",
    "vbr_stereo_44k_xing.mp3",
    "vbr_mono_22k_mpeg2.mp3",
    "cbr_mono_11k_mpeg25.mp3",
    "cbr_mono_48k_crc.mp3",
    "vbri_mono_44k.mp3",
    "id3v24_footer_junk.mp3",
    "vbr_noheader_44k.mp3",
    "id3v2_large_vbr.mp3",
    "id3v2_stacked.mp3",
    "ape_id3v1_tail_mpeg2.mp3",
    // Made below: an ID3v2 tag in front of a VBR stream without a header.
    "tagged_vbr_noheader",
};

std::vector<std::uint8_t> sourceOf(const std::string& name) {
    if (name != "tagged_vbr_noheader") return readFixture(name);
    auto bytes = readFixture("cbr_stereo_44k_info_id3.mp3");
    bytes.resize(mp3::skipId3v2Tags(mp3::MemorySource(bytes)));
    const auto stream = readFixture("vbr_noheader_44k.mp3");
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
}

class CutOfEveryKind : public ::testing::TestWithParam<const char*> {};

// A cut between the marks of two heard percentages decodes from its first byte without a
// resync, holds exactly the frames of those percentages, and a header frame, when there
// is one, announces that count. A cut from 0 keeps the ID3v2 tag, a cut to the end the
// ID3v1 tag.
TEST_P(CutOfEveryKind, DecodesCleanlyWithTheHeardFramesAndATrueHeader) {
    const std::string name = GetParam();
    const auto source = sourceOf(name);
    const auto map = mp3::mapFrames(mp3::MemorySource(source));
    ASSERT_TRUE(map);
    const std::uint64_t t = map->frames();
    const bool vbr = map->vbr.kind == mp3::VbrKind::xing || map->vbr.kind == mp3::VbrKind::vbri ||
                     !map->constantBitrate;
    struct Band {
        std::int32_t from, to;  // the percentages heard at the two presses
    };
    for (const Band band : {Band{0, 99}, Band{0, 30}, Band{12, 47}, Band{50, 99}, Band{99, 100}}) {
        TempDir dir;
        ToolState state;
        FakeFiles files;
        FakeClock clock;
        state.sourceBytes = ByteArray::copyOf(source);
        state.outputFolder = dir.folder();
        state.sourceName = "a.mp3";
        state.workSlots[Slot::markStart] = std::int32_t(map->startMark(band.from));
        state.workSlots[Slot::markEnd] = std::int32_t(map->endMark(band.to));
        clock.second = 5;
        OutputWriter writer(files);
        ASSERT_TRUE(cutMp3Segment(state, planMp3Cut(state, clock), writer).ok());
        const auto cut = bytesOf(TempDir::read(dir.path("5a.mp3")));
        const std::string what =
            name + " " + std::to_string(band.from) + ".." + std::to_string(band.to);

        const std::uint64_t first = band.from == 0 ? 0 : map->frameAt(band.from);
        const std::uint64_t last = band.to >= 99 ? t : map->frameAt(band.to + 1);
        // A VBRI frame, a silent sounding frame, becomes a Xing frame that decoders skip.
        const std::uint64_t lost = map->vbr.kind == mp3::VbrKind::vbri && first == 0 ? 1 : 0;
        const auto judge = test::judgeWithMpg123(cut, true);
        ASSERT_TRUE(judge.opened) << what;
        EXPECT_TRUE(judge.clean) << what;
        EXPECT_EQ(judge.frames, last - first - lost) << what;

        const auto info = mp3::scan(mp3::MemorySource(cut));
        ASSERT_TRUE(info) << what;
        if ((band.from == 0 && map->headerOffset) || vbr) {
            ASSERT_TRUE(info->vbr.frames.has_value()) << what;
            EXPECT_EQ(*info->vbr.frames, last - first - lost) << what;
        }
        if (band.from == 0) {
            // The ID3v2 tags, then the stream's first frame or a fresh header frame.
            const std::uint64_t tags = mp3::skipId3v2Tags(mp3::MemorySource(source));
            EXPECT_EQ(std::memcmp(cut.data(), source.data(), tags), 0) << what;
            EXPECT_EQ(info->firstFrameOffset, map->streamStart()) << what;
        } else {
            // After any fresh header frame, the first frame of the band, to the byte.
            const std::uint64_t at = info->vbr.kind == mp3::VbrKind::none
                                         ? 0
                                         : info->firstFrameOffset + info->first.frameLength;
            EXPECT_EQ(std::memcmp(cut.data() + at, source.data() + map->offsets[first], 4), 0)
                << what;
        }
        if (band.to >= 99) {
            EXPECT_EQ(std::memcmp(cut.data() + cut.size() - 128,
                                  source.data() + source.size() - 128, 128),
                      0)
                << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CutOfEveryKind, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             const std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// A failed write leaves the loaded bytes as they were, header frame and all.
TEST(Mp3Cut, AFailedWriteKeepsTheBytesWhole) {
    for (const char* name : {"vbr_stereo_44k_xing.mp3", "vbr_noheader_44k.mp3"}) {
        const auto source = readFixture(name);
        const auto map = mp3::mapFrames(mp3::MemorySource(source));
        ASSERT_TRUE(map);
        for (const std::int32_t from : {0, 40}) {
            TempDir dir;
            ToolState state;
            FakeFiles files;
            FakeClock clock;
            files.failWritesFrom = 1;
            state.sourceBytes = ByteArray::copyOf(source);
            state.outputFolder = dir.folder();
            state.sourceName = "a.mp3";
            state.workSlots[Slot::markStart] = std::int32_t(map->startMark(from));
            state.workSlots[Slot::markEnd] = std::int32_t(map->endMark(70));
            OutputWriter writer(files);
            EXPECT_FALSE(cutMp3Segment(state, planMp3Cut(state, clock), writer).ok());
            const ByteView kept = state.sourceBytes.view();
            EXPECT_TRUE(std::equal(kept.begin(), kept.end(), source.begin(), source.end()))
                << name << " from " << from;
        }
    }
}

}  // namespace
}  // namespace ywf
