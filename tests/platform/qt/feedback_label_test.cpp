// The hidden labels deliver events posted from any thread on the GUI thread, in order.

#include "platform/qt/feedback_label.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "core/window_description.hpp"

namespace ywf {
namespace {

using Event = std::pair<std::int32_t, std::int32_t>;

// The worker finishes every post before the GUI thread runs its event loop, so each delivery has
// to come through the queue; offThread records any handler call that ran on a thread other than
// the one running this test body.
TEST(FeedbackLabelTest, DeliversPostsFromAnotherThreadOnTheGuiThreadInOrder) {
    QObject owner;
    FeedbackLabel position(describe(Label::position).objectName, &owner);
    FeedbackLabel hotkey(describe(Label::hotkey).objectName, &owner);
    const std::thread::id gui = std::this_thread::get_id();
    std::vector<Event> got1, got2;
    bool offThread = false;
    position.setHandler([&](std::int32_t a, std::int32_t b) {
        offThread |= std::this_thread::get_id() != gui;
        got1.emplace_back(a, b);
    });
    hotkey.setHandler([&](std::int32_t a, std::int32_t b) {
        offThread |= std::this_thread::get_id() != gui;
        got2.emplace_back(a, b);
    });

    constexpr int kCount = 2000;
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i) {
            position.post(i, -i);
            // Hotkey posts go out on even steps only, between position posts, so each label's
            // queue must keep its own order: 2000 position events and 1000 hotkey events in all.
            if (i % 2 == 0) hotkey.post(33001 + i, 0);
        }
    });
    worker.join();
    // Nothing runs inside post(): delivery waits for the GUI thread's event loop.
    EXPECT_TRUE(got1.empty());
    // qWaitFor runs the event loop for up to 10 s; both counts must be reached before the contents
    // are indexed below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return got1.size() == kCount; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return got2.size() == kCount / 2; }, 10000));

    EXPECT_FALSE(offThread);
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(got1[std::size_t(i)], Event(i, -i)) << i;
    // Hotkey entry i came from the worker's step 2*i, so entry 3 is (33001 + 6, 0).
    for (int i = 0; i < kCount / 2; ++i) ASSERT_EQ(got2[std::size_t(i)], Event(33001 + 2 * i, 0));
}

TEST(FeedbackLabelTest, PostsQueuedWhenTheOwnerGoesAreDiscarded) {
    int delivered = 0;
    {
        auto owner = std::make_unique<QObject>();
        // The label is a child of owner, so destroying owner at the end of this block deletes it
        // while its post is still queued; the later processEvents must not reach the handler.
        auto* label = new FeedbackLabel(describe(Label::position).objectName, owner.get());
        label->setHandler([&](std::int32_t, std::int32_t) { ++delivered; });
        label->post(5, 0);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace ywf
