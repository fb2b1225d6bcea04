#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/audio/frame_map.hpp"
#include "platform/audio/mp3_player.hpp"
#ifdef _WIN32
#include "platform/win32/acm_decoder.hpp"
#include "platform/win32/file_source.hpp"
#else
#include "platform/mpg123/mpg123_decoder.hpp"
#include "platform/posix/file_source.hpp"
#endif
#include "support/audio.hpp"
#include "support/mix_log.hpp"

namespace ywf {
namespace {

using namespace std::chrono_literals;
using test::fixture;
using test::RecordingSink;

// Long enough to see that nothing more arrives: a report is due every few milliseconds
// while a player runs at the test clock's speed.
constexpr auto kQuiet = 300ms;

// The same contract with each system's decoder and file reads.
#ifdef _WIN32
using FileOpener = Win32FileSourceOpener;
constexpr auto kMakeDecoder = &AcmMp3Decoder::make;
#else
using FileOpener = PosixFileSourceOpener;
constexpr auto kMakeDecoder = &Mpg123Decoder::make;
#endif

// No device: the stand-in clock plays 40 seconds a second, so a fixture takes ~0.1 s.
// The sink comes first so that it outlives the player's threads.
class PlayerTest : public ::testing::Test {
  protected:
    RecordingSink sink;
    test::MixLog log;  // attached by the tests that read it
    FileOpener files;
    AudioOutput output{std::make_unique<ClockedDevice>(40.0)};
    Mp3PlayerService player{output, files, kMakeDecoder};
};

// 0, 1, 2, ... up to `last`, one step at a time.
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

struct PlayCase {
    const char* name;
    std::int32_t lastBeforeEnd;  // 99 when the stream holds the T frames it is counted by
};

void PrintTo(const PlayCase& c, std::ostream* os) {
    *os << c.name;
}

class PlaysThrough : public PlayerTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlaysThrough, ReportsEveryPercentThenStateZeroAndOneHundred) {
    player.playMp3(fixture(GetParam().name), 0, sink);
    EXPECT_EQ(player.mp3PlayState(), 1);
    ASSERT_TRUE(sink.waitForEnd());
    EXPECT_EQ(player.mp3PlayState(), 0);  // set before the 100 is posted
    std::vector<std::int32_t> v = sink.values();
    v.pop_back();
    EXPECT_TRUE(countsUpFrom(v, 0, GetParam().lastBeforeEnd));
    EXPECT_FALSE(sink.nonZeroParam2());

