// Sound on Windows, run under Wine with a private HOME whose ALSA default device writes
// everything played into a WAV file (the capture): the ACM decoder against the frame map,
// the waveOut device, file reads by Unicode path, and the MP3 player's contract on the
// real output.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/audio/audio_output.hpp"
#include "platform/audio/frame_map.hpp"
#include "platform/audio/mp3_player.hpp"
#include "platform/audio/wav.hpp"
#include "platform/win32/acm_decoder.hpp"
#include "platform/win32/file_source.hpp"
#include "platform/win32/wave_out_device.hpp"
#include "support/audio.hpp"
#include "support/mix_log.hpp"
#include "support/temp_dir.hpp"

namespace ywf {
namespace {

using namespace std::chrono_literals;
using test::fixture;
using test::RecordingSink;

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Decoded {
    std::uint64_t frames = 0;
    std::uint64_t samplesPerChannel = 0;
    double energy = 0;  // mean square of every sample
    int rate = 0;
    int channels = 0;
    bool error = false;
};

// Feeds the stream the way the player does: from the map's start of stream to its end, in
// chunks of `chunk` bytes.
Decoded decodeAll(const std::vector<std::uint8_t>& bytes, const mp3::FrameMap& map,
                  std::size_t chunk) {
    Decoded out;
    auto decoder = AcmMp3Decoder::make();
    if (!decoder) {
        out.error = true;
        return out;
    }
    std::uint64_t fed = map.streamStart();
    double sum = 0;
    std::uint64_t count = 0;
    for (;;) {
        const auto result = decoder->decodeFrame();
        if (result == Mp3Decoder::Result::error) {
            out.error = true;
            break;
        }
        if (result == Mp3Decoder::Result::newFormat) {
            out.rate = decoder->rate();
            out.channels = decoder->channels();
            continue;
        }
        if (result == Mp3Decoder::Result::frame) {
            ++out.frames;
            const auto s = decoder->samples();
            out.samplesPerChannel += s.size() / std::size_t(decoder->channels());
            for (const float v : s) sum += double(v) * v;
            count += s.size();
            continue;
        }
        if (fed >= map.audioEnd) break;
        const std::size_t n = std::size_t(std::min<std::uint64_t>(chunk, map.audioEnd - fed));
        decoder->feed(ByteView(bytes.data() + fed, n));
        fed += n;
    }
    out.energy = count ? sum / double(count) : 0;
    return out;
}

class AcmDecodes : public ::testing::TestWithParam<const char*> {};

// The decoder gives exactly the frames of the map, each with its own number of samples,
// and sound, not silence; fed in small or large chunks alike.
TEST_P(AcmDecodes, EveryFrameOfTheMapAndNoOther) {
    const auto bytes = readBytes(fixture(GetParam()));
    const auto map = mp3::mapFrames(mp3::MemorySource(bytes));
    ASSERT_TRUE(map);
    for (const std::size_t chunk : {std::size_t(333), std::size_t(16 * 1024)}) {
        const Decoded d = decodeAll(bytes, *map, chunk);
        ASSERT_FALSE(d.error) << chunk;
        EXPECT_EQ(d.frames, map->frames()) << chunk;
        EXPECT_EQ(d.samplesPerChannel, map->frames() * map->first.samplesPerFrame) << chunk;
        EXPECT_EQ(d.rate, map->first.sampleRate);
        EXPECT_EQ(d.channels, map->first.channels);
        EXPECT_GT(d.energy, 1e-4) << "sound, not silence";
    }
}

INSTANTIATE_TEST_SUITE_P(FrameMapFixtures, AcmDecodes,
                         ::testing::Values("cbr_mono_44k.mp3", "vbr_stereo_44k_xing.mp3",
                                           "cbr_stereo_44k_info_id3.mp3", "vbr_mono_22k_mpeg2.mp3",
                                           "cbr_mono_11k_mpeg25.mp3", "cbr_mono_48k_crc.mp3",
                                           "vbri_mono_44k.mp3", "id3v24_footer_junk.mp3",
                                           "vbr_noheader_44k.mp3", "id3v2_large_vbr.mp3",
                                           "id3v2_stacked.mp3", "ape_id3v1_tail_mpeg2.mp3",
                                           "garbage_tail.mp3"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             const std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// The capture: the WAV file that Wine's ALSA output writes, read back.
struct Capture {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
};

Capture readCapture() {
    Capture c;
    auto bytes = readBytes(YWF_CAPTURE_WAV);
    if (bytes.size() < 44) return c;
    // The file device leaves the RIFF and data sizes at 0 or partly written while it is
    // open: fix them to the file's length before reading.
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    put32(4, std::uint32_t(bytes.size() - 8));
    put32(40, std::uint32_t(bytes.size() - 44));
    const auto sound = decodeWav(bytes);
    if (!sound) return c;
    c.rate = sound->rate;
    c.channels = sound->channels;
    c.samples = sound->samples;
    return c;
}

// Samples louder than `level`, per channel.
std::size_t loudFrames(const Capture& c, float level = 0.05f) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < c.samples.size() + 1; i += std::size_t(c.channels)) {
        if (std::fabs(c.samples[i]) > level) ++n;
    }
    return n;
}

// A clip goes through the mixer's rate and channel conversion to the system's device and
// is captured whole: about a second of the level played, in every channel.
TEST(WaveOut, PlaysAClipIntoTheSystemsDevice) {
    ::DeleteFileA(YWF_CAPTURE_WAV);
    AudioOutput output{std::make_unique<WaveOutDevice>()};
    ASSERT_TRUE(output.hasDevice());
    EXPECT_FALSE(output.deviceRunning()) << "nothing sounds yet";
    ASSERT_TRUE(output.playClip(22050, 1, std::vector<float>(22050, 0.5f)));
    ASSERT_TRUE(test::waitUntil([&] { return output.deviceRunning(); }, 10s));
    ASSERT_TRUE(test::waitUntil([&] { return !output.deviceRunning(); }, 10s));
    const Capture c = readCapture();
    ASSERT_EQ(c.channels, output.channels());
    ASSERT_EQ(c.rate, output.rate());
    std::size_t atLevel = 0;
    for (std::size_t i = 0; i < c.samples.size(); i += std::size_t(c.channels)) {
        bool all = true;
        for (int ch = 0; ch < c.channels; ++ch) {
            all = all && std::fabs(c.samples[i + std::size_t(ch)] - 0.5f) < 0.01f;
        }
        if (all) ++atLevel;
    }
    const double seconds = double(atLevel) / double(c.rate);
    EXPECT_GT(seconds, 0.97);
    EXPECT_LT(seconds, 1.01);
}

// Two clips overlap each other: their sum is heard while both sound.
TEST(WaveOut, ClipsOverlap) {
    ::DeleteFileA(YWF_CAPTURE_WAV);
    AudioOutput output{std::make_unique<WaveOutDevice>()};
    ASSERT_TRUE(output.hasDevice());
    ASSERT_TRUE(output.playClip(22050, 1, std::vector<float>(22050, 0.25f)));
    ASSERT_TRUE(output.playClip(22050, 1, std::vector<float>(11025, 0.25f)));
    ASSERT_TRUE(test::waitUntil([&] { return output.deviceRunning(); }, 10s));
    ASSERT_TRUE(test::waitUntil([&] { return !output.deviceRunning(); }, 10s));
    const Capture c = readCapture();
    ASSERT_GT(c.rate, 0);
    std::size_t both = 0;
    for (std::size_t i = 0; i < c.samples.size(); i += std::size_t(c.channels)) {
        if (std::fabs(c.samples[i] - 0.5f) < 0.01f) ++both;
    }
    EXPECT_GT(double(both) / c.rate, 0.45);
    EXPECT_GT(double(loudFrames(c, 0.2f)) / c.rate, 0.97);
}

// The player's contract on the real output: the shared tests hold it on a clocked device;
// these run it on the system's device, as the tool does.
class RealOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        ::DeleteFileA(YWF_CAPTURE_WAV);
        ASSERT_TRUE(output.hasDevice());
    }
    RecordingSink sink;
    test::MixLog log;
    Win32FileSourceOpener files;
    AudioOutput output{std::make_unique<WaveOutDevice>()};
    Mp3PlayerService player{output, files, &AcmMp3Decoder::make};
};

