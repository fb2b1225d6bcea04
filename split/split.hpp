#pragma once

// Cutting and splitting: the cut command of 按钮2 and the three procedures that write the
// tool's output files. Each procedure writes slices of the loaded bytes directly, without
// copying them, and writes all of its outputs or none: every file goes to a hidden
// temporary first, and only when all are written are they put in place under their names.

#include <cstdint>
#include <functional>
#include <string>

#include "app/tool.hpp"

namespace ywf {

void cutCommand(Tool& tool);  // click of Control::cutButton (按钮2)

struct WriteOutcome {
    WriteResult result = WriteResult::written;
    std::string failedPath;  // when failed: the output that could not be written
    bool ok() const { return result == WriteResult::written; }
};

// One output file: its path and its bytes (a view into the loaded bytes).
struct Output {
    std::string path;
    ByteView bytes;
};
// Makes the i-th output (0-based) on demand, so that a million parts cost no memory up
// front. Called on the thread that writes.
using OutputAt = std::function<Output(std::int64_t index)>;

// Writes outputs all or nothing on the calling thread: `count` outputs of `bytes` bytes in
// all, reported to `progress`, stopping when it is cancelled.
WriteOutcome writeAllOrNothing(FileService& files, std::int64_t count, std::uint64_t bytes,
                               const OutputAt& at, WorkProgress& progress);

// Where the procedures write. With a progress service the writing runs off the GUI thread
// while the GUI thread waits (the cut command); without one it runs on the calling thread.
class OutputWriter {
  public:
    explicit OutputWriter(FileService& files, ProgressService* progressUi = nullptr)
        : files_(files), progressUi_(progressUi) {}
    WriteOutcome write(std::int64_t count, std::uint64_t bytes, const OutputAt& at);
    WorkProgress& progress() { return progress_; }
    FileService& files() { return files_; }

  private:
    FileService& files_;
    ProgressService* progressUi_;
    WorkProgress progress_;
};

// outputFolder, then the prefix, then sourceName, joined with nothing between them.
std::string outputPathFor(const ToolState& state, const std::string& prefix);

// splitCount parts of partSize bytes; the last part takes the remainder. partIndex holds
// the number of the last part written (or attempted) afterwards.
WriteOutcome splitEqualParts(ToolState& state, OutputWriter& writer);
// The source text (the bytes before the first zero byte) in two at splitCount bytes.
WriteOutcome splitTextInTwo(ToolState& state, OutputWriter& writer);

// What an MP3 cut writes: the bytes between the marks, under the current clock second.
struct Mp3Cut {
    std::string path;
    ByteView segment;  // a view into the loaded bytes
};
Mp3Cut planMp3Cut(ToolState& state, Clock& clock);
// Writes the planned cut. The loaded bytes are replaced by the segment only once it has
// been written, so a failed write leaves the loaded file whole for a retry.
WriteOutcome cutMp3Segment(ToolState& state, const Mp3Cut& cut, OutputWriter& writer);

}  // namespace ywf