    // The finished player stays idle: pause and resume do nothing, and nothing more comes.
    player.pauseMp3();
    EXPECT_EQ(player.mp3PlayState(), 0);
    player.resumeMp3();
    EXPECT_EQ(player.mp3PlayState(), 0);
    EXPECT_FALSE(sink.waitForCount(v.size() + 2, kQuiet));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PlaysThrough,
    ::testing::Values(PlayCase{"vbr_stereo_44k_xing.mp3", 99}, PlayCase{"cbr_mono_44k.mp3", 99},
                      PlayCase{"cbr_stereo_44k_info_id3.mp3", 99},
                      PlayCase{"vbr_mono_22k_mpeg2.mp3", 99},
                      PlayCase{"cbr_mono_11k_mpeg25.mp3", 99}, PlayCase{"cbr_mono_48k_crc.mp3", 99},
                      PlayCase{"vbri_mono_44k.mp3", 99},
                      // T is the frame map's count: the tag and the junk are no frames.
                      PlayCase{"id3v24_footer_junk.mp3", 99}),
    [](const ::testing::TestParamInfo<PlayCase>& info) {
        const std::string name = info.param.name;
        return name.substr(0, name.find('.'));
    });

TEST_F(PlayerTest, SeekStartsAtTheShareOfTheFile) {
    for (const char* name :
         {"vbr_stereo_44k_xing.mp3", "cbr_mono_44k.mp3", "cbr_mono_11k_mpeg25.mp3"}) {
        for (const std::int32_t p : {1, 10, 37, 50, 99}) {
            RecordingSink seekSink;
            player.playMp3(fixture(name), p, seekSink);
            // 1 on return; only a player that already posted its end can be at 0.
            const std::int32_t state = player.mp3PlayState();
            const auto early = seekSink.values();
            EXPECT_TRUE(state == 1 || (!early.empty() && early.back() == 100)) << name << " " << p;
            ASSERT_TRUE(seekSink.waitForEnd()) << name << " " << p;
            std::vector<std::int32_t> v = seekSink.values();
            ASSERT_GE(v.size(), 2u) << name << " " << p;
            EXPECT_TRUE(v.front() == p || v.front() == p - 1)
                << name << " " << p << ": " << v.front();
            v.pop_back();
            // The seek frame is an estimate from T, so the count may end a little short.
            EXPECT_TRUE(countsUpFrom(v, v.front(), v.back())) << name << " " << p;
            EXPECT_GE(v.back(), std::min(p - 1, 97)) << name << " " << p;
        }
    }
}

std::vector<std::uint8_t> readBytes(const std::string& path);

// A seek to p plays exactly frames floor(p × T / 100) to T - 1 of the frame map: the
// mixer takes (T - k) × 1152 frames of sound from the 44.1 kHz fixtures, and the first
// report is that frame's percentage.
TEST_F(PlayerTest, SeekStartsAtTheMapsFrameAndPlaysToTheEnd) {
    log.attach(output);
    for (const char* name : {"cbr_mono_44k.mp3", "vbr_stereo_44k_xing.mp3", "vbr_noheader_44k.mp3",
                             "id3v2_large_vbr.mp3", "id3v2_stacked.mp3", "vbri_mono_44k.mp3"}) {
        const auto bytes = readBytes(fixture(name));
        const auto map = mp3::mapFrames(mp3::MemorySource(bytes));
        ASSERT_TRUE(map) << name;
        const std::uint64_t t = map->frames();
        for (const std::int32_t p : {0, 1, 37, 99}) {
            const std::uint64_t k = std::uint64_t(p) * t / 100;
            RecordingSink seekSink;
            const std::size_t from = log.size();
            player.playMp3(fixture(name), p, seekSink);
            ASSERT_TRUE(seekSink.waitForEnd()) << name << " " << p;
            player.stopPlaying();
            std::uint64_t played = 0;
            for (const auto& e : log.since(from)) played += e.streamFrames;
            EXPECT_EQ(played, (t - k) * 1152) << name << " " << p;
            EXPECT_EQ(seekSink.values().front(), std::int32_t(k * 100 / t)) << name << " " << p;
        }
    }
}

// A frame range plays exactly frames [from, to) of the map, the frames a cut between the
// two frames' offsets holds; its last report carries kRangePlayed, after state 0. The
// frame heard is known while it plays and ends at `to`.
TEST_F(PlayerTest, FrameRangePlaysExactlyItsFramesThenSaysSo) {
    log.attach(output);
    for (const char* name :
         {"cbr_mono_44k.mp3", "vbr_stereo_44k_xing.mp3", "vbr_noheader_44k.mp3"}) {
        const auto bytes = readBytes(fixture(name));
        const auto map = mp3::mapFrames(mp3::MemorySource(bytes));
        ASSERT_TRUE(map) << name;
        const std::uint64_t t = map->frames();
        for (const auto& [from, to] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
                 {0, t / 3}, {t / 4, t / 2}, {t - 5, t}, {t / 2, t + 50}}) {
            struct EndSink final : FeedbackSink {
                void post(std::int32_t p1, std::int32_t p2) override {
                    std::lock_guard lock(mutex);
                    posts.emplace_back(p1, p2);
                    cv.notify_all();
                }
                std::mutex mutex;
                std::condition_variable cv;
                std::vector<std::pair<std::int32_t, std::int32_t>> posts;
            } rangeSink;
            const std::size_t start = log.size();
            player.playMp3Frames(fixture(name), from, to, rangeSink);
            {
                std::unique_lock lock(rangeSink.mutex);
                ASSERT_TRUE(rangeSink.cv.wait_for(lock, 30s,
                                                  [&] {
                                                      return !rangeSink.posts.empty() &&
                                                             rangeSink.posts.back().second ==
                                                                 kRangePlayed;
                                                  }))
                    << name << " " << from;
                EXPECT_EQ(rangeSink.posts.back().first, mp3::percentOf(std::min(to, t), t));
            }
            EXPECT_EQ(player.mp3PlayState(), 0);
            EXPECT_EQ(player.heardFrame(), std::min(to, t)) << name << " " << from;
            player.stopPlaying();
            std::uint64_t played = 0;
            for (const auto& e : log.since(start)) played += e.streamFrames;
            EXPECT_EQ(played, (std::min(to, t) - from) * 1152) << name << " " << from << "-" << to;
        }
    }
    EXPECT_EQ(player.heardFrame(), std::nullopt);
}