::testing::AssertionResult countsUpFrom(const std::vector<std::int32_t>& v, std::int32_t first,
                                        std::int32_t last) {
    if (v.empty()) return ::testing::AssertionFailure() << "no reports";
    if (v.front() != first) return ::testing::AssertionFailure() << "first is " << v.front();
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (v[i] != v[i - 1] + 1) {
            return ::testing::AssertionFailure() << "report " << v[i] << " follows " << v[i - 1];
        }
    }
    if (v.back() != last) return ::testing::AssertionFailure() << "last is " << v.back();
    return ::testing::AssertionSuccess();
}

// 0 … 99, then state 0 and 100; the device got exactly the file's frames, and the
// capture holds the file's sound.
TEST_F(RealOutput, PlaysTheWholeFileWithEveryReport) {
    log.attach(output);
    const std::string name = fixture("cbr_stereo_44k_info_id3.mp3");
    const auto bytes = readBytes(name);
    const auto map = mp3::mapFrames(mp3::MemorySource(bytes));
    ASSERT_TRUE(map);
    player.playMp3(name, 0, sink);
    EXPECT_EQ(player.mp3PlayState(), 1);
    ASSERT_TRUE(sink.waitForEnd());
    EXPECT_EQ(player.mp3PlayState(), 0);
    std::vector<std::int32_t> v = sink.values();
    v.pop_back();
    EXPECT_TRUE(countsUpFrom(v, 0, 99));
    std::uint64_t played = 0;
    for (const auto& e : log.since(0)) played += e.streamFrames;
    EXPECT_EQ(played, map->frames() * 1152);
    ASSERT_TRUE(test::waitUntil([&] { return !output.deviceRunning(); }, 10s));

    const Capture c = readCapture();
    ASSERT_GT(c.rate, 0);
    // The loud part of the capture is as long as the file's (Wine may drop a little at
    // the start and end of a sound).
    const double heard = double(loudFrames(c)) / c.rate;
    const double file = double(map->frames() * 1152) / 44100.0;
    EXPECT_GT(heard, file * 0.5) << heard << " of " << file;
    EXPECT_LT(heard, file * 1.05) << heard << " of " << file;
}

