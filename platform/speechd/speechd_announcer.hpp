#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/services.hpp"

namespace ywf {

// Speaks through speech-dispatcher, the speech server Orca itself speaks through, so the
// text is heard in the screen reader's voice queue. The connection is opened on the first
// report (no cost at start-up) and kept. When no server answers, the report is refused
// and the next attempt waits kRetryAfter, so a desktop without speech-dispatcher costs
// one failed connection every few seconds at most, and only when something is reported;
// a server that appears later is used from the next report on. A connection the server
// dropped (it was restarted) is opened again once, and the report sent on it.
// Every exchange with an open connection gives up after kReplyTimeout, so a server that
// stops answering does not hold up the caller for longer than that; the tool calls it
// from a BackgroundAnnouncer's thread, so the window does not wait at all. One thread at
// a time.
class SpeechdAnnouncer final : public Announcer {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds kRetryAfter{5};
    static constexpr std::chrono::milliseconds kReplyTimeout{1000};

    explicit SpeechdAnnouncer(Clock now = &std::chrono::steady_clock::now);
    ~SpeechdAnnouncer() override;
    SpeechdAnnouncer(const SpeechdAnnouncer&) = delete;
    SpeechdAnnouncer& operator=(const SpeechdAnnouncer&) = delete;

    bool announce(const std::string& text) override;

  private:
    struct Connection;
    enum class Sent { ok, dropped, timedOut };
    bool open();
    Sent send(const std::string& text);
    void failed();

    Clock now_;
    std::unique_ptr<Connection> connection_;
    bool waiting_ = false;  // the last attempt failed at failedAt_
    std::chrono::steady_clock::time_point failedAt_{};
};

}  // namespace ywf
