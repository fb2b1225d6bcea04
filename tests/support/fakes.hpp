/*
 * Stands in for the window and every platform service, so the tool's handlers run as plain C++.
 * Each fake records calls in public vectors and maps that tests read, and takes scripted answers
 * from queues that tests fill. FakeFiles passes through to the native file service, wrapping its
 * write batches so a test can make the n-th write fail or cancel. FakeTool wires one of each fake
 * into a Platform and a Tool. Its members are built in declaration order, so the fakes must stay
 * above platform, and platform above tool.
 */
#pragma once

// Fakes of the main window and of every platform service, recording what the handlers
// did, for tests that run as plain C++ without a display.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/tool.hpp"
#ifdef _WIN32
#include "platform/win32/files.hpp"
#else
#include "platform/posix/files.hpp"
#endif

namespace ywf::test {

// The operating system's own file service, for tests that check real bytes.
#ifdef _WIN32
using NativeFileService = Win32FileService;
#else
using NativeFileService = PosixFileService;
#endif

// Keeps every post as a (param1, param2) pair in arrival order, with no locking, so posts must
// come from one thread.
class FakeSink final : public FeedbackSink {
  public:
    void post(std::int32_t p1, std::int32_t p2) override { posts.emplace_back(p1, p2); }
    std::vector<std::pair<std::int32_t, std::int32_t>> posts;
};

class FakeWindow final : public Window {
  public:
    // Starts with every menu item below kMenuItemCount enabled, and each control of the main
    // window description enabled and checked as described; the at() lookups throw for any key
    // outside these.
    FakeWindow() {
        for (int i = 0; i < kMenuItemCount; ++i) menu[MenuItem(i)] = true;
        for (const ControlDescription& c : mainWindowDescription().controls) {
            enabled[c.role] = true;
            checked[c.role] = c.checked;
        }
    }
    // Enabling and checking are logged as text such as "disable menu play"; ticks and the
    // background colour are only stored.
    void setMenuItemEnabled(MenuItem item, bool on) override {
        menu[item] = on;
        log.push_back(std::string(on ? "enable menu " : "disable menu ") + name(item));
    }
    bool isMenuItemEnabled(MenuItem item) const override { return menu.at(item); }
    void setMenuItemChecked(MenuItem item, bool on) override { ticked[item] = on; }
    void setControlEnabled(Control c, bool on) override {
        enabled[c] = on;
        log.push_back(std::string(on ? "enable " : "disable ") + name(c));
    }
    void setChecked(Control c, bool on) override {
        checked[c] = on;
        log.push_back(std::string(on ? "check " : "uncheck ") + name(c));
    }
    bool isChecked(Control c) const override { return checked.at(c); }
    // Returns edit as the test set it, standing in for the typed number.
    std::string numberText() const override { return edit; }
    void setBackgroundColour(std::uint32_t colour) override { background = colour; }
    // Both labels are FakeSinks, so posts to them can be read back from positionSink and
    // hotkeySink.
    FeedbackSink& positionLabel() override { return positionSink; }
    FeedbackSink& hotkeyLabel() override { return hotkeySink; }
    void report(const std::string& text) override { reports.push_back(text); }

    // Five items get fixed short log names, and any other item is logged by the caption that
    // describe gives.
    static const char* name(MenuItem item) {
        switch (item) {
            case MenuItem::play:
                return "play";
            case MenuItem::stop:
                return "stop";
            case MenuItem::pause:
                return "pause";
            case MenuItem::resume:
                return "resume";
            case MenuItem::help:
                return "help";
            default:
                return describe(item).caption;
        }
        return "?";
    }
    // The log names a control by its given object name.
    static const char* name(Control c) { return describe(c).objectName; }

    std::map<MenuItem, bool> menu;
    std::map<MenuItem, bool> ticked;
    std::map<Control, bool> enabled;
    std::map<Control, bool> checked;
    std::string edit;
    std::uint32_t background = kDefaultColour;
    std::vector<std::string> log;
    std::vector<std::string> reports;
    FakeSink positionSink, hotkeySink;
};

// Reads and writes real files (through the real all-or-nothing batches) unless told to
// fail, so split tests check real bytes.
class FakeFiles final : public FileService {
  public:
    // The path is recorded before the error check, so a failing read still shows up in reads.
    ReadResult readWholeFile(const std::string& path) override {
        reads.push_back(path);
        if (readError) {
            ReadResult r;
            r.error = *readError;
            return r;
        }
        return real.readWholeFile(path);
    }
    // Each batch wraps a fresh batch from the native service, so commits and failed targets come
    // from it.
    std::unique_ptr<WriteBatch> beginWrites() override {
        return std::make_unique<Batch>(*this, real.beginWrites());
    }
    bool exists(const std::string& path) override {
        existsAsked.push_back(path);
        return real.exists(path);
    }

