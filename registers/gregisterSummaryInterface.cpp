/*
 * Keeps running counts of a summary's members and decides when its register is recomputed, masked
 * or acknowledged. The first report or count query reads every member; later reports swap only the
 * changed member's old share for its new one. Recomputing goes through the kind's rule, or through
 * a program when one is given. The unmasked count is separate: once the defaults have set it, the
 * add and remove calls move it, and leaving or reaching zero switches the register's automatic
 * mask.
 */
#include "registers/gregisterSummaryInterface.h"

#include <algorithm>

#include "base/gexception.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "registers/gregister.h"
#include "registers/gregisterTable.h"
#include "script/sclProcessorTask.h"
#include "definition/gdatabaseTableType.h"

int gregisterSummaryInterface::setSummaryAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwREGISTER: {
        gstr name;
        if (!parseOneItem(value, name))
            return setter::badValue;
        gregister* member = gregisterTable.crossReferenceElement(name, undefinedReferenceCount);
        // A repeated register is refused before addSummary, so a member does not get this summary
        // twice from its REGISTER lines.
        if (!member || std::find(members.begin(), members.end(), member) != members.end())
            return setter::badValue;
        members.push_back(member);
        member->addSummary(this);
        // Once tracking has begun, a new member must also extend slots and reported, whose indexes
        // have to match those of members.
        if (tracking) {
            slots.emplace(member, members.size() - 1);
            reported.emplace_back();
            noteMember(*member);
        }
        return setter::accepted;
    }
    case kwVALUES: return parseBooleanKeyword(value, values, kwYES, kwNO);
    case kwPROGRAM: {
        if (program.program)
            return setter::givenTwice;
        gstr programName;
        if (!programName.interpret(value.c_str()))
            return setter::badValue;
        if (programName.isEmpty()) {
            setOpenChild(program);
            return setter::accepted;
        }
        program.linkProgram(programName);
        return setter::accepted;
    }
    default: return setter::unknown;
    }
}

void gregisterSummaryInterface::setSummaryDefaults()
{
    unmaskedCount = static_cast<int32_t>(members.size());
    if (!program.program) {
        // Without a program VALUES has no effect: whatever was given becomes 0. With one, the -1
        // of a missing VALUES becomes 1.
        setRegisterRetrigger();
        values = 0;
    } else if (values == -1) {
        values = 1;
    }
}

void gregisterSummaryInterface::startTracking()
{
    // Set before the loop, because noteMember would otherwise call back into this function without
    // end. Each reported state starts all false, so the first note withdraws nothing and only
    // adds.
    tracking = true;
    slots.reserve(members.size());
    reported.assign(members.size(), memberState{});
    for (size_t i = 0; i < members.size(); ++i) {
        slots.emplace(members[i], i);
        noteMember(*members[i]);
    }
}

void gregisterSummaryInterface::count(size_t slot, const memberState& state, int direction)
{
    const auto step = [direction](size_t& counter) { counter = direction > 0 ? counter + 1 : counter - 1; };
    if (state.usable)
        step(usable);
    if (state.active) {
        step(active);
        if (listsActiveMembers) {
            if (direction > 0)
                activeSlots.insert(slot);
            else
                activeSlots.erase(slot);
        }
    }
    if (state.unacknowledged)
        step(unacknowledged);
}

void gregisterSummaryInterface::noteMember(const gregister& member)
{
    // The first report needs no more than this, as startTracking reads the reporting member along
    // with the others.
    if (!tracking) {
        startTracking();
        return;
    }
    const auto found = slots.find(&member);
    if (found == slots.end())
        return;
    memberState& before = reported[found->second];
    const memberState now{!member.isMasked() && !member.error, member.isActive(), member.isUnacknowledgedAlarm()};
    if (now.usable == before.usable && now.active == before.active && now.unacknowledged == before.unacknowledged)
        return;
    // The old state is withdrawn exactly as it was counted, which keeps the unsigned counters from
    // passing below zero. With 5 usable and 3 active, a usable member going inactive takes them to
    // 4 and 2, then back to 5 and 2.
    count(found->second, before, -1);
    count(found->second, now, 1);
    before = now;
}

size_t gregisterSummaryInterface::usableMembers()
{
    if (!tracking)
        startTracking();
    return usable;
}

size_t gregisterSummaryInterface::activeMembers()
{
    if (!tracking)
        startTracking();
    return active;
}

size_t gregisterSummaryInterface::unacknowledgedMembers()
{
    if (!tracking)
        startTracking();
    return unacknowledged;
}

std::vector<gregister*> gregisterSummaryInterface::activeMembersLastFirst()
{
    if (!tracking)
        startTracking();
    std::vector<gregister*> list;
    list.reserve(activeSlots.size());
    // The set is ordered by descending index, so active slots 0, 2 and 5 come out as 5, 2, 0.
    for (size_t slot : activeSlots)
        list.push_back(members[slot]);
    return list;
}

void gregisterSummaryInterface::recompute(int32_t setOn)
{
    if (!program.program) {
        applySummary(setOn);
        return;
    }
    // While the named program is not defined, the register is left as it is.
    if (!program.namesDefinedProgram())
        return;
    const gstr noText("");
    sclProcessorTask task(*program.program, getRegister().name, noText, nullptr, nullptr, &program.arguments);
    task.run();
    applyProcessorResult(task);
}

void gregisterSummaryInterface::acknowledgeIfAllAcknowledged()
{
    // The count holds what members last reported, so an acknowledged member must be noted before
    // this call or it still counts.
    if (program.program || unacknowledgedMembers() > 0)
        return;
    acknowledgeRegister();
}

void gregisterSummaryInterface::addUnmaskedRegister()
{
    if (unmaskedCount >= static_cast<int32_t>(members.size()))
        throw gtextException("all registers allready unmasked in gregisterSummaryInterface::addUnmaskedRegister()");
    // The automatic mask is lifted before recomputing, so the new value reaches a register no
    // longer masked by this summary.
    if (unmaskedCount == 0)
        setRegisterAutoMasked(0);
    ++unmaskedCount;
    recompute(1);
}

void gregisterSummaryInterface::removeUnmaskedRegister()
{
    if (unmaskedCount <= 0)
        throw gtextException("all registers allready masked in gregisterSummaryInterface::removeUnmaskedRegister()");
    --unmaskedCount;
    // With three members, the first two removals recompute and the third masks the register
    // instead, since no unmasked member is left to give a value.
    if (unmaskedCount > 0)
        recompute(0);
    else
        setRegisterAutoMasked(1);
}
