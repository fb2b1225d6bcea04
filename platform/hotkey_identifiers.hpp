#pragma once

#include <cstdint>

namespace ywf {

// The identifier of the n-th registerHotkey call of the process, refused calls included,
// is 33000 + n, whichever hotkey service makes it: this hands out the next one.
// GUI thread only.
std::int32_t nextHotkeyIdentifier();

}  // namespace ywf
