/*
 * The caller's thread only stores the newest text in the shared state and wakes the worker. The
 * worker takes that text, calls the other announcer with the lock released, then clears `passing`
 * and wakes any waiter. Shutdown sets `stopping`, drops unsent text and waits for the worker to
 * mark that it has left its loop.
 */
#include "platform/background_announcer.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>

namespace ywf {

struct BackgroundAnnouncer::Shared {
    explicit Shared(std::unique_ptr<Announcer> announcer) : inner(std::move(announcer)) {}

    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::string> waiting;  // the next report to pass on
    bool passing = false;                // a report is with the other announcer
    bool stopping = false;
    bool ended = false;  // the thread has left its loop
    std::unique_ptr<Announcer> inner;
};

BackgroundAnnouncer::BackgroundAnnouncer(std::unique_ptr<Announcer> inner)
    : shared_(std::make_shared<Shared>(std::move(inner))) {
    try {
        // std::thread keeps its own copy of shared_, so the state outlives this object when the
        // thread is detached.
        thread_ = std::thread(&BackgroundAnnouncer::run, shared_);
    } catch (const std::system_error&) {
        // No thread: reports are passed on from the caller's thread instead.
    }
}

BackgroundAnnouncer::~BackgroundAnnouncer() {
    if (!thread_.joinable()) return;
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->stopping = true;
    // Only a report already being passed on may finish; the waiting one is dropped.
    shared_->waiting.reset();
    shared_->changed.notify_all();
    const bool ended =
        shared_->changed.wait_for(lock, kStopWait, [this] { return shared_->ended; });
    lock.unlock();
    if (ended) {
        thread_.join();
    } else {
        thread_.detach();  // it holds its own share of the state
    }
}

bool BackgroundAnnouncer::announce(const std::string& text) {
    if (!thread_.joinable()) return shared_->inner->announce(text);
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->waiting = text;
    shared_->changed.notify_all();
    return true;
}

bool BackgroundAnnouncer::waitUntilIdle(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    // Without a thread `waiting` is never set, so this returns true at once.
    return shared_->changed.wait_for(
        lock, limit, [this] { return !shared_->waiting.has_value() && !shared_->passing; });
}

void BackgroundAnnouncer::run(const std::shared_ptr<Shared>& shared) {
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (;;) {
        // `stopping` is checked first, so a stop wins over waiting text.
        shared->changed.wait(lock, [&] { return shared->stopping || shared->waiting; });
        if (shared->stopping) break;
        const std::string text = std::move(*shared->waiting);
        shared->waiting.reset();
        shared->passing = true;
        // Unlocked during the call so that announce() and the destructor are not held up by a slow
        // announcer.
        lock.unlock();
        shared->inner->announce(text);
        lock.lock();
        shared->passing = false;
        shared->changed.notify_all();
    }
    shared->ended = true;
    shared->changed.notify_all();
}

}  // namespace ywf
