#pragma once

#include "platform/audio/byte_source.hpp"

namespace ywf {

// Opens regular disk files for the player by their UTF-8 path (any Unicode name, long
// paths included); folders, devices, pipes and consoles are refused. Reads go to an
// offset, so the player's thread needs no seek state.
class Win32FileSourceOpener final : public mp3::ByteSourceOpener {
  public:
    std::unique_ptr<mp3::ByteSource> open(const std::string& path) override;
};

}  // namespace ywf