TEST_F(RealOutput, PlayWhilePlayingRestartsAtZeroAfterTheFirstPlayersReports) {
    player.playMp3(fixture("vbr_stereo_44k_xing.mp3"), 50, sink);
    ASSERT_TRUE(sink.waitForValue(55));
    player.playMp3(fixture("vbr_stereo_44k_xing.mp3"), 0, sink);
    EXPECT_EQ(player.mp3PlayState(), 1);
    ASSERT_TRUE(sink.waitForEnd());
    EXPECT_EQ(player.mp3PlayState(), 0);
    const std::vector<std::int32_t> v = sink.values();
    std::size_t drops = 0, at = 0;
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (v[i] < v[i - 1]) {
            ++drops;
            at = i;
        }
    }
    ASSERT_EQ(drops, 1u);
    const std::vector<std::int32_t> before(v.begin(), v.begin() + std::ptrdiff_t(at));
    const std::vector<std::int32_t> after(v.begin() + std::ptrdiff_t(at), v.end() - 1);
    EXPECT_TRUE(countsUpFrom(before, before.front(), before.back()));
    EXPECT_TRUE(before.front() == 50 || before.front() == 49);
    EXPECT_TRUE(countsUpFrom(after, 0, 99));
}

TEST_F(RealOutput, StartAtOneHundredEndsAtOnceAndASeekStartsAtItsPercent) {
    player.playMp3(fixture("cbr_mono_44k.mp3"), 100, sink);
    ASSERT_TRUE(sink.waitForEnd());
    EXPECT_EQ(sink.values(), std::vector<std::int32_t>{100});
    EXPECT_EQ(player.mp3PlayState(), 0);
    for (const std::int32_t p : {1, 37, 99}) {
        RecordingSink seek;
        player.playMp3(fixture("cbr_mono_44k.mp3"), p, seek);
        ASSERT_TRUE(seek.waitForEnd()) << p;
        const auto v = seek.values();
        EXPECT_TRUE(v.front() == p || v.front() == p - 1) << p << ": " << v.front();
        EXPECT_TRUE(countsUpFrom(std::vector<std::int32_t>(v.begin(), v.end() - 1), v.front(), 99))
            << p;
    }
}

