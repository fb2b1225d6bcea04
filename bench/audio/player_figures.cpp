/*
 * Times and counts the sound path for the benchmarks: whole-file reads, CPU per minute of decoded
 * audio, the delay from a cue or seek to its first mixed block, and the cost of idling. BlockClock
 * hooks the output's observer, so every mixed block adds to its frame counters under one mutex. A
 * caller arms expectClip or expectStreamAfter before making sound, then clip or stream waits for
 * the observer to stamp the first matching block. NullSink keeps only the last posted value, which
 * printPlayerCpu waits on to know the file has played out.
 */
#include "bench/audio/player_figures.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "audition/audition.hpp"
#include "platform/audio/mp3_player.hpp"

namespace ywf::bench {

using namespace std::chrono_literals;

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An unopenable path gives an empty stream, so the result is an empty vector rather than an
    // error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void NullSink::post(std::int32_t p, std::int32_t) {
    std::lock_guard lock(mutex_);
    last_ = p;
    changed_.notify_all();
}

// Only the last value is kept, so a value posted and then overwritten before this thread wakes is
// missed and the wait runs to its timeout.
bool NullSink::waitFor(std::int32_t value, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return last_ == value; });
}

BlockClock::BlockClock(AudioOutput& output) {
    // Runs once per mixed block on whichever thread mixes; the mutex shares the counters and flags
    // with the measuring thread.
    output.setObserver([this](const MixBlock& block) {
        std::lock_guard lock(mutex_);
        frames_ += block.frames;
        streamFrames_ += block.streamFrames;
        const auto now = Clock::now();
        if (waitingClip_ && block.clipFrames > 0) {
            waitingClip_ = false;
            clipAt_ = now;
            changed_.notify_all();
        }
        // Only a block ending after the armed time counts, so blocks already finished before
        // playMp3 returned are not taken as the new sound.
        if (waitingStreamAfter_ && block.streamFrames > 0 && now > streamAfter_) {
            waitingStreamAfter_ = false;
            streamAt_ = now;
            changed_.notify_all();
        }
    });
}

void BlockClock::expectClip() {
    std::lock_guard lock(mutex_);
    waitingClip_ = true;
}

void BlockClock::expectStreamAfter(Clock::time_point t) {
    std::lock_guard lock(mutex_);
    streamAfter_ = t;
    waitingStreamAfter_ = true;
}

bool BlockClock::clip(Clock::time_point& at) {
    std::unique_lock lock(mutex_);
    // On a 2 s timeout the flag stays set and false is returned; the caller drops that sample and
    // the next expectClip arms again.
    if (!changed_.wait_for(lock, 2s, [&] { return !waitingClip_; })) return false;
    at = clipAt_;
    return true;
}

bool BlockClock::stream(Clock::time_point& at) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, 2s, [&] { return !waitingStreamAfter_; })) return false;
    at = streamAt_;
    return true;
}

std::uint64_t BlockClock::frames() {
    std::lock_guard lock(mutex_);
    return frames_;
}

std::uint64_t BlockClock::streamFrames() {
    std::lock_guard lock(mutex_);
    return streamFrames_;
}

