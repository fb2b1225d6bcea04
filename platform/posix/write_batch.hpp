#pragma once

#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/services.hpp"

namespace ywf {

// All-or-nothing writes with POSIX I/O (and two Linux calls: renameat2 and syncfs).
//
// Each file is written to a hidden temporary in its target's folder, named
// ".NAME.ywf-PID-XXXXXX" (or ".ywf-HASH-PID-XXXXXX" when that would be too long), created
// with mode 0666 so that the kernel applies the umask and any default ACL; the process
// umask is never touched. When a regular file already has the target's name, the
// temporary takes its permission bits, without setuid, setgid or sticky; a link at the
// name is never followed. A temporary left behind by a run that was killed (its process
// is gone) is removed when the same name is written again.
//
// commit() flushes every part (each file, or for many parts the file system once), then
// exchanges each temporary with the existing
// target (renameat2 RENAME_EXCHANGE), or moves it to a free name; the old files go only
// once every part is in place, so a failure on the way can put each one back.
class PosixWriteBatch final : public WriteBatch {
  public:
    PosixWriteBatch() = default;
    PosixWriteBatch(const PosixWriteBatch&) = delete;
    PosixWriteBatch& operator=(const PosixWriteBatch&) = delete;
    ~PosixWriteBatch() override;

    WriteResult add(const std::string& path, ByteView bytes, WorkProgress& progress) override;
    WriteResult commit(WorkProgress& progress) override;
    std::string failedTarget() const override { return failed_; }

    // Bytes per write() call: one call for a large part is slower than a steady stream of
    // pieces (a 100 MiB part took 1.0 s in one call, 0.23 s in 128 KiB pieces).
    static constexpr std::size_t kPiece = std::size_t(1) << 17;
    // Up to this many parts are flushed one by one at the commit; more take one syncfs.
    static constexpr std::size_t kFlushEachUpTo = 64;

  private:
    enum class Placed {
        no,         // the new file is at `temp`
        fresh,      // the new file is at `target`, which had nothing before
        exchanged,  // the new file is at `target`, the old one at `temp`
        movedAside  // the new file is at `target`, the old one at `aside`
    };
    struct Entry {
        std::string target, temp, aside;
        Placed placed = Placed::no;
    };

    WriteResult place(Entry& e);
    void putBack(Entry& e);
    void removeLeftovers(const std::string& folder, const std::string& name);

    std::vector<Entry> entries_;
    std::set<std::string> folders_;  // the folders written into
    // Per folder: the names whose leftover temporaries have been looked for already, and
    // the leftovers found by name (read once per folder).
    std::map<std::string, std::map<std::string, std::vector<std::string>>> leftovers_;
    std::string failed_;  // the target a failed commit could not put in place
    bool committed_ = false;
};

}  // namespace ywf
