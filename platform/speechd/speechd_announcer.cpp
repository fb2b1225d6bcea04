#include "platform/speechd/speechd_announcer.hpp"

#include <libspeechd.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

namespace ywf {
namespace {

// A server that went away turns the library's next write into SIGPIPE, which would end
// the tool. While one exchange runs, SIGPIPE is held back on this thread (the write then
// fails with EPIPE) and one raised by it is taken off again before it is let through.
class HoldBrokenPipe {
  public:
    HoldBrokenPipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~HoldBrokenPipe() {
        sigset_t pending;
        sigpending(&pending);
        if (!pendingBefore_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec none{};
            while (sigtimedwait(&pipe_, nullptr, &none) == -1 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    HoldBrokenPipe(const HoldBrokenPipe&) = delete;
    HoldBrokenPipe& operator=(const HoldBrokenPipe&) = delete;

  private:
    sigset_t pipe_{};
    sigset_t previous_{};
    bool pendingBefore_ = false;
};

}  // namespace

struct SpeechdAnnouncer::Connection {
    SPDConnection* handle = nullptr;
    ~Connection() {
        if (handle != nullptr) {
            const HoldBrokenPipe hold;
            spd_close(handle);
        }
    }
};

SpeechdAnnouncer::SpeechdAnnouncer(Clock now) : now_(std::move(now)) {}
SpeechdAnnouncer::~SpeechdAnnouncer() = default;

bool SpeechdAnnouncer::open() {
    auto opened = std::make_unique<Connection>();
    // The library hands its reason for a failed connection to the caller to free.
    char* reason = nullptr;
    {
        const HoldBrokenPipe hold;
        // Single mode: every reply is read on this thread, from a socket with a time limit.
        opened->handle =
            spd_open2("yinwen", "reports", nullptr, SPD_MODE_SINGLE, nullptr, 1, &reason);
    }
    std::free(reason);
    if (opened->handle == nullptr) return false;
    const auto limit = std::chrono::duration_cast<std::chrono::microseconds>(kReplyTimeout).count();
    timeval timeout{};
    timeout.tv_sec = time_t(limit / 1000000);
    timeout.tv_usec = suseconds_t(limit % 1000000);
    setsockopt(opened->handle->socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    setsockopt(opened->handle->socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    connection_ = std::move(opened);
    return true;
}

SpeechdAnnouncer::Sent SpeechdAnnouncer::send(const std::string& text) {
    const HoldBrokenPipe hold;
    const auto started = std::chrono::steady_clock::now();
    errno = 0;
    // A message, not plain text: the screen reader's own text does not cancel it.
    if (spd_say(connection_->handle, SPD_MESSAGE, text.c_str()) >= 0) return Sent::ok;
    const bool slow = errno == EAGAIN || errno == EWOULDBLOCK ||
                      std::chrono::steady_clock::now() - started >= kReplyTimeout;
    // The exchange is broken off midway: the connection cannot be used again.
    connection_.reset();
    return slow ? Sent::timedOut : Sent::dropped;
}

void SpeechdAnnouncer::failed() {
    waiting_ = true;
    failedAt_ = now_();
}

bool SpeechdAnnouncer::announce(const std::string& text) {
    if (!connection_) {
        if (waiting_ && now_() - failedAt_ < kRetryAfter) return false;
        if (!open()) {
            failed();
            return false;
        }
        waiting_ = false;
    }
    switch (send(text)) {
        case Sent::ok:
            return true;
        case Sent::timedOut:  // a server that does not answer: not asked again at once
            failed();
            return false;
        case Sent::dropped:  // the server went away, perhaps restarted: once more
            break;
    }
    if (!open()) {
        failed();
        return false;
    }
    if (send(text) == Sent::ok) return true;
    failed();
    return false;
}

}  // namespace ywf
