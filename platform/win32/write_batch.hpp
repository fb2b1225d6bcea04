#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/services.hpp"

namespace ywf {

// All-or-nothing writes with the wide Win32 file functions.
//
// Each file is written, in pieces, to a hidden temporary in its target's folder
// (".ywf-PID-N-T.tmp"). commit() flushes every temporary to the disk (FlushFileBuffers),
// then puts each in place: an existing file at the target's name first steps aside under
// a hidden name of its own (the temporary's name with ".old"), then the temporary moves to
// the name. The old files go only once every part is in place, so a failure or a cancel on
// the way moves each one back, and the parts that were new go again. A folder or a
// read-only file at a part's name is never replaced, and neither is a file another
// program holds open (it cannot be moved aside).
class Win32WriteBatch final : public WriteBatch {
  public:
    Win32WriteBatch() = default;
    Win32WriteBatch(const Win32WriteBatch&) = delete;
    Win32WriteBatch& operator=(const Win32WriteBatch&) = delete;
    ~Win32WriteBatch() override;

    WriteResult add(const std::string& path, ByteView bytes, WorkProgress& progress) override;
    WriteResult commit(WorkProgress& progress) override;
    std::string failedTarget() const override { return failed_; }

    // Bytes per WriteFile call, so that progress and a cancel are seen during a large part.
    static constexpr std::size_t kPiece = std::size_t(1) << 17;

  private:
    enum class Placed {
        no,         // the new file is at `temp`
        fresh,      // the new file is at `target`, which had nothing before
        movedAside  // the new file is at `target`, the old one at `aside`
    };
    struct Entry {
        std::string target;  // as given, for failedTarget()
        std::wstring wideTarget, temp, aside;
        Placed placed = Placed::no;
    };

    WriteResult place(Entry& e);
    void putBack(Entry& e);

    std::vector<Entry> entries_;
    std::string failed_;  // the target a failed commit could not put in place
    bool committed_ = false;
};

namespace win32 {

// The folder part of a wide path, without its trailing separator ("." when there is none).
std::wstring folderOf(const std::wstring& path);

// A name in `folder` for a hidden temporary file that no other writer uses at the same
// moment; `attempt` counts the tries after a name was taken.
std::wstring temporaryName(const std::wstring& folder, unsigned attempt);

}  // namespace win32
}  // namespace ywf
