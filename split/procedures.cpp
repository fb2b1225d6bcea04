#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/audio/mp3_segment.hpp"
#include "split/split.hpp"

namespace ywf {

std::string outputPathFor(const ToolState& state, const std::string& prefix) {
    return state.outputFolder + prefix + state.sourceName;
}

WriteOutcome splitEqualParts(ToolState& state, FileService& files) {
    WorkSlots& slots = state.workSlots;
    const ByteView bytes = state.sourceBytes.view();
    const std::int64_t length = bytesLength(bytes);
    const std::int32_t count = slots[Slot::splitCount];
    for (std::int32_t i = 1; i <= count; ++i) {
        slots[Slot::partIndex] = i;
        const std::string path = outputPathFor(state, decimalText(slots[Slot::partIndex]));
        const std::int64_t size = slots[Slot::partSize];
        const std::int64_t index = slots[Slot::partIndex];
        const bool last = slots[Slot::partIndex] == slots[Slot::splitCount];
        const ByteView part = last ? bytesTail(bytes, length - size * (index - 1))
                                   : bytesMiddle(bytes, (index - 1) * size + 1, size);
        if (!files.writeWholeFile(path, part)) return path;
        if (last) break;
    }
    return std::nullopt;
}

WriteOutcome splitTextInTwo(ToolState& state, FileService& files) {
    const std::string_view text = bytesToTextView(state.sourceBytes.view());
    const std::string_view head = textHead(text, state.workSlots[Slot::splitCount]);
    const std::string_view tail = textTail(text, textLength(text) - textLength(head));
    const std::string first = outputPathFor(state, "1");
    if (!files.writeWholeFile(first, textToBytes(head))) return first;
    const std::string second = outputPathFor(state, "2");
    if (!files.writeWholeFile(second, textToBytes(tail))) return second;
    return std::nullopt;
}

namespace {

// Storage for a segment and its new header, or nothing when the memory cannot be had (the
// segment is then written without the header).
ByteArray copyWithRoom(std::size_t size) {
    try {
        return ByteArray::uninitialised(size);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace

WriteOutcome cutMp3Segment(ToolState& state, FileService& files, Clock& clock) {
    const WorkSlots& slots = state.workSlots;
    const std::string path = outputPathFor(state, decimalText(clock.currentSecond()));
    // The marks are byte offsets counted from 0: the segment is [markStart, min(markEnd, L)),
    // with its MP3 header frame made to describe it.
    const auto start = std::uint64_t(std::max<std::int32_t>(slots[Slot::markStart], 0));
    const auto end = std::uint64_t(std::max<std::int32_t>(slots[Slot::markEnd], 0));
    const mp3::SegmentPlan plan =
        mp3::planSegment(state.sourceBytes.view(), state.frames(), start, end);
    std::uint8_t* const data = state.sourceBytes.data();
    const std::size_t length = plan.header.size();

    // The output is written from the loaded bytes in place where it can be: the header is
    // written over them (moving a tag in front of it back to make room) and the bytes it
    // covered are put back if the write fails.
    std::size_t from = std::size_t(plan.start);
    std::vector<std::uint8_t> saved;
    if (!plan.header.empty()) {
        const std::size_t at = std::size_t(plan.headerAt);
        if (plan.replace) {
            saved.assign(data + at, data + at + length);
            std::memcpy(data + at, plan.header.data(), length);
        } else if (from >= length) {
            saved.assign(data + from - length, data + at);
            std::memmove(data + from - length, data + from, at - from);
            std::memcpy(data + at - length, plan.header.data(), length);
            from -= length;
        } else if (ByteArray copy = copyWithRoom(std::size_t(plan.end) - from + length);
                   !copy.empty()) {
            // No room in front (the segment starts near the file's start): a copy.
            std::uint8_t* out = copy.data();
            std::memcpy(out, data + from, at - from);
            std::memcpy(out + (at - from), plan.header.data(), length);
            std::memcpy(out + (at - from) + length, data + at, std::size_t(plan.end) - at);
            if (!files.writeWholeFile(path, copy.view())) return path;
            state.sourceBytes = std::move(copy);
            state.sourceFrames.reset();
            return std::nullopt;
        }
        // Otherwise the segment goes out as it is.
    }
    const std::size_t count = std::size_t(plan.end) - from;
    if (!files.writeWholeFile(path, ByteView(data + from, count))) {
        if (!saved.empty()) {
            const std::size_t back = plan.replace ? std::size_t(plan.headerAt) : from;
            std::memcpy(data + back, saved.data(), saved.size());
        }
        return path;
    }
    state.sourceBytes.keepRange(from, count);
    state.sourceFrames.reset();
    return std::nullopt;
}

}  // namespace ywf
