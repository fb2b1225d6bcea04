// The split of the Windows build: a buffer of N MiB split into 10 equal parts with the
// Win32 file service, as the tool does, into a folder. Prints the median of 5 runs; the
// same figure from build/bench/split_bench on Linux gives the ratio. Asserts nothing.
//
//   split_bench.exe [folder] [MiB]      (default: the temporary folder, 1024 MiB)

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/files.hpp"
#include "platform/win32/text.hpp"
#include "split/split.hpp"

int wmain(int argc, wchar_t** argv) {
    std::wstring folder;
    if (argc > 1) {
        folder = argv[1];
    } else {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        folder = temp;
    }
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    folder += L"ywf-split-bench";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::size_t mib = argc > 2 ? std::wcstoul(argv[2], nullptr, 10) : 1024;
    const std::size_t size = mib << 20;

    ywf::Win32FileService files;
    ywf::ToolState state;
    state.sourceBytes = ywf::ByteArray::uninitialised(size);
    for (std::size_t i = 0; i < size; ++i)
        state.sourceBytes.data()[i] = std::uint8_t(i * 131 + (i >> 20));
    state.outputFolder = ywf::win32::narrow(folder) + "\\";
    state.sourceName = "source.bin";
    const std::size_t part = size / 10;

    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        state.workSlots[ywf::Slot::splitCount] = 10;
        state.workSlots[ywf::Slot::partSize] = static_cast<std::int32_t>(part);
        const auto start = std::chrono::steady_clock::now();
        ywf::OutputWriter writer(files);
        if (!ywf::splitEqualParts(state, writer).ok()) return 3;
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    for (int i = 1; i <= 10; ++i) {
        ::DeleteFileW((folder + L"\\" + std::to_wstring(i) + L"source.bin").c_str());
    }
    ::RemoveDirectoryW(folder.c_str());
    std::sort(times.begin(), times.end());
    std::printf(
        "Windows build, splitEqualParts x10 of %zu MiB: median %.2f s (min %.2f, max %.2f), %.0f "
        "MiB/s\n",
        mib, times[2], times[0], times[4], double(mib) / times[2]);
    return 0;
}
