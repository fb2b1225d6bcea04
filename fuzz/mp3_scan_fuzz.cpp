// The MPEG frame scanner over any bytes: it never reads outside them, and what it finds
// lies inside the file.

#include <cstdint>
#include <cstdlib>

#include "platform/audio/mp3_scan.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ywf::mp3;
    const ywf::ByteView bytes(data, size);
    const MemorySource source(bytes);
    (void)parseHeader(bytes);
    (void)id3v2TagSize(source, 0);
    const auto info = scan(source);
    if (info) {
        if (info->firstFrameOffset >= size || info->totalFrames == 0) std::abort();
        if (info->first.frameLength == 0) std::abort();
        for (const std::uint64_t percent : {0, 1, 37, 50, 99}) {
            const std::int32_t report =
                percentOf(scaleDown(info->totalFrames, percent, 100), info->totalFrames);
            if (report < 0 || report > 99) std::abort();
        }
    }
    return 0;
}
