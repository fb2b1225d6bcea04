// Figures for the audio path; nothing here asserts a time.
//
//   audio_bench [mp3]
//
// 1. Decoder CPU time per minute of 128 kbit/s stereo audio (libmpg123 alone, and the
//    whole player with its mixer and rate conversion). Without an argument a one-minute
//    file is made in /tmp with sox and lame.
// 2. Hotkey to cue: from playSoundBytes to the first block of the device callback that
//    holds the cue's samples, with an MP3 playing.
// 3. Seek: from playMp3 at a new percentage to the first callback block that holds the
//    new player's samples.
// 4. Report lag: when a percentage is posted, how much of its first frame's sound the
//    mixer has already taken (never negative: a report never runs ahead of the sound).
// 5. Idle: process CPU and blocks mixed while nothing sounds (the device stops).
// 6. Long files, made in /tmp from one minute of audio: the frame map of 60 minutes of
//    CBR and of VBR without a header, and seeks at 0, 50 and 99 % on the VBR one.
// 7. A file behind 10 MB and 100 MB of small ID3v2 tags: the playMp3 call on the GUI
//    thread and the time to its first sound.
// Run with SDL_AUDIODRIVER=dummy (the default here) or on a real device.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/audio/player_figures.hpp"
#include "platform/audio/audio_output.hpp"
#include "platform/audio/frame_map.hpp"
#include "platform/audio/mp3_player.hpp"
#include "platform/mpg123/mpg123_decoder.hpp"
#include "platform/posix/file_source.hpp"
#include "platform/sdl/sdl_audio_device.hpp"

