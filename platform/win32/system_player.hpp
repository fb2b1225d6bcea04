#pragma once

#include <memory>

#include "platform/services.hpp"

namespace ywf {

// The MP3 player service and the sound from memory on Windows: waveOut output, the
// system's ACM MP3 decoder, Win32 file reads. Without a sound device the player still
// paces itself, silently.
std::unique_ptr<Player> makeSystemPlayer();

}  // namespace ywf
