/*
 * Paces a device without sound from a steady clock. open starts a thread that, while running,
 * calls the pull callback with as many frames as elapsed time times the speed has made due, in
 * blocks of at most blockFrames, and drops the samples. State is shared with that thread and holds
 * the format, the callback and the running and closing flags under one mutex. setRunning and close
 * change the flags and wake the thread, and close joins it before the destructor frees State.
 */
#include "platform/audio/audio_device.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace ywf {

struct ClockedDevice::State {
    double speed = 1.0;
    AudioFormat format;
    Pull pull;
    std::mutex mutex;
    std::condition_variable wake;
    bool running = false;  // guarded by mutex
    bool closing = false;  // guarded by mutex
    std::thread thread;

    // Pulls at the device's pace, times the speed, while running; sleeps otherwise.
    void run() {
        using Clock = std::chrono::steady_clock;
        std::vector<float> block(std::size_t(format.blockFrames) * std::size_t(format.channels));
        // The 0.001 floor keeps a zero or negative speed from stopping the pace; at 44100 Hz and
        // speed 50 this is 2,205,000 frames a second.
        const double framesPerSecond = format.rate * std::max(speed, 0.001);
        auto last = Clock::now();
        double owed = 0;
        std::unique_lock lock(mutex);
        while (!closing) {
            if (!running) {
                // After a stop the clock restarts and the debt is cleared, so time spent stopped
                // is never pulled afterwards.
                wake.wait(lock, [&] { return closing || running; });
                last = Clock::now();
                owed = 0;
                continue;
            }
            // Wakes at least every 5 ms, or sooner on a flag change, to work out how many frames
            // are due.
            wake.wait_for(lock, std::chrono::milliseconds(5));
            const auto now = Clock::now();
            owed += std::chrono::duration<double>(now - last).count() * framesPerSecond;
            last = now;
            while (owed >= 1 && running && !closing) {
                // Example: at 44100 Hz, 5 ms owes 220.5 frames, so 220 are pulled and 0.5 is
                // carried over; a long delay is paid in several blocks of at most blockFrames.
                const auto frames = std::size_t(std::min<double>(owed, format.blockFrames));
                owed -= double(frames);
                // The mutex is released during pull, so setRunning and close are not held up by
                // it; the loop checks the flags again after each block.
                lock.unlock();
                pull(block.data(), frames);
                lock.lock();
            }
        }
    }
};

ClockedDevice::ClockedDevice(double speed) : state_(new State) {
    state_->speed = speed;
}

ClockedDevice::~ClockedDevice() {
    close();
    delete state_;
}

std::optional<AudioFormat> ClockedDevice::open(const AudioFormat& want, Pull pull) {
    // A joinable thread means the device is already open, so a second open fails, as does a format
    // with a non-positive field; otherwise the wanted format is returned unchanged.
    if (state_->thread.joinable() || want.rate <= 0 || want.channels <= 0 || want.blockFrames <= 0)
        return std::nullopt;
    state_->format = want;
    state_->pull = std::move(pull);
    state_->thread = std::thread([state = state_] { state->run(); });
    return want;
}

void ClockedDevice::setRunning(bool running) {
    std::lock_guard lock(state_->mutex);
    state_->running = running;
    state_->wake.notify_all();
}

void ClockedDevice::close() {
    {
        std::lock_guard lock(state_->mutex);
        state_->closing = true;
        state_->wake.notify_all();
    }
    // The joinable check makes close harmless on a device that was never opened and on a second
    // call, such as the one the destructor makes.
    if (state_->thread.joinable()) state_->thread.join();
}

}  // namespace ywf
