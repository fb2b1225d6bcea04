#pragma once

// The frame map of an MP3 file: one walk over its frame headers, after any number of
// ID3v2 tags and before any trailing ID3v1 or APE tag, that gives the true frame count
// and every frame's byte offset. Seeks, position reports and marks all use it, so what is
// played at a percentage, what is reported and what is cut agree.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/audio/mp3_scan.hpp"

namespace ywf::mp3 {

struct FrameMap {
    std::uint64_t fileSize = 0;
    // The Xing/Info/VBRI frame at the start of the stream, when there is one. A decoder
    // skips a Xing/Info frame, so it is no sounding frame; it plays a VBRI frame, as
    // silence, so that one is the first sounding frame as well.
    std::optional<std::uint64_t> headerOffset;
    std::uint32_t headerLength = 0;
    VbrHeader vbr;
    FrameHeader first;  // the first sounding frame's header
    // Byte offsets of the sounding frames (those a decoder plays), in order; its size is
    // T, never 0.
    std::vector<std::uint64_t> offsets;
    std::uint64_t audioEnd = 0;  // just past the last frame
    bool constantBitrate = true;

    std::uint64_t frames() const { return offsets.size(); }
    // The frame a seek to `percent` starts at: floor(percent × T / 100); T for 100.
    std::uint64_t frameAt(std::int32_t percent) const;
    // Where frame `n` starts; the end of the last frame for n = T.
    std::uint64_t offsetOf(std::uint64_t n) const;
    // Where the stream starts: the header frame, or the first sounding frame.
    std::uint64_t streamStart() const { return headerOffset ? *headerOffset : offsets.front(); }
    // The start mark while `percent` is heard: the first frame of that percent, 0 at 0 %.
    std::uint64_t startMark(std::int32_t percent) const;
    // The end mark while `percent` is heard: the first frame of the next percent, the file
    // size once that is 100 %.
    std::uint64_t endMark(std::int32_t percent) const;
};

// Walks the source in large reads; nullopt when it holds no MPEG audio stream.
std::optional<FrameMap> mapFrames(const ByteSource& source);

// The marks when the bytes cannot be mapped: percent × L / 100 for the start, the next
// percent's share for the end, fractions dropped.
std::uint64_t startMarkByShare(std::uint64_t length, std::int32_t percent);
std::uint64_t endMarkByShare(std::uint64_t length, std::int32_t percent);

}  // namespace ywf::mp3
