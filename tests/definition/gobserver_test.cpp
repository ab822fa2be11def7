/*
 * Checks how observers are grouped and how a member finds the record it fills. A gobserverGroup
 * passes both kinds of notify to its members in order, owns them, and can itself be a member of
 * another group. For a record, a nested group asks the list it stands in and picks the element at
 * the member's position, so the outermost list must supply the first record. The observers note
 * their calls in one shared list, which lets calls and deletions be compared as one sequence.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/gexception.h"

#include "definition/g2serialObjectSourceData.h"
#include "definition/gobserver.h"
#include "stationobjects/g2driverParameterValueHashtable.h"

namespace {

std::vector<std::string> events;

class noting : public gobserver {
public:
    explicit noting(std::string name) : name(std::move(name)) {}
    ~noting() override { events.push_back("delete " + name); }
    void notify(const g2driverParameterValueHashtable&) override { events.push_back(name + " 1"); }
    void notify(g2serialObjectSourceData&, const g2driverParameterValueHashtable&) override { events.push_back(name + " 2"); }
    std::string name;
};

// A composite record: one member record per position.
class compositeRecord : public g2serialObjectSourceData {
public:
    // Positions 0 and 1 have a record; others give null, which a group passes on to its caller.
    g2serialObjectSourceData members[2];
    g2serialObjectSourceData* element(int32_t at) override { return at >= 0 && at < 2 ? &members[at] : nullptr; }
};

// The reader's list: its members' records are the reader's one record.
class readerList : public gobserverGroup {
public:
    compositeRecord record;
    g2serialObjectSourceData* memberRecord(int32_t, const g2driverParameterValueHashtable&) override { return &record; }
};

TEST(gobserverGroup, ForwardsInOrderAndDestroysLastFirst)
{
    events.clear();
    {
        // The inner scope destroys the group before the events are compared, so that the deletions
        // are among them. The group deletes its members itself, the nested group with its own, so
        // none may be deleted by the test.
        gobserverGroup group;
        EXPECT_EQ(0, group.add(new noting("a")));
        auto* inner = new gobserverGroup;
        EXPECT_EQ(1, group.add(inner));
        EXPECT_EQ(&group, inner->parentList);
        EXPECT_EQ(1, inner->position);
        inner->add(new noting("b"));
        group.add(new noting("c"));
        g2driverParameterValueHashtable values;
        g2serialObjectSourceData record;
        group.notify(values);
        group.notify(record, values);
    }
    EXPECT_EQ((std::vector<std::string>{"a 1", "b 1", "c 1", "a 2", "b 2", "c 2", "delete c", "delete b", "delete a"}), events);
}

TEST(gobserverGroup, AMemberFindsItsRecordThroughItsGroup)
{
    readerList reader;
    auto* composite = new gobserverGroup;
    reader.add(new gobserver);
    reader.add(composite);
    g2driverParameterValueHashtable values;
    EXPECT_EQ(&reader.record, reader.memberRecord(0, values));
    // The composite gets reader.record from its parent and takes element 1 of it. Position 2 is
    // past the two members and gives null.
    EXPECT_EQ(&reader.record.members[1], composite->memberRecord(1, values));
    EXPECT_EQ(nullptr, composite->memberRecord(2, values));
    gobserverGroup loose;
    EXPECT_EQ(nullptr, loose.memberRecord(0, values)) << "in no reader's list";
    EXPECT_EQ(nullptr, loose.readerParameters());
}

TEST(g2serialObjectSourceData, CopiesItsFlagsOnly)
{
    g2serialObjectSourceData group;
    g2serialObjectSourceData r;
    r.ownerGroup = &group;
    // Of 0xFF only the low three bits are left in the copy: 0xFF & 7 is 7. The owner group is set
    // on the original to show that the copy starts without one.
    r.flags = 0xFF;
    std::unique_ptr<g2serialObjectSourceData> copy(r.clone());
    EXPECT_EQ(7, copy->flags);
    EXPECT_EQ(nullptr, copy->ownerGroup);
    EXPECT_EQ(nullptr, copy->leaf);
    EXPECT_EQ(nullptr, r.element(0));
    EXPECT_THROW(r.getData(), gtextException);
}

}
