#pragma once

// The platform services the handlers use, each a small interface with a real
// implementation and a fake for tests. All are called on the GUI thread unless a
// comment says otherwise.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/bytes.hpp"
#include "core/feedback.hpp"

namespace ywf {

enum class ReadError {
    none,
    cannotRead,  // missing, no access, or a read error
    tooLarge,    // 2 GiB or more: beyond a byte array's 32-bit length
    noMemory,    // the memory to hold it could not be had
};

struct ReadResult {
    ReadError error = ReadError::none;
    ByteArray bytes;  // the whole file when error is none (empty for an empty file)
    bool ok() const { return error == ReadError::none; }
};

// How far long work has come, shared by the thread that does it and the GUI thread that
// shows it; cancel() asks the work to stop. Every member may be called from any thread.
class WorkProgress {
  public:
    struct Snapshot {
        std::int64_t part = 0;   // the part being written, 1-based; 0 before the first
        std::int64_t parts = 0;  // how many parts there are
        std::uint64_t bytesDone = 0, bytes = 0;
        bool cancelled = false;
    };

    void begin(std::int64_t parts, std::uint64_t bytes) {
        parts_.store(parts, std::memory_order_relaxed);
        bytes_.store(bytes, std::memory_order_relaxed);
    }
    void startPart(std::int64_t part) { part_.store(part, std::memory_order_relaxed); }
    void addBytes(std::uint64_t bytes) { bytesDone_.fetch_add(bytes, std::memory_order_relaxed); }
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    Snapshot snapshot() const {
        return {part_.load(std::memory_order_relaxed), parts_.load(std::memory_order_relaxed),
                bytesDone_.load(std::memory_order_relaxed), bytes_.load(std::memory_order_relaxed),
                cancelled()};
    }

  private:
    std::atomic<std::int64_t> part_{0}, parts_{0};
    std::atomic<std::uint64_t> bytesDone_{0}, bytes_{0};
    std::atomic<bool> cancelled_{false};
};

enum class WriteResult { written, failed, cancelled };

// A set of output files written all or nothing. Each add() writes its bytes to a hidden
// temporary file in the target's folder; commit() puts every one in place under its own
// name, or, when any of them cannot be, none. Until commit() has succeeded nothing of an
// existing file changes, and destroying the batch removes whatever it wrote. One thread at
// a time, which need not be the GUI thread.
class WriteBatch {
  public:
    virtual ~WriteBatch() = default;
    // Writes the bytes in bounded pieces, adding each piece to `progress`; stops with
    // `cancelled` once the progress is cancelled. A failed or cancelled add leaves nothing.
    virtual WriteResult add(const std::string& path, ByteView bytes, WorkProgress& progress) = 0;
    // Flushes every added file, then renames each over its target. On a failure or a
    // cancel the targets renamed so far get their old files back (or go, if they were new).
    virtual WriteResult commit(WorkProgress& progress) = 0;
    // After a failed commit: the target that could not be put in place.
    virtual std::string failedTarget() const = 0;
};

class FileService {
  public:
    virtual ~FileService() = default;
    virtual ReadResult readWholeFile(const std::string& path) = 0;
    // True when anything (a file, a folder, a link, even a dangling one) has that name.
    virtual bool exists(const std::string& path) = 0;

    // A service overrides at least one of the two writes; each falls back on the other.
    //
    // The batch: by default one file after another through writeWholeFile at the commit,
    // each whole or not at all, but not the set as a whole.
    // FIXME: the Win32 service still relies on this fallback.
    virtual std::unique_ptr<WriteBatch> beginWrites();
    // Creates or replaces one file atomically; false when it could not be written whole,
    // in which case an existing file of that name keeps its old content. By default a
    // batch of one.
    virtual bool writeWholeFile(const std::string& path, ByteView bytes) {
        WorkProgress progress;
        const std::unique_ptr<WriteBatch> batch = beginWrites();
        return batch->add(path, bytes, progress) == WriteResult::written &&
               batch->commit(progress) == WriteResult::written;
    }
};

// The batch a service without one of its own gets: the parts are kept as views (they
// must outlive the commit) and written at the commit, in order, each by writeWholeFile.
class FileByFileBatch final : public WriteBatch {
  public:
    explicit FileByFileBatch(FileService& files) : files_(files) {}
    WriteResult add(const std::string& path, ByteView bytes, WorkProgress& progress) override {
        if (progress.cancelled()) return WriteResult::cancelled;
        parts_.push_back({path, bytes});
        return WriteResult::written;
    }
    WriteResult commit(WorkProgress& progress) override {
        for (const auto& [path, bytes] : parts_) {
            if (progress.cancelled()) return WriteResult::cancelled;
            if (!files_.writeWholeFile(path, bytes)) {
                failed_ = path;
                return WriteResult::failed;
            }
            progress.addBytes(bytes.size());
        }
        return WriteResult::written;
    }
    std::string failedTarget() const override { return failed_; }

