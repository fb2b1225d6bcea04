#pragma once

#include "platform/audio/byte_source.hpp"

namespace ywf {

// Opens regular files for reading with pread; FIFOs, devices and folders are refused.
class PosixFileSourceOpener final : public mp3::ByteSourceOpener {
  public:
    std::unique_ptr<mp3::ByteSource> open(const std::string& path) override;
};

}  // namespace ywf
