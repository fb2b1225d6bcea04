// Without any sound device (this program runs with a HOME whose ALSA has no card, so
// Wine has no output device), the player still plays at the pace of a real device,
// silently, with every report.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>

#include "platform/audio/audio_output.hpp"
#include "platform/audio/mp3_player.hpp"
#include "platform/win32/acm_decoder.hpp"
#include "platform/win32/file_source.hpp"
#include "platform/win32/wave_out_device.hpp"
#include "support/audio.hpp"

namespace ywf {
namespace {

TEST(NoSoundDevice, ThePlayerPacesItselfSilently) {
    if (::waveOutGetNumDevs() != 0) GTEST_SKIP() << "this system has a sound device";
    test::RecordingSink sink;
    Win32FileSourceOpener files;
    AudioOutput output{std::make_unique<WaveOutDevice>()};
    EXPECT_FALSE(output.hasDevice());
    Mp3PlayerService player{output, files, &AcmMp3Decoder::make};
    const auto start = std::chrono::steady_clock::now();
    player.playMp3(test::fixture("cbr_mono_44k.mp3"), 0, sink);
    EXPECT_EQ(player.mp3PlayState(), 1);
    ASSERT_TRUE(sink.waitForEnd());
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<std::int32_t> v = sink.values();
    ASSERT_EQ(v.size(), 101u);
    for (std::int32_t i = 0; i <= 100; ++i) EXPECT_EQ(v[std::size_t(i)], i);
    EXPECT_EQ(player.mp3PlayState(), 0);
    // Real time, not as fast as it decodes: the fixture is four seconds long.
    EXPECT_GT(took, 3.0);
}

}  // namespace
}  // namespace ywf
