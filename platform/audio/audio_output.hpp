#pragma once

// The one audio output of the process: a small mixer that sums the MP3 voice and any
// number of cue clips, with clipping, into one AudioDevice. Voices bring their own rate
// and channel count; the mixer converts them to the device's. The device runs only while
// something sounds. When the device cannot be opened, a ClockedDevice consumes the mix at
// the device's pace instead, silently, so playback keeps its timing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/audio_device.hpp"

namespace ywf {

struct AudioOptions {
    // How fast the stand-in clock runs when the device does not open.
    double clockSpeed = 1.0;
    AudioFormat format{};
};

// What one call of the mixer produced; given to the observer on the mixing thread.
struct MixBlock {
    const float* samples;  // interleaved, `frames` × channels, already clipped to -1..1
    std::size_t frames;
    int channels;
    std::size_t streamFrames;  // frames that came from MP3 voices
    std::size_t clipFrames;    // the most frames that any one clip gave
};
using MixObserver = std::function<void(const MixBlock&)>;

class AudioOutput;
struct AudioCore;  // the mixer's shared state, in audio_output.cpp

// The voice of one MP3 player. Written by its decoder thread, paused and detached by the
// GUI thread, read by the mixing thread; every member call is thread-safe.
class StreamVoice {
  public:
    ~StreamVoice();
    StreamVoice(const StreamVoice&) = delete;
    StreamVoice& operator=(const StreamVoice&) = delete;

    // Called while waiting, without any lock held, with the count of frames written so
    // far whose sound the mixer has taken; false stops the wait (which then gives false).
    using Progress = std::function<bool(std::uint64_t consumed)>;

    // Sets the format of the samples written from now on; a change lets the samples
    // already written play out first. False for a format that cannot be converted.
    bool setFormat(int rate, int channels);
    // Appends interleaved float samples of the current format. False once detached.
    bool write(const float* samples, std::size_t frames);
    // Blocks until the voice holds less than `seconds` of sound, reporting progress on
    // the way. False once detached.
    bool waitForRoom(double seconds, const Progress& progress);
    // Marks the end of the sound and blocks until it has all been mixed, reporting
    // progress on the way. False once detached. A device that stops taking sound for two
    // seconds, while the voice is not paused, ends the wait as well.
    bool drain(const Progress& progress);
    void setPaused(bool paused);
    // Silences the voice at once, drops what it holds and wakes its waiters.
    void detach();

  private:
    friend class AudioOutput;
    StreamVoice(std::shared_ptr<AudioCore> core, std::size_t id);
    template <typename Done>
    bool wait(const Progress& progress, Done done);
    std::shared_ptr<AudioCore> core_;
    std::size_t id_;
};

class AudioOutput {
  public:
    // Opens `device` (a ClockedDevice when null or when it does not open).
    explicit AudioOutput(std::unique_ptr<AudioDevice> device, AudioOptions options = {});
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // True when the device given opened.
    bool hasDevice() const;
    int rate() const;
    int channels() const;
    // Whether the device is pulling now (it stops while nothing sounds); for tests.
    bool deviceRunning() const;

    // A new voice for an MP3 player, mixed until it is detached.
    std::unique_ptr<StreamVoice> addStream();
    // Plays interleaved float samples once, over everything else. False when the format
    // cannot be converted.
    bool playClip(int rate, int channels, const std::vector<float>& samples);
    // Silences every clip still sounding.
    void silenceClips();
    // Called on the mixing thread after each block; for tests and benchmarks.
    void setObserver(MixObserver observer);

  private:
    std::shared_ptr<AudioCore> core_;
};

}  // namespace ywf
