#pragma once

#include "platform/services.hpp"

namespace ywf {

// The local time and the system's tick count.
class Win32Clock final : public Clock {
  public:
    int currentSecond() override;
    std::uint32_t tickCount() override;
};

}  // namespace ywf
