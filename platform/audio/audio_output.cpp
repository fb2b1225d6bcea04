#include "platform/audio/audio_output.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/audio/sound_converter.hpp"

namespace ywf {

namespace {

using Clock = std::chrono::steady_clock;

// A device that takes no sound for this long, while sound waits for it, is taken as gone.
constexpr auto kStallLimit = std::chrono::seconds(2);
// The device stops after this much silence: the end of a sound gets through the device's
// own buffers, and cues in quick succession do not stop and start it each time.
constexpr int kHangoverDivisor = 5;  // a fifth of a second

struct StreamState {
    std::deque<std::unique_ptr<SoundConverter>> streams;  // the front is mixed, the back written
    bool paused = false;
    bool ended = false;
    std::uint64_t mixedFrames = 0;      // grows whenever the mixer takes sound from the voice
    std::uint64_t retiredConsumed = 0;  // input frames of the streams already dropped
};

}  // namespace

struct AudioCore {
    AudioFormat format;
    std::unique_ptr<AudioDevice> device;  // set before mixing starts
    bool hasDevice = false;

    std::mutex mutex;
    std::condition_variable mixed;               // a block was mixed, or a voice was detached
    std::condition_variable control;             // the device may have to start or stop
    std::map<std::size_t, StreamState> streams;  // guarded by mutex
    std::vector<std::unique_ptr<SoundConverter>> clips;  // guarded by mutex
    std::size_t nextId = 1;                              // guarded by mutex
    MixObserver observer;                                // guarded by mutex
    bool closing = false;                                // guarded by mutex
    bool runningWanted = false;        // guarded by mutex: the control thread's aim
    std::uint64_t pokes = 0;           // guarded by mutex
    std::size_t idleFrames = 0;        // guarded by mutex: silence mixed since sound
    std::atomic<bool> running{false};  // what the device was last told
    std::thread controlThread;

    // Is there sound for the device to take? Caller holds the mutex.
    bool busy() const {
        if (!clips.empty()) return true;
        for (const auto& [id, state] : streams) {
            if (state.paused) continue;
            for (const auto& s : state.streams) {
                if (s->available() > 0) return true;
            }
        }
        return false;
    }

    // Should the device run? Caller holds the mutex.
    bool wanted() {
        if (busy()) {
            idleFrames = 0;
            return true;
        }
        return runningWanted && idleFrames < std::size_t(format.rate / kHangoverDivisor);
    }

    // Wakes the control thread when the device's state no longer fits. Caller holds the
    // mutex.
    void review() {
        if (wanted() != runningWanted) {
            ++pokes;
            control.notify_all();
        }
    }

    // Starts and stops the device, outside the mutex: the device's own lock is held while
    // it pulls, and pulling takes the mutex.
    void runControl() {
        std::uint64_t seen = 0;
        std::unique_lock lock(mutex);
        while (!closing) {
            control.wait(lock, [&] { return closing || pokes != seen; });
            if (closing) break;
            seen = pokes;
            runningWanted = wanted();
            const bool want = runningWanted;
            if (want == running) continue;
            lock.unlock();
            device->setRunning(want);
            running = want;
            lock.lock();
        }
    }

