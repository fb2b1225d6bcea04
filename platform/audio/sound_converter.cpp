/*
 * put() appends input already mapped to the output channel layout, available() says how many
 * output frames the buffered input covers, and addTo() mixes that many into the caller's buffer
 * while stepping inRate/outRate input frames per output frame. The step is kept exact as a whole
 * position_ plus fraction_/outRate_.
 */
#include "platform/audio/sound_converter.hpp"

#include <algorithm>

namespace ywf {

// The cubic formula reads two frames past position_. With equal rates fraction_ stays 0, so only
// direct copies happen and nothing needs to be held back.
SoundConverter::SoundConverter(int inRate, int inChannels, int outRate, int outChannels)
    : inRate_(inRate),
      inChannels_(inChannels),
      outRate_(outRate),
      outChannels_(outChannels),
      lookahead_(inRate == outRate ? 0 : 2) {}

void SoundConverter::put(const float* samples, std::size_t frames) {
    // Frames already given out, but one (the interpolation looks one frame back), leave.
    const std::size_t keep = position_ > 0 ? 1 : 0;
    // Trims only after 4096 frames and once more than half the buffer is consumed, so the erase
    // runs rarely.
    if (position_ > 4096 && position_ * 2 > buffer_.size() / std::size_t(outChannels_)) {
        const std::size_t drop = position_ - keep;
        buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(drop * outChannels_));
        dropped_ += drop;
        position_ -= drop;
    }
    const auto in = std::size_t(inChannels_);
    const auto out = std::size_t(outChannels_);
    const std::size_t base = buffer_.size();
    buffer_.resize(base + frames * out);
    float* to = buffer_.data() + base;
    for (std::size_t f = 0; f < frames; ++f, samples += in, to += out) {
        if (in == out) {
            std::copy(samples, samples + in, to);
        } else if (out == 1) {
            float sum = 0;
            for (std::size_t c = 0; c < in; ++c) sum += samples[c];
            to[0] = sum / float(in);
        } else {
            // Mono input fills every output channel; otherwise the input channels repeat in turn,
            // e.g. stereo into four channels gives L R L R.
            for (std::size_t c = 0; c < out; ++c) to[c] = samples[in == 1 ? 0 : c % in];
        }
    }
}

float SoundConverter::at(std::size_t frame, int channel) const {
    const std::size_t frames = buffer_.size() / std::size_t(outChannels_);
    // Reads past the end repeat the last frame. addTo calls this only when available() is above 0,
    // so the buffer holds at least one frame.
    frame = std::min(frame, frames - 1);
    return buffer_[frame * std::size_t(outChannels_) + std::size_t(channel)];
}

std::size_t SoundConverter::available() const {
    const std::size_t frames = buffer_.size() / std::size_t(outChannels_);
    const std::size_t needed = finished_ ? 0 : lookahead_;
    if (frames <= needed || frames - needed <= position_) return 0;
    const std::uint64_t limit = frames - needed;
    // Output frame k sits at position_ + (fraction_ + k * inRate) / outRate; it can be
    // made while that is below `limit`.
    const std::uint64_t room = (limit - position_) * std::uint64_t(outRate_) - fraction_;
    return std::size_t((room + std::uint64_t(inRate_) - 1) / std::uint64_t(inRate_));
}

std::size_t SoundConverter::addTo(float* out, std::size_t frames) {
    const std::size_t n = std::min(frames, available());
    const auto channels = std::size_t(outChannels_);
    for (std::size_t k = 0; k < n; ++k, out += channels) {
        if (fraction_ == 0) {
            const float* from = buffer_.data() + position_ * channels;
            for (std::size_t c = 0; c < channels; ++c) out[c] += from[c];
        } else {
            const float t = float(double(fraction_) / outRate_);
            const std::size_t before = position_ > 0 ? position_ - 1 : 0;
            for (int c = 0; c < outChannels_; ++c) {
                const float p0 = at(before, c), p1 = at(position_, c);
                const float p2 = at(position_ + 1, c), p3 = at(position_ + 2, c);
                out[c] +=
                    p1 + 0.5f * t *
                             (p2 - p0 +
                              t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
            }
        }
        // E.g. 44100 to 48000: fraction_ first becomes 44100 and position_ stays. Next it reaches
        // 88200, which carries one frame into position_ and leaves 40200.
        fraction_ += std::uint64_t(inRate_);
        position_ += std::size_t(fraction_ / std::uint64_t(outRate_));
        fraction_ %= std::uint64_t(outRate_);
    }
    return n;
}

}  // namespace ywf
