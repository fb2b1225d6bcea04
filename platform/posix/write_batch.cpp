#include "platform/posix/write_batch.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/staged_writes.hpp"

namespace ywf {
namespace {

constexpr const char* kTag = ".ywf-";
constexpr std::size_t kTagLength = 5;
constexpr std::size_t kRandomLength = 6;
constexpr const char* kAsideSuffix = "-old";

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// FNV-1a, as 16 hex digits: stands for a name too long to be spelled out in the
// temporary's name.
std::string nameHash(const std::string& name) {
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::string randomSuffix() {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char raw[kRandomLength] = {};
    if (::getrandom(raw, sizeof raw, GRND_NONBLOCK) != ssize_t(sizeof raw)) {
        // Early in boot the pool may not be ready; the clock is enough to avoid clashes,
        // which O_EXCL catches anyway.
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::uint64_t v = std::uint64_t(now.tv_nsec) ^ (std::uint64_t(now.tv_sec) << 20);
        for (unsigned char& b : raw) {
            b = static_cast<unsigned char>(v);
            v = v * 6364136223846793005ull + 1442695040888963407ull;
        }
    }
    std::string s;
    for (const unsigned char b : raw) s.push_back(kAlphabet[b % (sizeof kAlphabet - 1)]);
    return s;
}

// The name of a fresh temporary for `name` in this process.
std::string temporaryName(const std::string& name) {
    const std::string tail = std::to_string(::getpid()) + "-" + randomSuffix();
    std::string spelled = "." + name + kTag + tail;
    // Room for the "-old" of a file moved aside.
    if (spelled.size() + 4 <= NAME_MAX) return spelled;
    return kTag + nameHash(name) + "-" + tail;
}

bool isDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads "PID-XXXXXX" or "PID-XXXXXX-old"; the pid, or -1.
long pidOfTail(std::string tail) {
    const std::string aside = kAsideSuffix;
    if (tail.size() > aside.size() &&
        tail.compare(tail.size() - aside.size(), aside.size(), aside) == 0)
        tail.resize(tail.size() - aside.size());
    const auto dash = tail.find('-');
    if (dash == std::string::npos || tail.size() - dash - 1 != kRandomLength) return -1;
    const std::string pid = tail.substr(0, dash);
    if (!isDigits(pid) || pid.size() > 9) return -1;
    return std::stol(pid);
}

// When `entry` is the name of one of our temporaries: the key of its target ("NAME" or
// "#HASH") and the pid of the process that made it.
bool parseTemporary(const std::string& entry, std::string& key, long& pid) {
    if (entry.size() < 2 || entry[0] != '.') return false;
    const auto tag = entry.rfind(kTag);
    if (tag != std::string::npos && tag > 1) {
        pid = pidOfTail(entry.substr(tag + kTagLength));
        key = entry.substr(1, tag - 1);
        if (pid > 0) return true;
    }
    if (entry.compare(0, kTagLength, kTag) == 0 && entry.size() > kTagLength + 17 &&
        entry[kTagLength + 16] == '-') {
        pid = pidOfTail(entry.substr(kTagLength + 17));
        key = "#" + entry.substr(kTagLength, 16);
        return pid > 0;
    }
    return false;
}

bool processIsGone(long pid) {
    if (pid == ::getpid()) return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

int renameExchange(const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
}

bool unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Writes everything in pieces of at most `piece` bytes. A write cut short by a file-size
// limit raises SIGXFSZ, whose default ends the process: it is blocked in this thread for
// the time of the write, so the write fails with EFBIG instead, and a signal left pending
// by it is taken before the old mask comes back. No other thread is affected.
WriteResult writePieces(int fd, ByteView bytes, std::size_t piece, WorkProgress& progress) {
    sigset_t xfsz, previous;
    ::sigemptyset(&xfsz);
    ::sigaddset(&xfsz, SIGXFSZ);
    ::pthread_sigmask(SIG_BLOCK, &xfsz, &previous);
    const WriteResult result =
        writeInPieces(bytes, piece, progress, [fd](const std::uint8_t* data, std::size_t size) {
            for (;;) {
                const ssize_t n = ::write(fd, data, size);
                if (n < 0 && errno == EINTR) continue;
                return n > 0 ? static_cast<std::size_t>(n) : std::size_t(0);
            }
        });
    const timespec none{};
    while (::sigtimedwait(&xfsz, nullptr, &none) == SIGXFSZ) {
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return result;
}

}  // namespace

PosixWriteBatch::~PosixWriteBatch() {
    if (!committed_) {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) putBack(*it);
    }
    for (const Entry& e : entries_) {
        if (e.placed == Placed::no) ::unlink(e.temp.c_str());
    }
}

void PosixWriteBatch::removeLeftovers(const std::string& folder, const std::string& name) {
    auto found = leftovers_.find(folder);
    if (found == leftovers_.end()) {
        // One listing per folder and batch, however many parts go there.
        found = leftovers_.emplace(folder, std::map<std::string, std::vector<std::string>>{}).first;
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (const dirent* d = ::readdir(dir)) {
                std::string key;
                long pid = 0;
                if (d->d_name[0] == '.' && parseTemporary(d->d_name, key, pid) &&
                    processIsGone(pid)) {
                    found->second[key].push_back(joinPath(folder, d->d_name));
                }
            }
            ::closedir(dir);
        }
    }
    for (const std::string& key : {name, "#" + nameHash(name)}) {
        const auto byName = found->second.find(key);
        if (byName == found->second.end()) continue;
        for (const std::string& path : byName->second) {
            struct stat info {};
            if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
        }
        found->second.erase(byName);
    }
}

WriteResult PosixWriteBatch::add(const std::string& path, ByteView bytes, WorkProgress& progress) {
    if (progress.cancelled()) return WriteResult::cancelled;
    if (path.empty() || path.back() == '/' || committed_) return WriteResult::failed;
    const std::string folder = folderOf(path);
    const std::string name = nameOf(path);
    removeLeftovers(folder, name);

    struct stat existing {};
    const bool named = ::lstat(path.c_str(), &existing) == 0;
    if (named && S_ISDIR(existing.st_mode)) return WriteResult::failed;  // never a folder
    const bool replacesFile = named && S_ISREG(existing.st_mode);

    Entry entry;
    entry.target = path;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        entry.temp = joinPath(folder, temporaryName(name));
        // 0666: the kernel applies the umask (or the folder's default ACL) of a new file.
        fd = ::open(entry.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) return WriteResult::failed;
    }
    if (fd < 0) return WriteResult::failed;
    // A replaced file keeps its permission bits, never setuid, setgid or sticky. Some file
    // systems (FAT on a memory stick) refuse the change; the bytes still count.
    if (replacesFile) (void)::fchmod(fd, existing.st_mode & 0777);

