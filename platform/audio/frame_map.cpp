#include "platform/audio/frame_map.hpp"

#include <algorithm>
#include <cstring>

namespace ywf::mp3 {
namespace {

// Reads the source in blocks of a mebibyte and serves small views of it.
class BlockReader {
  public:
    explicit BlockReader(const ByteSource& source) : source_(source) {}

    // Up to `length` bytes from `offset`; fewer only at the end of the source.
    ByteView at(std::uint64_t offset, std::size_t length) {
        if (offset < base_ || offset + length > base_ + block_.size()) {
            if (offset >= source_.size()) return {};
            base_ = offset;
            const auto want = std::size_t(
                std::min<std::uint64_t>(std::max(length, kBlock), source_.size() - offset));
            block_.resize(want);
            block_.resize(source_.read(offset, block_));
        }
        const std::size_t from = std::size_t(offset - base_);
        return ByteView(block_).subspan(from, std::min(length, block_.size() - from));
    }

  private:
    static constexpr std::size_t kBlock = 1024 * 1024;
    const ByteSource& source_;
    std::vector<std::uint8_t> block_;
    std::uint64_t base_ = 0;
};

std::uint32_t littleEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// Where the audio stops: before an ID3v1 tag and an APE tag at the end, when present.
std::uint64_t audioLimit(BlockReader& reader, std::uint64_t size) {
    std::uint64_t limit = size;
    if (limit >= 128) {
        const ByteView tag = reader.at(limit - 128, 3);
        if (tag.size() == 3 && std::memcmp(tag.data(), "TAG", 3) == 0) limit -= 128;
    }
    if (limit >= 32) {
        const ByteView footer = reader.at(limit - 32, 32);
        if (footer.size() == 32 && std::memcmp(footer.data(), "APETAGEX", 8) == 0) {
            // The size counts the items and the footer; a header of 32 more bytes may lead.
            std::uint64_t tag = littleEndian32(footer.data() + 12);
            if (footer[23] & 0x80) tag += 32;
            if (tag >= 32 && tag <= limit) limit -= tag;
        }
    }
    return limit;
}

// The first frame of the stream at or after `from` (below `limit`), confirmed by the
// frame after it or by ending exactly at `limit`.
std::optional<std::uint64_t> resyncIn(BlockReader& reader, const FrameHeader& like,
                                      std::uint64_t from, std::uint64_t limit) {
    const std::uint64_t last = std::min(limit, from + kMaxJunkBytes);
    for (std::uint64_t at = from; at + 4 <= last; ++at) {
        const ByteView here = reader.at(at, 4);
        if (here.size() < 4 || here[0] != 0xFF) continue;
        const auto header = parseHeader(here);
        if (!header || !sameStream(like, *header)) continue;
        const std::uint64_t next = at + header->frameLength;
        if (next == limit) return at;
        if (next + 4 > limit) continue;
        const auto after = parseHeader(reader.at(next, 4));
        if (after && sameStream(like, *after)) return at;
    }
    return std::nullopt;
}

}  // namespace

std::uint64_t FrameMap::frameAt(std::int32_t percent) const {
    const auto p = std::uint64_t(std::clamp(percent, 0, 100));
    return scaleDown(frames(), p, 100);
}

std::uint64_t FrameMap::offsetOf(std::uint64_t n) const {
    return n < offsets.size() ? offsets[n] : audioEnd;
}

std::uint64_t FrameMap::startMark(std::int32_t percent) const {
    if (percent <= 0) return 0;
    if (percent >= 100) return fileSize;
    return offsetOf(frameAt(percent));
}

std::uint64_t FrameMap::endMark(std::int32_t percent) const {
    if (percent >= 99) return fileSize;
    return offsetOf(frameAt(std::max(percent, 0) + 1));
}

std::optional<FrameMap> mapFrames(const ByteSource& source) {
    const auto info = scan(source);
    if (!info) return std::nullopt;
    BlockReader reader(source);
    FrameMap map;
    map.fileSize = source.size();
    const std::uint64_t limit = audioLimit(reader, map.fileSize);
    std::uint64_t at = info->firstFrameOffset;
    if (info->vbr.kind != VbrKind::none) {
        map.headerOffset = at;
        map.headerLength = info->first.frameLength;
        map.vbr = info->vbr;
        // A decoder skips a Xing/Info frame but plays a VBRI frame, as silence.
        if (info->vbr.kind != VbrKind::vbri) at += info->first.frameLength;
    }
    std::optional<int> bitrate;
    while (at + 4 <= limit) {
        auto header = parseHeader(reader.at(at, 4));
        if (!header || !sameStream(info->first, *header)) {
            const auto next = resyncIn(reader, info->first, at + 1, limit);
            if (!next) break;
            at = *next;
            continue;
        }
        if (at + header->frameLength > limit) break;  // cut short: no decoder plays it
        if (map.offsets.empty()) map.first = *header;
        if (bitrate && *bitrate != header->bitrateKbps) map.constantBitrate = false;
        bitrate = header->bitrateKbps;
        map.offsets.push_back(at);
        at += header->frameLength;
        map.audioEnd = at;
    }
    if (map.offsets.empty()) return std::nullopt;
    return map;
}

std::uint64_t startMarkByShare(std::uint64_t length, std::int32_t percent) {
    return scaleDown(length, std::uint64_t(std::clamp(percent, 0, 100)), 100);
}

std::uint64_t endMarkByShare(std::uint64_t length, std::int32_t percent) {
    return scaleDown(length, std::uint64_t(std::clamp(percent + 1, 0, 100)), 100);
}

}  // namespace ywf::mp3
