#pragma once

// Random access to the bytes of a file, so that large files need not be held whole, and
// the service that opens one by path.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/bytes.hpp"

namespace ywf::mp3 {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Copies up to out.size() bytes from `offset` on; returns how many were copied (fewer
    // only at the end of the source or on a read error).
    virtual std::size_t read(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
    // Changes whenever the bytes may have changed (the file's modification time); 0 when
    // the source cannot tell.
    virtual std::uint64_t version() const { return 0; }
};

class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(ByteView bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> out) const override;

  private:
    ByteView bytes_;
};

// Opens files for the player. Called on the GUI thread; the source it returns is read on
// the player's thread.
class ByteSourceOpener {
  public:
    virtual ~ByteSourceOpener() = default;
    // A regular file's bytes, or null when the path names none that can be read.
    virtual std::unique_ptr<ByteSource> open(const std::string& path) = 0;
};

}  // namespace ywf::mp3
