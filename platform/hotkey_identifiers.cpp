#include "platform/hotkey_identifiers.hpp"

namespace ywf {
namespace {

constexpr std::int32_t kFirstIdentifier = 33000;
std::int32_t registrationCalls = 0;  // GUI thread only

}  // namespace

std::int32_t nextHotkeyIdentifier() {
    return kFirstIdentifier + ++registrationCalls;
}

}  // namespace ywf
