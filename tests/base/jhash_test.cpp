/*
 * Exercises hash tables that chain elements through a link inside the elements and find them by a
 * key that each element exposes. The tests enter, find, walk and remove elements and compare the
 * walk with an order worked out apart from the table's own chains. Some tables replace the hash or
 * the equality, to force collisions or to count comparisons. A global count of live elements ties
 * the tests together: it must be back at zero after each one, so whatever is entered from the heap
 * has to be deleted by the table or by the test.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "base/gobject.h"
#include "base/jhash.h"

namespace {

// Raised by the element constructors and lowered by their destructors. Nothing resets it between
// tests, so a leaked element also fails the later tests run in the same process.
int liveElements = 0;

class testObject : public gobject {
public:
    explicit testObject(const char* n)
    {
        name = n;
        ++liveElements;
    }
    // Takes the length apart from the bytes, so that a name can hold a NUL: ("ab\0", 3) is a
    // three-byte name, not "ab".
    testObject(const char* bytes, int32_t count)
    {
        name.assign(bytes, count);
        ++liveElements;
    }
    ~testObject() override { --liveElements; }
};

// The key is the address of number, so the table reads the member in place. Changing number while
// the element is in a table would leave it in the bucket of its old hash.
class numberObject : public jhashKeyedObject {
public:
    explicit numberObject(int32_t n) : number(n) { ++liveElements; }
    ~numberObject() override { --liveElements; }
    const void* getKey() const override { return &number; }
    int32_t number;
};

// Every element of a table in iteration order.
template <typename elementType>
std::vector<elementType*> walk(const jhashBuckets& table)
{
    std::vector<elementType*> seen;
    jhashIterator it(table);
    elementType* e = nullptr;
    // The first 0 ends the walk and detaches the iterator, so get() must not be called once more
    // after it.
    while (it.get(e))
        seen.push_back(e);
    return seen;
}

// Runs the action and returns the text of a gtextException. An exception of another type is not
// caught here and fails the test by itself.
std::string throwText(auto&& action)
{
    try {
        action();
    } catch (const gtextException& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

class jhashTest : public ::testing::Test {
protected:
    // Runs after the test body has ended, so elements that were locals of the test are already
    // gone from the count.
    void TearDown() override { EXPECT_EQ(0, liveElements); }
};

} // namespace

TEST_F(jhashTest, ElementChainStartsOutOfAnyTable)
{
    gobject o;
    EXPECT_EQ(nullptr, o.next);
    EXPECT_EQ(0, o.defined);
    EXPECT_TRUE(o.name.isNull());
    // The key is the member itself, so it must not change while the element is in a table.
    EXPECT_EQ(static_cast<const void*>(&o.name), o.getKey());
    gnamedObject fresh;
    EXPECT_TRUE(static_cast<const gstr*>(fresh.getKey())->isNull());
}

TEST_F(jhashTest, HashValues)
{
    struct {
        const char* bytes;
        int32_t length;
        uint32_t name;
        uint32_t word;
    } cases[] = {
        {"", 0, 0x0AAAAAAA, 0xAAAAAAAA},     {"abc", 3, 0x55548D76, 0x55545956},  {"ABC", 3, 0x55540956, 0x55545956},
        {"\xE9", 1, 0xAAAAAAA8, 0x5555551C}, {"\xC9", 1, 0xAAAAAA88, 0x5555551C}, {"I", 1, 0x55555508, 0x5555551C},
    };
    jhashNameTable names(1);
    jhashWordTable words(1);
    for (const auto& c : cases) {
        gstr key(c.bytes, c.length);
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(c.name, names.hash(key));
        EXPECT_EQ(c.word, words.hash(key));
    }
    // Every byte counts, an embedded NUL too.
    EXPECT_NE(names.hash(gstr("a\0b", 3)), names.hash(gstr("a\0c", 3)));
    EXPECT_NE(names.hash(gstr("a\0", 2)), names.hash(gstr("a", 1)));

    jhashNumberTable numbers(1);
    // The three results fit the key XORed with 0xAAAAAAAA: 0 leaves the pattern as it is, -1
    // inverts every bit to 0x55555555, and 1 flips the lowest bit to give 0xAAAAAAAB.
    EXPECT_EQ(0xAAAAAAAAu, numbers.hash(0));
    EXPECT_EQ(0x55555555u, numbers.hash(-1));
    EXPECT_EQ(0xAAAAAAABu, numbers.hash(1));
}

TEST_F(jhashTest, DuplicatesAreRefusedByEachTablesOwnEquality)
{
    testObject abc("abc"), upper("ABC"), again("abc"), prefix("ab"), nul("ab\0", 3);
    jhashNameTable names(7);
    EXPECT_EQ(1, names.enter(&abc));
    EXPECT_EQ(1, names.enter(&upper));
    EXPECT_EQ(0, names.enter(&again));
    // A refused element is left unlinked, so its owner may destroy it or enter it elsewhere.
    EXPECT_EQ(nullptr, again.next);
    EXPECT_EQ(1, names.enter(&prefix));
    EXPECT_EQ(1, names.enter(&nul));
    EXPECT_EQ(4, names.countEntries());
    EXPECT_EQ(&abc, names.find(gstr("abc")));
    EXPECT_EQ(&upper, names.find(gstr("ABC")));
    EXPECT_EQ(&prefix, names.find(gstr("ab")));
    EXPECT_EQ(&nul, names.find(gstr("ab\0", 3)));
    EXPECT_EQ(nullptr, names.find(gstr("Abc")));
    EXPECT_EQ(nullptr, names.find(gstr("a")));
    // An element is chained through its own next member, so it must leave this table before the
    // word table below can take it.
    for (auto* e : {&abc, &upper, &prefix, &nul})
        names.remove(e);

    jhashWordTable words(7);
    EXPECT_EQ(1, words.enter(&abc));
    // The word table ignores letter case, so "ABC" is a duplicate of "abc" here although the name
    // table held both.
    EXPECT_EQ(0, words.enter(&upper));
    EXPECT_EQ(1, words.enter(&prefix));
    EXPECT_EQ(&abc, words.find(gstr("aBc")));
    EXPECT_EQ(nullptr, words.find(gstr("abcd")));
    EXPECT_EQ(2, words.countEntries());
    words.remove(&abc);
    words.remove(&prefix);
}

TEST_F(jhashTest, NullAndEmptyNamesAreTheSameKey)
{
    testObject empty("");
    testObject null("x");
    null.name.clear();
    jhashNameTable names(3);
    EXPECT_EQ(1, names.enter(&empty));
    EXPECT_EQ(0, names.enter(&null));
    // The look-up with a null string returns the element entered as "", so null and empty agree in
    // hash as well as in equality.
    EXPECT_EQ(&empty, names.find(gstr::nullString));
    names.remove(&empty);
}

// With a single bucket the hash cannot influence the order, so the walk shows the chain itself:
// new elements go to the tail, and removing the middle one joins its neighbours.
TEST_F(jhashTest, OneBucketKeepsEntryOrderAcrossRemove)
{
    testObject a("a"), b("b"), c("c");
    jhashNameTable table(1);
    for (auto* e : {&a, &b, &c})
        ASSERT_EQ(1, table.enter(e));
    EXPECT_EQ((std::vector<testObject*>{&a, &b, &c}), walk<testObject>(table));

    EXPECT_EQ(&b, table.remove(&b));
    EXPECT_EQ(nullptr, b.next);
    EXPECT_EQ((std::vector<testObject*>{&a, &c}), walk<testObject>(table));

    // Removing twice: the bucket still holds others, then it is empty.
    EXPECT_EQ("not in the table in jhashImplementedTable::remove()", throwText([&] { table.remove(&b); }));
    table.remove(&a);
    table.remove(&c);
    EXPECT_EQ("empty table in jhashImplementedTable::remove()", throwText([&] { table.remove(&c); }));
}

// remove() goes by the address of the element, while find() and enter() go by the key. The failed
// removal of the twin must leave the element that is really in the table untouched.
TEST_F(jhashTest, RemoveFindsTheElementItselfNotAnEqualKey)
{
    testObject a("a"), twin("a");
    jhashNameTable table(1);
    table.enter(&a);
    EXPECT_EQ("not in the table in jhashImplementedTable::remove()", throwText([&] { table.remove(&twin); }));
    EXPECT_EQ(&a, table.find(gstr("a")));
    table.remove(&a);
}

TEST_F(jhashTest, IteratesBucketByBucketInEntryOrder)
{
    jhashNumberTable table(3);
    std::vector<int32_t> keys = {5, 1, 9, 2, 4, 12, 7, 0, -3};
    for (int32_t k : keys)
        ASSERT_EQ(1, table.enter(new numberObject(k)));
    numberObject duplicate(9);
    EXPECT_EQ(0, table.enter(&duplicate));

    // The expected walk takes buckets in rising order and, within each, keys in entry order. For
    // example, 1 hashes to 0xAAAAAAAB, which 3 divides, so it lies in bucket 0; 0 hashes to
    // 0xAAAAAAAA with remainder 2, so it comes in bucket 2.
    std::vector<int32_t> expected;
    for (uint32_t b = 0; b < 3; ++b)
        for (int32_t k : keys)
            if (table.hash(k) % 3 == b)
                expected.push_back(k);
    std::vector<int32_t> seen;
    for (numberObject* e : walk<numberObject>(table))
        seen.push_back(e->number);
    EXPECT_EQ(expected, seen);
    EXPECT_EQ(static_cast<int32_t>(keys.size()), table.countEntries());

    table.deleteAllEntries();
    // The one element still alive is the local duplicate, which the table refused and therefore
    // must not delete.
    EXPECT_EQ(1, liveElements);
}

TEST_F(jhashTest, IteratorDetachesAtTheEnd)
{
    jhashNameTable table(4);
    jhashIterator it(table);
    jhashKeyedObject* e = nullptr;
    // An empty table gives 0 at the first call, and that already detaches the iterator. The next
    // call throws the same text as an iterator that was never attached, until attach() binds it
    // again.
    EXPECT_EQ(0, it.get(e));
    EXPECT_EQ("unitialized iterator in jhashIterator::get()", throwText([&] { it.get(e); }));
    jhashIterator never;
    EXPECT_EQ("unitialized iterator in jhashIterator::get()", throwText([&] { never.get(e); }));

    testObject a("a");
    table.enter(&a);
    EXPECT_EQ(&table, it.attach(table));
    EXPECT_EQ(1, it.get(e));
    EXPECT_EQ(&a, e);
    EXPECT_EQ(0, it.get(e));
    table.remove(&a);
}

TEST_F(jhashTest, DeleteAllEntriesLeavesTheTableUsable)
{
    jhashNameTable table(5);
    // Seven elements in five buckets put at least two into one chain, so the clear has to follow a
    // link out of an element before deleting that element.
    for (const char* n : {"a", "b", "c", "d", "e", "f", "g"})
        table.enter(new testObject(n));
    EXPECT_EQ(7, liveElements);
    table.deleteAllEntries();
    EXPECT_EQ(0, liveElements);
    EXPECT_EQ(0, table.countEntries());
    testObject a("a");
    EXPECT_EQ(1, table.enter(&a));
    EXPECT_EQ(&a, table.find(gstr("a")));
    table.remove(&a);
}

TEST_F(jhashTest, SwapExchangesContentsAndBucketCounts)
{
    testObject a("a"), b("b"), c("c");
    jhashNameTable small(5);
    jhashNameTable large(20);
    for (auto* e : {&a, &b, &c})
        small.enter(e);
    // The bucket count has to travel with the chains: an element's bucket is its hash modulo that
    // count, so chains built for 5 buckets could not be searched with 20.
    small.swap(large);
    EXPECT_EQ(20, small.bucketCount());
    EXPECT_EQ(0, small.countEntries());
    EXPECT_EQ(5, large.bucketCount());
    EXPECT_EQ(&b, large.find(gstr("b")));
    EXPECT_EQ(3, large.countEntries());
    for (auto* e : {&a, &b, &c})
        large.remove(e);
}

// With no buckets there is nothing to take the hash modulo of, so each operation has to deal with
// zero before it picks a bucket: find() returns null, the iterator ends at once, and enter() and
// remove() throw.
TEST_F(jhashTest, ZeroBucketsHoldNothing)
{
    jhashNameTable placeholder(0);
    EXPECT_EQ(nullptr, placeholder.find(gstr("a")));
    EXPECT_EQ(0, placeholder.countEntries());
    testObject a("a");
    EXPECT_EQ("no buckets in jhashImplementedTable::enter()", throwText([&] { placeholder.enter(&a); }));
    EXPECT_EQ("empty table in jhashImplementedTable::remove()", throwText([&] { placeholder.remove(&a); }));
    jhashKeyedObject* e = nullptr;
    jhashIterator it(placeholder);
    EXPECT_EQ(0, it.get(e));

    // The placeholder takes a filled table's contents and hands them back.
    jhashNameTable filled(3);
    filled.enter(&a);
    placeholder.swap(filled);
    EXPECT_EQ(&a, placeholder.find(gstr("a")));
    // The swap gave this table the zero buckets, so the look-up must again come back empty.
    EXPECT_EQ(nullptr, filled.find(gstr("a")));
    placeholder.remove(&a);

    EXPECT_EQ("negative bucket count in jhashBuckets::jhashBuckets()", throwText([] { jhashNumberTable bad(-1); }));
}

TEST_F(jhashTest, KeywordNamesBorrowTheirText)
{
    static const char yes[] = "YES";
    gkeywordName word(yes);
    gkeywordName other("NO");
    // The same address shows that the text was not copied. The characters must therefore outlive
    // the keyword, which static arrays and string literals do.
    EXPECT_EQ(yes, word.word().data);
    EXPECT_EQ(3, word.word().length);
    jhashWordTable table(479);
    EXPECT_EQ(1, table.enter(&word));
    EXPECT_EQ(1, table.enter(&other));
    EXPECT_EQ(&word, table.find(gstr("yes")));
    EXPECT_EQ(&word, table.find(gstr("Yes")));
    EXPECT_EQ(nullptr, table.find(gstr("YE")));
    EXPECT_EQ(nullptr, table.find(gstr("YESS")));
    // A keyword and a named object meet in one table through the same key layout.
    testObject named("no");
    EXPECT_EQ(0, table.enter(&named));
    EXPECT_EQ(&other, table.find(gstr("nO")));
    table.remove(&word);
    table.remove(&other);
}

namespace {

// Every key of a collidingTable has the same full hash: its index must tell elements apart by
// the table's own equality alone.
class collidingTable : public jhashNameTable {
public:
    explicit collidingTable(int32_t bucketCount) : jhashNameTable(bucketCount) {}
    // Every element lands in one bucket, number 1 of 2 or number 3 of 4 (7 modulo the count), and
    // the other chains stay empty.
    uint32_t hash(const gstr&) const override { return 7; }
};

// What a table should hold: its elements in entry order. The walk is bucket by bucket, each
// chain in entry order; every element is found by its key, and no name that left is.
void expectHolds(const jhashNameForm& table, const std::vector<testObject*>& entered, const std::vector<std::string>& gone,
                 bool caseBlind)
{
    // The expected walk is rebuilt from the hash and the entry order alone. Callers must keep
    // entered in the order of entry, with a name that was removed and entered again at its new
    // place near the end.
    std::vector<testObject*> expected;
    for (int32_t b = 0; b < table.bucketCount(); ++b)
        for (testObject* e : entered)
            if (table.hash(e->name) % static_cast<uint32_t>(table.bucketCount()) == static_cast<uint32_t>(b))
                expected.push_back(e);
    EXPECT_EQ(expected, walk<testObject>(table));
    EXPECT_EQ(static_cast<int32_t>(entered.size()), table.countEntries());
    for (testObject* e : entered) {
        EXPECT_EQ(e, table.find(e->name)) << e->name.c_str();
        // For tables that ignore case, a find with the name in capitals must reach the same
        // element, for example "VANNE 7" for "Vanne 7".
        if (caseBlind) {
            std::string upper(e->name.c_str());
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(e, table.find(gstr(upper.c_str()))) << upper;
        }
    }
    for (const std::string& name : gone)
        EXPECT_EQ(nullptr, table.find(gstr(name.c_str()))) << name;
}

} // namespace

// Long chains are looked up through the index; the walking order stays that of the chains. Each
// row drives a table through enter, remove, clear and swap past the point where it is indexed
// and checks, after every step, the walk, the count and every look-up.
TEST_F(jhashTest, IndexFollowsTheChainsThroughEveryChange)
{
    // swapOut and swapBack make the same swap() call and differ only in which of the two tables is
    // taken to hold the elements afterwards. They and clear ignore the element numbers.
    enum class op { enter, remove, clear, swapOut, swapBack, duplicate };
    struct step {
        op what;
        int first, last; // element numbers [first, last)
    };
    struct row {
        const char* name;
        const char* table; // "name", "word" or "colliding"
        int32_t buckets;
        std::vector<step> steps;
    };
    // The churn row, traced: 90 entered, 30 removed, 15 entered again, 20 removed and 30 added
    // leave 85 elements, all in bucket 3 of 4. Their order is 20 to 29, 60 to 89, 30 to 44, then
    // 90 to 119.
    const std::vector<row> rows = {
        {"entering past the threshold indexes the table", "name", 3, {{op::enter, 0, 200}}},
        {"an equal key is refused once indexed", "word", 3, {{op::enter, 0, 60}, {op::duplicate, 0, 60}}},
        {"full-hash collisions are told apart by equality", "colliding", 2, {{op::enter, 0, 40}, {op::duplicate, 0, 40}}},
        {"removing heads, middles and tails, then appending after a removed tail",
         "name",
         3,
         {{op::enter, 0, 120}, {op::remove, 0, 5}, {op::remove, 40, 80}, {op::remove, 115, 120}, {op::enter, 120, 160}}},
        {"removing every element leaves an empty table that fills again",
         "word",
         1,
         {{op::enter, 0, 50}, {op::remove, 0, 50}, {op::enter, 25, 75}}},
        {"churn moves index slots back over the holes",
         "colliding",
         4,
         {{op::enter, 0, 90}, {op::remove, 30, 60}, {op::enter, 30, 45}, {op::remove, 0, 20}, {op::enter, 90, 120}}},
        {"clearing deletes every element and the table fills again",
         "name",
         5,
         {{op::enter, 0, 300}, {op::clear, 0, 0}, {op::enter, 100, 130}}},
        {"a swapped-out index travels with its elements and comes back",
         "word",
         3,
         {{op::enter, 0, 100}, {op::swapOut, 0, 0}, {op::remove, 10, 20}, {op::swapBack, 0, 0}, {op::enter, 100, 140}}},
    };
    auto nameOf = [](int i) { return "Vanne " + std::to_string(i); };

    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string kind = r.table;
        std::unique_ptr<jhashNameForm> table, other;
        // Both tables are of one kind, because after a swap each must hash and compare the other's
        // elements in the same way.
        for (auto* t : {&table, &other}) {
            if (kind == "word")
                *t = std::make_unique<jhashWordTable>(r.buckets);
            else if (kind == "colliding")
                *t = std::make_unique<collidingTable>(r.buckets);
            else
                *t = std::make_unique<jhashNameTable>(r.buckets);
        }
        std::vector<testObject*> entered; // owned by the table
        std::vector<std::string> gone;
        bool swapped = false;

        for (const step& s : r.steps) {
            // Steps act on whichever table holds the elements now. The check after the switch
            // chooses the table afresh, since a swap step changes swapped in between.
            jhashNameForm& t = swapped ? *other : *table;
            switch (s.what) {
            case op::enter:
                for (int i = s.first; i < s.last; ++i) {
                    auto* e = new testObject(nameOf(i).c_str());
                    ASSERT_EQ(1, t.enter(e)) << i;
                    entered.push_back(e);
                    // A name that is entered again must leave gone, or the check below would
                    // demand that it is not found.
                    std::erase(gone, nameOf(i));
                }
                break;
            case op::remove:
                for (int i = s.first; i < s.last; ++i) {
                    // The element is looked up by name rather than taken from entered, so each
                    // removal also tests find() in the state left by the removal before it.
                    auto* e = static_cast<testObject*>(t.find(gstr(nameOf(i).c_str())));
                    ASSERT_NE(nullptr, e) << i;
                    ASSERT_EQ(e, t.remove(e)) << i;
                    std::erase(entered, e);
                    // remove() only unlinks the element and hands it back, so the test has to
                    // delete it.
                    delete e;
                    gone.push_back(nameOf(i));
                }
                break;
            case op::clear:
                // The names are copied before the clear, which deletes the elements that own them.
                for (testObject* e : entered)
                    gone.push_back(e->name.c_str());
                entered.clear();
                t.deleteAllEntries();
                EXPECT_EQ(0, liveElements);
                break;
            case op::swapOut:
            case op::swapBack: {
                table->swap(*other);
                swapped = s.what == op::swapOut;
                // The side left empty knows none of the names.
                std::vector<std::string> none = gone;
                for (testObject* e : entered)
                    none.push_back(e->name.c_str());
                expectHolds(swapped ? *table : *other, {}, none, false);
                break;
            }
            case op::duplicate:
                for (int i = s.first; i < s.last; ++i) {
                    std::string twinName = nameOf(i);
                    // "vanne 0" must be refused as equal to "Vanne 0" by the word table. The other
                    // kinds get a twin with exactly the same name.
                    if (kind == "word")
                        twinName[0] = 'v';
                    testObject twin(twinName.c_str());
                    EXPECT_EQ(0, t.enter(&twin)) << i;
                    EXPECT_EQ(nullptr, twin.next);
                }
                break;
            }
            expectHolds(swapped ? *other : *table, entered, gone, kind == "word");
        }
        jhashNameForm& last = swapped ? *other : *table;
        // The size at the end decides, not the largest size reached. The clearing row ends with 30
        // elements in 5 buckets, 6 a bucket, and the 300 it held earlier must not count. A size
        // exactly at the limit needs no index.
        EXPECT_EQ(entered.size() > size_t(jhashBuckets::indexAbove * r.buckets), last.isIndexed());
        // This comes after the index check because clearing drops the index, and it deletes the
        // elements so that the next row starts with none alive.
        last.deleteAllEntries();
    }
}

TEST_F(jhashTest, DeleteAllEntriesDropsTheIndexOfDeletedElements)
{
    jhashWordTable table(2);
    for (int i = 0; i < 50; ++i)
        table.enter(new testObject(("Pompe " + std::to_string(i)).c_str()));
    // Fifty elements in two buckets average 25 a chain. If that no longer built an index, the
    // checks below would prove nothing, so the test stops here.
    ASSERT_TRUE(table.isIndexed());
    table.deleteAllEntries();
    EXPECT_FALSE(table.isIndexed());
    EXPECT_EQ(0, table.countEntries());
    // A look-up after the clear must not reach the deleted elements (the sanitizer build sees it).
    EXPECT_EQ(nullptr, table.find(gstr("Pompe 7")));
    testObject again("pompe 7");
    EXPECT_EQ(1, table.enter(&again));
    EXPECT_EQ(&again, table.find(gstr("POMPE 7")));
    table.remove(&again);
}

// A table told its size ahead keeps the elements it already had, finds what is entered after,
// and keeps its walking order; told too few to need an index (or a negative count), it is unchanged.
TEST_F(jhashTest, ReserveKeepsEveryElementAndTheWalkingOrder)
{
    jhashNameTable small(4);
    small.reserve(8);
    small.reserve(-1);
    EXPECT_FALSE(small.isIndexed());

    jhashNameTable table(4), plain(4);
    // These owners are declared after the tables and so are destroyed before them, which is why
    // the loops at the end take every element out first.
    std::vector<std::unique_ptr<testObject>> kept, others;
    // Each name gets two objects because one element can be chained in only one table. The plain
    // table is never told its size and serves as the model for the walking order.
    auto add = [&](int i) {
        const std::string n = "Pompe " + std::to_string(i);
        kept.push_back(std::make_unique<testObject>(n.c_str()));
        others.push_back(std::make_unique<testObject>(n.c_str()));
        EXPECT_EQ(1, table.enter(kept.back().get()));
        EXPECT_EQ(1, plain.enter(others.back().get()));
    };
    add(0);
    add(1);
    table.reserve(1000);
    EXPECT_TRUE(table.isIndexed());
    for (int i = 2; i < 1000; ++i)
        add(i);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(kept[size_t(i)].get(), table.find(gstr(("Pompe " + std::to_string(i)).c_str())));
    // This element is still chained in the plain table. The refusal must not touch its link, or
    // the plain walk below would break off or go astray.
    EXPECT_EQ(0, table.enter(others[5].get()));
    const auto walked = walk<testObject>(table), plainWalk = walk<testObject>(plain);
    ASSERT_EQ(walked.size(), plainWalk.size());
    // The tables hold different objects, so the walks are compared by name.
    for (size_t i = 0; i < walked.size(); ++i)
        EXPECT_TRUE(walked[i]->name == plainWalk[i]->name);
    for (auto& k : kept)
        table.remove(k.get());
    for (auto& o : others)
        plain.remove(o.get());
    EXPECT_EQ(nullptr, table.find(gstr("Pompe 3")));
}

// A station's register table has 100 buckets for any number of registers: entering and finding
// n names must not compare keys along chains of n / 100 elements.
TEST_F(jhashTest, KeysAreComparedOnlyOnAFullHashMatch)
{
    // A single bucket makes the chain as long as the table. Comparing along it would cost 5000 ×
    // 4999 / 2, about 12.5 million comparisons, for the entries alone.
    class countingTable : public jhashNameTable {
    public:
        countingTable() : jhashNameTable(1) {}
        int isEqual(const gstr& a, const gstr& b) const override
        {
            ++comparisons;
            return jhashNameTable::isEqual(a, b);
        }
        mutable int64_t comparisons = 0;
    };
    constexpr int n = 5000;
    countingTable table;
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(1, table.enter(new testObject(("Niveau " + std::to_string(i)).c_str())));
    for (int i = 0; i < n; ++i)
        ASSERT_NE(nullptr, table.find(gstr(("Niveau " + std::to_string(i)).c_str())));
    EXPECT_EQ(nullptr, table.find(gstr("Niveau")));
    // One comparison per successful find, a few more where two names share a full hash.
    EXPECT_LT(table.comparisons, 2 * n);
    table.deleteAllEntries();
}
