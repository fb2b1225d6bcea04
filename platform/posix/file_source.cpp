/*
 * Opens a path as a random-access byte source. Only regular files are accepted. Each source owns
 * its descriptor, keeps the size and modification-time version taken at open, and reads with pread
 * at any offset.
 */
#include "platform/posix/file_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ywf {
namespace {

// A regular file read with pread; owns the descriptor.
class FileSource final : public mp3::ByteSource {
  public:
    FileSource(int fd, std::uint64_t size, std::uint64_t version)
        : fd_(fd), size_(size), version_(version) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t size() const override { return size_; }
    std::uint64_t version() const override { return version_; }
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        std::size_t done = 0;
        // Loops until the span is full and retries interrupted reads. At end of file or on an
        // error, a short count comes back instead, never a negative one.
        while (done < out.size()) {
            const ssize_t n =
                ::pread(fd_, out.data() + done, out.size() - done, off_t(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += std::size_t(n);
        }
        return done;
    }

  private:
    int fd_;
    std::uint64_t size_;
    std::uint64_t version_;
};

}  // namespace

std::unique_ptr<mp3::ByteSource> PosixFileSourceOpener::open(const std::string& path) {
    if (path.empty()) return nullptr;
    // O_NONBLOCK keeps a FIFO from blocking the open; only regular files are played.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st {};
    // No FileSource owns fd yet, so it must be closed here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // Nanoseconds since the epoch of the last modification: mtime 2 s and 5 ns gives 2000000005,
    // so a rewrite changes the version.
    const std::uint64_t version =
        std::uint64_t(st.st_mtim.tv_sec) * 1000000000u + std::uint64_t(st.st_mtim.tv_nsec);
    return std::make_unique<FileSource>(fd, std::uint64_t(st.st_size), version);
}

}  // namespace ywf
