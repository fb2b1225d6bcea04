/*
 * Opens a file by its UTF-8 path with CreateFileW, sharing reading, writing and deleting with
 * other programs, and refuses anything that is not a regular file on a disk. The open handle, with
 * the size and last-write time read at that moment, goes into a FileSource. The FileSource reads
 * at explicit offsets until the span is full or the file ends, and it closes the handle when it is
 * destroyed.
 */
#include "platform/win32/file_source.hpp"

#include <windows.h>

#include <algorithm>

#include "platform/win32/text.hpp"

namespace ywf {
namespace {

// A regular file read at offsets; owns the handle. Others may read, write or delete the
// file meanwhile, as with any player: a file that shrinks just reads short.
class FileSource final : public mp3::ByteSource {
  public:
    FileSource(HANDLE file, std::uint64_t size, std::uint64_t version)
        : file_(file), size_(size), version_(version) {}
    ~FileSource() override { ::CloseHandle(file_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t size() const override { return size_; }
    std::uint64_t version() const override { return version_; }
    // Each ReadFile takes its position from the OVERLAPPED offset, so no file pointer is shared
    // between reads. A failed read, or one that returns zero bytes at the end of the file, stops
    // the loop and returns the count so far.
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        std::size_t done = 0;
        while (done < out.size()) {
            OVERLAPPED at{};
            const std::uint64_t from = offset + done;
            // The 64-bit position is split into two halves: a position of 0x100000010 gives Offset
            // 0x10 and OffsetHigh 1.
            at.Offset = DWORD(from & 0xFFFFFFFFu);
            at.OffsetHigh = DWORD(from >> 32);
            const DWORD want = DWORD(std::min<std::size_t>(out.size() - done, 1u << 30));
            DWORD got = 0;
            if (!::ReadFile(file_, out.data() + done, want, &got, &at) || got == 0) break;
            done += got;
        }
        return done;
    }

  private:
    HANDLE file_;
    std::uint64_t size_;
    std::uint64_t version_;
};

}  // namespace

std::unique_ptr<mp3::ByteSource> Win32FileSourceOpener::open(const std::string& path) {
    if (path.empty()) return nullptr;
    const HANDLE file = ::CreateFileW(win32::widePath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    // No FileSource owns the handle yet, so each refusal closes it here.
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::CloseHandle(file);
        return nullptr;
    }
    const std::uint64_t size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // The last-write time as one 64-bit number, which changes when the file is rewritten.
    const std::uint64_t version = (std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                  info.ftLastWriteTime.dwLowDateTime;
    return std::make_unique<FileSource>(file, size, version);
}

}  // namespace ywf
