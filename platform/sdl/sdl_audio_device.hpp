#pragma once

// The system's sound device through SDL2, pulling float samples from its callback.

#include <cstdint>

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
    Pull pull_;
    std::uint32_t device_ = 0;
    std::size_t bytesPerFrame_ = 0;
};

}  // namespace ywf
