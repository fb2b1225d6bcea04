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

TEST(WaveOut, PlaysAClipIntoTheSystemsDevice) {
    ::DeleteFileA(YWF_CAPTURE_WAV);
    AudioOutput output{std::make_unique<WaveOutDevice>()};
    ASSERT_TRUE(output.hasDevice());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(output.playClip(22050, 1, std::vector<float>(22050, 0.5f)));
    ASSERT_TRUE(test::waitUntil([&] { return output.deviceRunning(); }, 10s));
    ASSERT_TRUE(test::waitUntil([&] { return !output.deviceRunning(); }, 10s));
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("one second took %.3f s\n", took);
    const Capture c = readCapture();
    std::printf("capture %d Hz %d ch %zu samples\n", c.rate, c.channels, c.samples.size());
}

}  // namespace
}  // namespace ywf
