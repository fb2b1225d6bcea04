// The cut command over any input the user can give it: the mode, the equal-parts box,
// the marks, the clock second, the text of the number box and the loaded bytes, with a
// write that may fail at any part. Whatever the input, a success has written exactly the
// source's bytes in its parts (an MP3 cut with the header frame that describes it), and
// anything else has written nothing.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "app/mode_switch.hpp"
#include "core/texts.hpp"
#include "intake/intake.hpp"
#include "platform/audio/mp3_scan.hpp"
#include "split/split.hpp"
#include "support/fakes.hpp"

namespace {

using namespace ywf;

// Files kept in memory. A batch holds at most kMaxParts parts: a larger count fails, as
// a full folder would.
class MemoryFiles final : public FileService {
  public:
    static constexpr std::size_t kMaxParts = 2048;
    std::map<std::string, std::string> files;
    std::size_t failAt = 0;  // the n-th add fails (1-based); 0: none
    std::string source;

    ReadResult readWholeFile(const std::string&) override {
        ReadResult r;
        r.bytes = ByteArray::fromText(source);
        return r;
    }
    bool exists(const std::string& path) override { return files.count(path) != 0; }
    std::unique_ptr<WriteBatch> beginWrites() override { return std::make_unique<Batch>(*this); }

  private:
    class Batch final : public WriteBatch {
      public:
        explicit Batch(MemoryFiles& owner) : owner_(owner) {}
        WriteResult add(const std::string& path, ByteView bytes, WorkProgress& progress) override {
            if (progress.cancelled()) return WriteResult::cancelled;
            if (pending_.size() >= kMaxParts || ++adds_ == owner_.failAt)
                return WriteResult::failed;
            pending_[path].assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            progress.addBytes(bytes.size());
            return WriteResult::written;
        }
        WriteResult commit(WorkProgress&) override {
            for (auto& [path, content] : pending_) owner_.files[path] = std::move(content);
            return WriteResult::written;
        }
        std::string failedTarget() const override { return {}; }

      private:
        MemoryFiles& owner_;
        std::map<std::string, std::string> pending_;
        std::size_t adds_ = 0;
    };
};

// Whether `out` is what an MP3 cut writes from `source`: its bytes [s, e) for some s < e,
// or those bytes with one Xing/Info frame put in front of one of their frames or written
// over a frame of the same length (the header frame that describes the cut).
bool isCutOf(const std::string& out, const std::string& source) {
    if (out.empty()) return false;
    if (source.find(out) != std::string::npos) return true;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(out.data());
    for (const char* tag : {"Xing", "Info"}) {
        for (std::size_t t = out.find(tag); t != std::string::npos; t = out.find(tag, t + 1)) {
            for (std::size_t k = t >= 64 ? t - 64 : 0; k + 4 <= t; ++k) {
                const auto header = mp3::parseHeader(ByteView(bytes + k, 4));
                if (!header || t != k + 4 + header->sideInfoSize ||
                    k + header->frameLength > out.size()) {
                    continue;
                }
                const std::string before = out.substr(0, k);
                const std::string after = out.substr(k + header->frameLength);
                if (source.find(before + after) != std::string::npos) return true;
                for (std::size_t s = 0; s + out.size() <= source.size(); ++s) {
                    if (source.compare(s, k, before) == 0 &&
                        source.compare(s + k + header->frameLength, after.size(), after) == 0) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

std::int32_t int32At(const std::uint8_t* p) {
    std::int32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return 0;
    const std::uint8_t flags = data[0];
    const std::int32_t markStart = int32At(data + 1);
    const std::int32_t markEnd = int32At(data + 5);
    const std::size_t entryLength = std::min<std::size_t>(data[10], size - 12);
    const std::string entry(reinterpret_cast<const char*>(data + 12), entryLength);

    MemoryFiles files;
    files.failAt = data[11] & 0x0F;
    files.source.assign(reinterpret_cast<const char*>(data + 12 + entryLength),
                        size - 12 - entryLength);
    const bool txt = flags & 1, ticked = flags & 2;
    test::FakeWindow window;
    test::FakeOpenDialog openDialog;
    test::FakeFolderDialog folderDialog;
    test::FakeMessages messages;
    test::FakeClock clock;
    RandomGenerator random;
    test::FakeLink link;
    test::FakePlayer player;
    test::FakeHotkeys hotkeys;
    test::FakeProgress progress;
    Platform platform{files,  openDialog, folderDialog, messages, clock,
                      random, link,       player,       hotkeys,  progress};
    ToolState state;
    Tool tool{state, window, platform};

    clock.second = data[9] % 60;
    const std::string name = txt ? "a.txt" : "a.mp3";
    if (flags & 4) files.files["/out/" + std::to_string(clock.second) + name] = "earlier";
    messages.answers.push_back(flags & 8);
    const auto before = files.files;

    if (txt) selectTxtMode(tool);
    if (ticked) {
        window.checked[Control::equalPartsBox] = true;
        toggleEqualParts(tool);
    }
    openDialog.answers.push_back("/in/" + name);
    openSourceFile(tool);
    if (!state.sourceLoaded()) std::abort();
    state.workSlots[Slot::markStart] = markStart;
    state.workSlots[Slot::markEnd] = markEnd;
    window.edit = entry;
    folderDialog.answers.push_back((flags & 16) ? "" : "/out");
    cutCommand(tool);

    const bool success = !messages.shown.empty() && messages.shown.back().text == texts::success;
    if (!success) {
        if (files.files != before || !state.sourceLoaded()) std::abort();
        return 0;
    }
    if (state.sourceLoaded()) std::abort();
    auto written = files.files;
    const std::int32_t count = state.workSlots[Slot::splitCount];
    if (flags & 4) {
        // The earlier file is replaced only by an output of the same name: a part of a
        // split, or an MP3 cut the user allowed to replace it.
        const std::int32_t second = clock.second;
        const bool isOutput = ticked ? second >= 1 && second <= count
                              : txt  ? second == 1 || second == 2
                                     : true;
        if (!ticked && !txt && !(flags & 8)) std::abort();
        if (!isOutput) {
            const auto earlier = written.find("/out/" + std::to_string(second) + name);
            if (earlier->second != "earlier") std::abort();
            written.erase(earlier);
        }
    }
    std::string joined;
    if (ticked) {
        if (written.size() != std::size_t(count)) std::abort();
        for (std::int32_t i = 1; i <= count; ++i)
            joined += written.at("/out/" + std::to_string(i) + name);
        if (joined != files.source) std::abort();
    } else if (txt) {
        if (written.size() != 2) std::abort();
        joined = written.at("/out/1" + name) + written.at("/out/2" + name);
        if (joined != std::string(bytesToTextView(ByteArray::fromText(files.source).view())))
            std::abort();
    } else {
        if (written.size() != 1 || !isCutOf(written.begin()->second, files.source)) std::abort();
    }
    return 0;
}
