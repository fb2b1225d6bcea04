#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/texts.hpp"
#include "platform/audio/mp3_segment.hpp"
#include "split/split.hpp"

namespace ywf {

WriteOutcome writeAllOrNothing(FileService& files, std::int64_t count, std::uint64_t bytes,
                               const OutputAt& at, WorkProgress& progress) {
    progress.begin(count, bytes);
    const std::unique_ptr<WriteBatch> batch = files.beginWrites();
    for (std::int64_t i = 0; i < count; ++i) {
        progress.startPart(i + 1);
        Output output = at(i);
        const WriteResult r = batch->add(output.path, output.bytes, progress);
        if (r != WriteResult::written) return {r, r == WriteResult::failed ? output.path : ""};
    }
    const WriteResult r = batch->commit(progress);
    return {r, r == WriteResult::failed ? batch->failedTarget() : ""};
}

WriteOutcome OutputWriter::write(std::int64_t count, std::uint64_t bytes, const OutputAt& at) {
    WriteOutcome outcome;
    auto work = [&] { outcome = writeAllOrNothing(files_, count, bytes, at, progress_); };
    if (progressUi_ != nullptr) {
        progressUi_->runWithProgress(texts::progressTitle, progress_, work);
    } else {
        work();
    }
    return outcome;
}

std::string outputPathFor(const ToolState& state, const std::string& prefix) {
    return state.outputFolder + prefix + state.sourceName;
}

WriteOutcome splitEqualParts(ToolState& state, OutputWriter& writer) {
    WorkSlots& slots = state.workSlots;
    const ByteView bytes = state.sourceBytes.view();
    const std::int64_t length = bytesLength(bytes);
    const std::int32_t count = slots[Slot::splitCount];
    if (count <= 0) return {};
    const std::int64_t size = slots[Slot::partSize];
    // The parts are made on the writing thread from copies, never from the tool state,
    // which stays the GUI thread's.
    const std::string folder = state.outputFolder, name = state.sourceName;
    std::int64_t attempted = 0;
    const WriteOutcome outcome =
        writer.write(count, static_cast<std::uint64_t>(length), [&](std::int64_t i) {
            const std::int64_t index = i + 1;
            attempted = index;
            const bool last = index == count;
            const ByteView part = last ? bytesTail(bytes, length - size * (index - 1))
                                       : bytesMiddle(bytes, (index - 1) * size + 1, size);
            return Output{folder + decimalText(index) + name, part};
        });
    slots[Slot::partIndex] = static_cast<std::int32_t>(outcome.ok() ? count : attempted);
    return outcome;
}

WriteOutcome splitTextInTwo(ToolState& state, OutputWriter& writer) {
    const std::string_view text = bytesToTextView(state.sourceBytes.view());
    const std::string_view head = textHead(text, state.workSlots[Slot::splitCount]);
    const std::string_view tail = textTail(text, textLength(text) - textLength(head));
    const Output outputs[2] = {{outputPathFor(state, "1"), textToBytes(head)},
                               {outputPathFor(state, "2"), textToBytes(tail)}};
    return writer.write(2, text.size(), [&](std::int64_t i) { return outputs[i]; });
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

// The marks are byte offsets counted from 0: the segment is [markStart, min(markEnd, L)),
// with its MP3 header frame made to describe it.
mp3::SegmentPlan planOf(ToolState& state) {
    const WorkSlots& slots = state.workSlots;
    const auto start = std::uint64_t(std::max<std::int32_t>(slots[Slot::markStart], 0));
    const auto end = std::uint64_t(std::max<std::int32_t>(slots[Slot::markEnd], 0));
    return mp3::planSegment(state.sourceBytes.view(), state.frames(), start, end);
}

}  // namespace

Mp3Cut planMp3Cut(ToolState& state, Clock& clock) {
    const mp3::SegmentPlan plan = planOf(state);
    const ByteView bytes = state.sourceBytes.view();
    const ByteView segment =
        plan.end > plan.start
            ? bytes.subspan(std::size_t(plan.start), std::size_t(plan.end - plan.start))
            : ByteView{};
    return {outputPathFor(state, decimalText(clock.currentSecond())), segment};
}

WriteOutcome cutMp3Segment(ToolState& state, const Mp3Cut& cut, OutputWriter& writer) {
    const std::string& path = cut.path;
    const mp3::SegmentPlan plan = planOf(state);
    std::uint8_t* const data = state.sourceBytes.data();
    const std::size_t length = plan.header.size();
    auto writeOne = [&](ByteView bytes) {
        return writer.write(1, bytes.size(), [&](std::int64_t) { return Output{path, bytes}; });
    };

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
            const WriteOutcome outcome = writeOne(copy.view());
            if (!outcome.ok()) return outcome;
            state.sourceBytes = std::move(copy);
            state.sourceFrames.reset();
            return outcome;
        }
        // Otherwise the segment goes out as it is.
    }
    const std::size_t count = std::size_t(plan.end) - from;
    const WriteOutcome outcome = writeOne(ByteView(data + from, count));
    if (!outcome.ok()) {
        if (!saved.empty()) {
            const std::size_t back = plan.replace ? std::size_t(plan.headerAt) : from;
            std::memcpy(data + back, saved.data(), saved.size());
        }
        return outcome;
    }
    state.sourceBytes.keepRange(from, count);
    state.sourceFrames.reset();
    return outcome;
}

}  // namespace ywf
