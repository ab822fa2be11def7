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
        if (!member || std::find(members.begin(), members.end(), member) != members.end())
            return setter::badValue;
        members.push_back(member);
        member->addSummary(this);
        return setter::accepted;
    }
    case kwVALUES:
        return parseBooleanKeyword(value, values, kwYES, kwNO);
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
    default:
        return setter::unknown;
    }
}

void gregisterSummaryInterface::setSummaryDefaults()
{
    unmaskedCount = static_cast<int32_t>(members.size());
    if (!program.program) {
        setRegisterRetrigger();
        values = 0;
    } else if (values == -1) {
        values = 1;
    }
}

void gregisterSummaryInterface::recompute(int32_t setOn)
{
    if (!program.program) {
        applySummary(members, setOn);
        return;
    }
    if (!program.namesDefinedProgram())
        return;
    const gstr noText("");
    sclProcessorTask task(*program.program, getRegister().name, noText, nullptr, nullptr, &program.arguments);
    task.run();
    applyProcessorResult(task);
}

void gregisterSummaryInterface::acknowledgeIfAllAcknowledged()
{
    if (program.program)
        return;
    for (auto m = members.rbegin(); m != members.rend(); ++m)
        if ((*m)->isUnacknowledgedAlarm())
            return;
    acknowledgeRegister();
}

void gregisterSummaryInterface::addUnmaskedRegister()
{
    if (unmaskedCount >= static_cast<int32_t>(members.size()))
        throw gtextException("all registers allready unmasked in gregisterSummaryInterface::addUnmaskedRegister()");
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
    if (unmaskedCount > 0)
        recompute(0);
    else
        setRegisterAutoMasked(1);
}
