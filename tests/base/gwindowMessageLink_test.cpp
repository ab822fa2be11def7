#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "base/gwindowMessageLink.h"
#include "support/recordingPoster.h"
#include "support/waitUntil.h"

namespace {
constexpr gwindowHandle view = 7;
constexpr gwindowHandle frame = 8;

// An item that counts how many of its kind were destroyed.
class countedItem : public gmessagePayload {
public:
    explicit countedItem(std::atomic<int>& destroyed) : destroyed(destroyed) {}
    ~countedItem() override { ++destroyed; }
    std::atomic<int>& destroyed;
};

class windowLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        poster.addWindow(view);
        poster.addWindow(frame);
    }
    bool post(int32_t count = 2) { return link.post(std::make_unique<countedItem>(destroyed), count); }

    recordingPoster poster;
    gwindowMessageLink link;
    std::atomic<int> destroyed{0};
};
}

TEST_F(windowLink, DeliversToABoundWindowUpToTenPendingAndDropsTheRest)
{
    EXPECT_FALSE(post()); // nothing bound: destroyed at once
    EXPECT_EQ(1, destroyed);

    link.bind(view, frame);
    for (int i = 0; i < gwindowMessageLink::pendingLimit; ++i)
        EXPECT_TRUE(post(3)) << i;
    EXPECT_FALSE(post());
    EXPECT_EQ(2, destroyed);
    EXPECT_EQ(size_t(gwindowMessageLink::pendingLimit), poster.count(gwindowMessageLink::captureMessage));
    auto delivered = poster.take();
    EXPECT_EQ(view, delivered[0].window);
    EXPECT_EQ(3u, delivered[0].message.wParam);

    // The window took one: one more goes through.
    link.taken();
    EXPECT_TRUE(post());
    EXPECT_FALSE(post());
    EXPECT_EQ(3, destroyed);
}

TEST_F(windowLink, AFailedPostIsDestroyedAndNotCounted)
{
    link.bind(view, frame);
    poster.removeWindow(view); // gone without unbinding yet
    for (int i = 0; i < 2 * gwindowMessageLink::pendingLimit; ++i)
        EXPECT_FALSE(post());
    EXPECT_EQ(2 * gwindowMessageLink::pendingLimit, destroyed);
    EXPECT_EQ(0, link.pendingCount());
    poster.addWindow(view);
    EXPECT_TRUE(post());
}

TEST_F(windowLink, CloseWaitsUntilTheWindowHasLetGoAndNothingIsLeftQueued)
{
    link.close(); // nothing bound: returns at once

    link.bind(view, frame);
    ASSERT_TRUE(post());
    ASSERT_TRUE(post());
    std::atomic<bool> closed{false};
    std::thread worker([&] {
        link.close();
        closed = true;
    });
    // The frame is asked to close; the view's destruction unbinds the link.
    ASSERT_TRUE(waitUntil([&] { return poster.count(msgClose) == 1; }));
    EXPECT_FALSE(closed);
    link.unbind();
    worker.join();
    EXPECT_TRUE(closed);
    EXPECT_EQ(2, destroyed); // the two posts still queued were removed
    EXPECT_EQ(0u, poster.count(gwindowMessageLink::captureMessage));
    EXPECT_FALSE(link.isBound());

    // A frame that is gone cannot be told: close lets the window go instead of waiting for ever.
    link.bind(view, frame);
    poster.removeWindow(frame);
    link.close();
    EXPECT_FALSE(link.isBound());
}
