#include "platform/posix/files.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <new>
#include <string>

#include "platform/posix/write_batch.hpp"

namespace ywf {
namespace {

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Large arrays come straight from the kernel, with huge pages where it has them: filling a
// file-sized buffer then costs far fewer page faults.
constexpr std::size_t kMapThreshold = std::size_t(1) << 20;

void unmap(std::uint8_t* data, std::size_t size) {
    ::munmap(data, size);
}

// Uninitialised storage for `size` bytes; throws std::bad_alloc when it cannot be had.
ByteArray allocateForFile(std::size_t size) {
    if (size < kMapThreshold) return ByteArray::uninitialised(size);
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    ::madvise(p, size, MADV_HUGEPAGE);  // a hint: refusing it costs nothing
    return ByteArray::adopt(static_cast<std::uint8_t*>(p), size, &unmap);
}

}  // namespace

ReadResult PosixFileService::readWholeFile(const std::string& path) {
    ReadResult result;
    result.error = ReadError::cannotRead;
    if (path.empty()) return result;
    // O_NONBLOCK keeps a FIFO (or a device) from blocking the open until a writer comes;
    // such a file is refused below, and reads of a regular file never block anyway.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return result;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return result;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > ByteArray::kMaxBytes) {
        result.error = ReadError::tooLarge;
        return result;
    }
    ByteArray bytes;
    try {
        bytes = allocateForFile(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        result.error = ReadError::noMemory;
        return result;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return result;
        }
        if (n == 0) return result;  // the file shrank while it was read
        done += static_cast<std::size_t>(n);
    }
    // A file that grew while it was read is not whole either.
    std::uint8_t extra = 0;
    if (::read(fd.get(), &extra, 1) != 0) return result;
    result.error = ReadError::none;
    result.bytes = std::move(bytes);
    return result;
}

std::unique_ptr<WriteBatch> PosixFileService::beginWrites() {
    return std::make_unique<PosixWriteBatch>();
}

bool PosixFileService::exists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

}  // namespace ywf
