#pragma once

#include <memory>

#include "platform/audio/audio_device.hpp"
#include "platform/audio/byte_source.hpp"
#include "platform/audio/mp3_decoder.hpp"
#include "platform/services.hpp"

namespace ywf {

// The MP3 player service and the sound from memory on one sound device, owning its parts:
// the device (under a mixer), the file reader and the decoder maker. A device that did
// not open leaves a player that still paces itself, silently.
std::unique_ptr<Player> makeOwningPlayer(std::unique_ptr<AudioDevice> device,
                                         std::unique_ptr<mp3::ByteSourceOpener> files,
                                         Mp3DecoderMaker decoders);

}  // namespace ywf
