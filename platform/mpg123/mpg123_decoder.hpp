#pragma once

// The MP3 decoder on libmpg123 in feed mode, one MPEG frame per call, gapless handling off
// so that every frame the stream holds comes out (the position reports count them).

#include <vector>

#include "platform/audio/mp3_decoder.hpp"

typedef struct mpg123_handle_struct mpg123_handle;

namespace ywf {

class Mpg123Decoder final : public Mp3Decoder {
  public:
    // Null when libmpg123 cannot make a decoder.
    static std::unique_ptr<Mp3Decoder> make();

    ~Mpg123Decoder() override;
    Mpg123Decoder(const Mpg123Decoder&) = delete;
    Mpg123Decoder& operator=(const Mpg123Decoder&) = delete;

    bool feed(ByteView bytes) override;
    Result decodeFrame() override;
    std::span<const float> samples() const override { return samples_; }
    int rate() const override { return rate_; }
    int channels() const override { return channels_; }

  private:
    Mpg123Decoder();
    mpg123_handle* handle_ = nullptr;
    bool floatOutput_ = true;  // otherwise 16-bit, converted into converted_
    int rate_ = 0;
    int channels_ = 0;
    std::span<const float> samples_;
    std::vector<float> converted_;
};

}  // namespace ywf
