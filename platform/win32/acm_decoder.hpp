#pragma once

// MP3 decoding with what every Windows has: the system's ACM MPEG layer III decoder
// (msacm32), nothing placed beside the exe. The decoder is handed whole frames, one per
// call; which bytes are frames is the stream's own business, found with the tool's frame
// scanner: bytes that are no frame of the stream are passed over, and a Xing/Info frame
// at the start is skipped, as it holds no sound. Each frame gives exactly its own number
// of samples: when the system's decoder holds sound back (its delay), the frame is
// filled out with silence in front, so frames and samples stay counted alike.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/mp3_decoder.hpp"
#include "platform/audio/mp3_scan.hpp"

namespace ywf {

class AcmMp3Decoder final : public Mp3Decoder {
  public:
    // Null when the system has no ACM decoder for MP3.
    static std::unique_ptr<Mp3Decoder> make();
    // Whether the system's ACM can decode an MP3 stream of this kind to PCM.
    static bool canDecode(int rate, int channels, int bitrateKbps);

    ~AcmMp3Decoder() override;
    AcmMp3Decoder(const AcmMp3Decoder&) = delete;
    AcmMp3Decoder& operator=(const AcmMp3Decoder&) = delete;

    bool feed(ByteView bytes) override;
    Result decodeFrame() override;
    std::span<const float> samples() const override { return samples_; }
    int rate() const override { return rate_; }
    int channels() const override { return channels_; }

    struct Stream;  // the open ACM stream, in acm_decoder.cpp

  private:
    AcmMp3Decoder() = default;
    bool openStream(const mp3::FrameHeader& header);

    std::vector<std::uint8_t> input_;  // fed bytes from pos_ on are not yet used
    std::size_t pos_ = 0;
    bool firstFrameSeen_ = false;
    std::optional<mp3::FrameHeader> stream_;  // the stream's first frame, once found
    std::unique_ptr<Stream> acm_;
    int rate_ = 0;
    int channels_ = 0;
    std::vector<float> pending_;  // decoded sound not yet given out
    std::vector<float> frame_;
    std::span<const float> samples_;
};

}  // namespace ywf
