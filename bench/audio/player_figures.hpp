#pragma once

// The figures of the sound path that the benchmark of every system measures alike, on the
// device, decoder and file reader that system builds. Nothing here asserts a time.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio_output.hpp"
#include "platform/audio/byte_source.hpp"
#include "platform/audio/mp3_decoder.hpp"
#include "platform/services.hpp"

namespace ywf::bench {

using Clock = std::chrono::steady_clock;

// CPU seconds used so far by the calling thread and by the whole process; each system's
// benchmark defines them.
double threadCpuSeconds();
double processCpuSeconds();

std::vector<std::uint8_t> readFile(const std::string& path);

// Remembers the last position posted, and lets a caller wait for one.
class NullSink final : public FeedbackSink {
  public:
    void post(std::int32_t p, std::int32_t) override;
    bool waitFor(std::int32_t value, std::chrono::milliseconds timeout);

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int32_t last_ = -1;
};

// The end of each mixed block, with what it held.
class BlockClock {
  public:
    explicit BlockClock(AudioOutput& output);
    void expectClip();
    void expectStreamAfter(Clock::time_point t);
    bool clip(Clock::time_point& at);
    bool stream(Clock::time_point& at);
    std::uint64_t frames();
    std::uint64_t streamFrames();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool waitingClip_ = false;         // guarded by mutex_
    bool waitingStreamAfter_ = false;  // guarded by mutex_
    Clock::time_point streamAfter_, clipAt_, streamAt_;
    std::uint64_t frames_ = 0;        // guarded by mutex_
    std::uint64_t streamFrames_ = 0;  // guarded by mutex_
};

void printSpread(const char* what, std::vector<double> ms, double target);

// The decoder alone, fed bytes[from, to) in pieces as the player feeds it, five times;
// `what` names it in the figure. False when no decoder could be made.
bool printDecoderCpu(const char* what, const Mp3DecoderMaker& decoders,
                     const std::vector<std::uint8_t>& bytes, std::uint64_t from, std::uint64_t to);

// The whole player (decoder thread, mixer, conversion) on a clocked device at 60 times
// real time, through the file at `path`.
void printPlayerCpu(mp3::ByteSourceOpener& files, const Mp3DecoderMaker& decoders,
                    const std::string& path);

// With the file at `path` playing: hotkey to cue, from playSoundBytes to the first mixed
// block that holds the cue's samples; then seek, from playMp3 at a new percentage to the
// first block that holds the new player's samples. `where` says where blocks are seen.
void printCueAndSeek(Player& player, BlockClock& blocks, NullSink& sink, const std::string& path,
                     const char* where);

// Process CPU and blocks mixed while nothing sounds.
void printIdle(BlockClock& blocks);

}  // namespace ywf::bench
