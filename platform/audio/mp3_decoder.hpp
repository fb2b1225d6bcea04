#pragma once

// An MPEG audio decoder fed with bytes, giving one frame's sound per call. Every frame the
// stream holds comes out, the encoder's delay and padding included (the player counts
// frames). One decoder per player, used on the player's thread only.

#include <functional>
#include <memory>
#include <span>

#include "core/bytes.hpp"

namespace ywf {

class Mp3Decoder {
  public:
    enum class Result {
        frame,      // samples() holds the frame's sound
        newFormat,  // rate() and channels() changed; no sound this time
        needMore,   // feed more bytes
        error,      // the stream cannot be decoded further
    };

    virtual ~Mp3Decoder() = default;
    virtual bool feed(ByteView bytes) = 0;
    virtual Result decodeFrame() = 0;
    // Interleaved float samples of the last frame, valid until the next call.
    virtual std::span<const float> samples() const = 0;
    virtual int rate() const = 0;
    virtual int channels() const = 0;
};

// Makes a fresh decoder, or null when none can be had.
using Mp3DecoderMaker = std::function<std::unique_ptr<Mp3Decoder>()>;

}  // namespace ywf
