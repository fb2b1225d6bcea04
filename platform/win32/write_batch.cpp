/*
 * Writes a group of files so that either all replace their targets or none does. add() writes each
 * part to a new hidden temporary beside its target; commit() flushes them all, then places each,
 * moving any old file aside, and deletes the old files only once the last part is in place. Each
 * Entry's placed state tells putBack what to undo, and the destructor uses it to roll back an
 * uncommitted batch and remove leftover temporaries.
 */
#include "platform/win32/write_batch.hpp"

#include <windows.h>

#include "platform/staged_writes.hpp"
#include "platform/win32/text.hpp"

namespace ywf {
namespace {

// Appended to the temporary's name, so the old file's aside name is as unique as the temporary's.
constexpr const wchar_t* kAsideSuffix = L".old";

// Attributes are reset first because DeleteFileW refuses a read-only file; failures are ignored.
void removeFile(const std::wstring& path) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path.c_str());
}

// Writes everything in pieces of at most `piece` bytes, counting each one.
WriteResult writePieces(HANDLE file, ByteView bytes, std::size_t piece, WorkProgress& progress) {
    return writeInPieces(
        bytes, piece, progress, [file](const std::uint8_t* data, std::size_t size) -> std::size_t {
            DWORD written = 0;
            if (!::WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr)) return 0;
            return written;
        });
}

bool flush(const std::wstring& path) {
    // FlushFileBuffers needs a handle with write access, so the finished temporary is opened once
    // more; a failed close also counts as a failed flush.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool flushed = ::FlushFileBuffers(file) != FALSE;
    return ::CloseHandle(file) != FALSE && flushed;
}

}  // namespace

namespace win32 {

std::wstring folderOf(const std::wstring& path) {
    const auto cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return L".";
    // A cut right after a drive colon keeps the separator: "C:\a.txt" gives "C:\", since "C:"
    // alone would name the drive's current folder.
    if (cut == 2 && path.size() > 1 && path[1] == L':') return path.substr(0, 3);  // "C:\"
    return path.substr(0, cut);
}

std::wstring temporaryName(const std::wstring& folder, unsigned attempt) {
    // Process id, a per-process counter and the tick count plus the attempt together vary the
    // name, so a retry after ERROR_FILE_EXISTS differs even within the same tick.
    static LONG counter = 0;
    const unsigned long long stamp = ::GetTickCount64();
    wchar_t name[64];
    ::wsprintfW(name, L".ywf-%lx-%lx-%lx.tmp", ::GetCurrentProcessId(),
                static_cast<unsigned long>(::InterlockedIncrement(&counter)),
                static_cast<unsigned long>(stamp + attempt));
    std::wstring out = folder;
    if (!out.empty() && out.back() != L'\\') out += L'\\';
    return out + name;
}

}  // namespace win32

// An uncommitted batch puts its placed parts back, last placed first; each part then at
// Placed::no, its new bytes back under the temporary's name, has that temporary removed.
Win32WriteBatch::~Win32WriteBatch() {
    if (!committed_) {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) putBack(*it);
    }
    for (const Entry& e : entries_) {
        if (e.placed == Placed::no) removeFile(e.temp);
    }
}

