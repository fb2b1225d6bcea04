#pragma once

// The system's sound output through waveOut: a few short 16-bit PCM buffers queued to the
// default device and refilled from the mixer on a thread of its own as each one is
// played. waveOut is on every Windows, with any driver, and under Wine; four buffers of
// 512 frames (46 ms at 44.1 kHz) keep the queue short and the press of a hotkey close to
// its cue. A stopped device is closed, so an idle tool holds no device and no thread, and
// opened again at the format it first had when sound comes; should that fail, a
// ClockedDevice keeps the pace, silently.

#include <windows.h>
// After windows.h.
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audio/audio_device.hpp"

namespace ywf {

class WaveOutDevice final : public AudioDevice {
  public:
    static constexpr std::size_t kBuffers = 4;

    WaveOutDevice() = default;
    ~WaveOutDevice() override;
    WaveOutDevice(const WaveOutDevice&) = delete;
    WaveOutDevice& operator=(const WaveOutDevice&) = delete;

    // Nullopt when the system has no output device or none takes 16-bit PCM near `want`.
    std::optional<AudioFormat> open(const AudioFormat& want, Pull pull) override;
    void setRunning(bool running) override;
    void close() override;

  private:
    bool start();  // opens the system's device and starts the refilling thread
    void stop();   // the reverse; the device is let go when it returns
    void refill();

    Pull pull_;
    bool opened_ = false;
    AudioFormat format_;
    HWAVEOUT wave_ = nullptr;  // null while stopped
    HANDLE done_ = nullptr;    // set by the system when a buffer has been played
    std::array<WAVEHDR, kBuffers> headers_{};
    std::array<std::vector<std::int16_t>, kBuffers> buffers_;
    std::vector<float> mix_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::unique_ptr<ClockedDevice> standIn_;  // when reopening failed
};

}  // namespace ywf
