// Measures the tool's splitting against the system's own tools on the same machine, in
// the same run:
//   - equal parts of a file on disk (read whole, then splitEqualParts) into 10 and into
//     10,000 parts, against `split -n N` followed by `sync`, with the tool's peak memory;
//   - the MP3 cut of the middle 20 minutes of a 60-minute MP3, against
//     `ffmpeg -ss 1200 -t 1200 -c copy` of the same span followed by `sync`.
// Both sides start from a warm page cache and an empty output folder.
//
//   split_bench [folder] [MiB] [rounds]      (default: $TMPDIR or /tmp, 1024 MiB, 3)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/mp3_scan.hpp"
#include "platform/posix/clock.hpp"
#include "platform/posix/files.hpp"
#include "split/split.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double seconds(const std::function<void()>& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long statusKiB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
    }
    return -1;
}

// Resets the peak resident size so that VmHWM covers only what follows.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Empties the folder and lets the disk settle, so that one measurement does not pay for
// the write-back or the freeing of blocks left behind by the one before.
void clearFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    ::sync();
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(5);
    }
}

// Runs `a` and `b` `rounds` times each, alternating which goes first, and returns their
// median times.
std::pair<double, double> alternate(int rounds, const std::function<void()>& prepare,
                                    const std::function<void()>& a,
                                    const std::function<void()>& b) {
    std::vector<double> ta, tb;
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 2; ++k) {
            const bool firstA = (r % 2 == 0) == (k == 0);
            prepare();
            (firstA ? ta : tb).push_back(seconds(firstA ? a : b));
        }
    }
    return {median(ta), median(tb)};
}

