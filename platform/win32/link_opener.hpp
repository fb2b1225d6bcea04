#pragma once

#include "platform/services.hpp"

namespace ywf {

// Opens a link through the shell's "open" action.
class Win32LinkOpener final : public LinkOpener {
  public:
    void openLink(const std::string& link) override;
};

}  // namespace ywf
