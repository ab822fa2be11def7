#pragma once
// A summary whose REGISTER list names a register: the register tells it of its changes so that
// the summary's own register can follow. The SUMMARY source of each register kind carries it
// and supplies the eight operations on its own register and supplement.
//
// The summary keeps the number of its members that are not masked: all of them are masked, and
// its register is masked automatically; the first one back lifts that mask. Without a PROGRAM
// the kind's rule decides from the members, the register raises its alarm again for each member
// that goes into alarm and is acknowledged with the last member alarm; with one the program's
// result decides and the members never acknowledge it.
//
// The rules need only how many members are usable (neither masked nor in error), active and
// unacknowledged alarms. The summary keeps those counts from what each member was at its last
// report, so a member's change costs the same whatever the number of members: a member calls
// noteMember before each of the four operations it reports, and again after a walk in which it
// changed without telling. The first report reads every member once.
//
// Everything runs on the request-queue thread, the program too.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <unordered_map>
#include <vector>

#include "base/gstr.h"
#include "stationobjects/gargumentList.h"

class gparseObject;
class gregister;
class sclProcessorTask;

class gregisterSummaryInterface {
public:
    virtual ~gregisterSummaryInterface() = default;

    // REGISTER (once each), VALUES, PROGRAM; 2 for any other keyword.
    int setSummaryAttribute(int32_t token, const gstr& value);
    // At the END: every member counts as unmasked until its mask says otherwise.
    void setSummaryDefaults();

    // The member's state now enters the counts. A register that is not a member changes nothing.
    void noteMember(const gregister& member);

    // One of the members went to this state: recompute.
    virtual void recompute(int32_t setOn);
    // A member was acknowledged: the summary acknowledges itself when none of its members is
    // an unacknowledged alarm any more.
    virtual void acknowledgeIfAllAcknowledged();
    // One member more (less) is unmasked; the count never leaves 0 to the number of members:
    // a report that would make it throw, and leave it as it was.
    virtual void addUnmaskedRegister();
    virtual void removeUnmaskedRegister();

    // The members, as the counts know them.
    size_t usableMembers();
    size_t activeMembers();
    size_t unacknowledgedMembers();
    // The active members, the last REGISTER line first (kept only where listsActiveMembers).
    std::vector<gregister*> activeMembersLastFirst();

    gargumentList program;
    std::vector<gregister*> members; // not owned, in the order of the REGISTER lines
    int32_t values = -1;             // VALUES
    int32_t unmaskedCount = 0;

protected:
    virtual gregister& getRegister() = 0;
    // The kind's rule, from the counts (and the active list).
    virtual void applySummary(int32_t setOn) = 0;
    virtual void applyProcessorResult(sclProcessorTask& task) = 0;
    virtual void setRegisterAutoMasked(int32_t masked) = 0;
    virtual void setRegisterError() = 0;
    virtual void acknowledgeRegister() = 0;
    virtual void setRegisterRetrigger() = 0;
    virtual void setOpenChild(gparseObject& child) = 0;

    bool listsActiveMembers = false; // set by a rule that needs the active members themselves

private:
    struct memberState {
        bool usable = false;
        bool active = false;
        bool unacknowledged = false;
    };
    void startTracking();
    void count(size_t slot, const memberState& now, int direction);

    bool tracking = false;
    std::unordered_map<const gregister*, size_t> slots; // member to its index in members
    std::vector<memberState> reported;                  // what each member was at its last report
    size_t usable = 0, active = 0, unacknowledged = 0;
    std::set<size_t, std::greater<>> activeSlots; // only where listsActiveMembers
};
