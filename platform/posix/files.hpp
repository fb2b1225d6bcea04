#pragma once

#include "platform/services.hpp"

namespace ywf {

// Whole-file read and all-or-nothing writes (see PosixWriteBatch) with POSIX I/O.
class PosixFileService final : public FileService {
  public:
    ReadResult readWholeFile(const std::string& path) override;
    std::unique_ptr<WriteBatch> beginWrites() override;
    using FileService::writeWholeFile;
    bool exists(const std::string& path) override;
};

}  // namespace ywf
