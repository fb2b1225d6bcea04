#pragma once

#include <memory>
#include <string>

#include "platform/services.hpp"

namespace ywf {

// Speaks through speech-dispatcher, the speech server Orca itself speaks through, so the
// text is heard in the screen reader's voice queue. The connection is opened on the first
// report (no cost at start-up, nothing when speech-dispatcher is absent) and kept.
class SpeechdAnnouncer final : public Announcer {
  public:
    SpeechdAnnouncer();
    ~SpeechdAnnouncer() override;
    SpeechdAnnouncer(const SpeechdAnnouncer&) = delete;
    SpeechdAnnouncer& operator=(const SpeechdAnnouncer&) = delete;

    bool announce(const std::string& text) override;

  private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    bool failed_ = false;  // opening failed once: speech-dispatcher is not there
};

}  // namespace ywf
