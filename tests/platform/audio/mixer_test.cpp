#include <gtest/gtest.h>

#include <cmath>
#include <thread>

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

// Real time here: these tests are about what the mixer does, not the pace.
// The sink and the log come first so that they outlive the player's threads and the mixer.
class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override { log.attach(output); }
    RecordingSink sink;
    MixLog log;
    PosixFileSourceOpener files;
    AudioOutput output{std::make_unique<ClockedDevice>(1.0)};
    Mp3PlayerService player{output, files, &Mpg123Decoder::make};
};

TEST_F(MixerTest, PauseHaltsTheMp3AloneAndCuesStillSound) {
    player.playMp3(fixture("vbr_stereo_44k_xing.mp3"), 0, sink);
    ASSERT_TRUE(log.waitFor(0, [](auto& e) { return e.streamFrames > 0; }));
    player.pauseMp3();
    const std::size_t paused = log.size();
    ASSERT_TRUE(player.playSoundBytes(steadyWav(22050, 22050, 0.3f)));  // one second
    ASSERT_TRUE(log.waitFor(paused, [](auto& e) { return e.clipFrames > 0; }));
    // Blocks mixed after the pause took effect carry no MP3 sound.
    const std::size_t later = log.size() + 1;
    ASSERT_TRUE(log.waitFor(later, [](auto& e) { return e.clipFrames > 0; }));
    for (const auto& e : log.since(later)) EXPECT_EQ(e.streamFrames, 0u);
    EXPECT_EQ(player.mp3PlayState(), -1);
    player.resumeMp3();
    const std::size_t resumed = log.size();
    EXPECT_TRUE(log.waitFor(resumed, [](auto& e) { return e.streamFrames > 0; }));
}

TEST_F(MixerTest, StopSilencesEveryCue) {
    player.playMp3(fixture("vbr_stereo_44k_xing.mp3"), 0, sink);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(player.playSoundBytes(steadyWav(22050, 22050 * 5, 0.1f)));
    }
    ASSERT_TRUE(log.waitFor(0, [](auto& e) { return e.clipFrames > 0 && e.streamFrames > 0; }));
    player.stopPlaying();
    EXPECT_EQ(player.mp3PlayState(), 0);
    // With nothing left to sound the mixer idles; a new MP3 makes it mix again, alone.
    const std::size_t stopped = log.size() + 1;
    player.playMp3(fixture("vbr_stereo_44k_xing.mp3"), 0, sink);
    ASSERT_TRUE(log.waitFor(stopped, [](auto& e) { return e.streamFrames > 0; }));
    for (const auto& e : log.since(stopped)) EXPECT_EQ(e.clipFrames, 0u);
}

// At rest the device is stopped: nothing is mixed until a sound comes, and a cue starts
// it again at once.
TEST_F(MixerTest, TheDeviceRunsOnlyWhileSomethingSounds) {
    const auto stopped = [&] {
        for (int i = 0; i < 200 && output.deviceRunning(); ++i) std::this_thread::sleep_for(10ms);
        return !output.deviceRunning();
    };
    EXPECT_TRUE(stopped());
    const std::size_t atRest = log.size();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(log.size(), atRest) << "silence was mixed while nothing sounded";

    ASSERT_TRUE(player.playSoundBytes(steadyWav(22050, 2205, 0.3f)));  // 0.1 s
    ASSERT_TRUE(log.waitFor(atRest, [](auto& e) { return e.clipFrames > 0; }));
    EXPECT_TRUE(stopped()) << "the device kept running after the cue";

    player.playMp3(fixture("cbr_mono_44k.mp3"), 0, sink);
    const std::size_t started = log.size();
    ASSERT_TRUE(log.waitFor(started, [](auto& e) { return e.streamFrames > 0; }));
    player.pauseMp3();
    EXPECT_TRUE(stopped()) << "a paused MP3 kept the device running";
    player.resumeMp3();
    ASSERT_TRUE(log.waitFor(log.size(), [](auto& e) { return e.streamFrames > 0; }));
    player.stopPlaying();
    EXPECT_TRUE(stopped());
}

}  // namespace
}  // namespace ywf
