#pragma once

// The steps every all-or-nothing write batch takes, whatever calls write and move the
// files: a part written in pieces, and the parts put in place one by one, or none.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/services.hpp"

namespace ywf {

// Writes `bytes` in pieces of at most `piece` bytes with `write`, which writes some of
// what it is given and says how much (0 for a failure), counting each piece in
// `progress`. A cancel is seen before each piece.
WriteResult writeInPieces(
    ByteView bytes, std::size_t piece, WorkProgress& progress,
    const std::function<std::size_t(const std::uint8_t*, std::size_t)>& write);

// Puts each of `entries` in place in order with `place`, which says whether it could. A
// cancel is seen before each one. When one cannot be placed, or on a cancel, those placed
// so far go back with `putBack`, the last first; on a failure `failedTarget` is set to the
// `target` of the one that could not be placed.
template <class Entry, class Place, class PutBack>
WriteResult placeAllOrNone(std::vector<Entry>& entries, WorkProgress& progress, Place place,
                           PutBack putBack, std::string& failedTarget) {
    WriteResult result = WriteResult::written;
    std::size_t placed = 0;
    for (; placed < entries.size(); ++placed) {
        if (progress.cancelled()) {
            result = WriteResult::cancelled;
            break;
        }
        if (!place(entries[placed])) {
            result = WriteResult::failed;
            failedTarget = entries[placed].target;
            break;
        }
    }
    if (result != WriteResult::written) {
        while (placed > 0) putBack(entries[--placed]);
    }
    return result;
}

}  // namespace ywf
