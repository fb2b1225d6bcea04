// A helper for the Windows sound and hotkey tests, run under Wine:
//   sound_helper try             tries Shift+W, R, U, O in this process and prints one
//                                digit each (1 granted, 0 refused), e.g. "W1 R0 U1 O1"
//   sound_helper hold KEYS       shows a window "hotkeys-other" (another program's window
//                                to give the focus to), registers Shift+each key of KEYS
//                                on it ("-" for none), prints "held W1 ..." and runs until
//                                the window is closed
//   sound_helper cues CAPTURE    prints, in order, which cue each sound in a captured WAV
//                                is: "start", "end" or "other"
//   sound_helper cut SOURCE OUT  checks that OUT is frames [k, k + n) of SOURCE's frame
//                                map, byte for byte, and decodes to n frames; prints
//                                "frames k n T" (exit 0) or the fault (exit 1)

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audition/audition.hpp"
#include "platform/audio/frame_map.hpp"
#include "platform/audio/wav.hpp"
#include "platform/win32/acm_decoder.hpp"

namespace {

using namespace ywf;

std::vector<std::uint8_t> readBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr const char kKeys[] = "WRUO";

int tryKeys() {
    std::string line;
    for (int i = 0; i < 4; ++i) {
        const bool granted = ::RegisterHotKey(nullptr, 100 + i, MOD_SHIFT, UINT(kKeys[i])) != 0;
        if (granted) ::UnregisterHotKey(nullptr, 100 + i);
        line += std::string(i ? " " : "") + kKeys[i] + (granted ? "1" : "0");
    }
    std::printf("%s\n", line.c_str());
    return 0;
}

LRESULT CALLBACK holderProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    if (message == WM_HOTKEY) {
        std::printf("hotkey %d\n", int(wParam));
        std::fflush(stdout);
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

int hold(const std::string& keys) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = holderProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ywf-hotkeys-other";
    windowClass.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    ::RegisterClassW(&windowClass);
    HWND window = ::CreateWindowW(L"ywf-hotkeys-other", L"hotkeys-other", WS_OVERLAPPEDWINDOW, 40,
                                  40, 300, 120, nullptr, nullptr, windowClass.hInstance, nullptr);
    ::ShowWindow(window, SW_SHOW);
    std::string line = "held";
    for (const char key : keys) {
        if (key == '-') continue;
        const bool granted = ::RegisterHotKey(window, key, MOD_SHIFT, UINT(key)) != 0;
        line += std::string(" ") + key + (granted ? "1" : "0");
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}

// A mono signal at 22,050 Hz from a capture of any rate and channel count.
std::vector<float> toCueRate(const WavSound& sound) {
    const std::size_t frames = sound.samples.size() / std::size_t(sound.channels);
    std::vector<float> mono(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < sound.channels; ++c) sum += sound.samples[i * sound.channels + c];
        mono[i] = sum / float(sound.channels);
    }
    const double step = double(sound.rate) / 22050.0;
    std::vector<float> out;
    for (double t = 0; t + 1 < double(frames); t += step) {
        const auto i = std::size_t(t);
        const double f = t - double(i);
        out.push_back(float(mono[i] * (1 - f) + mono[i + 1] * f));
    }
    return out;
}

// How well `cue` matches `signal` where it is expected to start (`around`): each of three
// 0.3 s windows of the cue is looked for near its place on its own, so that a short gap
// in the capture (Wine's output may drop a little) spoils one window at most; the best
// window counts. 1 is a perfect match.
double match(const std::vector<float>& signal, const std::vector<float>& cue, long around,
             long cueStart) {
    constexpr long kWindow = 22050 * 3 / 10;
    double best = 0;
    for (long w = 0; w < 3; ++w) {
        const long from = cueStart + w * kWindow;
        if (from + kWindow > long(cue.size())) break;
        double cueEnergy = 0;
        for (long i = 0; i < kWindow; ++i)
            cueEnergy += double(cue[std::size_t(from + i)]) * cue[std::size_t(from + i)];
        if (cueEnergy <= 0) continue;
        for (long lag = around + w * kWindow - 3000; lag <= around + w * kWindow + 3000; ++lag) {
            double dot = 0, energy = 0;
            for (long i = 0; i < kWindow; ++i) {
                const long at = lag + i;
                if (at < 0 || at >= long(signal.size())) continue;
                const double v = signal[std::size_t(at)];
                dot += v * cue[std::size_t(from + i)];
                energy += v * v;
            }
            if (energy > 0) best = std::max(best, dot / std::sqrt(energy * cueEnergy));
        }
    }
    return best;
}

int cues(const char* path) {
    auto bytes = readBytes(path);
    if (bytes.size() < 44) {
        std::printf("no capture\n");
        return 1;
    }
    // The file device may not have written the sizes yet.
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    put32(4, std::uint32_t(bytes.size() - 8));
    put32(40, std::uint32_t(bytes.size() - 44));
    const auto capture = decodeWav(bytes);
    if (!capture) return 1;
    const std::vector<float> signal = toCueRate(*capture);
    const auto cueOf = [](ByteView wav) {
        const auto sound = decodeWav(wav);
        return sound ? sound->samples : std::vector<float>{};
    };
    const std::vector<float> start = cueOf(markStartCue()), end = cueOf(markEndCue());
    const auto firstLoud = [](const std::vector<float>& v) {
        std::size_t i = 0;
        while (i < v.size() && std::fabs(v[i]) < 0.02f) ++i;
        return long(i);
    };
    // Each sound: a run of loud samples after at least 0.3 s of quiet.
    std::size_t i = 0;
    std::string line;
    while (i < signal.size()) {
        if (std::fabs(signal[i]) < 0.02f) {
            ++i;
            continue;
        }
        const double s = match(signal, start, long(i), firstLoud(start));
        const double e = match(signal, end, long(i), firstLoud(end));
        std::fprintf(stderr, "sound at %.2f s: start %.2f, end %.2f\n", double(i) / 22050, s, e);
        const char* which = s > 0.8 && s > e ? "start" : e > 0.8 ? "end" : "other";
        line += std::string(line.empty() ? "" : " ") + which;
        std::size_t quiet = 0;
        while (i < signal.size() && quiet < 22050 * 3 / 10) {
            quiet = std::fabs(signal[i]) < 0.02f ? quiet + 1 : 0;
            ++i;
        }
    }
    std::printf("%s\n", line.empty() ? "none" : line.c_str());
    return 0;
}

int cut(const char* sourcePath, const char* outputPath) {
    const auto source = readBytes(sourcePath);
    const auto output = readBytes(outputPath);
    const auto sourceMap = mp3::mapFrames(mp3::MemorySource(source));
    const auto outputMap = mp3::mapFrames(mp3::MemorySource(output));
    if (!sourceMap || !outputMap) {
        std::printf("not an MP3\n");
        return 1;
    }
    // The output's first sounding frame is one of the source's.
    const std::uint64_t first = outputMap->offsets.front();
    const std::uint64_t n = outputMap->frames();
    std::uint64_t k = 0;
    while (k < sourceMap->frames()) {
        const std::uint64_t at = sourceMap->offsets[k];
        if (sourceMap->audioEnd - at >= output.size() - first &&
            std::equal(output.begin() + std::ptrdiff_t(first), output.end(),
                       source.begin() + std::ptrdiff_t(at))) {
            break;
        }
        ++k;
    }
    if (k == sourceMap->frames()) {
        std::printf("the output's frames are no run of the source's\n");
        return 1;
    }
    // Exactly whole frames: it ends where a source frame ends.
    if (sourceMap->offsetOf(k + n) != sourceMap->offsets[k] + (output.size() - first)) {
        std::printf("the output ends inside a frame\n");
        return 1;
    }
    // And the system's decoder gives those n frames.
    auto decoder = AcmMp3Decoder::make();
    if (!decoder) return 1;
    decoder->feed(ByteView(output.data() + outputMap->streamStart(),
                           output.size() - outputMap->streamStart()));
    std::uint64_t decoded = 0;
    for (;;) {
        const auto r = decoder->decodeFrame();
        if (r == Mp3Decoder::Result::frame) ++decoded;
        if (r == Mp3Decoder::Result::needMore || r == Mp3Decoder::Result::error) break;
    }
    if (decoded != n) {
        std::printf("decoded %llu frames, the map has %llu\n", (unsigned long long)decoded,
                    (unsigned long long)n);
        return 1;
    }
    std::printf("frames %llu %llu %llu\n", (unsigned long long)k, (unsigned long long)n,
                (unsigned long long)sourceMap->frames());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "try") return tryKeys();
    if (mode == "hold" && argc > 2) return hold(argv[2]);
    if (mode == "cues" && argc > 2) return cues(argv[2]);
    if (mode == "cut" && argc > 3) return cut(argv[2], argv[3]);
    std::fprintf(stderr, "usage: sound_helper try | hold KEYS | cues CAPTURE | cut SOURCE OUT\n");
    return 2;
}
