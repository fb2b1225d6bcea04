/*
 * Wraps one libmpg123 handle in feed mode. make() returns null when the handle could not be made
 * or opened; callers then call feed() with compressed bytes and decodeFrame() repeatedly, each
 * call giving a format change, a need for more bytes, one decoded frame or an error. Output is
 * 32-bit float when the library supports it at 44100 Hz; otherwise it is signed 16-bit, converted
 * to float in the decoder's own buffer.
 */
#include "platform/mpg123/mpg123_decoder.hpp"

#include <mpg123.h>

#include <mutex>

namespace ywf {

std::unique_ptr<Mp3Decoder> Mpg123Decoder::make() {
    std::unique_ptr<Mpg123Decoder> decoder(new Mpg123Decoder);
    if (decoder->handle_ == nullptr) return nullptr;
    return decoder;
}

Mpg123Decoder::Mpg123Decoder() {
    static std::once_flag once;
    // call_once runs mpg123_init once per process, however many decoders are made and from
    // whichever threads.
    std::call_once(once, [] { mpg123_init(); });
    int error = MPG123_OK;
    handle_ = mpg123_new(nullptr, &error);
    if (handle_ == nullptr) return;
    long flags = 0;
    double unused = 0;
    // The current flags are read first so that the library's other defaults are kept; only gapless
    // is cleared and quiet is set.
    mpg123_getparam(handle_, MPG123_FLAGS, &flags, &unused);
    flags &= ~long(MPG123_GAPLESS);  // or frames inside the encoder delay are dropped
    flags |= MPG123_QUIET;
    mpg123_param(handle_, MPG123_FLAGS, flags, 0);

    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    // The float probe at 44100 Hz decides the encoding for every rate. format_none clears the
    // defaults, and the loop then allows that encoding, mono or stereo, at each rate the library
    // lists.
    floatOutput_ = mpg123_format_support(handle_, 44100, MPG123_ENC_FLOAT_32) != 0;
    const int encoding = floatOutput_ ? MPG123_ENC_FLOAT_32 : MPG123_ENC_SIGNED_16;
    mpg123_format_none(handle_);
    for (std::size_t i = 0; i < count; ++i) {
        mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, encoding);
    }
    // On failure handle_ is left null, so make() returns null, feed() returns false and
    // decodeFrame() returns error.
    if (mpg123_open_feed(handle_) != MPG123_OK) {
        mpg123_delete(handle_);
        handle_ = nullptr;
    }
}

Mpg123Decoder::~Mpg123Decoder() {
    if (handle_ != nullptr) mpg123_delete(handle_);
}

bool Mpg123Decoder::feed(ByteView bytes) {
    return handle_ != nullptr && mpg123_feed(handle_, bytes.data(), bytes.size()) == MPG123_OK;
}

Mp3Decoder::Result Mpg123Decoder::decodeFrame() {
    // Cleared first so that samples() is empty after any result other than a frame with sound.
    samples_ = {};
    if (handle_ == nullptr) return Result::error;
    off_t number = 0;
    unsigned char* audio = nullptr;
    std::size_t bytes = 0;
    const int result = mpg123_decode_frame(handle_, &number, &audio, &bytes);
    switch (result) {
        case MPG123_NEW_FORMAT: {
            long rate = 0;
            int channels = 0, encoding = 0;
            // The encoding reported here is not kept; floatOutput_, fixed at construction, decides
            // how frames are read.
            mpg123_getformat(handle_, &rate, &channels, &encoding);
            rate_ = int(rate);
            channels_ = channels;
            return Result::newFormat;
        }
        case MPG123_NEED_MORE:
            return Result::needMore;
        case MPG123_OK:
            // A frame with no audio still returns frame, with samples() empty.
            if (audio != nullptr && bytes > 0) {
                if (floatOutput_) {
                    // The span points into libmpg123's own buffer, so it is valid only until the
                    // next call on the handle.
                    samples_ = std::span<const float>(reinterpret_cast<const float*>(audio),
                                                      bytes / sizeof(float));
                } else {
                    const auto* s16 = reinterpret_cast<const short*>(audio);
                    converted_.resize(bytes / sizeof(short));
                    for (std::size_t i = 0; i < converted_.size(); ++i) {
                        // Dividing by 32768 maps -32768..32767 onto -1.0 up to just under 1.0.
                        converted_[i] = float(s16[i]) / 32768.0f;
                    }
                    samples_ = converted_;
                }
            }
            return Result::frame;
        default:
            return Result::error;
    }
}

}  // namespace ywf
