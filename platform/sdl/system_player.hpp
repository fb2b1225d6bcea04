#pragma once

#include <memory>

#include "platform/services.hpp"

namespace ywf {

// The MP3 player service and the sound from memory on the system's sound device: SDL2
// output, libmpg123 decoding, POSIX file reads. Without a device the player still paces
// itself, silently.
std::unique_ptr<Player> makeSystemPlayer();

}  // namespace ywf
