// The announcer that passes reports on from a thread of its own, with a stand-in that can
// be held in the middle of a report as a hung speech server would hold it.

#include "platform/background_announcer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace ywf {
namespace {

using std::chrono::milliseconds;

// What the stand-in was given and whether it is held; outlives the stand-in, which a
// detached thread may destroy after the test has moved on.
struct Record {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> received;
    bool held = false;
    bool destroyed = false;

    void hold() {
        const std::lock_guard<std::mutex> lock(mutex);
        held = true;
    }
    void release() {
        const std::lock_guard<std::mutex> lock(mutex);
        held = false;
        changed.notify_all();
    }
    // Waits until `n` reports have reached the stand-in (generous limit: only a test that
    // would otherwise hang gives up).
    bool waitForReceived(std::size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10),
                                [&] { return received.size() >= n; });
    }
    bool waitForDestroyed() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return destroyed; });
    }
    bool isDestroyed() {
        const std::lock_guard<std::mutex> lock(mutex);
        return destroyed;
    }
    std::vector<std::string> snapshot() {
        const std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
};

// Lets the stand-in go when a test ends early, so that waiting on a task stuck in it cannot
// hang the run.
struct ReleaseOnExit {
    Record& record;
    ~ReleaseOnExit() { record.release(); }
};

class HeldAnnouncer final : public Announcer {
  public:
    explicit HeldAnnouncer(std::shared_ptr<Record> record) : record_(std::move(record)) {}
    ~HeldAnnouncer() override {
        const std::lock_guard<std::mutex> lock(record_->mutex);
        record_->destroyed = true;
        record_->changed.notify_all();
    }
    bool announce(const std::string& text) override {
        std::unique_lock<std::mutex> lock(record_->mutex);
        record_->received.push_back(text);
        record_->changed.notify_all();
        record_->changed.wait(lock, [&] { return !record_->held; });
        return true;
    }

  private:
    std::shared_ptr<Record> record_;
};

// While the other announcer is stuck in a report, the caller is not: later reports are
// taken at once, the one waiting is replaced by a newer one, and once the other announcer
// is free it gets the newest, in order after the one it was stuck in.
TEST(BackgroundAnnouncer, NeverWaitsOnTheOtherAnnouncerAndPassesOnTheNewestReport) {
    auto record = std::make_shared<Record>();
    BackgroundAnnouncer announcer(std::make_unique<HeldAnnouncer>(record));
    record->hold();
    // A caller that waited on the stuck announcer would never get an answer here.
    auto calls = std::async(std::launch::async, [&] {
        const bool first = announcer.announce("已播放 0分01秒");
        record->waitForReceived(1);  // now stuck in it
        return first && announcer.announce("开始 0分01秒") && announcer.announce("开始 0分02秒");
    });
    const ReleaseOnExit releaseCalls{*record};
    ASSERT_EQ(calls.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(calls.get());
    EXPECT_FALSE(announcer.waitUntilIdle(milliseconds(50)));

    record->release();
    ASSERT_TRUE(announcer.waitUntilIdle(std::chrono::seconds(10)));
    EXPECT_EQ(record->snapshot(), (std::vector<std::string>{"已播放 0分01秒", "开始 0分02秒"}));

    // Free again, every report goes through.
    EXPECT_TRUE(announcer.announce("试听完毕"));
    ASSERT_TRUE(announcer.waitUntilIdle(std::chrono::seconds(10)));
    EXPECT_EQ(record->snapshot().back(), "试听完毕");
}

// Closing: an idle thread is ended and the other announcer destroyed before the
// destructor returns; a thread stuck in a report holds up the closing for kStopWait at
// most, drops what waits, and destroys the other announcer once it is free.
TEST(BackgroundAnnouncer, ClosingEndsTheThreadOrLeavesAStuckOneBehind) {
    {
        auto record = std::make_shared<Record>();
        {
            BackgroundAnnouncer announcer(std::make_unique<HeldAnnouncer>(record));
            announcer.announce("选区播放完毕");
            ASSERT_TRUE(announcer.waitUntilIdle(std::chrono::seconds(10)));
        }
        EXPECT_TRUE(record->isDestroyed());
        EXPECT_EQ(record->snapshot(), std::vector<std::string>{"选区播放完毕"});
    }
    {
        auto record = std::make_shared<Record>();
        record->hold();
        auto closed = std::async(std::launch::async, [record] {
            BackgroundAnnouncer announcer(std::make_unique<HeldAnnouncer>(record));
            announcer.announce("stuck");
            record->waitForReceived(1);
            announcer.announce("dropped");
        });
        const ReleaseOnExit releaseClosed{*record};
        ASSERT_EQ(closed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        closed.get();
        EXPECT_FALSE(record->isDestroyed());
        record->release();
        EXPECT_TRUE(record->waitForDestroyed());
        EXPECT_EQ(record->snapshot(), std::vector<std::string>{"stuck"});
    }
}

}  // namespace
}  // namespace ywf