// Reports follow what the mixer has taken, not what was decoded: when percentage r is
// posted, the sound of the first ceil(r × T / 100) frames has gone to the device.
TEST_F(PlayerTest, ReportsFollowTheSoundTheMixerTook) {
    log.attach(output);
    class MixedAtPost final : public FeedbackSink {
      public:
        explicit MixedAtPost(test::MixLog& log) : log_(log) {}
        void post(std::int32_t value, std::int32_t) override {
            std::uint64_t mixed = 0;
            for (const auto& e : log_.since(0)) mixed += e.streamFrames;
            std::lock_guard lock(mutex_);
            posts_.emplace_back(value, mixed);
        }
        std::vector<std::pair<std::int32_t, std::uint64_t>> posts() {
            std::lock_guard lock(mutex_);
            return posts_;
        }

      private:
        test::MixLog& log_;
        std::mutex mutex_;
        std::vector<std::pair<std::int32_t, std::uint64_t>> posts_;
    };
    for (const char* name : {"vbr_stereo_44k_xing.mp3", "cbr_mono_44k.mp3"}) {
        const auto map = mp3::mapFrames(mp3::MemorySource(readBytes(fixture(name))));
        ASSERT_TRUE(map);
        const std::uint64_t t = map->frames();
        MixedAtPost reports(log);
        RecordingSink end;
        std::uint64_t mixedBefore = 0;
        for (const auto& e : log.since(0)) mixedBefore += e.streamFrames;
        player.playMp3(fixture(name), 0, reports);
        ASSERT_TRUE(test::waitUntil([&] {
            const auto v = reports.posts();
            return !v.empty() && v.back().first == 100;
        })) << name;
        const auto posts = reports.posts();
        ASSERT_GE(posts.size(), 100u) << name;
        for (const auto& [value, mixed] : posts) {
            if (value == 100) continue;
            const std::uint64_t needed = (std::uint64_t(value) * t + 99) / 100;
            EXPECT_GE(mixed - mixedBefore, needed * 1152) << name << " at " << value;
        }
        player.stopPlaying();
    }
}

TEST_F(PlayerTest, StartAtOneHundredEndsAtOnce) {
    for (const std::int32_t p : {100, 250}) {
        RecordingSink endSink;
        player.playMp3(fixture("vbr_stereo_44k_xing.mp3"), p, endSink);
        ASSERT_TRUE(endSink.waitForEnd());
        EXPECT_EQ(endSink.values(), std::vector<std::int32_t>{100});
        EXPECT_EQ(player.mp3PlayState(), 0);
    }
}

TEST_F(PlayerTest, PlayWhilePlayingOrPausedRestartsAtZero) {
    for (const bool paused : {false, true}) {
        RecordingSink first;
        player.playMp3(fixture("vbr_stereo_44k_xing.mp3"), 50, first);
        ASSERT_TRUE(first.waitForValue(60));
        if (paused) {
            player.pauseMp3();
            ASSERT_EQ(player.mp3PlayState(), -1);
        }
        RecordingSink second;
        player.playMp3(fixture("vbr_stereo_44k_xing.mp3"), 0, second);
        EXPECT_EQ(player.mp3PlayState(), 1);
        const std::size_t firstCount = first.values().size();
        ASSERT_TRUE(second.waitForEnd());
        EXPECT_EQ(second.values().front(), 0);
        // The first player fell silent for good when it was replaced.
        EXPECT_EQ(first.values().size(), firstCount);
        EXPECT_NE(first.values().back(), 100);
    }
}

TEST_F(PlayerTest, ReportsOfADiscardedPlayerComeBeforeTheNextOnes) {
    // One sink for both players: every report of the first must precede the second's.
    player.playMp3(fixture("vbr_stereo_44k_xing.mp3"), 50, sink);
    ASSERT_TRUE(sink.waitForValue(55));
    player.playMp3(fixture("vbr_stereo_44k_xing.mp3"), 0, sink);
    ASSERT_TRUE(sink.waitForEnd());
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
    EXPECT_GE(before.front(), 49);
    EXPECT_TRUE(countsUpFrom(after, 0, 99));
}

