#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/services.hpp"

namespace ywf {

// Hands each report to another announcer on a thread of its own and returns at once, so
// that a speech server that is slow to connect, slow to answer or not there at all never
// holds up the window. Reports are passed on in order; one that arrives while another
// is still waiting to be passed on takes its place, since the listener has asked again
// and the older text is stale. The other announcer is used from that thread only, once
// it has been handed over.
class BackgroundAnnouncer final : public Announcer {
  public:
    // How long the destructor waits for the report in hand to be passed on. A thread still
    // busy after that is left to finish on its own, with the other announcer, which it
    // then destroys; the process may end first.
    static constexpr std::chrono::milliseconds kStopWait{1500};

    explicit BackgroundAnnouncer(std::unique_ptr<Announcer> inner);
    ~BackgroundAnnouncer() override;
    BackgroundAnnouncer(const BackgroundAnnouncer&) = delete;
    BackgroundAnnouncer& operator=(const BackgroundAnnouncer&) = delete;

    // True once the text is handed to the thread. Without a thread (none could be
    // started) the other announcer is called here, and its answer returned.
    bool announce(const std::string& text) override;

    // Waits until every report handed on has been passed on, for at most `limit`; true
    // when that is so.
    bool waitUntilIdle(std::chrono::milliseconds limit);

  private:
    struct Shared;
    static void run(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace ywf