TEST_F(RealOutput, NoReportsWhilePausedAndStopWhilePaused) {
    player.playMp3(fixture("vbr_stereo_44k_xing.mp3"), 0, sink);
    ASSERT_TRUE(sink.waitForValue(10));
    player.pauseMp3();
    EXPECT_EQ(player.mp3PlayState(), -1);
    const std::size_t count = sink.values().size();
    EXPECT_FALSE(sink.waitForCount(count + 1, 500ms));
    player.resumeMp3();
    EXPECT_EQ(player.mp3PlayState(), 1);
    ASSERT_TRUE(sink.waitForValue(30));
    player.pauseMp3();
    player.stopPlaying();
    EXPECT_EQ(player.mp3PlayState(), 0);
    player.resumeMp3();
    EXPECT_EQ(player.mp3PlayState(), 0);
    const std::size_t stopped = sink.values().size();
    EXPECT_FALSE(sink.waitForCount(stopped + 1, 500ms));
    std::vector<std::int32_t> v = sink.values();
    EXPECT_TRUE(countsUpFrom(v, 0, v.back()));
    EXPECT_NE(v.back(), 100);
}

TEST_F(RealOutput, AFileThatCannotBePlayedGivesStateZeroAndNoReport) {
    test::TempDir dir;
    for (const std::string& path :
         {fixture("garbage.mp3"), fixture("empty.mp3"), fixture("missing.mp3"), dir.folder()}) {
        RecordingSink bad;
        player.playMp3(path, 0, bad);
        EXPECT_EQ(player.mp3PlayState(), 0) << path;
        EXPECT_FALSE(bad.waitForCount(1, 300ms)) << path;
    }
}

// "stop" silences the cues still sounding.
TEST_F(RealOutput, StopSilencesTheCues) {
    log.attach(output);
    ASSERT_TRUE(player.playSoundBytes(test::steadyWav(22050, 22050 * 3, 0.5f)));
    ASSERT_TRUE(log.waitFor(0, [](const test::MixLog::Entry& e) { return e.clipFrames > 0; }));
    player.stopPlaying();
    const std::size_t from = log.size();
    std::this_thread::sleep_for(300ms);
    for (const auto& e : log.since(from)) EXPECT_EQ(e.clipFrames, 0u);
}

// Unicode names and long paths play; a folder does not.
TEST(Win32FileSource, ReadsByUnicodePathAndRefusesWhatIsNoFile) {
    test::TempDir dir;
    const auto bytes = readBytes(fixture("cbr_mono_44k.mp3"));
    const std::string name = dir.write("声音 ünï 🎵.mp3", std::string(bytes.begin(), bytes.end()));
    Win32FileSourceOpener opener;
    const auto source = opener.open(name);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->size(), bytes.size());
    EXPECT_NE(source->version(), 0u);
    std::vector<std::uint8_t> middle(100);
    ASSERT_EQ(source->read(1000, middle), 100u);
    EXPECT_TRUE(std::equal(middle.begin(), middle.end(), bytes.begin() + 1000));
    EXPECT_EQ(source->read(bytes.size() - 10, middle), 10u) << "short at the end";
    for (const std::string& bad :
         {std::string(), dir.folder(), std::string("NUL"), dir.path("missing.mp3")}) {
        EXPECT_FALSE(opener.open(bad)) << bad;
    }
}

}  // namespace
}  // namespace ywf
