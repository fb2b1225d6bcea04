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

bool SdlAudioDevice::openAt(const AudioFormat& want, bool exact) {
    SDL_AudioSpec spec{};
    spec.freq = want.rate;
    spec.format = AUDIO_F32SYS;  // not allowed to change: SDL converts if it must
    spec.channels = Uint8(want.channels);
    spec.samples = Uint16(want.blockFrames);
    spec.callback = &SdlAudioDevice::callback;
    spec.userdata = this;
    SDL_AudioSpec have{};
    // Reopened, the device keeps the format the mixer works at; SDL converts if it must.
    const int changes = exact ? 0
                              : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                                    SDL_AUDIO_ALLOW_SAMPLES_CHANGE;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &spec, &have, changes);
    if (device_ == 0) return false;
    format_ = AudioFormat{have.freq, have.channels, have.samples};
    bytesPerFrame_ = sizeof(float) * have.channels;
    return true;
}

std::optional<AudioFormat> SdlAudioDevice::open(const AudioFormat& want, Pull pull) {
    if (initialised_) return std::nullopt;
    // The GUI owns SIGINT and SIGTERM; SDL must not take them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::nullopt;
    initialised_ = true;
    pull_ = std::move(pull);
    if (!openAt(want, false)) {
        close();
        return std::nullopt;
    }
    // Stopped until sound comes: closed, the format known.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    return format_;
}

void SdlAudioDevice::setRunning(bool running) {
    if (!initialised_) return;
    if (running) {
        if (device_ == 0 && !standIn_ && !openAt(format_, true)) {
            standIn_ = std::make_unique<ClockedDevice>();
            standIn_->open(format_, pull_);
        }
        if (standIn_) {
            standIn_->setRunning(true);
        } else {
            SDL_PauseAudioDevice(device_, 0);
        }
    } else {
        standIn_.reset();  // joins its thread
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_);  // returns once the callback has finished
            device_ = 0;
        }
    }
}

void SdlAudioDevice::close() {
    standIn_.reset();
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (initialised_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialised_ = false;
    }
}

}  // namespace ywf
