#pragma once

#include <memory>

#include "platform/services.hpp"

namespace ywf {

// Whole-file read and atomic whole-file write with the wide Win32 file functions, so any
// Unicode path works.
class Win32FileService final : public FileService {
  public:
    // Refuses anything but a regular file on a disk (a folder, a device, a pipe).
    ReadResult readWholeFile(const std::string& path) override;
    // Writes a hidden temporary file in the target's folder, flushes it to the disk, then
    // moves it over the target. On any failure (a missing folder, a folder or a read-only
    // file at the name, a file another program holds open) the temporary file is removed
    // and an existing target keeps its old content.
    bool writeWholeFile(const std::string& path, ByteView bytes) override;
    // All-or-nothing: see Win32WriteBatch.
    std::unique_ptr<WriteBatch> beginWrites() override;
    bool exists(const std::string& path) override;
};

}  // namespace ywf
