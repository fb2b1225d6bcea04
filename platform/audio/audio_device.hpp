#pragma once

// The sound device under the mixer: opened once at a format, it pulls blocks of
// interleaved float samples from the mixer at its own pace.

#include <cstddef>
#include <functional>
#include <optional>

namespace ywf {

struct AudioFormat {
    int rate = 44100;
    int channels = 2;
    int blockFrames = 512;  // frames pulled per call, about 12 ms at 44.1 kHz
};

class AudioDevice {
  public:
    // Fills `frames` frames of the device's format; called on the device's own thread.
    using Pull = std::function<void(float* out, std::size_t frames)>;

    virtual ~AudioDevice() = default;
    // Opens the device near `want` and returns the format it took, or nullopt when no
    // device can be had. It starts stopped.
    virtual std::optional<AudioFormat> open(const AudioFormat& want, Pull pull) = 0;
    // Starts or stops pulling; a stopped device may let the system's device go until it
    // starts again. Never called from inside `pull`.
    virtual void setRunning(bool running) = 0;
    // Stops for good; once it returns, `pull` is not running and will not be called again.
    virtual void close() = 0;
};

// A device without sound: it pulls at the pace of a real one, times `speed` (1 is real
// time, 50 plays a second in 20 ms), and drops what it pulls. Stands in when no device
// opens, and paces tests and benchmarks.
class ClockedDevice final : public AudioDevice {
  public:
    explicit ClockedDevice(double speed = 1.0);
    ~ClockedDevice() override;
    std::optional<AudioFormat> open(const AudioFormat& want, Pull pull) override;
    void setRunning(bool running) override;
    void close() override;

    struct State;  // in audio_device.cpp

  private:
    State* state_;
};

}  // namespace ywf
