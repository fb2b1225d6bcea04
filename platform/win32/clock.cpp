/*
 * Reports the local second, clamped to at most 59, and the milliseconds since start-up cut to 32
 * bits.
 */
#include "platform/win32/clock.hpp"

#include <windows.h>

namespace ywf {

int Win32Clock::currentSecond() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return now.wSecond > 59 ? 59 : now.wSecond;
}

std::uint32_t Win32Clock::tickCount() {
    return static_cast<std::uint32_t>(::GetTickCount64());
}

}  // namespace ywf
