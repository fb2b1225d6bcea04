/*
 * Builds the system player from an SDL audio device, a POSIX file-source opener and the mpg123
 * decoder factory.
 */
#include "platform/sdl/system_player.hpp"

#include "platform/audio/owning_player.hpp"
#include "platform/mpg123/mpg123_decoder.hpp"
#include "platform/posix/file_source.hpp"
#include "platform/sdl/sdl_audio_device.hpp"

namespace ywf {

std::unique_ptr<Player> makeSystemPlayer() {
    // If the SDL device cannot be reopened, it falls back on a silent ClockedDevice, so playback
    // keeps its pace.
    return makeOwningPlayer(std::make_unique<SdlAudioDevice>(),
                            std::make_unique<PosixFileSourceOpener>(), &Mpg123Decoder::make);
}

}  // namespace ywf
