#include "platform/audio/mp3_segment.hpp"

#include <algorithm>
#include <cstring>

namespace ywf::mp3 {
namespace {

void putBigEndian32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

// A Xing/Info frame of `length` bytes behind the four header bytes `head` (taken without
// CRC protection): `frames` sounding frames follow it, `bytes` bytes counted from the
// frame's own start, and the seek table from `offsets` (those of the frames, relative to
// the Xing frame) when the frame has room for it.
std::vector<std::uint8_t> xingFrame(const std::uint8_t head[4], std::uint32_t length, bool info,
                                    std::uint32_t frames, std::uint32_t bytes,
                                    const std::vector<std::uint64_t>& offsets) {
    std::vector<std::uint8_t> frame(length, 0);
    std::memcpy(frame.data(), head, 4);
    frame[1] |= 0x01;  // no CRC: the side information below is all zero
    const auto header = parseHeader(frame);
    const std::size_t at = 4 + (header ? header->sideInfoSize : 0);
    const bool toc = !offsets.empty() && bytes > 0 && at + 120 <= length;
    if (at + 16 > length) return {};
    std::memcpy(frame.data() + at, info ? "Info" : "Xing", 4);
    putBigEndian32(frame.data() + at + 4, toc ? 7 : 3);
    putBigEndian32(frame.data() + at + 8, frames);
    putBigEndian32(frame.data() + at + 12, bytes);
    if (toc) {
        for (std::size_t i = 0; i < 100; ++i) {
            const std::uint64_t at256 = offsets[i * offsets.size() / 100] * 256 / bytes;
            frame[at + 16 + i] = std::uint8_t(std::min<std::uint64_t>(at256, 255));
        }
    }
    return frame;
}

// Header bytes for a fresh Xing frame like `like`: same version, layer, rate and channel
// mode, no padding, the lowest bitrate whose frame holds the Xing fields and seek table.
bool freshHead(const std::uint8_t like[4], std::uint8_t head[4], std::uint32_t& length) {
    for (int index = 1; index < 15; ++index) {
        head[0] = like[0];
        head[1] = like[1] | 0x01;
        head[2] = std::uint8_t((index << 4) | (like[2] & 0x0C));
        head[3] = like[3];
        const auto h = parseHeader(ByteView(head, 4));
        if (h && h->frameLength >= 4 + h->sideInfoSize + 120) {
            length = h->frameLength;
            return true;
        }
    }
    return false;
}

}  // namespace

SegmentPlan planSegment(ByteView source, const FrameMap* map, std::uint64_t start,
                        std::uint64_t end) {
    SegmentPlan plan;
    plan.end = std::min<std::uint64_t>(end, source.size());
    plan.start = std::min(start, plan.end);
    if (map == nullptr || map->fileSize != source.size() || map->first.layer != 3 ||
        plan.start == plan.end) {
        return plan;
    }
    // The sounding frames wholly inside the range.
    const auto& offsets = map->offsets;
    auto first =
        std::size_t(std::lower_bound(offsets.begin(), offsets.end(), plan.start) - offsets.begin());
    auto last = first;
    while (last < offsets.size() && map->offsetOf(last + 1) <= plan.end) ++last;
    const std::uint64_t audioEnd = map->offsetOf(last);

    const bool startsWithHeader = map->headerOffset && plan.start <= *map->headerOffset &&
                                  *map->headerOffset + map->headerLength <= plan.end;
    if (startsWithHeader) {
        // A VBRI frame is itself a sounding frame; once rewritten as Xing it is skipped.
        const std::uint64_t at = *map->headerOffset;
        if (map->vbr.kind == VbrKind::vbri && first < last && offsets[first] == at) ++first;
        plan.frames = std::uint32_t(last - first);
        std::vector<std::uint64_t> relative;
        for (std::size_t i = first; i < last; ++i) relative.push_back(offsets[i] - at);
        plan.header = xingFrame(
            source.data() + at, map->headerLength, map->vbr.kind == VbrKind::info, plan.frames,
            std::uint32_t(std::max(audioEnd, at + map->headerLength) - at), relative);
        plan.headerAt = at;
        plan.replace = true;
        return plan;
    }
    plan.frames = std::uint32_t(last - first);
    const bool variable =
        map->vbr.kind == VbrKind::xing || map->vbr.kind == VbrKind::vbri || !map->constantBitrate;
    if (!variable || first == last) return plan;
    std::uint8_t head[4];
    std::uint32_t length = 0;
    if (!freshHead(source.data() + offsets[first], head, length)) return plan;
    std::vector<std::uint64_t> relative;
    for (std::size_t i = first; i < last; ++i)
        relative.push_back(length + offsets[i] - offsets[first]);
    plan.header = xingFrame(head, length, false, plan.frames,
                            std::uint32_t(length + audioEnd - offsets[first]), relative);
    plan.headerAt = offsets[first];
    plan.replace = false;
    return plan;
}

}  // namespace ywf::mp3