    WriteResult result = writePieces(fd, bytes, kPiece, progress);
    if (::close(fd) != 0 && result == WriteResult::written) result = WriteResult::failed;
    if (result != WriteResult::written) {
        ::unlink(entry.temp.c_str());
        return result;
    }
    folders_.insert(folder);
    entries_.push_back(std::move(entry));
    return WriteResult::written;
}

WriteResult PosixWriteBatch::place(Entry& e) {
    struct stat existing {};
    if (::lstat(e.target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return WriteResult::failed;
        if (renameExchange(e.temp, e.target) == 0) {
            e.placed = Placed::exchanged;
            return WriteResult::written;
        }
        if (!unsupported(errno)) return WriteResult::failed;
        // A file system without the exchange: the old file steps aside under a hidden
        // name first, so that it can come back.
        e.aside = e.temp + kAsideSuffix;
        if (::rename(e.target.c_str(), e.aside.c_str()) != 0) return WriteResult::failed;
        if (::rename(e.temp.c_str(), e.target.c_str()) != 0) {
            ::rename(e.aside.c_str(), e.target.c_str());
            return WriteResult::failed;
        }
        e.placed = Placed::movedAside;
        return WriteResult::written;
    }
    if (errno != ENOENT) return WriteResult::failed;
    if (::renameat2(AT_FDCWD, e.temp.c_str(), AT_FDCWD, e.target.c_str(), RENAME_NOREPLACE) != 0) {
        if (!unsupported(errno) || ::rename(e.temp.c_str(), e.target.c_str()) != 0)
            return WriteResult::failed;
    }
    e.placed = Placed::fresh;
    return WriteResult::written;
}

void PosixWriteBatch::putBack(Entry& e) {
    switch (e.placed) {
        case Placed::no:
            return;
        case Placed::fresh:
            ::unlink(e.target.c_str());
            break;
        case Placed::exchanged:
            // The old file returns to its name; the new one, now at the temporary's name,
            // is removed with the other temporaries.
            renameExchange(e.temp, e.target);
            break;
        case Placed::movedAside:
            ::rename(e.aside.c_str(), e.target.c_str());
            break;
    }
    e.placed = Placed::no;
}

WriteResult PosixWriteBatch::commit(WorkProgress& progress) {
    if (committed_) return WriteResult::written;
    if (progress.cancelled()) return WriteResult::cancelled;
    // Every part is on the disk before the first of them replaces anything. A few parts
    // are flushed one by one, which waits for their bytes only; many parts take one flush
    // of each file system instead of thousands of journal commits, at the price of also
    // waiting for whatever else is being written there.
    if (entries_.size() <= kFlushEachUpTo) {
        for (const Entry& e : entries_) {
            const int fd = ::open(e.temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            const bool synced = fd >= 0 && ::fsync(fd) == 0;
            if (fd >= 0) ::close(fd);
            if (!synced) {
                failed_ = e.target;
                return WriteResult::failed;
            }
        }
    } else {
        for (const std::string& folder : folders_) {
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const bool synced = fd >= 0 && ::syncfs(fd) == 0;
            if (fd >= 0) ::close(fd);
            if (!synced) {
                // Named by the first part that was to go there.
                for (const Entry& e : entries_) {
                    if (folderOf(e.target) == folder) {
                        failed_ = e.target;
                        break;
                    }
                }
                return WriteResult::failed;
            }
        }
    }
    const WriteResult result = placeAllOrNone(
        entries_, progress, [this](Entry& e) { return place(e) == WriteResult::written; },
        [this](Entry& e) { putBack(e); }, failed_);
    if (result != WriteResult::written) return result;
    committed_ = true;
    for (const Entry& e : entries_) {
        if (e.placed == Placed::exchanged) ::unlink(e.temp.c_str());
        if (e.placed == Placed::movedAside) ::unlink(e.aside.c_str());
    }
    for (const std::string& folder : folders_) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    return WriteResult::written;
}

}  // namespace ywf
