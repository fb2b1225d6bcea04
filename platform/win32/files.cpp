/*
 * Reads and writes whole files by UTF-8 path with the wide Win32 functions. A read checks that the
 * path is a regular disk file and allocates the whole buffer up front; large buffers come from
 * VirtualAlloc with a matching release function. It then reads in chunks of up to a gigabyte and
 * reports a failure if the file shrank or grew during the read. A write goes to a hidden temporary
 * file with a new name in the same folder, which is flushed and then moved over the target. The
 * fail lambda deletes the temporary file on any error. Handle closes its handle on every return
 * path.
 */
#include "platform/win32/files.hpp"

#include <windows.h>

#include <new>
#include <string>

#include "platform/win32/text.hpp"
#include "platform/win32/write_batch.hpp"

namespace ywf {
namespace {

// Owns one handle, treating both INVALID_HANDLE_VALUE and null as none. After close() it holds
// INVALID_HANDLE_VALUE, so the destructor never closes the same handle twice.
class Handle {
  public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    // Closes now and reports whether the close succeeded.
    bool close() {
        if (!valid()) return true;
        const BOOL ok = ::CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
        return ok != FALSE;
    }

  private:
    HANDLE h_;
};

// ReadFile and WriteFile take a 32-bit count; a gigabyte per call stays well inside it.
constexpr DWORD kChunk = DWORD(1) << 30;

// Large arrays come straight from the system's page allocator.
constexpr std::size_t kMapThreshold = std::size_t(1) << 20;

// The release function for VirtualAlloc buffers: MEM_RELEASE needs a size of 0 and frees the whole
// region, so the size is ignored.
void release(std::uint8_t* data, std::size_t /*size*/) {
    ::VirtualFree(data, 0, MEM_RELEASE);
}

ByteArray allocateForFile(std::size_t size) {
    // Below 1 MiB, for example a 512 KiB file, ByteArray allocates on its own; at 1 MiB and above
    // the pages come from VirtualAlloc.
    if (size < kMapThreshold) return ByteArray::uninitialised(size);
    void* p = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    // The failure becomes bad_alloc so that readWholeFile's catch reports noMemory.
    if (p == nullptr) throw std::bad_alloc();
    return ByteArray::adopt(static_cast<std::uint8_t*>(p), size, &release);
}

}  // namespace

ReadResult Win32FileService::readWholeFile(const std::string& path) {
    ReadResult result;
    // Every early return below reports cannotRead unless it sets another error first.
    result.error = ReadError::cannotRead;
    if (path.empty()) return result;
    Handle file(::CreateFileW(win32::widePath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) return result;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file.get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return result;
    }
    const std::uint64_t size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // The limit is checked while size is still 64-bit, before the cast to size_t.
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
        const std::size_t left = bytes.size() - done;
        // A 2.5 GiB file is read as 1 GiB, 1 GiB, then 0.5 GiB, although ReadFile may return less
        // than asked and the loop simply continues.
        const DWORD want = left < kChunk ? static_cast<DWORD>(left) : kChunk;
        DWORD got = 0;
        if (!::ReadFile(file.get(), bytes.data() + done, want, &got, nullptr)) return result;
        if (got == 0) return result;  // the file shrank while it was read
        done += got;
    }
    // A file that grew while it was read is not whole either.
    std::uint8_t extra = 0;
    DWORD got = 0;
    // At the expected end, a successful read returns zero bytes; any byte read means the file now
    // has more data than was read.
    if (!::ReadFile(file.get(), &extra, 1, &got, nullptr) || got != 0) return result;
    result.error = ReadError::none;
    result.bytes = std::move(bytes);
    return result;
}

bool Win32FileService::writeWholeFile(const std::string& path, ByteView bytes) {
    // A path that ends in a separator names a folder, never a file to write.
    if (path.empty() || path.back() == '\\' || path.back() == '/') return false;
    const std::wstring target = win32::widePath(path);
    const DWORD existing = ::GetFileAttributesW(target.c_str());
    // A folder at the name is never replaced, and neither is a read-only file: Windows
    // refuses to move a file over it, and so does this service wherever it runs (Wine
    // would allow it).
    if (existing != INVALID_FILE_ATTRIBUTES &&
        (existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        return false;
    }
    const std::wstring folder = win32::folderOf(target);

    std::wstring temp;
    HANDLE raw = INVALID_HANDLE_VALUE;
    // CREATE_NEW never opens an existing file. When a name is taken (ERROR_FILE_EXISTS) the next
    // attempt gets another name, up to 16 tries; any other error stops the loop at once. Share
    // mode 0 keeps other programs out while the file is written.
    for (unsigned attempt = 0; attempt < 16 && raw == INVALID_HANDLE_VALUE; ++attempt) {
        temp = win32::temporaryName(folder, attempt);
        raw = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (raw == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (raw == INVALID_HANDLE_VALUE) return false;
    Handle file(raw);
    // Closes the handle first, because a file opened without delete sharing cannot be deleted
    // while it is open. It resets the attributes, then deletes the temporary file and returns
    // false.
    auto fail = [&]() {
        file.close();
        ::SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(temp.c_str());
        return false;
    };

    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const DWORD want = left < kChunk ? static_cast<DWORD>(left) : kChunk;
        DWORD written = 0;
        if (!::WriteFile(file.get(), data, want, &written, nullptr) || written == 0) return fail();
        data += written;
        left -= written;
    }
    // The data is flushed to the disk before the target is replaced. The close result is checked,
    // and the handle must be closed before the move.
    if (!::FlushFileBuffers(file.get()) || !file.close()) return fail();
    // The finished file is an ordinary one: neither hidden nor temporary.
    ::SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    // REPLACE_EXISTING lets the move overwrite the old target, and WRITE_THROUGH makes the call
    // return only once the move is on the disk.
    if (!::MoveFileExW(temp.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return fail();
    }
    return true;
}

std::unique_ptr<WriteBatch> Win32FileService::beginWrites() {
    return std::make_unique<Win32WriteBatch>();
}

bool Win32FileService::exists(const std::string& path) {
    // True for any path whose attributes can be read, a folder included.
    return !path.empty() &&
           ::GetFileAttributesW(win32::widePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace ywf
