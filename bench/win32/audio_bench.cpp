// Figures for the sound path on Windows, under Wine or on Windows itself; nothing here
// asserts a time.
//
//   audio_bench.exe file.mp3     (a minute of 128 kbit/s stereo; bench/win32/audio_bench.sh
//                                 makes one and runs this under Wine with the sound
//                                 captured to a file)
//
// 1. Decoder CPU time per minute: the system's ACM decoder alone, fed as the player feeds
//    it, and the whole player with its mixer on a clocked device.
// 2. Hotkey to cue: from playSoundBytes to the first block the waveOut device pulls that
//    holds the cue's samples, with the MP3 playing.
// 3. Seek: from playMp3 at a new percentage to the first pulled block that holds the new
//    player's samples.
// 4. Idle: process CPU and blocks mixed while nothing sounds (the device is closed).

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/audio/player_figures.hpp"
#include "platform/audio/audio_output.hpp"
#include "platform/audio/frame_map.hpp"
#include "platform/audio/mp3_player.hpp"
#include "platform/win32/acm_decoder.hpp"
#include "platform/win32/file_source.hpp"
#include "platform/win32/wave_out_device.hpp"

namespace ywf::bench {
namespace {

double seconds(const FILETIME& kernel, const FILETIME& user) {
    const auto value = [](const FILETIME& t) {
        return double((std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
    };
    return value(kernel) + value(user);
}

}  // namespace

double threadCpuSeconds() {
    FILETIME created, exited, kernel, user;
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    return seconds(kernel, user);
}

double processCpuSeconds() {
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    return seconds(kernel, user);
}

}  // namespace ywf::bench

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: audio_bench.exe file.mp3\n");
        return 2;
    }
    const std::string path = argv[1];
    const std::vector<std::uint8_t> bytes = ywf::bench::readFile(path);
    const auto map = ywf::mp3::mapFrames(ywf::mp3::MemorySource(bytes));
    if (!map) {
        std::fprintf(stderr, "%s is no MP3\n", path.c_str());
        return 1;
    }
    ywf::Win32FileSourceOpener files;
    std::printf("file: %s, %zu bytes, %llu frames\n", path.c_str(), bytes.size(),
                (unsigned long long)map->frames());

    // 1a. The ACM decoder alone, fed from the start of the stream to its end.
    if (!ywf::bench::printDecoderCpu("decode (ACM alone):", &ywf::AcmMp3Decoder::make, bytes,
                                     map->streamStart(), map->audioEnd)) {
        std::printf("no ACM MP3 decoder on this system\n");
        return 1;
    }

    // 1b. The whole player on a clocked device at 60 times real time.
    ywf::bench::printPlayerCpu(files, &ywf::AcmMp3Decoder::make, path);

    // 2 and 3 on the waveOut device.
    ywf::AudioOutput output{std::make_unique<ywf::WaveOutDevice>()};
    std::printf("device: %s, %d Hz, %d channels, %zu buffers of 512 frames\n",
                output.hasDevice() ? "waveOut" : "none (stand-in clock)", output.rate(),
                output.channels(), ywf::WaveOutDevice::kBuffers);
    ywf::bench::BlockClock blocks{output};
    ywf::Mp3PlayerService player{output, files, &ywf::AcmMp3Decoder::make};
    ywf::bench::NullSink sink;
    ywf::bench::printCueAndSeek(player, blocks, sink, path, "at the device");

    // 4. Idle.
    ywf::bench::printIdle(blocks);
    return 0;
}