// Takes `ms` by value so sorting leaves the caller's vector alone. With 40 samples the median is
// element 20 and p95 is element 38.
void printSpread(const char* what, std::vector<double> ms, double target) {
    if (ms.empty()) {
        std::printf("%-34s no samples\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s median %6.2f ms  p95 %6.2f ms  max %6.2f ms  (n=%zu, target <= %.0f ms)\n",
                what, ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back(), ms.size(), target);
}

bool printDecoderCpu(const char* what, const Mp3DecoderMaker& decoders,
                     const std::vector<std::uint8_t>& bytes, std::uint64_t from, std::uint64_t to) {
    const int rounds = 5;
    double cpu = 0, audio = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto decoder = decoders();
        if (!decoder) return false;
        std::uint64_t fed = from, frames = 0;
        int rate = 44100;
        const double start = threadCpuSeconds();
        for (;;) {
            const auto result = decoder->decodeFrame();
            // Bytes go in 16384 at a time only when the decoder asks; any result other than the
            // three handled, such as an error, ends the round.
            if (result == Mp3Decoder::Result::needMore) {
                if (fed >= to) break;
                const auto n = std::size_t(std::min<std::uint64_t>(16384, to - fed));
                decoder->feed(ByteView(bytes.data() + fed, n));
                fed += n;
            } else if (result == Mp3Decoder::Result::newFormat) {
                rate = decoder->rate();
            } else if (result == Mp3Decoder::Result::frame) {
                // Counts frames per channel: a stereo frame of 2304 samples adds 1152. The max
                // with 1 keeps a zero channel count from dividing by zero.
                frames += decoder->samples().size() / std::size_t(std::max(decoder->channels(), 1));
            } else {
                break;
            }
        }
        cpu += threadCpuSeconds() - start;
        audio += double(frames) / rate;
    }
    // Example: 0.3 s of CPU over five 60-second rounds is 60 ms per minute, 0.1 % of one core.
    const double perMinute = cpu / (audio / 60.0);
    std::printf("%-35s%.1f ms CPU per minute of audio = %.3f %% of one core\n", what,
                perMinute * 1000, perMinute / 60.0 * 100);
    return true;
}

void printPlayerCpu(mp3::ByteSourceOpener& files, const Mp3DecoderMaker& decoders,
                    const std::string& path) {
    AudioOutput output{std::make_unique<ClockedDevice>(60.0)};
    Mp3PlayerService player{output, files, decoders};
    NullSink sink;
    const double start = processCpuSeconds();
    const auto wall = Clock::now();
    player.playMp3(path, 0, sink);
    // The return is ignored: after a 120 s timeout, 120 minutes of audio are assumed. At 60x a
    // one-minute file plays out in about one wall second.
    sink.waitFor(100, 120s);
    const double cpu = processCpuSeconds() - start;
    const double audio = std::chrono::duration<double>(Clock::now() - wall).count() * 60;
    std::printf("%-35s%.1f ms CPU per minute of audio = %.3f %% of one core\n",
                "player + mixer (no device):", cpu / (audio / 60) * 1000, cpu / audio * 100);
}

void printCueAndSeek(Player& player, BlockClock& blocks, NullSink& sink, const std::string& path,
                     const char* where) {
    char what[64];
    player.playMp3(path, 0, sink);
    std::vector<double> cue;
    for (int i = 0; i < 40; ++i) {
        // Sleeps of 37 to 86 ms land each cue at a different phase of the block cycle.
        std::this_thread::sleep_for(std::chrono::milliseconds(37 + (i * 13) % 50));
        blocks.expectClip();
        const auto t0 = Clock::now();
        player.playSoundBytes(i % 2 ? markEndCue() : markStartCue());
        Clock::time_point at;
        if (blocks.clip(at))
            cue.push_back(std::chrono::duration<double, std::milli>(at - t0).count());
    }
    std::snprintf(what, sizeof what, "hotkey to cue %s:", where);
    printSpread(what, cue, 30);

    std::vector<double> seek;
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60 + (i * 17) % 50));
        const auto t0 = Clock::now();
        // Percentages run from 1 to 98, so each seek starts a new player mid-file.
        player.playMp3(path, 1 + (i * 7) % 98, sink);
        blocks.expectStreamAfter(Clock::now());
        Clock::time_point at;
        if (blocks.stream(at))
            seek.push_back(std::chrono::duration<double, std::milli>(at - t0).count());
    }
    std::snprintf(what, sizeof what, "seek to sound %s:", where);
    printSpread(what, seek, 50);
    player.stopPlaying();
}

void printIdle(BlockClock& blocks) {
    // The half second lets the device stop after the last sound, so the 3 s window sees only
    // idling.
    std::this_thread::sleep_for(500ms);
    const std::uint64_t f0 = blocks.frames();
    const double c0 = processCpuSeconds();
    std::this_thread::sleep_for(3s);
    const double cpu = processCpuSeconds() - c0;
    std::printf("%-35s%.3f %% of one core, %llu frames mixed in 3 s\n",
                "idle (nothing sounds):", cpu / 3 * 100,
                (unsigned long long)(blocks.frames() - f0));
}

}  // namespace ywf::bench
