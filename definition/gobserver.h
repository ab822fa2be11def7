#pragma once
// Observers of driver values, and the lists that hold them. A data object that reads other
// driver values (through its SOURCE) keeps one list per device; each reference of the source
// appends a subscription node to it, and a composite source appends a group of its own whose
// members are its children's nodes. A node finds the record it updates through its list: the
// list knows which record of the reader belongs to which member.
#include <cstdint>

#include "base/garray.h"

class g2driverParameterValueHashtable;
class g2serialObjectSourceData;
class gobserverGroup;
class gparameterDeclarationList;

class gobserver {
public:
    gobserver() = default;
    gobserver(const gobserver&) = delete;
    gobserver& operator=(const gobserver&) = delete;
    virtual ~gobserver() = default;

    // The reader has a value for a new combination of its parameter values.
    virtual void notify(const g2driverParameterValueHashtable&) {}
    virtual void notify(g2serialObjectSourceData&, const g2driverParameterValueHashtable&) {}

    // The list took the observer at this position.
    virtual void attach(gobserverGroup&, int32_t) {}
};

class gobserverGroup : public gobserver {
public:
    gobserverGroup* parentList = nullptr; // the list this group is a member of; not owned
    int32_t position = -1;                // its place there
    gptrArray<gobserver> members;         // destroyed last first

    // Takes the member over; answers its position.
    int32_t add(gobserver* member);

    // Every notification goes to every member, in order.
    void notify(const g2driverParameterValueHashtable& parameters) override;
    void notify(g2serialObjectSourceData& record, const g2driverParameterValueHashtable& parameters) override;
    void attach(gobserverGroup& list, int32_t at) override;

    // The reader's record of member `at` for the value that the parameter values select, or
    // null when the reader has none: the group's own record in its list, then its member's.
    virtual g2serialObjectSourceData* memberRecord(int32_t at, const g2driverParameterValueHashtable& parameters);
    // The parameters that select the reader's values (null outside a reader's list).
    virtual const gparameterDeclarationList* readerParameters() const;
};
