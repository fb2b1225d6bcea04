#pragma once

// Converts a stream of interleaved float samples from one rate and channel count to
// another: channels are mapped first (mono is copied to every channel, several are
// averaged into mono), then the rate is changed by cubic (Catmull-Rom) interpolation.
// Equal rates pass the samples through unchanged. Not thread-safe; the mixer guards it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ywf {

class SoundConverter {
  public:
    SoundConverter(int inRate, int inChannels, int outRate, int outChannels);

    int inRate() const { return inRate_; }
    int inChannels() const { return inChannels_; }
    // Appends `frames` frames of the input format.
    void put(const float* samples, std::size_t frames);
    // No more input comes: the last frames can be given out.
    void finish() { finished_ = true; }
    bool finished() const { return finished_; }
    // Adds up to `frames` output frames into `out`; returns how many it added.
    std::size_t addTo(float* out, std::size_t frames);
    // Output frames that addTo can give now.
    std::size_t available() const;
    // Input frames whose sound has been given out.
    std::uint64_t consumed() const {
        const std::size_t frames = buffer_.size() / std::size_t(outChannels_);
        return dropped_ + (position_ < frames ? position_ : frames);
    }

  private:
    float at(std::size_t frame, int channel) const;

    int inRate_, inChannels_, outRate_, outChannels_;
    std::size_t lookahead_;       // input frames needed past the position (0 or 2)
    std::vector<float> buffer_;   // input frames in the output's channel layout
    std::uint64_t dropped_ = 0;   // input frames removed from the front of buffer_
    std::size_t position_ = 0;    // the next output frame's input frame in buffer_...
    std::uint64_t fraction_ = 0;  // ...plus fraction_ / outRate_
    bool finished_ = false;
};

}  // namespace ywf
