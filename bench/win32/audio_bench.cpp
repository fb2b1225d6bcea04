// Figures for the sound path on Windows, under Wine or on Windows itself; nothing here
// asserts a time.
//
//   audio_bench.exe file.mp3     (a minute of 128 kbit/s stereo; bench/win32/audio_bench.sh
//                                 makes one and runs this under Wine with the sound
//                                 captured to a file)
//
// 1. Decoder CPU time per minute: the system's ACM decoder alone, fed as the player feeds
//    it, and the whole player with its mixer on a clocked device.
// 2. Hotkey to cue: from playSoundBytes to the first block the waveOut device pulls that
//    holds the cue's samples, with the MP3 playing.
// 3. Seek: from playMp3 at a new percentage to the first pulled block that holds the new
//    player's samples.
// 4. Idle: process CPU and blocks mixed while nothing sounds (the device is closed).

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audition/audition.hpp"
#include "platform/audio/audio_output.hpp"
#include "platform/audio/frame_map.hpp"
#include "platform/audio/mp3_player.hpp"
#include "platform/win32/acm_decoder.hpp"
#include "platform/win32/file_source.hpp"
#include "platform/win32/wave_out_device.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double seconds(const FILETIME& kernel, const FILETIME& user) {
    const auto value = [](const FILETIME& t) {
        return double((std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
    };
    return value(kernel) + value(user);
}

double threadCpu() {
    FILETIME created, exited, kernel, user;
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    return seconds(kernel, user);
}

double processCpu() {
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    return seconds(kernel, user);
}

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class NullSink final : public ywf::FeedbackSink {
  public:
    void post(std::int32_t p, std::int32_t) override {
        std::lock_guard lock(mutex_);
        last_ = p;
        changed_.notify_all();
    }
    bool waitFor(std::int32_t value, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return last_ == value; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int32_t last_ = -1;
};

// The end of each mixed block, with what it held.
class BlockClock {
  public:
    explicit BlockClock(ywf::AudioOutput& output) {
        output.setObserver([this](const ywf::MixBlock& block) {
            std::lock_guard lock(mutex_);
            frames_ += block.frames;
            streamFrames_ += block.streamFrames;
            const auto now = Clock::now();
            if (waitingClip_ && block.clipFrames > 0) {
                waitingClip_ = false;
                clipAt_ = now;
                changed_.notify_all();
            }
            if (waitingStreamAfter_ && block.streamFrames > 0 && now > streamAfter_) {
                waitingStreamAfter_ = false;
                streamAt_ = now;
                changed_.notify_all();
            }
        });
    }
    void expectClip() {
        std::lock_guard lock(mutex_);
        waitingClip_ = true;
    }
    void expectStreamAfter(Clock::time_point t) {
        std::lock_guard lock(mutex_);
        streamAfter_ = t;
        waitingStreamAfter_ = true;
    }
    bool clip(Clock::time_point& at) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, 2s, [&] { return !waitingClip_; })) return false;
        at = clipAt_;
        return true;
    }
    bool stream(Clock::time_point& at) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, 2s, [&] { return !waitingStreamAfter_; })) return false;
        at = streamAt_;
        return true;
    }
    std::uint64_t frames() {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    std::uint64_t streamFrames() {
        std::lock_guard lock(mutex_);
        return streamFrames_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool waitingClip_ = false;         // guarded by mutex_
    bool waitingStreamAfter_ = false;  // guarded by mutex_
    Clock::time_point streamAfter_, clipAt_, streamAt_;
    std::uint64_t frames_ = 0;        // guarded by mutex_
    std::uint64_t streamFrames_ = 0;  // guarded by mutex_
};

void printSpread(const char* what, std::vector<double> ms, double target) {
    if (ms.empty()) {
        std::printf("%-34s no samples\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s median %6.2f ms  p95 %6.2f ms  max %6.2f ms  (n=%zu, target <= %.0f ms)\n",
                what, ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back(), ms.size(), target);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: audio_bench.exe file.mp3\n");
        return 2;
    }
    const std::string path = argv[1];
    const std::vector<std::uint8_t> bytes = readFile(path);
    const auto map = ywf::mp3::mapFrames(ywf::mp3::MemorySource(bytes));
    if (!map) {
        std::fprintf(stderr, "%s is no MP3\n", path.c_str());
        return 1;
    }
    ywf::Win32FileSourceOpener files;
    std::printf("file: %s, %zu bytes, %llu frames\n", path.c_str(), bytes.size(),
                (unsigned long long)map->frames());

    // 1a. The ACM decoder alone, fed from the start of the stream to its end.
    {
        const int rounds = 5;
        double cpu = 0, audio = 0;
        for (int r = 0; r < rounds; ++r) {
            const auto decoder = ywf::AcmMp3Decoder::make();
            if (!decoder) {
                std::printf("no ACM MP3 decoder on this system\n");
                return 1;
            }
            std::uint64_t fed = map->streamStart(), frames = 0;
            int rate = 44100;
            const double start = threadCpu();
            for (;;) {
                const auto result = decoder->decodeFrame();
                if (result == ywf::Mp3Decoder::Result::needMore) {
                    if (fed >= map->audioEnd) break;
                    const auto n = std::size_t(std::min<std::uint64_t>(16384, map->audioEnd - fed));
                    decoder->feed(ywf::ByteView(bytes.data() + fed, n));
                    fed += n;
                } else if (result == ywf::Mp3Decoder::Result::newFormat) {
                    rate = decoder->rate();
                } else if (result == ywf::Mp3Decoder::Result::frame) {
                    frames += decoder->samples().size() / std::size_t(decoder->channels());
                } else {
                    break;
                }
            }
            cpu += threadCpu() - start;
            audio += double(frames) / rate;
        }
        const double perMinute = cpu / (audio / 60.0);
        std::printf(
            "decode (ACM alone):                %.1f ms CPU per minute of audio = %.3f %% "
            "of one core\n",
            perMinute * 1000, perMinute / 60.0 * 100);
    }

    // 1b. The whole player on a clocked device at 60 times real time.
    {
        ywf::AudioOutput output{std::make_unique<ywf::ClockedDevice>(60.0)};
        ywf::Mp3PlayerService player{output, files, &ywf::AcmMp3Decoder::make};
        NullSink sink;
        const double start = processCpu();
        const auto wall = Clock::now();
        player.playMp3(path, 0, sink);
        sink.waitFor(100, 120s);
        const double cpu = processCpu() - start;
        const double audio = std::chrono::duration<double>(Clock::now() - wall).count() * 60;
        std::printf(
            "player + mixer (no device):        %.1f ms CPU per minute of audio = %.3f %% "
            "of one core\n",
            cpu / (audio / 60) * 1000, cpu / audio * 100);
    }

    // 2 and 3 on the waveOut device.
    ywf::AudioOutput output{std::make_unique<ywf::WaveOutDevice>()};
    std::printf("device: %s, %d Hz, %d channels, %zu buffers of 512 frames\n",
                output.hasDevice() ? "waveOut" : "none (stand-in clock)", output.rate(),
                output.channels(), ywf::WaveOutDevice::kBuffers);
    BlockClock blocks{output};
    ywf::Mp3PlayerService player{output, files, &ywf::AcmMp3Decoder::make};
    NullSink sink;
    player.playMp3(path, 0, sink);
    std::vector<double> cue;
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(37 + (i * 13) % 50));
        blocks.expectClip();
        const auto t0 = Clock::now();
        player.playSoundBytes(i % 2 ? ywf::markEndCue() : ywf::markStartCue());
        Clock::time_point at;
        if (blocks.clip(at))
            cue.push_back(std::chrono::duration<double, std::milli>(at - t0).count());
    }
    printSpread("hotkey to cue at the device:", cue, 30);

    std::vector<double> seek;
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60 + (i * 17) % 50));
        const auto t0 = Clock::now();
        player.playMp3(path, 1 + (i * 7) % 98, sink);
        blocks.expectStreamAfter(Clock::now());
        Clock::time_point at;
        if (blocks.stream(at))
            seek.push_back(std::chrono::duration<double, std::milli>(at - t0).count());
    }
    printSpread("seek to sound at the device:", seek, 50);
    player.stopPlaying();

    // 4. Idle.
    {
        std::this_thread::sleep_for(500ms);
        const std::uint64_t f0 = blocks.frames();
        const double c0 = processCpu();
        std::this_thread::sleep_for(3s);
        const double cpu = processCpu() - c0;
        std::printf(
            "idle (nothing sounds):             %.3f %% of one core, %llu frames mixed in "
            "3 s\n",
            cpu / 3 * 100, (unsigned long long)(blocks.frames() - f0));
    }
    return 0;
}