    // Mixes `frames` frames into `out`. Mixing thread; takes the mutex.
    void mix(float* out, std::size_t frames) {
        const auto channels = std::size_t(format.channels);
        const std::size_t samples = frames * channels;
        std::fill(out, out + samples, 0.0f);
        std::lock_guard lock(mutex);
        std::size_t streamFrames = 0;
        for (auto& [id, state] : streams) {
            if (state.paused) continue;
            std::size_t done = 0;
            while (done < frames && !state.streams.empty()) {
                SoundConverter& front = *state.streams.front();
                done += front.addTo(out + done * channels, frames - done);
                if (done < frames && state.streams.size() > 1 && front.available() == 0) {
                    // The front stream ended with a format change: go on with the next one.
                    state.retiredConsumed += front.consumed();
                    state.streams.pop_front();
                } else {
                    break;
                }
            }
            state.mixedFrames += done;
            streamFrames += done;
        }
        std::size_t clipFrames = 0;
        for (auto it = clips.begin(); it != clips.end();) {
            const std::size_t got = (*it)->addTo(out, frames);
            clipFrames = std::max(clipFrames, got);
            if ((*it)->available() == 0) {
                it = clips.erase(it);
            } else {
                ++it;
            }
        }
        for (std::size_t i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
        if (observer) observer(MixBlock{out, frames, format.channels, streamFrames, clipFrames});
        mixed.notify_all();
        if (streamFrames == 0 && clipFrames == 0) idleFrames += frames;
        review();
    }

    static std::size_t heldFrames(const StreamState& state) {
        std::size_t frames = 0;
        for (const auto& s : state.streams) frames += s->available();
        return frames;
    }

    static std::uint64_t consumed(const StreamState& state) {
        std::uint64_t frames = state.retiredConsumed;
        for (const auto& s : state.streams) frames += s->consumed();
        return frames;
    }
};

StreamVoice::StreamVoice(std::shared_ptr<AudioCore> core, std::size_t id)
    : core_(std::move(core)), id_(id) {}

StreamVoice::~StreamVoice() {
    detach();
}

bool StreamVoice::setFormat(int rate, int channels) {
    if (rate <= 0 || channels <= 0 || channels > 8) return false;
    std::lock_guard lock(core_->mutex);
    auto it = core_->streams.find(id_);
    if (it == core_->streams.end()) return false;
    StreamState& state = it->second;
    if (!state.streams.empty()) {
        SoundConverter& back = *state.streams.back();
        if (back.inRate() == rate && back.inChannels() == channels) return true;
        back.finish();
    }
    state.streams.push_back(std::make_unique<SoundConverter>(rate, channels, core_->format.rate,
                                                             core_->format.channels));
    return true;
}

bool StreamVoice::write(const float* samples, std::size_t frames) {
    std::lock_guard lock(core_->mutex);
    auto it = core_->streams.find(id_);
    if (it == core_->streams.end()) return false;
    StreamState& state = it->second;
    if (state.streams.empty() || frames == 0) return true;
    state.streams.back()->put(samples, frames);
    core_->review();
    return true;
}

// Waits until `done` holds for the voice, calling `progress` whenever the mixer has taken
// more of it. A voice that is gone ends the wait with false. While the voice is not paused
// and the mixer takes none of its sound for kStallLimit, the wait ends with true.
template <typename Done>
bool StreamVoice::wait(const Progress& progress, Done done) {
    std::uint64_t reported = ~std::uint64_t(0);
    std::uint64_t seen = 0;
    auto since = Clock::now();
    std::unique_lock lock(core_->mutex);
    for (;;) {
        auto it = core_->streams.find(id_);
        if (it == core_->streams.end() || core_->closing) return false;
        const std::uint64_t consumed = AudioCore::consumed(it->second);
        if (consumed != reported) {
            reported = consumed;
            lock.unlock();
            const bool goOn = progress(consumed);
            lock.lock();
            if (!goOn) return false;
            continue;
        }
        if (done(it->second)) return true;
        if (it->second.paused || it->second.mixedFrames != seen) {
            seen = it->second.mixedFrames;
            since = Clock::now();
        } else if (Clock::now() - since > kStallLimit) {
            return true;
        }
        core_->mixed.wait_for(lock, std::chrono::milliseconds(100));
    }
}

bool StreamVoice::waitForRoom(double seconds, const Progress& progress) {
    const auto limit = std::size_t(seconds * core_->format.rate);
    return wait(progress,
                [&](const StreamState& state) { return AudioCore::heldFrames(state) < limit; });
}

bool StreamVoice::drain(const Progress& progress) {
    {
        std::lock_guard lock(core_->mutex);
        auto it = core_->streams.find(id_);
        if (it == core_->streams.end()) return false;
        if (!it->second.ended) {
            it->second.ended = true;
            if (!it->second.streams.empty()) it->second.streams.back()->finish();
            core_->review();
        }
    }
    return wait(progress,
                [&](const StreamState& state) { return AudioCore::heldFrames(state) == 0; });
}

void StreamVoice::setPaused(bool paused) {
    std::lock_guard lock(core_->mutex);
    auto it = core_->streams.find(id_);
    if (it == core_->streams.end()) return;
    it->second.paused = paused;
    core_->review();
    core_->mixed.notify_all();
}

void StreamVoice::detach() {
    std::lock_guard lock(core_->mutex);
    auto it = core_->streams.find(id_);
    if (it == core_->streams.end()) return;
    core_->streams.erase(it);
    core_->review();
    core_->mixed.notify_all();
}

AudioOutput::AudioOutput(std::unique_ptr<AudioDevice> device, AudioOptions options)
    : core_(std::make_shared<AudioCore>()) {
    AudioCore* core = core_.get();
    const auto pull = [core](float* out, std::size_t frames) { core->mix(out, frames); };
    std::optional<AudioFormat> format;
    if (device) format = device->open(options.format, pull);
    core->hasDevice = format.has_value();
    if (!format) {
        device = std::make_unique<ClockedDevice>(options.clockSpeed);
        format = device->open(options.format, pull);
    }
    core->format = format.value_or(options.format);
    core->device = std::move(device);
    core->controlThread = std::thread([core] { core->runControl(); });
}

AudioOutput::~AudioOutput() {
    {
        std::lock_guard lock(core_->mutex);
        core_->closing = true;
        core_->control.notify_all();
        core_->mixed.notify_all();
    }
    core_->controlThread.join();
    core_->device->close();  // returns once the mixer is no longer pulled
    // Voices that outlive the output find themselves detached.
    std::lock_guard lock(core_->mutex);
    core_->streams.clear();
    core_->clips.clear();
}

bool AudioOutput::hasDevice() const {
    return core_->hasDevice;
}
int AudioOutput::rate() const {
    return core_->format.rate;
}
int AudioOutput::channels() const {
    return core_->format.channels;
}
bool AudioOutput::deviceRunning() const {
    return core_->running;
}

std::unique_ptr<StreamVoice> AudioOutput::addStream() {
    std::lock_guard lock(core_->mutex);
    const std::size_t id = core_->nextId++;
    if (!core_->closing) core_->streams.emplace(id, StreamState{});
    return std::unique_ptr<StreamVoice>(new StreamVoice(core_, id));
}

bool AudioOutput::playClip(int rate, int channels, const std::vector<float>& samples) {
    if (rate <= 0 || channels <= 0 || channels > 8) return false;
    auto clip = std::make_unique<SoundConverter>(rate, channels, core_->format.rate,
                                                 core_->format.channels);
    clip->put(samples.data(), samples.size() / std::size_t(channels));
    clip->finish();
    std::lock_guard lock(core_->mutex);
    if (core_->closing) return false;
    if (clip->available() > 0) core_->clips.push_back(std::move(clip));
    core_->review();
    return true;
}

void AudioOutput::silenceClips() {
    std::lock_guard lock(core_->mutex);
    core_->clips.clear();
    core_->review();
}

void AudioOutput::setObserver(MixObserver observer) {
    std::lock_guard lock(core_->mutex);
    core_->observer = std::move(observer);
}

}  // namespace ywf