    NativeFileService real;
    std::optional<ReadError> readError;
    std::optional<std::size_t> failWritesFrom;  // the n-th write (1-based) and later fail
    std::optional<std::size_t> cancelAtWrite;   // the user cancels as the n-th write begins
    // The fake never clears writes, so counts for failWritesFrom and cancelAtWrite run across
    // batches until a test clears the list.
    std::vector<std::string> reads, writes, existsAsked;

  private:
    class Batch final : public WriteBatch {
      public:
        Batch(FakeFiles& files, std::unique_ptr<WriteBatch> real)
            : files_(files), real_(std::move(real)) {}
        // n counts this add with every earlier one. The cancel comes before the failure check, so
        // one add can both cancel and fail. A failing add returns before the real batch sees it,
        // so that file is never staged.
        WriteResult add(const std::string& path, ByteView bytes, WorkProgress& progress) override {
            files_.writes.push_back(path);
            const std::size_t n = files_.writes.size();
            if (files_.cancelAtWrite && n == *files_.cancelAtWrite) progress.cancel();
            if (files_.failWritesFrom && n >= *files_.failWritesFrom) return WriteResult::failed;
            return real_->add(path, bytes, progress);
        }
        // Commit and failedTarget go straight to the real batch, which knows nothing of adds the
        // fake failed.
        WriteResult commit(WorkProgress& progress) override { return real_->commit(progress); }
        std::string failedTarget() const override { return real_->failedTarget(); }

      private:
        FakeFiles& files_;
        std::unique_ptr<WriteBatch> real_;
    };
};

class FakeOpenDialog final : public OpenFileDialog {
  public:
    void setTitle(const std::string& t) override { title_ = t; }
    void setFilter(const std::string& f) override { filter_ = f; }
    std::string title() const override { return title_; }
    std::string filter() const override { return filter_; }
    std::string fileName() const override { return fileName_; }
    // Each call uses one queued answer; an empty queue or nullopt gives false, and a cancel leaves
    // fileName at the last accepted name.
    bool open() override {
        ++openings;
        if (answers.empty() || !answers.front()) {
            if (!answers.empty()) answers.pop_front();
            return false;
        }
        fileName_ = *answers.front();
        answers.pop_front();
        return true;
    }
    std::deque<std::optional<std::string>> answers;  // nullopt: the user cancels
    int openings = 0;

