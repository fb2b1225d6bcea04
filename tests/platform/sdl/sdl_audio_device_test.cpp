#include "platform/sdl/sdl_audio_device.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "audition/audition.hpp"
#include "platform/audio/audio_output.hpp"
#include "platform/audio/mp3_player.hpp"
#include "platform/mpg123/mpg123_decoder.hpp"
#include "platform/posix/file_source.hpp"
#include "support/audio.hpp"
#include "support/mix_log.hpp"

namespace ywf {
namespace {

using namespace std::chrono_literals;
using test::fixture;
using test::MixLog;
using test::RecordingSink;
using test::steadyWav;

// The disk driver writes what the device plays to a file: float stereo at 44.1 kHz here.
class DiskOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = ::testing::TempDir() + "/ywf_disk_audio_" + std::to_string(::getpid()) + ".raw";
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    }
    void TearDown() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // YWF_KEEP_DISK_AUDIO=1 keeps the file, to listen to what was played
        // (raw float stereo at 44.1 kHz).
        if (!std::getenv("YWF_KEEP_DISK_AUDIO")) std::remove(path_.c_str());
    }
    // Left channel of what was played; call after the output is gone.
    std::vector<float> playedLeft() {
        std::ifstream in(path_, std::ios::binary);
        const std::vector<char> raw{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
        std::vector<float> left(raw.size() / 8);
        for (std::size_t i = 0; i < left.size(); ++i) std::memcpy(&left[i], raw.data() + i * 8, 4);
        return left;
    }
    std::string path_;
};

TEST_F(DiskOutput, CueIsMixedOverTheMp3WithClipping) {
    {
        RecordingSink sink;
        MixLog log;
        AudioOutput output{std::make_unique<SdlAudioDevice>()};
        ASSERT_TRUE(output.hasDevice());
        ASSERT_EQ(output.rate(), 44100);
        ASSERT_EQ(output.channels(), 2);
        log.attach(output);
        PosixFileSourceOpener files;
        Mp3PlayerService player{output, files, &Mpg123Decoder::make};
        // A 440 Hz tone of amplitude 0.5, then a steady level of 0.6 on top of it for half
        // a second: the sum reaches 1.1 and must be clipped to 1.
        player.playMp3(fixture("cbr_stereo_44k_info_id3.mp3"), 0, sink);
        ASSERT_TRUE(sink.waitForValue(10));
        ASSERT_TRUE(player.playSoundBytes(steadyWav(22050, 11025, 0.6f)));
        const std::size_t cueStart = log.size();
        ASSERT_TRUE(log.waitFor(cueStart, [](auto& e) { return e.clipFrames > 0; }));
        const std::size_t cueOn = log.size();
        ASSERT_TRUE(log.waitFor(cueOn, [](auto& e) { return e.clipFrames == 0; }));
        player.stopPlaying();
    }
    const std::vector<float> left = playedLeft();
    // Windows of ten tone periods: their mean shows the cue, their spread the tone.
    constexpr std::size_t kWindow = 1002;
    std::size_t toneAlone = 0, mixed = 0;
    float peak = 0;
    for (std::size_t at = 0; at + kWindow <= left.size(); at += kWindow) {
        double sum = 0, squares = 0;
        for (std::size_t i = at; i < at + kWindow; ++i) {
            sum += left[i];
            squares += double(left[i]) * left[i];
            peak = std::max(peak, std::abs(left[i]));
        }
        const double mean = sum / kWindow;
        const double spread = std::sqrt(std::max(0.0, squares / kWindow - mean * mean));
        if (std::abs(mean) < 0.05 && spread > 0.25) ++toneAlone;
        if (std::abs(mean - 0.55) < 0.1 && spread > 0.15) ++mixed;
    }
    EXPECT_GT(toneAlone, 5u) << "the MP3 was heard on its own";
    EXPECT_GT(mixed, 5u) << "the cue was heard over the MP3";
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.99f) << "the sum reached the clipping level";
}

TEST_F(DiskOutput, SpokenCueReachesTheDevice) {
    {
        MixLog log;
        AudioOutput output{std::make_unique<SdlAudioDevice>()};
        ASSERT_TRUE(output.hasDevice());
        log.attach(output);
        PosixFileSourceOpener files;
        Mp3PlayerService player{output, files, &Mpg123Decoder::make};
        ASSERT_TRUE(player.playSoundBytes(markStartCue()));
        ASSERT_TRUE(log.waitFor(0, [](auto& e) { return e.clipFrames > 0; }));
        const std::size_t on = log.size();
        ASSERT_TRUE(log.waitFor(on, [](auto& e) { return e.clipFrames == 0; }));
    }
    const std::vector<float> left = playedLeft();
    std::size_t loud = 0;
    for (float s : left) loud += std::abs(s) > 0.05f;
    // Resampled to 44.1 kHz the clip spans about 41,000 frames, most of them speech.
    EXPECT_GT(loud, 10000u);
}

TEST(SdlAudioDevice, ThePlayerKeepsWorkingWhenNoDeviceOpens) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioOutput output{std::make_unique<SdlAudioDevice>(), AudioOptions{.clockSpeed = 40}};
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(output.hasDevice());
    RecordingSink sink;
    PosixFileSourceOpener files;
    Mp3PlayerService player{output, files, &Mpg123Decoder::make};
    player.playMp3(fixture("cbr_mono_44k.mp3"), 0, sink);
    EXPECT_TRUE(player.playSoundBytes(test::steadyWav(22050, 1000, 0.5f)));
    ASSERT_TRUE(sink.waitForEnd());
    std::vector<std::int32_t> v = sink.values();
    v.pop_back();
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.front(), 0);
    EXPECT_EQ(v.back(), 99);
    for (std::size_t i = 1; i < v.size(); ++i) EXPECT_EQ(v[i], v[i - 1] + 1);
}

}  // namespace
}  // namespace ywf
