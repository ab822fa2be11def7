/*
 * Checks a linked list that keeps its nodes in ascending key order and takes each key once. Nodes
 * are inserted out of order, then the links are walked from first or searched by key. An insert
 * that returns 1 leaves the node with the list; one that returns 0 leaves it with the caller.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/gsortedList.h"

namespace {
struct numberNode : gsortedListNode<numberNode, uint32_t> {
    explicit numberNode(uint32_t k) { key = k; }
};
struct pointNode : gsortedListNode<pointNode, double> {
    explicit pointNode(double k) { key = k; }
};

// Keys become doubles so that one helper serves both node types; a double holds every uint32_t
// exactly.
template <class list>
std::vector<double> keysOf(const list& l)
{
    std::vector<double> keys;
    for (auto* n = l.first; n; n = n->next)
        keys.push_back(static_cast<double>(n->key));
    return keys;
}
}

TEST(gsortedList, UnsignedKeysStayInOrderAndRefuseDuplicates)
{
    gsortedList<numberNode> list;
    for (uint32_t k : {5u, 3u, 9u, 7u})
        EXPECT_EQ(1, list.insert(new numberNode(k)));
    EXPECT_EQ((std::vector<double>{3, 5, 7, 9}), keysOf(list));

    numberNode* again = new numberNode(7);
    EXPECT_EQ(0, list.insert(again)); // stays the caller's
    delete again;
    numberNode* head = new numberNode(3);
    EXPECT_EQ(0, list.insert(head));
    delete head;
    EXPECT_EQ(4u, keysOf(list).size());

    EXPECT_EQ(nullptr, list.find(6));
    EXPECT_EQ(nullptr, list.find(10));
    ASSERT_NE(nullptr, list.find(9));
    EXPECT_EQ(9u, list.find(9)->key);
    EXPECT_EQ(3u, list.find(3)->key);

    // The two ends of the unsigned range: a signed comparison would put 0xFFFFFFFF before 0.
    EXPECT_EQ(1, list.insert(new numberNode(0xFFFFFFFF)));
    EXPECT_EQ(1, list.insert(new numberNode(0)));
    EXPECT_EQ((std::vector<double>{0, 3, 5, 7, 9, 4294967295.0}), keysOf(list));

    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(nullptr, list.find(3));
}

TEST(gsortedList, DoubleKeysFindBelowAndAtOrBelow)
{
    gsortedList<pointNode> list;
    EXPECT_EQ(nullptr, list.findBelow(1.0));
    EXPECT_EQ(nullptr, list.findAtOrBelow(1.0));
    for (double k : {9.0, 3.0, 7.0, 5.0})
        EXPECT_EQ(1, list.insert(new pointNode(k)));
    // This node can live on the stack because the refused insert does not take it.
    pointNode duplicate(5.0);
    EXPECT_EQ(0, list.insert(&duplicate));

    EXPECT_EQ(7.0, list.findAtOrBelow(7.0)->key);
    EXPECT_EQ(5.0, list.findBelow(7.0)->key);
    EXPECT_EQ(nullptr, list.findBelow(2.0));
    EXPECT_EQ(nullptr, list.findAtOrBelow(2.0));
    EXPECT_EQ(nullptr, list.findBelow(3.0));
    EXPECT_EQ(3.0, list.findAtOrBelow(3.0)->key);
    EXPECT_EQ(9.0, list.findBelow(1e300)->key);
    EXPECT_EQ(5.0, list.findAtOrBelow(6.5)->key);
}

TEST(gsortedList, NaNKeyIsRefusedSoTheOrderHolds)
{
    gsortedList<pointNode> list;
    list.insert(new pointNode(1.0));
    // NaN compares false with everything, so it has no place in the order.
    pointNode nan(std::nan(""));
    EXPECT_EQ(0, list.insert(&nan));
    EXPECT_EQ((std::vector<double>{1.0}), keysOf(list));
}
