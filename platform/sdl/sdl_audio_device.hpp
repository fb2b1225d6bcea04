#pragma once

// The system's sound device through SDL2, pulling float samples from its callback.
//
// SDL keeps a paused device's thread cycling (writing silence about 90 times a second),
// so a stopped device is closed instead, and opened again, at the format it first had,
// when sound comes. Should that fail, a ClockedDevice keeps the pace, silently.

#include <cstdint>
#include <memory>

#include "platform/audio/audio_device.hpp"

namespace ywf {

class SdlAudioDevice final : public AudioDevice {
  public:
    SdlAudioDevice() = default;
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    std::optional<AudioFormat> open(const AudioFormat& want, Pull pull) override;
    void setRunning(bool running) override;
    void close() override;

  private:
    static void callback(void* user, unsigned char* stream, int length);
    bool openAt(const AudioFormat& want, bool exact);
    Pull pull_;
    bool initialised_ = false;  // the SDL audio subsystem
    std::uint32_t device_ = 0;  // 0 while stopped
    AudioFormat format_;        // what the first opening gave
    std::size_t bytesPerFrame_ = 0;
    std::unique_ptr<ClockedDevice> standIn_;  // when reopening failed
};

}  // namespace ywf