  private:
    std::string title_, filter_, fileName_;
};

class FakeFolderDialog final : public FolderDialog {
  public:
    // With no answers left, it returns an empty string.
    std::string chooseFolder(const std::string& title) override {
        titles.push_back(title);
        if (answers.empty()) return {};
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<std::string> answers;
    std::vector<std::string> titles;
};

struct Message {
    std::string text;
    MessageKind kind;
    std::string title;
};

class FakeMessages final : public MessageService {
  public:
    // whileShown runs after the message is recorded, so code in it already sees the message in
    // shown.
    void showMessage(const std::string& text, MessageKind kind, const std::string& title) override {
        shown.push_back({text, kind, title});
        if (whileShown) whileShown();
    }
    bool confirm(const std::string& text, const std::string& title, const std::string& acceptText,
                 const std::string& cancelText) override {
        questions.push_back({text, title, acceptText, cancelText});
        // With no answers queued, every confirm is declined.
        const bool answer = answers.empty() ? false : answers.front();
        if (!answers.empty()) answers.pop_front();
        return answer;
    }
    std::vector<Message> shown;
    std::function<void()> whileShown;  // runs "inside" the modal box
    struct Question {
        std::string text, title, acceptText, cancelText;
    };
    std::vector<Question> questions;
    std::deque<bool> answers;  // true: the user accepts; none left: the user cancels
};

// Runs the work right away on the calling thread, as if it ended within the delay.
class FakeProgress final : public ProgressService {
  public:
    // Records the title, runs the work to its end on this thread, then keeps the progress snapshot
    // in last.
    void runWithProgress(const std::string& title, WorkProgress& progress,
                         const std::function<void()>& work) override {
        titles.push_back(title);
        work();
        last = progress.snapshot();
    }
    std::vector<std::string> titles;
    WorkProgress::Snapshot last;
};

class FakeClock final : public Clock {
  public:
    int currentSecond() override { return second; }
    std::uint32_t tickCount() override { return tick; }
    // second starts at 0 and tick at 1000; neither moves unless the test sets it.
    int second = 0;
    std::uint32_t tick = 1000;
};

class FakeLink final : public LinkOpener {
  public:
    void openLink(const std::string& link) override { opened.push_back(link); }
    std::vector<std::string> opened;
};

class FakePlayer final : public Player {
  public:
    // playMp3 records its start but leaves heard alone; only playMp3Frames sets the heard frame,
    // to from.
    void playMp3(const std::string& path, std::int32_t start, FeedbackSink& sink) override {
        calls.push_back("play " + path + " " + std::to_string(start));
        state = path.empty() ? 0 : 1;
        lastSink = &sink;
    }
    void playMp3Frames(const std::string& path, std::uint64_t from, std::uint64_t to,
                       FeedbackSink& sink) override {
        calls.push_back("frames " + path + " " + std::to_string(from) + " " + std::to_string(to));
        state = path.empty() ? 0 : 1;
        heard = from;
        lastSink = &sink;
    }
    // Gives no frame once state is 0, so a stop hides whatever frame was last set.
    std::optional<std::uint64_t> heardFrame() override {
        if (state == 0) return std::nullopt;
        return heard;
    }
    // stateQueries lets a test count how often the handlers poll the state.
    std::int32_t mp3PlayState() override {
        ++stateQueries;
        return state;
    }
    // Pause acts only when state is 1, and resume only when it is -1; both are logged either way.
    void pauseMp3() override {
        calls.push_back("pause");
        if (state == 1) state = -1;
    }
    void resumeMp3() override {
        calls.push_back("resume");
        if (state == -1) state = 1;
    }
    void stopPlaying() override {
        calls.push_back("stop");
        state = 0;
    }
    // Copies the WAV bytes, so a test can inspect them after the view's owner is gone, and always
    // reports success.
    bool playSoundBytes(ByteView wav) override {
        sounds.emplace_back(wav.begin(), wav.end());
        return true;
    }
    // state is 0 after a stop or a play with an empty path, 1 after a play or resume, and -1 after
    // a pause.
    std::int32_t state = 0;
    std::uint64_t heard = 0;  // the frame heard while state is not 0
    int stateQueries = 0;
    FeedbackSink* lastSink = nullptr;
    std::vector<std::string> calls;
    std::vector<std::vector<std::uint8_t>> sounds;
};

class FakeHotkeys final : public HotkeyService {
  public:
    // Every call, refused or not, bumps count, so ids run 33001, 33002 and so on by call, and a
    // refused key leaves a gap. A key is refused by its presence in refusedKeys, whatever bool it
    // maps to, and a refused call returns 0.
    std::int32_t registerHotkey(FeedbackSink& target, std::int32_t modifier,
                                std::int32_t key) override {
        ++count;
        registered.push_back({modifier, key});
        targets.push_back(&target);
        return refusedKeys.count(key) ? 0 : 33000 + count;
    }
    // Records the id and reports success for any id, even one never handed out.
    bool unregisterHotkey(std::int32_t id) override {
        released.push_back(id);
        return true;
    }
    int count = 0;
    std::map<std::int32_t, bool> refusedKeys;
    std::vector<std::pair<std::int32_t, std::int32_t>> registered;
    std::vector<FeedbackSink*> targets;
    std::vector<std::int32_t> released;
};

// A complete tool on fakes.
struct FakeTool {
    ToolState state;
    FakeWindow window;
    FakeFiles files;
    FakeOpenDialog openDialog;
    FakeFolderDialog folderDialog;
    FakeMessages messages;
    FakeClock clock;
    RandomGenerator random;
    FakeLink link;
    FakePlayer player;
    FakeHotkeys hotkeys;
    FakeProgress progress;
    // random is a plain RandomGenerator, the only service here with no recording fake.
    Platform platform{files,  openDialog, folderDialog, messages, clock,
                      random, link,       player,       hotkeys,  progress};
    Tool tool{state, window, platform};
};

}  // namespace ywf::test
