#include "platform/sdl/sdl_audio_device.hpp"

#include <SDL.h>

namespace ywf {

SdlAudioDevice::~SdlAudioDevice() {
    close();
}

void SdlAudioDevice::callback(void* user, Uint8* stream, int length) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    self->pull_(reinterpret_cast<float*>(stream), std::size_t(length) / self->bytesPerFrame_);
}

std::optional<AudioFormat> SdlAudioDevice::open(const AudioFormat& want, Pull pull) {
    if (device_ != 0) return std::nullopt;
    // The GUI owns SIGINT and SIGTERM; SDL must not take them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::nullopt;
    pull_ = std::move(pull);
    SDL_AudioSpec spec{};
    spec.freq = want.rate;
    spec.format = AUDIO_F32SYS;  // not allowed to change: SDL converts if it must
    spec.channels = Uint8(want.channels);
    spec.samples = Uint16(want.blockFrames);
    spec.callback = &SdlAudioDevice::callback;
    spec.userdata = this;
    SDL_AudioSpec have{};
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &spec, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                                SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::nullopt;
    }
    bytesPerFrame_ = sizeof(float) * have.channels;
    return AudioFormat{have.freq, have.channels, have.samples};
}

void SdlAudioDevice::setRunning(bool running) {
    if (device_ != 0) SDL_PauseAudioDevice(device_, running ? 0 : 1);
}

void SdlAudioDevice::close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // returns once the callback has finished
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
}

}  // namespace ywf
