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

WriteOutcome cutMp3Segment(ToolState& state, FileService& files, Clock& clock) {
    const WorkSlots& slots = state.workSlots;
    const ByteView bytes = state.sourceBytes.view();
    const std::int64_t start = slots[Slot::markStart];
    const std::int64_t count = std::int64_t(slots[Slot::markEnd]) - slots[Slot::markStart];
    const ByteView segment = bytesMiddle(bytes, start, count);
    const std::string path = outputPathFor(state, decimalText(clock.currentSecond()));
    if (!files.writeWholeFile(path, segment)) return path;
    state.sourceBytes.keepRange(static_cast<std::size_t>(segment.data() - bytes.data()),
                                segment.size());
    return std::nullopt;
}

}  // namespace ywf
