#include "platform/audio/sound_converter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace ywf {
namespace {

// Pulls everything the converter gives, in blocks of `block` frames.
std::vector<float> drain(SoundConverter& c, int channels, std::size_t block = 300) {
    std::vector<float> out;
    for (;;) {
        std::vector<float> part(block * std::size_t(channels), 0.0f);
        const std::size_t got = c.addTo(part.data(), block);
        out.insert(out.end(), part.begin(), part.begin() + std::ptrdiff_t(got * channels));
        if (got < block) return out;
    }
}

TEST(SoundConverter, EqualFormatsPassSamplesThroughUnchanged) {
    std::vector<float> in;
    for (int i = 0; i < 2000; ++i) in.push_back(float(i % 97) / 100.0f);
    SoundConverter c(44100, 2, 44100, 2);
    c.put(in.data(), 1000);
    EXPECT_EQ(c.available(), 1000u);  // no look-ahead without a rate change
    EXPECT_EQ(drain(c, 2), in);
    EXPECT_EQ(c.consumed(), 1000u);
}

struct RateCase {
    int inRate, inChannels, outRate, outChannels;
    double tolerance;  // cubic interpolation is coarser the fewer samples a period has
};

class RateChange : public ::testing::TestWithParam<RateCase> {};

// A sine of 440 Hz keeps its length, its frequency and its level through the conversion,
// whatever the block sizes of input and output.
TEST_P(RateChange, ASineKeepsLengthPitchAndLevel) {
    const RateCase k = GetParam();
    const std::size_t inFrames = std::size_t(k.inRate);  // one second
    std::vector<float> in;
    for (std::size_t f = 0; f < inFrames; ++f) {
        const float v = 0.5f * float(std::sin(2 * std::numbers::pi * 440.0 * double(f) / k.inRate));
        for (int c = 0; c < k.inChannels; ++c) in.push_back(v);
    }
    SoundConverter conv(k.inRate, k.inChannels, k.outRate, k.outChannels);
    std::vector<float> out;
    for (std::size_t at = 0; at < inFrames; at += 777) {
        const std::size_t n = std::min<std::size_t>(777, inFrames - at);
        conv.put(in.data() + at * std::size_t(k.inChannels), n);
        const auto part = drain(conv, k.outChannels, 123);
        out.insert(out.end(), part.begin(), part.end());
        EXPECT_LE(conv.consumed(), at + n);
    }
    conv.finish();
    const auto tail = drain(conv, k.outChannels, 123);
    out.insert(out.end(), tail.begin(), tail.end());
    EXPECT_EQ(conv.consumed(), inFrames);
    const std::size_t outFrames = out.size() / std::size_t(k.outChannels);
    EXPECT_NEAR(double(outFrames), double(k.outRate), 1.0);
    // Every channel carries the same sound; compare with the ideal sine at the new rate.
    double error = 0;
    for (std::size_t f = 2; f + 2 < outFrames; ++f) {
        const double ideal = 0.5 * std::sin(2 * std::numbers::pi * 440.0 * double(f) / k.outRate);
        for (int c = 0; c < k.outChannels; ++c) {
            error = std::max(
                error, std::abs(out[f * std::size_t(k.outChannels) + std::size_t(c)] - ideal));
        }
    }
    EXPECT_LT(error, k.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Formats, RateChange,
                         ::testing::Values(RateCase{22050, 1, 44100, 2, 0.01},
                                           RateCase{48000, 2, 44100, 2, 0.01},
                                           RateCase{11025, 1, 48000, 1, 0.04},
                                           RateCase{44100, 2, 22050, 1, 0.01}));

TEST(SoundConverter, StereoToMonoAverages) {
    const std::vector<float> in = {0.2f, 0.6f, -1.0f, 0.0f};
    SoundConverter c(8000, 2, 8000, 1);
    c.put(in.data(), 2);
    const auto out = drain(c, 1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FLOAT_EQ(out[0], 0.4f);
    EXPECT_FLOAT_EQ(out[1], -0.5f);
}

}  // namespace
}  // namespace ywf
