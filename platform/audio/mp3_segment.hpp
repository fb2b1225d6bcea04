#pragma once

// How a range of an MP3 file's bytes is written as a file of its own that players read
// right: when the range begins with the source's Xing/Info/VBRI frame, that frame is
// rewritten as a Xing/Info frame describing the range (its frame and byte counts and seek
// table; the LAME tag it may carry is dropped, its figures being the whole file's);
// when a range of a VBR stream begins elsewhere, a fresh Xing frame of the same MPEG
// version, rate and channel mode goes in front of its first frame. A constant-bitrate
// range without a header frame is written as it is.

#include <cstdint>
#include <vector>

#include "platform/audio/frame_map.hpp"

namespace ywf::mp3 {

struct SegmentPlan {
    std::uint64_t start = 0;  // the source bytes [start, end), within the source
    std::uint64_t end = 0;
    // When not empty: written over the source bytes from `headerAt` on (`replace`), or
    // put in front of the source byte at `headerAt`.
    std::vector<std::uint8_t> header;
    std::uint64_t headerAt = 0;
    bool replace = false;
    std::uint32_t frames = 0;  // sounding frames of the range (what a header announces)
};

// The plan for the bytes [start, end) of `source`, whose frame map is `map` (null when
// the bytes are no MP3: they are then written as they are). The range is limited to the
// source.
SegmentPlan planSegment(ByteView source, const FrameMap* map, std::uint64_t start,
                        std::uint64_t end);

}  // namespace ywf::mp3