namespace ywf::bench {
namespace {

double cpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

}  // namespace

double threadCpuSeconds() {
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

double processCpuSeconds() {
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

}  // namespace ywf::bench

namespace {

using ywf::bench::BlockClock;
using ywf::bench::Clock;
using ywf::bench::NullSink;
using ywf::bench::printSpread;
using ywf::bench::readFile;
using namespace std::chrono_literals;

// Records each report with the frames the mixer had taken from MP3 voices at that moment.
class ReportClock final : public ywf::FeedbackSink {
  public:
    explicit ReportClock(BlockClock& blocks) : blocks_(blocks), start_(blocks.streamFrames()) {}
    void post(std::int32_t value, std::int32_t) override {
        const std::uint64_t taken = blocks_.streamFrames();
        std::lock_guard lock(mutex_);
        posts_.emplace_back(value, taken);
    }
    std::vector<std::pair<std::int32_t, std::uint64_t>> posts() {
        std::lock_guard lock(mutex_);
        return posts_;
    }
    std::uint64_t start() const { return start_; }

  private:
    BlockClock& blocks_;
    const std::uint64_t start_;
    std::mutex mutex_;
    std::vector<std::pair<std::int32_t, std::uint64_t>> posts_;
};

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string path;
    if (argc > 1) {
        path = argv[1];
    } else {
        path = "/tmp/ywf_bench_128k_stereo_60s.mp3";
        const std::string make =
            "sox -R -n -r 44100 -c 2 -b 16 /tmp/ywf_bench_60s.wav synth 60 pinknoise vol 0.3 "
            "&& lame --quiet -b 128 /tmp/ywf_bench_60s.wav " +
            path + " && rm -f /tmp/ywf_bench_60s.wav";
        if (std::system(make.c_str()) != 0) {
            std::fprintf(stderr, "could not make %s (needs sox and lame)\n", path.c_str());
            return 1;
        }
    }
    const std::vector<std::uint8_t> bytes = readFile(path);
    ywf::PosixFileSourceOpener files;
    std::printf("file: %s, %zu bytes\n", path.c_str(), bytes.size());

    // 1a. libmpg123 alone, in feed mode as the player uses it.
    if (!ywf::bench::printDecoderCpu("decode (libmpg123 alone):", &ywf::Mpg123Decoder::make, bytes,
                                     0, bytes.size())) {
        std::fprintf(stderr, "libmpg123 did not start\n");
        return 1;
    }

    // 1b. The whole player: decoder thread, mixer, conversion; the stand-in clock at 60x.
    ywf::bench::printPlayerCpu(files, &ywf::Mpg123Decoder::make, path);

    // 2 and 3 on the device.
    ywf::AudioOutput output{std::make_unique<ywf::SdlAudioDevice>()};
    std::printf("device: %s, %d Hz, %d channels\n",
                output.hasDevice() ? "open" : "none (stand-in clock)", output.rate(),
                output.channels());
    BlockClock blocks{output};
    ywf::Mp3PlayerService player{output, files, &ywf::Mpg123Decoder::make};
    NullSink sink;
    ywf::bench::printCueAndSeek(player, blocks, sink, path, "in the callback");

    // 4. Report lag over the sound taken, from the start of the file.
    {
        const auto map = ywf::mp3::mapFrames(ywf::mp3::MemorySource(bytes));
        ReportClock reports(blocks);
        player.playMp3(path, 0, reports);
        std::this_thread::sleep_for(20s);
        player.stopPlaying();
        std::vector<double> lag;
        const double t = double(map->frames());
        const double perFrame = double(map->first.samplesPerFrame);
        for (const auto& [value, taken] : reports.posts()) {
            if (value == 0 || value == 100) continue;
            const double due = std::ceil(value * t / 100) * perFrame;
            lag.push_back((double(taken - reports.start()) - due) * 1000 / output.rate());
        }
        std::sort(lag.begin(), lag.end());
        if (!lag.empty()) {
            std::printf(
                "report after its sound was taken:  min %6.2f ms  median %6.2f ms  max %6.2f ms"
                "  (n=%zu; one block is %.1f ms)\n",
                lag.front(), lag[lag.size() / 2], lag.back(), lag.size(),
                512.0 * 1000 / output.rate());
        }
    }

    // 5. Idle.
    ywf::bench::printIdle(blocks);

    // 6. Long files.
    {
        const std::string vbrMinute = "/tmp/ywf_bench_vbr_60s.mp3";
        const std::string make =
            "test -s " + vbrMinute +
            " || (sox -R -n -r 44100 -c 2 -b 16 /tmp/ywf_bench_vbr.wav synth 60 pinknoise vol 0.3 "
            "tremolo 0.5 90 && lame --quiet -V 4 /tmp/ywf_bench_vbr.wav " +
            vbrMinute + "; rm -f /tmp/ywf_bench_vbr.wav)";
        if (std::system(make.c_str()) != 0) {
            std::fprintf(stderr, "could not make %s\n", vbrMinute.c_str());
            return 1;
        }
        struct Long {
            const char* what;
            std::string minute, hour;
        };
        for (const Long& l : {Long{"CBR 128k", path, "/tmp/ywf_bench_60min_cbr.mp3"},
                              Long{"VBR, no header", vbrMinute, "/tmp/ywf_bench_60min_vbr.mp3"}}) {
            const auto one = readFile(l.minute);
            const auto map = ywf::mp3::mapFrames(ywf::mp3::MemorySource(one));
            std::vector<std::uint8_t> hour;
            for (int i = 0; i < 60; ++i) {
                hour.insert(hour.end(), one.begin() + std::ptrdiff_t(map->offsets.front()),
                            one.begin() + std::ptrdiff_t(map->audioEnd));
            }
            std::ofstream(l.hour, std::ios::binary)
                .write(reinterpret_cast<const char*>(hour.data()), std::streamsize(hour.size()));
            std::vector<double> memory, file;
            std::uint64_t frames = 0;
            for (int r = 0; r < 5; ++r) {
                auto t0 = Clock::now();
                frames = ywf::mp3::mapFrames(ywf::mp3::MemorySource(hour))->frames();
                memory.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                t0 = Clock::now();
                const auto source = files.open(l.hour);
                ywf::mp3::mapFrames(*source);
                file.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            std::sort(memory.begin(), memory.end());
            std::sort(file.begin(), file.end());
            std::printf(
                "frame map, 60 min %-15s %llu frames, %.0f MB: from memory median %.1f ms, "
                "from the file median %.1f ms (target < 50 ms)\n",
                l.what, (unsigned long long)frames, double(hour.size()) / 1e6, memory[2], file[2]);
        }
        const std::string hour = "/tmp/ywf_bench_60min_vbr.mp3";
        for (const std::int32_t p : {0, 50, 99}) {
            std::vector<double> seekHour;
            for (int i = 0; i < 12; ++i) {
                if (i == 0 && p == 0) player.stopPlaying();
                const auto t0 = Clock::now();
                player.playMp3(hour, p, sink);
                blocks.expectStreamAfter(Clock::now());
                Clock::time_point at;
                if (blocks.stream(at))
                    seekHour.push_back(std::chrono::duration<double, std::milli>(at - t0).count());
                std::this_thread::sleep_for(40ms);
            }
            char what[64];
            std::snprintf(what, sizeof what, "seek to %d %% of 60 min VBR:", p);
            printSpread(what, seekHour, 50);
        }
        player.stopPlaying();
    }

    // 7. Stacked ID3v2 tags.
    for (const std::size_t megabytes : {10u, 100u}) {
        const std::string tagged = "/tmp/ywf_bench_stacked_tags.mp3";
        {
            std::vector<std::uint8_t> tags;
            const std::uint8_t tag[20] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 10};
            while (tags.size() < megabytes * 1000 * 1000) tags.insert(tags.end(), tag, tag + 20);
            std::ofstream out(tagged, std::ios::binary);
            out.write(reinterpret_cast<const char*>(tags.data()), std::streamsize(tags.size()));
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        double call = 0, sound = 0;
        for (int i = 0; i < 3; ++i) {
            const auto t0 = Clock::now();
            player.playMp3(tagged, 50, sink);
            const auto returned = Clock::now();
            blocks.expectStreamAfter(returned);
            call += std::chrono::duration<double, std::milli>(returned - t0).count();
            Clock::time_point at;
            if (blocks.stream(at))
                sound += std::chrono::duration<double, std::milli>(at - t0).count();
        }
        player.stopPlaying();
        std::printf(
            "%zu MB of small ID3v2 tags: playMp3 returns in %.1f ms, first sound after %.1f ms"
            " (means of 3)\n",
            megabytes, call / 3, sound / 3);
        std::remove(tagged.c_str());
    }
    return 0;
}