TEST_F(PlayerTest, NoReportsWhilePausedAndTheyGoOnAfterResume) {
    player.playMp3(fixture("vbr_stereo_44k_xing.mp3"), 0, sink);
    ASSERT_TRUE(sink.waitForValue(20));
    player.pauseMp3();
    EXPECT_EQ(player.mp3PlayState(), -1);
    player.pauseMp3();  // pausing twice changes nothing
    EXPECT_EQ(player.mp3PlayState(), -1);
    const std::size_t count = sink.values().size();
    EXPECT_FALSE(sink.waitForCount(count + 1, kQuiet));
    EXPECT_EQ(player.mp3PlayState(), -1);

    player.resumeMp3();
    EXPECT_EQ(player.mp3PlayState(), 1);
    ASSERT_TRUE(sink.waitForEnd());
    std::vector<std::int32_t> v = sink.values();
    v.pop_back();
    EXPECT_TRUE(countsUpFrom(v, 0, 99));
}

TEST_F(PlayerTest, StopEndsPlaybackWithoutAReport) {
    for (const bool paused : {false, true}) {
        RecordingSink stopSink;
        player.playMp3(fixture("vbr_stereo_44k_xing.mp3"), 0, stopSink);
        ASSERT_TRUE(stopSink.waitForValue(10));
        if (paused) player.pauseMp3();
        player.stopPlaying();
        EXPECT_EQ(player.mp3PlayState(), 0);
        player.resumeMp3();
        EXPECT_EQ(player.mp3PlayState(), 0);
        const std::size_t count = stopSink.values().size();
        EXPECT_FALSE(stopSink.waitForCount(count + 1, kQuiet));
        player.stopPlaying();  // stopping when nothing plays does nothing
        EXPECT_EQ(player.mp3PlayState(), 0);
    }
}

TEST_F(PlayerTest, FilesThatCannotBePlayedGiveStateZeroAndNoReport) {
    const std::string dir = ::testing::TempDir();
    for (const std::string& path : {std::string(), fixture("missing.mp3"), fixture("garbage.mp3"),
                                    fixture("empty.mp3"), dir}) {
        // Each also discards the player that was going.
        RecordingSink going;
        player.playMp3(fixture("vbr_stereo_44k_xing.mp3"), 0, going);
        ASSERT_TRUE(going.waitForValue(5));
        RecordingSink bad;
        player.playMp3(path, 0, bad);
        EXPECT_EQ(player.mp3PlayState(), 0) << path;
        const std::size_t goingCount = going.values().size();
        EXPECT_FALSE(bad.waitForCount(1, kQuiet)) << path;
        EXPECT_EQ(going.values().size(), goingCount) << path;
    }
}

// Writes `bytes` to a fresh file in the test's temporary folder.
std::string writeTemp(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = ::testing::TempDir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(PlayerTest, GarbageOrACutAfterAValidStartEndsInBoundedTime) {
    // A valid start followed by megabytes that hold no frame at all, or random bytes.
    std::vector<std::uint8_t> head = readBytes(fixture("cbr_mono_44k.mp3"));
    head.resize(104 * 30);
    std::vector<std::uint8_t> zeros = head;
    zeros.resize(head.size() + 8 * 1024 * 1024, 0);
    std::vector<std::uint8_t> noise = head;
    std::mt19937 rng(7);
    for (int i = 0; i < 2 * 1024 * 1024; ++i) noise.push_back(std::uint8_t(rng()));

    for (const std::string& path :
         {fixture("truncated.mp3"), fixture("garbage_tail.mp3"), writeTemp("zeros_tail.mp3", zeros),
          writeTemp("noise_tail.mp3", noise)}) {
        RecordingSink endSink;
        player.playMp3(path, 0, endSink);
        ASSERT_TRUE(endSink.waitForEnd()) << path;
        EXPECT_EQ(player.mp3PlayState(), 0) << path;
        EXPECT_EQ(endSink.values().front(), 0) << path;
    }
}

TEST_F(PlayerTest, PlaySoundBytesRefusesWhatIsNoWav) {
    EXPECT_FALSE(player.playSoundBytes({}));
    const std::vector<std::uint8_t> mp3 = readBytes(fixture("cbr_mono_44k.mp3"));
    EXPECT_FALSE(player.playSoundBytes(mp3));
    EXPECT_TRUE(player.playSoundBytes(test::steadyWav(22050, 100, 0.5f)));
}

}  // namespace
}  // namespace ywf
