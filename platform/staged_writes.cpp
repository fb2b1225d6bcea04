/*
 * Writes one buffer through a caller's function, piece by piece, checking for a cancel before each
 * piece.
 */
#include "platform/staged_writes.hpp"

#include <algorithm>

namespace ywf {

WriteResult writeInPieces(
    ByteView bytes, std::size_t piece, WorkProgress& progress,
    const std::function<std::size_t(const std::uint8_t*, std::size_t)>& write) {
    std::size_t done = 0;
    // 10 bytes in pieces of 4 ask for 4, 4, then 2; a short write advances `done` only by what was
    // taken.
    while (done < bytes.size()) {
        if (progress.cancelled()) return WriteResult::cancelled;
        const std::size_t written =
            write(bytes.data() + done, std::min(piece, bytes.size() - done));
        if (written == 0) return WriteResult::failed;
        done += written;
        progress.addBytes(written);
    }
    return WriteResult::written;
}

}  // namespace ywf
