// The RIFF/WAVE chunk walker over any bytes: a sound it accepts is well formed.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/audio/wav.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto sound = ywf::decodeWav(ywf::ByteView(data, size));
    if (!sound) return 0;
    if (sound->rate <= 0 || sound->channels <= 0) std::abort();
    if (sound->samples.size() % static_cast<std::size_t>(sound->channels) != 0) std::abort();
    for (const float s : sound->samples) {
        if (!(s >= -1.0f && s <= 1.0f)) std::abort();
    }
    return 0;
}
