#include <cmath>
#include <limits>

#include "core/path.hpp"
#include "core/texts.hpp"
#include "split/split.hpp"

namespace ywf {
namespace {

// The entry passes when |x| >= 2 (with the 1e-07 tolerance) and its whole part fits the
// 32-bit count: a larger number is refused rather than wrapped into a count of 0 or less.
bool entryIsValid(double x) {
    const double magnitude = std::fabs(x);
    return atLeast(magnitude, 2.0) &&
           std::trunc(magnitude) <= double(std::numeric_limits<std::int32_t>::max());
}

}  // namespace

void cutCommand(Tool& tool) {
    ToolState& state = tool.state;
    WorkSlots& slots = state.workSlots;
    Window& window = tool.window;

    if (!state.sourceLoaded()) {
        showWarning(tool, texts::notLoaded);
        return;
    }
    const bool equalParts = window.isChecked(Control::equalPartsBox);
    const bool txtMode = window.isPlayItemDisabled();
    if (equalParts || txtMode) {
        if (!entryIsValid(textToNumber(window.numberText()))) {
            showWarning(tool, texts::badNumber);
            return;
        }
    }
    slots.store(Slot::splitCount, std::trunc(std::fabs(textToNumber(window.numberText()))));

    if (!equalParts && txtMode) {
        const std::int64_t textBytes = textLength(bytesToTextView(state.sourceBytes.view()));
        if (textBytes < slots[Slot::splitCount]) {
            showWarning(tool, texts::tooLong);
            return;
        }
    }

    state.outputFolder = tool.platform.folderDialog.chooseFolder(texts::folderTitle);
    if (state.outputFolder.empty()) return;
    if (state.outputFolder.back() != kPathSeparator) state.outputFolder += kPathSeparator;

    slots[Slot::nameSeparatorPos] = textFindLast(state.sourcePath, kPathSeparatorText);
    state.sourceName =
        textTail(state.sourcePath, textLength(state.sourcePath) - slots[Slot::nameSeparatorPos]);

    Platform& platform = tool.platform;
    OutputWriter writer(platform.files, &platform.progress);
    WriteOutcome outcome;
    if (window.isChecked(Control::equalPartsBox)) {
        slots[Slot::partSize] = bytesLength(state.sourceBytes.view()) / slots[Slot::splitCount];
        outcome = splitEqualParts(state, writer);
    } else if (window.isPlayItemDisabled()) {
        outcome = splitTextInTwo(state, writer);
    } else {
        const Mp3Cut cut = planMp3Cut(state, platform.clock);
        // An empty cut would only litter the folder and unload the file: the marks are
        // unset, equal, or the end lies before the start.
        if (cut.segment.empty()) {
            showWarning(tool, texts::emptyCut);
            return;
        }
        // The name holds only the clock second, so an earlier cut of the same file can
        // have it: it is replaced only when the user says so.
        if (platform.files.exists(cut.path) &&
            !platform.messages.confirm(texts::replaceLead + cut.path + texts::replaceTail,
                                       texts::replaceTitle, texts::replaceButton,
                                       texts::cancelButton)) {
            return;
        }
        outcome = cutMp3Segment(state, cut, writer);
    }
    // Nothing is reset after a failure or a cancel: nothing was written, the file stays
    // loaded and whole and the marks keep their values, so the user can try again.
    if (outcome.result == WriteResult::cancelled) {
        showWarning(tool, texts::cancelled);
        return;
    }
    if (outcome.result == WriteResult::failed) {
        showWarning(tool, texts::writeFailedLead + outcome.failedPath + texts::writeFailedTail);
        return;
    }

    slots[Slot::markStart] = 0;
    slots[Slot::markEnd] = 0;
    state.clearSource();
    showInformation(tool, texts::success);
}

}  // namespace ywf