  private:
    FileService& files_;
    std::vector<std::pair<std::string, ByteView>> parts_;
    std::string failed_;
};

inline std::unique_ptr<WriteBatch> FileService::beginWrites() {
    return std::make_unique<FileByFileBatch>(*this);
}

// Runs long work off the GUI thread while the user waits, as in a modal dialog.
class ProgressService {
  public:
    virtual ~ProgressService() = default;
    // GUI thread. Runs `work` on another thread and returns once it has finished. Meanwhile
    // the event loop keeps running (position reports and hotkeys are handled, the window's
    // controls take no input); work still running after about half a second gets a modal
    // dialog titled `title` that shows `progress` and whose cancel button, or Escape,
    // cancels it. `work` must not call into the window or the tool's handlers.
    virtual void runWithProgress(const std::string& title, WorkProgress& progress,
                                 const std::function<void()>& work) = 0;
};

// Runs the work right where it is called, with no dialog: for tests and for a front-end
// that has no progress dialog of its own.
class InlineProgressService final : public ProgressService {
  public:
    void runWithProgress(const std::string&, WorkProgress&,
                         const std::function<void()>& work) override {
        work();
    }
};

// The open-file dialog 通用对话框1. Title, filter and file name are kept between
// openings; the filter has the form "label|pattern".
class OpenFileDialog {
  public:
    virtual ~OpenFileDialog() = default;
    virtual void setTitle(const std::string& title) = 0;
    virtual void setFilter(const std::string& filter) = 0;
    virtual std::string title() const = 0;
    virtual std::string filter() const = 0;
    virtual std::string fileName() const = 0;
    // Shows the modal dialog. True with fileName() set to the chosen full path, or false
    // on cancel with fileName() unchanged.
    virtual bool open() = 0;
};

class FolderDialog {
  public:
    virtual ~FolderDialog() = default;
    // The chosen folder's path (a trailing '/' only for the root), or "" when cancelled.
    virtual std::string chooseFolder(const std::string& title) = 0;
};

enum class MessageKind : int { warning = 48, information = 64 };

class MessageService {
  public:
    virtual ~MessageService() = default;
    // Application-modal, no owner; an empty title shows "信息：". Returns when dismissed.
    virtual void showMessage(const std::string& text, MessageKind kind,
                             const std::string& title) = 0;
    // A question with two buttons, application-modal like a message. True only when the
    // user takes `acceptText`; the cancel button is the default, and Escape or closing the
    // box also cancel.
    virtual bool confirm(const std::string& text, const std::string& title,
                         const std::string& acceptText, const std::string& cancelText) = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    // The second of the current local time, 0 to 59.
    virtual int currentSecond() = 0;
    // Milliseconds since some fixed moment (the system's tick count).
    virtual std::uint32_t tickCount() = 0;
};

class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    // Hands the link to the desktop; the result is deliberately not reported.
    virtual void openLink(const std::string& link) = 0;
};

// The second value of the last report of playMp3Frames: the range was played to its end.
inline constexpr std::int32_t kRangePlayed = 1;

// The MP3 player service and the sound from memory, sharing one audio output.
class Player {
  public:
    virtual ~Player() = default;
    // Discards the current player first, even for an empty path. Reports go to `sink`.
    virtual void playMp3(const std::string& path, std::int32_t startPercent,
                         FeedbackSink& sink) = 0;
    // Plays frames [fromFrame, toFrame) of the file's frame map (toFrame beyond the last
    // frame means to the end). Reports go to `sink` like playMp3's; when it plays out, the
    // last report is (the percent of toFrame, kRangePlayed) and the state becomes 0.
    virtual void playMp3Frames(const std::string& path, std::uint64_t fromFrame,
                               std::uint64_t toFrame, FeedbackSink& sink) = 0;
    // The frame heard now: the start frame plus the frames whose sound the mixer has
    // taken; nullopt when no player is current or its frames are not mapped yet.
    virtual std::optional<std::uint64_t> heardFrame() = 0;
    // 1 playing, -1 paused, 0 otherwise.
    virtual std::int32_t mp3PlayState() = 0;
    virtual void pauseMp3() = 0;
    virtual void resumeMp3() = 0;
    // Discards the current player and silences every cue still sounding.
    virtual void stopPlaying() = 0;
    // Plays a whole RIFF/WAVE file once over the MP3 and returns at once.
    virtual bool playSoundBytes(ByteView wav) = 0;
};

// Speaks a short text at once through the user's screen reader, or the system's speech
// where no screen reader takes it. False when it could not be handed on.
class Announcer {
  public:
    virtual ~Announcer() = default;
    virtual bool announce(const std::string& text) = 0;
};

// System-wide hotkeys. Modifier codes: 1 Ctrl, 2 Shift, 4 Alt, sums for combinations.
// Key codes are those of the capital letters ('W' is 87).
class HotkeyService {
  public:
    virtual ~HotkeyService() = default;
    // 33000 + n for the n-th call of the process, or 0 when the combination is refused.
    // A press posts (identifier, 0) to `target`.
    virtual std::int32_t registerHotkey(FeedbackSink& target, std::int32_t modifierCode,
                                        std::int32_t keyCode) = 0;
    virtual bool unregisterHotkey(std::int32_t identifier) = 0;
};

}  // namespace ywf
