/*
 * Drives the system's ACM MPEG layer III converter over a byte queue. feed appends bytes;
 * decodeFrame uses the tool's frame scanner to find the next frame of the stream and converts it
 * through one open Stream, which owns the ACM handle and its prepared input and output buffers. A
 * change of rate or channel count closes that stream and opens another before the frame is
 * converted. Converted samples wait in pending_, so each frame gives out exactly its own count,
 * with silence in front when too few are ready.
 */
#include "platform/win32/acm_decoder.hpp"

#include <windows.h>
// After windows.h, in this order (WIN32_LEAN_AND_MEAN leaves mmsystem.h out).
#include <mmreg.h>
#include <mmsystem.h>
#include <msacm.h>

#include <algorithm>
#include <cstring>

namespace ywf {
namespace {

// The largest layer III frame (MPEG-1, 320 kbps at 32 kHz, padded) with room to spare,
// and far more PCM than one frame gives, for a decoder that releases sound it held.
constexpr DWORD kMaxFrameBytes = 4096;
// 36864 bytes: eight frames of 1152 stereo 16-bit samples.
constexpr DWORD kMaxPcmBytes = 1152 * 2 * 2 * 8;
// Fed bytes kept before the used part is dropped from the front.
constexpr std::size_t kCompactAt = 64 * 1024;

// The source format the stream is opened with: 128 kbps gives nAvgBytesPerSec 16000, and the block
// size is one frame without its padding byte, so padding is declared off.
MPEGLAYER3WAVEFORMAT mp3Format(int rate, int channels, int bitrateKbps, std::uint32_t frameBytes) {
    MPEGLAYER3WAVEFORMAT format{};
    format.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    format.wfx.nChannels = WORD(channels);
    format.wfx.nSamplesPerSec = DWORD(rate);
    format.wfx.nAvgBytesPerSec = DWORD(bitrateKbps) * 1000 / 8;
    format.wfx.nBlockAlign = 1;
    format.wfx.wBitsPerSample = 0;
    format.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
    format.wID = MPEGLAYER3_ID_MPEG;
    format.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
    format.nBlockSize = WORD(frameBytes);
    format.nFramesPerBlock = 1;
    format.nCodecDelay = 0;
    return format;
}

// 16-bit interleaved PCM: stereo at 44100 Hz gives nBlockAlign 4 and 176400 bytes per second.
WAVEFORMATEX pcmFormat(int rate, int channels) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(channels);
    format.nSamplesPerSec = DWORD(rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = WORD(channels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    return format;
}

// The frame's length without its padding byte: the block size the decoder is told.
std::uint32_t unpaddedLength(const mp3::FrameHeader& header) {
    return header.frameLength - (header.padding ? 1u : 0u);
}

}  // namespace

struct AcmMp3Decoder::Stream {
    HACMSTREAM handle = nullptr;
    ACMSTREAMHEADER header{};
    std::vector<std::uint8_t> in = std::vector<std::uint8_t>(kMaxFrameBytes);
    std::vector<std::int16_t> out = std::vector<std::int16_t>(kMaxPcmBytes / 2);
    bool prepared = false;

    ~Stream() {
        if (prepared) {
            // The lengths go back to those the header was prepared with before it is unprepared,
            // since convert changes them.
            header.cbSrcLength = kMaxFrameBytes;
            header.cbDstLength = kMaxPcmBytes;
            ::acmStreamUnprepareHeader(handle, &header, 0);
        }
        if (handle != nullptr) ::acmStreamClose(handle, 0);
    }

    bool open(const mp3::FrameHeader& frame) {
        MPEGLAYER3WAVEFORMAT source =
            mp3Format(frame.sampleRate, frame.channels, frame.bitrateKbps, unpaddedLength(frame));
        WAVEFORMATEX target = pcmFormat(frame.sampleRate, frame.channels);
        if (::acmStreamOpen(&handle, nullptr, &source.wfx, &target, nullptr, 0, 0,
                            ACM_STREAMOPENF_NONREALTIME) != 0) {
            // Left null so the destructor does not close a handle that was never opened.
            handle = nullptr;
            return false;
        }
        header.cbStruct = sizeof(header);
        header.pbSrc = in.data();
        header.cbSrcLength = kMaxFrameBytes;
        header.pbDst = reinterpret_cast<LPBYTE>(out.data());
        header.cbDstLength = kMaxPcmBytes;
        // When preparing fails, the handle stays set and the destructor closes it.
        prepared = ::acmStreamPrepareHeader(handle, &header, 0) == 0;
        return prepared;
    }

