/*
 * Declares the Clock service over POSIX local time and a monotonic clock.
 */
#pragma once

#include "platform/services.hpp"

namespace ywf {

class SystemClock final : public Clock {
  public:
    int currentSecond() override;
    std::uint32_t tickCount() override;
};

}  // namespace ywf
