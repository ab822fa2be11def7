/*
 * Checks growable arrays through their public data and count: a plain array, one that deletes what
 * its pointers point to, one whose append hands back an index, and two that are keyed by a number.
 * Deletion is observed with a record that writes its id into a shared log when destroyed, so the
 * order of the log is the order of deletion. The arrays under that check live in an inner scope,
 * whose end triggers the deletions, while the log stands outside and outlives them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/garray.h"
#include "base/gstr.h"

namespace {
// Records its destruction so that ownership and order can be checked.
struct tracked {
    // With a null log the destructor stays silent.
    explicit tracked(int id = 0, std::vector<int>* log = nullptr) : id(id), log(log) {}
    ~tracked()
    {
        if (log)
            log->push_back(id);
    }
    int id;
    std::vector<int>* log;
};

// Four fields of 32 bits leave no padding, so a comparison of raw words sees nothing but the
// values.
struct box {
    int32_t x1, y1, x2, y2;
};
}

TEST(garray, AppendGrowsByOneAndReturnsTheElement)
{
    garray<int32_t> a;
    EXPECT_EQ(nullptr, a.data);
    EXPECT_EQ(0, a.count);
    EXPECT_EQ(42, a.append(42));
    EXPECT_EQ(1, a.count);
    EXPECT_EQ(-7, a.append(-7));
    EXPECT_EQ(2, a.count);
    EXPECT_EQ(42, a.data[0]);
    EXPECT_EQ(-7, a.data[1]);

    // An element of the array itself may be appended although the storage moves.
    garray<gstr> texts;
    texts.append(gstr("first"));
    for (int i = 0; i < 5; ++i)
        texts.append(texts.data[0]);
    ASSERT_EQ(6, texts.count);
    for (const gstr& t : texts)
        EXPECT_STREQ("first", t.c_str());
}

TEST(garray, AssignmentCopiesAndSelfAssignmentKeeps)
{
    garray<int32_t> full, empty;
    for (int i = 0; i < 4; ++i)
        full.append(i * 10);

    garray<int32_t> copy;
    copy = full;
    ASSERT_EQ(4, copy.count);
    EXPECT_NE(full.data, copy.data);
    EXPECT_EQ(30, copy.data[3]);
    copy.data[0] = 99;
    EXPECT_EQ(0, full.data[0]);

    copy = empty;
    EXPECT_EQ(0, copy.count);
    EXPECT_EQ(0, empty.count);

    // Through the reference, source and target are one object; storage released before the copying
    // would take the elements with it.
    garray<int32_t>& same = full;
    full = same;
    ASSERT_EQ(4, full.count);
    EXPECT_EQ(20, full.data[2]);

    garray<gstr> texts;
    texts.append(gstr("a"));
    // A null string beside a filled one shows that null survives the assignment as null.
    texts.append(gstr());
    garray<gstr>& alias = texts;
    texts = alias;
    ASSERT_EQ(2, texts.count);
    EXPECT_STREQ("a", texts.data[0].c_str());
    EXPECT_TRUE(texts.data[1].isNull());
}

TEST(garray, SetSizeKeepsTheFirstElements)
{
    garray<gstr> names;
    names.append(gstr("one"));
    names.append(gstr("two"));
    names.setSize(3);
    ASSERT_EQ(3, names.count);
    EXPECT_STREQ("two", names.data[1].c_str());
    EXPECT_TRUE(names.data[2].isNull());
    names.setSize(1);
    ASSERT_EQ(1, names.count);
    EXPECT_STREQ("one", names.data[0].c_str());
    names.setSize(0);
    EXPECT_EQ(nullptr, names.data);
}

TEST(gptrArray, DeletesItsElementsFromTheLastToTheFirst)
{
    std::vector<int> deleted;
    {
        gptrArray<tracked> owned;
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(i, owned.append(new tracked(i, &deleted))->id);
    }
    // Ids 1, 2, 3 went in, so 3, 2, 1 proves both that each was deleted and that deletion ran from
    // the back.
    EXPECT_EQ((std::vector<int>{3, 2, 1}), deleted);

    // The plain array leaves pointer elements alone.
    tracked kept(7, &deleted);
    {
        garray<tracked*> plain;
        plain.append(&kept);
    }
    // kept lives until the test ends and logs its 7 after this count; the log was declared before
    // it and is therefore still there.
    EXPECT_EQ(3u, deleted.size());
}

TEST(gvector, AppendFindTakeAndSetSize)
{
    gvector<int32_t> v;
    EXPECT_EQ(-1, v.find(3));
    EXPECT_EQ(0, v.append(3));
    EXPECT_EQ(1, v.append(8));
    EXPECT_EQ(2, v.append(3));
    // 3 stands at indexes 0 and 2, and the lowest is reported.
    EXPECT_EQ(0, v.find(3));
    EXPECT_EQ(1, v.find(8));
    EXPECT_EQ(-1, v.find(4));
    // The argument lies in the array's own storage, which this append may move.
    v.append(v.data[1]);
    EXPECT_EQ(8, v.data[3]);

    gvector<int32_t> other;
    other.append(1);
    // take replaces what other held, the 1 included, so other ends as 3, 8, 3, 8.
    other.take(v);
    EXPECT_EQ(0, v.count);
    EXPECT_EQ(nullptr, v.data);
    ASSERT_EQ(4, other.count);
    EXPECT_EQ(8, other.data[1]);

    gvector<int32_t> copy(other);
    copy = copy;
    ASSERT_EQ(4, copy.count);
    EXPECT_NE(other.data, copy.data);
    EXPECT_EQ(3, copy.data[2]);

    copy.setSize(2);
    EXPECT_EQ(2, copy.count);
    copy.setSize(3);
    // After the cut to two, the regrown third place reads 0 and not the 3 that stood there.
    EXPECT_EQ((std::vector<int32_t>{3, 8, 0}), std::vector<int32_t>(copy.begin(), copy.end()));
    copy.setSize(0);
    EXPECT_EQ(nullptr, copy.data);

    // Records of four words: one element per append, compared word by word.
    gvector<box> boxes;
    EXPECT_EQ(0, boxes.append({0, 0, 10, 10}));
    EXPECT_EQ(1, boxes.append({1, 2, 3, 4}));
    EXPECT_EQ(1, boxes.find({1, 2, 3, 4}));
    EXPECT_EQ(-1, boxes.find({1, 2, 3, 5}));
}

TEST(gindexedArray, ElementsInAddedOrderKeysInAscendingOrder)
{
    gindexedArray<int32_t> a;
    EXPECT_EQ(1, a.add(5, 50));
    EXPECT_EQ(1, a.add(2, 20));
    EXPECT_EQ(1, a.add(9, 90));
    EXPECT_EQ(0, a.add(5, 55));
    ASSERT_EQ(3, a.count());
    EXPECT_EQ((std::vector<int32_t>{50, 20, 90}), std::vector<int32_t>(a.elements.begin(), a.elements.end()));
    ASSERT_NE(nullptr, a.find(5));
    EXPECT_EQ(50, *a.find(5));
    EXPECT_EQ(90, *a.find(9));
    EXPECT_EQ(nullptr, a.find(3));

    garrayMapIterator<int32_t> walk(&a);
    std::vector<uint32_t> keys;
    std::vector<int32_t> values;
    int32_t element;
    uint32_t key;
    while (walk.get(element, key)) {
        keys.push_back(key);
        values.push_back(element);
    }
    EXPECT_EQ((std::vector<uint32_t>{2, 5, 9}), keys);
    EXPECT_EQ((std::vector<int32_t>{20, 50, 90}), values);
    // A walk that has ended stays ended; a further call does not start over.
    EXPECT_EQ(0, walk.get(element, key));

    garrayMapIterator<int32_t> unset;
    try {
        unset.get(element, key);
        FAIL() << "no exception";
    } catch (const gtextException& e) {
        EXPECT_STREQ("unitialized iterator in garrayMapIterator<objectType>::get()", e.what());
    }
}

TEST(gindexedPtrArray, OwnsItsElementsAndDeletesThemFirstToLast)
{
    std::vector<int> deleted;
    // A refused element remains the caller's. It is deleted after the log has been compared,
    // because its destructor adds 99.
    tracked* refused = new tracked(99, &deleted);
    {
        gindexedPtrArray<tracked> a;
        EXPECT_EQ(1, a.add(30, new tracked(1, &deleted)));
        EXPECT_EQ(1, a.add(10, new tracked(2, &deleted)));
        EXPECT_EQ(0, a.add(30, refused));
        EXPECT_EQ(1, a.find(30)->id);
        EXPECT_EQ(nullptr, a.find(20));
    }
    // This is the order of adding; the order of the keys, 10 before 30, would give 2, 1.
    EXPECT_EQ((std::vector<int>{1, 2}), deleted);
    delete refused;

    gindexedPtrArray<gstr> texts;
    // addNew makes the element and returns it to be filled in; a key already taken gives null and
    // leaves the first text alone.
    gstr* made = texts.addNew(4);
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(made->isNull());
    *made = "quatre";
    EXPECT_EQ(nullptr, texts.addNew(4));
    EXPECT_STREQ("quatre", texts.find(4)->c_str());
    EXPECT_EQ(1, texts.count());
}
