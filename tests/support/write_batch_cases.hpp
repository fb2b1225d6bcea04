#pragma once

// What every all-or-nothing write batch does alike, whichever system's files it writes:
// each check runs against one batch class in a fresh folder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services.hpp"
#include "support/temp_dir.hpp"

namespace ywf::test {

inline ByteView bytesOf(const std::string& s) {
    return ByteView(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Large files go through in pieces, each one counted; a cancel stops within a piece.
template <class Batch>
void expectEveryByteCountedAndACancelStopsWithinAPiece() {
    TempDir dir;
    const std::string big(3 * Batch::kPiece + 5, 'b');
    {
        Batch batch;
        WorkProgress progress;
        ASSERT_EQ(batch.add(dir.path("big"), bytesOf(big), progress), WriteResult::written);
        EXPECT_EQ(progress.snapshot().bytesDone, big.size());
        ASSERT_EQ(batch.commit(progress), WriteResult::written);
    }
    EXPECT_EQ(TempDir::read(dir.path("big")), big);
    Batch batch;
    WorkProgress progress;
    progress.cancel();
    EXPECT_EQ(batch.add(dir.path("big"), bytesOf(big), progress), WriteResult::cancelled);
    EXPECT_EQ(progress.snapshot().bytesDone, 0u);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"big"}));
}

}  // namespace ywf::test