    // Decodes one frame; the samples the system's decoder gave go to `pcm`.
    bool convert(const std::uint8_t* frame, std::uint32_t length, std::vector<float>& pcm) {
        std::memcpy(in.data(), frame, length);
        header.cbSrcLength = length;
        header.cbDstLength = kMaxPcmBytes;
        if (::acmStreamConvert(handle, &header, ACM_STREAMCONVERTF_BLOCKALIGN) != 0) return false;
        // cbDstLengthUsed counts bytes; each 16-bit sample is scaled into [-1, 1) by dividing by
        // 32768, and the count can be zero while the decoder holds sound back.
        const std::size_t count = header.cbDstLengthUsed / sizeof(std::int16_t);
        for (std::size_t i = 0; i < count; ++i) pcm.push_back(float(out[i]) / 32768.0f);
        return true;
    }
};

std::unique_ptr<Mp3Decoder> AcmMp3Decoder::make() {
    // Probes with one common stream, 44.1 kHz stereo at 128 kbps, so a system without the decoder
    // gets null here.
    if (!canDecode(44100, 2, 128)) return nullptr;
    return std::unique_ptr<Mp3Decoder>(new AcmMp3Decoder);
}

bool AcmMp3Decoder::canDecode(int rate, int channels, int bitrateKbps) {
    // The unpadded layer III frame length: 144 * 128000 / 44100 gives 417.
    const std::uint32_t length = std::uint32_t(144 * bitrateKbps * 1000 / rate);
    MPEGLAYER3WAVEFORMAT source = mp3Format(rate, channels, bitrateKbps, length);
    WAVEFORMATEX target = pcmFormat(rate, channels);
    // A null handle with the query flag only asks whether the conversion exists; no stream is
    // opened.
    return ::acmStreamOpen(nullptr, nullptr, &source.wfx, &target, nullptr, 0, 0,
                           ACM_STREAMOPENF_QUERY) == 0;
}

AcmMp3Decoder::~AcmMp3Decoder() = default;

bool AcmMp3Decoder::feed(ByteView bytes) {
    // Used bytes are dropped only once 64 KiB of them have piled up, so the erase is not paid on
    // every feed.
    if (pos_ >= kCompactAt) {
        input_.erase(input_.begin(), input_.begin() + std::ptrdiff_t(pos_));
        pos_ = 0;
    }
    input_.insert(input_.end(), bytes.begin(), bytes.end());
    return true;
}

bool AcmMp3Decoder::openStream(const mp3::FrameHeader& header) {
    // The old stream and its held-back sound go first; if the new one fails, acm_ stays null and
    // the next call tries again on the same frame.
    acm_.reset();
    pending_.clear();
    auto stream = std::make_unique<Stream>();
    if (!stream->open(header)) return false;
    acm_ = std::move(stream);
    rate_ = header.sampleRate;
    channels_ = header.channels;
    return true;
}

Mp3Decoder::Result AcmMp3Decoder::decodeFrame() {
    // The previous span is cleared so a call that gives no frame gives no samples.
    samples_ = {};
    for (;;) {
        const std::size_t left = input_.size() - pos_;
        if (left < 4) return Result::needMore;
        const ByteView at(input_.data() + pos_, left);
        const auto header = mp3::parseHeader(at);
        // Bytes that are no frame of this stream (junk, a tag) are passed over byte by
        // byte; layer III is what the system's decoder takes.
        if (!header || header->layer != 3 || header->frameLength > kMaxFrameBytes ||
            (stream_ && !mp3::sameStream(*stream_, *header))) {
            ++pos_;
            continue;
        }
        if (left < header->frameLength) return Result::needMore;
        const ByteView frame = at.first(header->frameLength);
        // Only the first frame found is checked for a Xing/Info header; such a frame fixes stream_
        // but is passed over without being converted.
        if (!firstFrameSeen_) {
            firstFrameSeen_ = true;
            const auto vbr = mp3::readVbrHeader(mp3::MemorySource(frame), 0, *header);
            if (vbr.kind == mp3::VbrKind::xing || vbr.kind == mp3::VbrKind::info) {
                stream_ = *header;
                pos_ += header->frameLength;
                continue;
            }
        }
        if (!stream_) stream_ = *header;
        if (!acm_ || header->sampleRate != rate_ || header->channels != channels_) {
            if (!openStream(*header)) return Result::error;
            // pos_ has not moved, so the next call finds the same frame again.
            return Result::newFormat;  // the frame is decoded by the next call
        }
        if (!acm_->convert(frame.data(), header->frameLength, pending_)) return Result::error;
        pos_ += header->frameLength;

        const std::size_t want = std::size_t(header->samplesPerFrame) * std::size_t(channels_);
        frame_.assign(want, 0.0f);
        const std::size_t have = std::min(want, pending_.size());
        // The newest `have` samples go to the end of the frame: 2304 wanted and 1000 pending
        // leaves 1304 silent samples in front.
        std::copy(pending_.begin(), pending_.begin() + std::ptrdiff_t(have),
                  frame_.end() - std::ptrdiff_t(have));
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(have));
        // samples_ views frame_, so it is valid until the next decodeFrame.
        samples_ = frame_;
        return Result::frame;
    }
}

}  // namespace ywf