// A file of `size` pseudo-random bytes, written in pieces (no file-sized buffer here).
void makeSource(const fs::path& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> piece(1 << 20);
    std::uint64_t x = 88172645463325252ull;
    for (std::size_t done = 0; done < size; done += piece.size()) {
        for (char& c : piece) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            c = static_cast<char>(x);
        }
        out.write(piece.data(), static_cast<std::streamsize>(std::min(piece.size(), size - done)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    // A folder of this run's own: another run on the machine must not share it.
    const fs::path base = fs::path(argc > 1 ? argv[1] : (tmp ? tmp : "/tmp")) /
                          ("ywf-split-bench-" + std::to_string(::getpid()));
    const std::size_t mib = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1024;
    const int rounds = argc > 3 ? static_cast<int>(std::strtol(argv[3], nullptr, 10)) : 3;
    const std::size_t size = mib << 20;
    const fs::path out = base / "out";
    clearFolder(out);
    const fs::path source = base / "source.bin";
    makeSource(source, size);
    std::printf("source: %zu MiB on disk in %s, %d rounds, medians\n", mib, base.c_str(), rounds);
    std::fflush(stdout);

    ywf::PosixFileService files;
    for (const int parts : {10, 10000}) {
        long peakKiB = 0;
        std::vector<double> reads;
        const std::string command = "split -a 5 -n " + std::to_string(parts) + " '" +
                                    source.string() + "' '" + (out / "part.").string() +
                                    "' && sync";
        const auto [tool, coreutils] = alternate(
            rounds, [&] { clearFolder(out); },
            [&] {
                resetPeak();
                ywf::ToolState s;
                ywf::ReadResult read;
                reads.push_back(seconds([&] { read = files.readWholeFile(source.string()); }));
                if (!read.ok()) std::exit(4);
                s.sourceBytes = std::move(read.bytes);
                s.outputFolder = out.string() + "/";
                s.sourceName = "source.bin";
                s.workSlots[ywf::Slot::splitCount] = parts;
                s.workSlots[ywf::Slot::partSize] =
                    static_cast<std::int32_t>(s.sourceBytes.size() / std::size_t(parts));
                ywf::OutputWriter writer(files);
                if (!ywf::splitEqualParts(s, writer).ok()) std::exit(3);
                peakKiB = std::max(peakKiB, statusKiB("VmHWM:"));
            },
            [&] { run(command); });
        const double total = double(size) / double(1 << 20);
        // The read alone swings most on a virtual machine, where fresh memory is slow to
        // touch the first time; the writing is what the split procedures do.
        const double read = median(reads);
        std::printf(
            "read + equal parts x%d: %.2f s (read %.2f s, split %.2f s), %.0f MiB/s | split -n %d "
            "+ sync: %.2f s, %.0f MiB/s | ratio %.2f whole, %.2f without the read | peak %ld MiB "
            "(file + %ld MiB)\n",
            parts, tool, read, tool - read, total / tool, parts, coreutils, total / coreutils,
            coreutils / tool, coreutils / (tool - read), peakKiB >> 10,
            (peakKiB >> 10) - long(mib));
        std::fflush(stdout);
    }
    fs::remove(source);

    // A 60-minute MP3: the committed sample, repeated.
    const fs::path sample = fs::path(YWF_SAMPLES_DIR) / "counting_1_to_100.mp3";
    ywf::ReadResult one = files.readWholeFile(sample.string());
    if (!one.ok()) std::exit(6);
    const auto info = ywf::mp3::scan(ywf::mp3::MemorySource(one.bytes.view()));
    if (!info) std::exit(6);
    const double sampleSeconds =
        double(info->totalFrames) * info->first.samplesPerFrame / info->first.sampleRate;
    const int copies = static_cast<int>(std::ceil(3600.0 / sampleSeconds));
    const fs::path longMp3 = base / "long.mp3";
    {
        std::ofstream joined(longMp3, std::ios::binary);
        for (int i = 0; i < copies; ++i)
            joined.write(reinterpret_cast<const char*>(one.bytes.data()),
                         static_cast<std::streamsize>(one.bytes.size()));
    }
    const double minutes = copies * sampleSeconds / 60;
    if (std::system("command -v ffmpeg >/dev/null") != 0) {
        std::printf("MP3 cut: ffmpeg is not installed (tools/deps.sh --bench), skipped\n");
        fs::remove_all(base);
        return 0;
    }
    // The middle third, by bytes for the tool (the marks are byte offsets) and by time for
    // ffmpeg: the same span of a constant-bitrate file.
    ywf::SystemClock clock;
    const double start = minutes * 60 / 3, span = minutes * 60 / 3;
    char ffmpeg[1024];
    std::snprintf(ffmpeg, sizeof ffmpeg,
                  "ffmpeg -v error -y -ss %.3f -t %.3f -i '%s' -c copy '%s' && sync", start, span,
                  longMp3.c_str(), (out / "ffmpeg.mp3").c_str());
    const auto [cut, reference] = alternate(
        rounds, [&] { clearFolder(out); },
        [&] {
            ywf::ToolState s;
            ywf::ReadResult read = files.readWholeFile(longMp3.string());
            if (!read.ok()) std::exit(4);
            s.sourceBytes = std::move(read.bytes);
            s.outputFolder = out.string() + "/";
            s.sourceName = "long.mp3";
            const auto length = static_cast<std::int64_t>(s.sourceBytes.size());
            s.workSlots[ywf::Slot::markStart] = static_cast<std::int32_t>(length / 3);
            s.workSlots[ywf::Slot::markEnd] = static_cast<std::int32_t>(length * 2 / 3);
            ywf::OutputWriter writer(files);
            if (!ywf::cutMp3Segment(s, ywf::planMp3Cut(s, clock), writer).ok()) std::exit(3);
        },
        [&] { run(ffmpeg); });
    std::printf(
        "read + MP3 cut of %.0f min out of %.0f min (%.0f MiB): %.3f s | ffmpeg -c copy + "
        "sync: %.3f s | ratio %.2f\n",
        span / 60, minutes, double(fs::file_size(longMp3)) / double(1 << 20), cut, reference,
        reference / cut);
    fs::remove_all(base);
    return 0;
}
