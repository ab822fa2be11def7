/*
 * Exercises an intrusive queue in which the link lives inside the queued object, so queuing and
 * removing go through the link while the queue itself holds the two chain ends, a mutex and an
 * event. The helpers walk the chain once from each end, since a removal that mends one direction
 * can still leave the other broken. One test runs several producers against one consumer, with the
 * mutex guarding the chain and the event telling the consumer when to look. The last test covers
 * links that also carry a number.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/gexception.h"
#include "base/gqueue.h"

namespace {
struct item {
    explicit item(int n) : n(n) {}
    int n;
    // The link is given its own item here, which is what get<item>() hands back when a chain is
    // walked.
    gqueueObject link{this};
};

std::vector<int> oldestFirst(const gqueue& q)
{
    std::vector<int> out;
    for (gqueueObject* at = q.oldest; at; at = at->newer)
        out.push_back(at->get<item>()->n);
    return out;
}

std::vector<int> newestFirst(const gqueue& q)
{
    std::vector<int> out;
    for (gqueueObject* at = q.newest; at; at = at->older)
        out.push_back(at->get<item>()->n);
    return out;
}

// A wait of zero length polls the event, so a test sees its state without blocking.
bool signalled(gqueue& q) { return q.event.wait(gtimeout(0)); }
}

TEST(gqueue, EventFollowsWhetherTheQueueHoldsAnything)
{
    gqueue q;
    EXPECT_FALSE(signalled(q));
    item a(1);
    a.link.queue(q);
    EXPECT_TRUE(signalled(q));
    EXPECT_EQ(&q, a.link.owner);
    a.link.remove();
    EXPECT_FALSE(signalled(q));
    EXPECT_EQ(nullptr, a.link.owner);
    EXPECT_EQ(nullptr, q.oldest);
    EXPECT_EQ(nullptr, q.newest);
}

TEST(gqueue, RemovingAnywhereKeepsBothChainsWhole)
{
    // The index to remove and the numbers that stay: taking index 1 out of 1, 2, 3, 4 leaves 1, 3,
    // 4. The rows cover the oldest end, a middle link and the newest end.
    struct removal {
        int which;
        std::vector<int> left;
    } cases[] = {{0, {2, 3, 4}}, {1, {1, 3, 4}}, {3, {1, 2, 3}}};
    for (const removal& c : cases) {
        gqueue q;
        // Declared after the queue and so destroyed before it, while the queue their links name
        // still exists.
        item items[] = {item(1), item(2), item(3), item(4)};
        for (item& i : items)
            i.link.queue(q);
        items[c.which].link.remove();
        EXPECT_EQ(c.left, oldestFirst(q)) << c.which;
        std::vector<int> reversed(c.left.rbegin(), c.left.rend());
        EXPECT_EQ(reversed, newestFirst(q)) << c.which;
        EXPECT_TRUE(signalled(q));
        EXPECT_EQ(nullptr, items[c.which].link.newer);
        EXPECT_EQ(nullptr, items[c.which].link.older);
    }
}

TEST(gqueue, QueuingAnObjectThatStandsInAQueueThrowsAndChangesNeither)
{
    gqueue first, second;
    item a(1), b(2);
    a.link.queue(first);
    b.link.queue(second);
    // The first target is the queue that already holds the object, the second is a different one;
    // both must refuse it.
    for (gqueue* target : {&first, &second}) {
        try {
            a.link.queue(*target);
            FAIL() << "no exception";
        } catch (const gtextException& e) {
            EXPECT_STREQ("object already queued in gqueueObject::queue()", e.what());
        }
    }
    EXPECT_EQ(std::vector<int>{1}, oldestFirst(first));
    EXPECT_EQ(std::vector<int>{1}, newestFirst(first));
    EXPECT_EQ(std::vector<int>{2}, oldestFirst(second));
    EXPECT_EQ(&first, a.link.owner);

    a.link.remove();
    a.link.queue(second);
    EXPECT_EQ((std::vector<int>{2, 1}), oldestFirst(second));
    EXPECT_FALSE(signalled(first));
    a.link.remove();
    a.link.queue(first);
    EXPECT_EQ(std::vector<int>{1}, oldestFirst(first));
}

TEST(gqueue, RemovingAnUnqueuedObjectDoesNothing)
{
    item a(1);
    a.link.remove();
    EXPECT_EQ(nullptr, a.link.owner);
}

TEST(gqueue, FirstInFirstOutAcrossThreads)
{
    // An item's number is producer * 1000 + index, so perProducer must stay at 1000 or below for
    // the division further down to recover both parts.
    constexpr int producers = 4, perProducer = 200;
    gqueue q;
    std::vector<item*> all;
    for (int p = 0; p < producers; ++p)
        for (int i = 0; i < perProducer; ++i)
            all.push_back(new item(p * 1000 + i));

    std::vector<int> received;
    std::thread consumer([&] {
        while (received.size() < all.size()) {
            // The wait is done without the mutex, which the producers need in order to queue
            // anything.
            q.event.wait(gtimeout::forever);
            gmutexLock lock(q.mutex);
            // The event may be stale: only the chain under the mutex tells.
            while (q.oldest) {
                item* it = q.oldest->get<item>();
                // Removing the link moves q.oldest on, and that is what ends the loop.
                it->link.remove();
                received.push_back(it->n);
            }
        }
    });
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i) {
                gmutexLock lock(q.mutex);
                all[static_cast<size_t>(p * perProducer + i)]->link.queue(q);
            }
        });
    for (auto& t : threads)
        t.join();
    // Only after this join may the test thread read what the consumer collected without a lock.
    consumer.join();

    ASSERT_EQ(all.size(), received.size());
    // Each producer's objects come out in the order it queued them.
    std::vector<int> next(producers, 0);
    for (int n : received) {
        // For instance 2005 is index 5 of producer 2, and next[2] must stand at 5 when it arrives.
        int p = n / 1000;
        EXPECT_EQ(next[static_cast<size_t>(p)]++, n % 1000);
    }
    EXPECT_FALSE(signalled(q));
    for (item* i : all)
        delete i;
}

namespace {
struct numbered {
    gnumberedQueueObject link{this};
};
}

TEST(gnumberedQueueObject, NumbersFollowTheNewestLinkAndAreFoundAgain)
{
    gqueue q;
    EXPECT_EQ(nullptr, q.findNumbered(0));
    numbered a, b, c, d;
    a.link.queue(q);
    b.link.queue(q);
    c.link.queue(q);
    EXPECT_EQ(0, a.link.number);
    EXPECT_EQ(1, b.link.number);
    EXPECT_EQ(2, c.link.number);
    EXPECT_EQ(&b.link, q.findNumbered(1));
    EXPECT_EQ(nullptr, q.findNumbered(3));

    // The newest number leaves with its link and is given again.
    c.link.remove();
    // With c gone the newest link is b with number 1, so d receives 2.
    d.link.queue(q);
    EXPECT_EQ(2, d.link.number);
    EXPECT_EQ(&d.link, q.findNumbered(2));
    EXPECT_THROW(d.link.queue(q), gtextException);
    EXPECT_EQ(2, d.link.number);
    d.link.remove();
    b.link.remove();
    a.link.remove();
}
