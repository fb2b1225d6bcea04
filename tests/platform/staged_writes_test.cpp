/*
 * Checks the staged-write helpers with scripted callbacks and a WorkProgress owned by each test.
 * writeInPieces must feed a writer slices of at most the piece size and count their bytes.
 * placeAllOrNone must place parts in order or put every placed one back.
 */
#include "platform/staged_writes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ywf {
namespace {

TEST(StagedWrites, PiecesAreCountedAndAShortWriteIsTakenUpAgain) {
    const std::vector<std::uint8_t> bytes(10, 7);
    WorkProgress progress;
    std::vector<std::size_t> asked;
    // Each call writes at most 3 bytes of what it is given.
    const auto result =
        writeInPieces(bytes, 4, progress, [&](const std::uint8_t*, std::size_t size) {
            asked.push_back(size);
            return std::min<std::size_t>(size, 3);
        });
    EXPECT_EQ(result, WriteResult::written);
    // Ten bytes in pieces of 4, with 3 written per call, asks 4 at offset 0, 4 at 3 and 4 at 6,
    // then the single byte left at 9, so a short write resumes where it stopped.
    EXPECT_EQ(asked, (std::vector<std::size_t>{4, 4, 4, 1}));
    EXPECT_EQ(progress.snapshot().bytesDone, 10u);
}

TEST(StagedWrites, AFailedOrCancelledPieceEndsTheWrite) {
    const std::vector<std::uint8_t> bytes(10, 7);
    WorkProgress failing;
    int calls = 0;
    EXPECT_EQ(writeInPieces(bytes, 4, failing,
                            [&](const std::uint8_t*, std::size_t size) {
                                return ++calls == 2 ? std::size_t(0) : size;
                            }),
              WriteResult::failed);
    EXPECT_EQ(calls, 2);
    // Only the first piece is counted, and the zero return ends the write before any third call.
    EXPECT_EQ(failing.snapshot().bytesDone, 4u);

    WorkProgress cancelling;
    calls = 0;
    EXPECT_EQ(writeInPieces(bytes, 4, cancelling,
                            [&](const std::uint8_t*, std::size_t size) {
                                if (++calls == 2) cancelling.cancel();
                                return size;
                            }),
              WriteResult::cancelled);
    EXPECT_EQ(calls, 2);
    // The piece during which the cancel happened still counts its 4 bytes, and no third call
    // follows.
    EXPECT_EQ(cancelling.snapshot().bytesDone, 8u);
}

// Places four parts; `failAt` refuses one, `cancelAt` cancels while placing one.
struct PlacingCase {
    int failAt, cancelAt;
    WriteResult result;
    std::string log;  // "p2" placed part 2, "b2" put it back
    std::string failedTarget;
};

struct Part {
    std::string target;
};

// Refusing part 2 puts back 1 then 0 and names "2". A cancel while part 1 is placed takes effect
// before part 2, while one during the last part comes too late to matter.
TEST(StagedWrites, PartsGoInPlaceInOrderOrAllGoBackLastFirst) {
    const PlacingCase cases[] = {
        {-1, -1, WriteResult::written, "p0 p1 p2 p3 ", "-"},
        {2, -1, WriteResult::failed, "p0 p1 b1 b0 ", "2"},
        {0, -1, WriteResult::failed, "", "0"},
        {-1, 1, WriteResult::cancelled, "p0 p1 b1 b0 ", "-"},
        {-1, 3, WriteResult::written, "p0 p1 p2 p3 ", "-"},  // too late: all are in
    };
    for (const PlacingCase& c : cases) {
        WorkProgress progress;
        std::vector<Part> parts = {{"0"}, {"1"}, {"2"}, {"3"}};
        std::string log;
        std::string failedTarget = "-";
        const auto result = placeAllOrNone(
            parts, progress,
            [&](Part& part) {
                // std::to_string(-1) is "-1", which matches no target, so -1 turns that case off.
                if (part.target == std::to_string(c.failAt)) return false;
                if (part.target == std::to_string(c.cancelAt)) progress.cancel();
                log += "p" + part.target + " ";
                return true;
            },
            [&](Part& part) { log += "b" + part.target + " "; }, failedTarget);
        EXPECT_EQ(result, c.result) << c.failAt << " " << c.cancelAt;
        EXPECT_EQ(log, c.log) << c.failAt << " " << c.cancelAt;
        EXPECT_EQ(failedTarget, c.failedTarget) << c.failAt << " " << c.cancelAt;
    }
}

}  // namespace
}  // namespace ywf