WriteResult Win32WriteBatch::add(const std::string& path, ByteView bytes, WorkProgress& progress) {
    if (progress.cancelled()) return WriteResult::cancelled;
    // A target ending in a separator names a folder, and a committed batch takes no more parts.
    if (path.empty() || path.back() == '\\' || path.back() == '/' || committed_)
        return WriteResult::failed;
    Entry entry;
    entry.target = path;
    entry.wideTarget = win32::widePath(path);
    const DWORD existing = ::GetFileAttributesW(entry.wideTarget.c_str());
    // A folder at the name is never replaced, and neither is a read-only file: Windows
    // refuses to move a file over it, and so does this batch wherever it runs (Wine would
    // allow it).
    if (existing != INVALID_FILE_ATTRIBUTES &&
        (existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        return WriteResult::failed;
    }
    const std::wstring folder = win32::folderOf(entry.wideTarget);
    HANDLE file = INVALID_HANDLE_VALUE;
    // Up to 16 names are tried; only ERROR_FILE_EXISTS leads to another, and any other error ends
    // the search.
    for (unsigned attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
        entry.temp = win32::temporaryName(folder, attempt);
        file = ::CreateFileW(entry.temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) return WriteResult::failed;
    WriteResult result = writePieces(file, bytes, kPiece, progress);
    // A close that fails after a full write still fails the part, since the bytes may not all have
    // reached the file.
    if (!::CloseHandle(file) && result == WriteResult::written) result = WriteResult::failed;
    if (result != WriteResult::written) {
        removeFile(entry.temp);
        return result;
    }
    entries_.push_back(std::move(entry));
    return WriteResult::written;
}

// Moves one temporary to its target and records in placed how far it got; on failure the entry
// stays at Placed::no with the target as it was.
WriteResult Win32WriteBatch::place(Entry& e) {
    // The finished file is an ordinary one: neither hidden nor temporary.
    if (!::SetFileAttributesW(e.temp.c_str(), FILE_ATTRIBUTE_NORMAL)) return WriteResult::failed;
    const DWORD existing = ::GetFileAttributesW(e.wideTarget.c_str());
    // Nothing at the target: the temporary simply moves there; any other error reading the
    // attributes fails the part.
    if (existing == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            return WriteResult::failed;
        // Without MOVEFILE_REPLACE_EXISTING: whatever appeared at the name meanwhile stays.
        if (!::MoveFileExW(e.temp.c_str(), e.wideTarget.c_str(), MOVEFILE_WRITE_THROUGH))
            return WriteResult::failed;
        e.placed = Placed::fresh;
        return WriteResult::written;
    }
    if ((existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
        return WriteResult::failed;
    // The existing file moves aside first; if the temporary then cannot take its name, the old
    // file is moved straight back.
    e.aside = e.temp + kAsideSuffix;
    if (!::MoveFileExW(e.wideTarget.c_str(), e.aside.c_str(), MOVEFILE_WRITE_THROUGH))
        return WriteResult::failed;
    if (!::MoveFileExW(e.temp.c_str(), e.wideTarget.c_str(), MOVEFILE_WRITE_THROUGH)) {
        ::MoveFileExW(e.aside.c_str(), e.wideTarget.c_str(), MOVEFILE_WRITE_THROUGH);
        return WriteResult::failed;
    }
    e.placed = Placed::movedAside;
    return WriteResult::written;
}

void Win32WriteBatch::putBack(Entry& e) {
    switch (e.placed) {
        case Placed::no:
            return;
        case Placed::fresh:
            // Back to the temporary's name, removed with the other temporaries.
            if (!::MoveFileExW(e.wideTarget.c_str(), e.temp.c_str(), 0))
                ::DeleteFileW(e.wideTarget.c_str());
            break;
        case Placed::movedAside:
            // The old file takes its name back over the new one, in one move.
            if (::MoveFileExW(e.wideTarget.c_str(), e.temp.c_str(), 0)) {
                ::MoveFileExW(e.aside.c_str(), e.wideTarget.c_str(), MOVEFILE_WRITE_THROUGH);
            } else {
                ::MoveFileExW(e.aside.c_str(), e.wideTarget.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
            }
            break;
    }
    e.placed = Placed::no;
}

WriteResult Win32WriteBatch::commit(WorkProgress& progress) {
    if (committed_) return WriteResult::written;
    if (progress.cancelled()) return WriteResult::cancelled;
    // Every part is on the disk before the first of them replaces anything.
    for (const Entry& e : entries_) {
        if (!flush(e.temp)) {
            failed_ = e.target;
            return WriteResult::failed;
        }
    }
    const WriteResult result = placeAllOrNone(
        entries_, progress, [this](Entry& e) { return place(e) == WriteResult::written; },
        [this](Entry& e) { putBack(e); }, failed_);
    // committed_ is set only after every part was placed, so the destructor still puts back the
    // parts of a commit that did not finish.
    if (result != WriteResult::written) return result;
    committed_ = true;
    // Only now are the old files deleted; until here each could still be moved back.
    for (const Entry& e : entries_) {
        if (e.placed == Placed::movedAside) removeFile(e.aside);
    }
    return WriteResult::written;
}

}  // namespace ywf
