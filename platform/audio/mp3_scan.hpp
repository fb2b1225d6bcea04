#pragma once

// The MPEG audio frame scanner: parses frame headers, finds the first frame of a file and
// reads its VBR header (Xing/Info or VBRI). The player and the marks count and place
// frames with the frame map (frame_map.hpp), built on this. Pure C++; it never reads
// outside the bytes it is given.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/bytes.hpp"
#include "platform/audio/byte_source.hpp"

namespace ywf::mp3 {

enum class Version { mpeg1, mpeg2, mpeg25 };

struct FrameHeader {
    Version version = Version::mpeg1;
    int layer = 3;  // 1, 2 or 3
    int bitrateKbps = 0;
    int sampleRate = 0;
    int channels = 2;
    bool padding = false;
    bool crc = false;  // a 16-bit CRC follows the header
    std::uint32_t frameLength = 0;
    std::uint32_t samplesPerFrame = 0;
    // Bytes of layer III side information after the header (0 for layers I and II).
    std::uint32_t sideInfoSize = 0;
};

// Parses the four header bytes at the start of `bytes`. Free-format bitrates and the
// reserved values are refused.
std::optional<FrameHeader> parseHeader(ByteView bytes);

// Two headers belong to the same stream: same version, layer and sample rate.
bool sameStream(const FrameHeader& a, const FrameHeader& b);

enum class VbrKind { none, xing, info, vbri };

struct VbrHeader {
    VbrKind kind = VbrKind::none;
    std::optional<std::uint32_t> frames;  // audio frames, the header frame excluded (Xing)
    std::optional<std::uint32_t> bytes;
    std::optional<std::array<std::uint8_t, 100>> toc;  // Xing seek table
};

struct StreamInfo {
    std::uint64_t fileSize = 0;
    std::uint64_t firstFrameOffset = 0;  // after any ID3v2 tags and junk
    FrameHeader first;
    VbrHeader vbr;
    // T: the frame count of the VBR header when it gives one, otherwise the file size
    // (tags included) divided by the first frame's length; never 0.
    std::uint64_t totalFrames = 1;
};

// How far past the ID3v2 tags the scanner looks for the first frame.
inline constexpr std::uint64_t kMaxJunkBytes = 64 * 1024;

// The size of the ID3v2 tag at `offset` (header, body and footer), or 0 when none is there.
std::uint64_t id3v2TagSize(const ByteSource& source, std::uint64_t offset);

// The offset just past the ID3v2 tags at the start of the source, however many there are;
// read in large blocks, not one read per tag.
std::uint64_t skipId3v2Tags(const ByteSource& source);

// The first whole frame in [from, from + kMaxJunkBytes], confirmed by what follows it.
std::optional<std::uint64_t> findFirstFrame(const ByteSource& source, std::uint64_t from);

// The VBR header (Xing/Info or VBRI) carried by the frame at `frameOffset`, if any.
VbrHeader readVbrHeader(const ByteSource& source, std::uint64_t frameOffset,
                        const FrameHeader& header);

// Finds the first frame and reads its VBR header; nullopt when the source holds no MPEG
// audio stream.
std::optional<StreamInfo> scan(const ByteSource& source);

// The position report for `n` frames: n * 100 / T with the fraction cut off, limited to 0..99.
std::int32_t percentOf(std::uint64_t n, std::uint64_t totalFrames);

// floor(a * b / c) without overflow, for b <= c.
constexpr std::uint64_t scaleDown(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    return (a / c) * b + (a % c) * b / c;
}

}  // namespace ywf::mp3
