/*
 * Checks that reseeding with the same tick still changes the sequence, and that over 1000 calls
 * next() stays within 0..32767 and draw(1, 6) within 1..6.
 */
#include "platform/random.hpp"

#include <gtest/gtest.h>

namespace ywf {
namespace {

TEST(Random, SeedingsWithinOneTickDifferAndDrawsStayInRange) {
    RandomGenerator a;
    a.seed(5000);
    const std::int32_t first = a.next();
    a.seed(5000);  // same tick, but the counter has grown
    EXPECT_NE(a.next(), first);
    RandomGenerator b;
    for (int i = 0; i < 1000; ++i) {
        const std::int32_t r = b.next();
        EXPECT_GE(r, 0);
        EXPECT_LE(r, 32767);
        const std::int32_t d = b.draw(1, 6);
        EXPECT_GE(d, 1);
        EXPECT_LE(d, 6);
    }
}

}  // namespace
}  // namespace ywf
