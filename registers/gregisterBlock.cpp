// The register's keyword block: the keywords every register understands whatever its kind,
// then its supplement's, then TITLE; and the defaults at "END".
#include "registers/gregister.h"

#include <utility>

#include "base/grequest.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gstationFeatures.h"
#include "registers/gregisterRequests.h"
#include "registers/gregisterSupplement.h"
#include "registers/registerData.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"

namespace {
int parseText(const gstr& value, gstr& field)
{
    if (!field.isNull())
        return setter::givenTwice;
    gstr text;
    if (!text.interpret(value.c_str()))
        return setter::badValue;
    field = std::move(text);
    return setter::accepted;
}

int parseFlag(const gstr& value, gyesNo& flag) { return parseYesNo(value, flag); }

// A program name, or nothing: the following PROGRAM and ARGUMENT lines then fill the call.
int parseProgramCall(gregister& reg, gargumentList& call, const gstr& value)
{
    if (call.program)
        return setter::givenTwice;
    gstr programName;
    if (!programName.interpret(value.c_str()))
        return setter::badValue;
    if (programName.length == 0)
        reg.openChild = &call;
    else
        call.program = programTable.crossReferenceElement(programName, undefinedReferenceCount);
    return setter::accepted;
}

// MASK_CONTROL, UNMASK_CONTROL and VALUE_CONTROL without a value: always a nested call.
int openProgramCall(gregister& reg, gargumentList& call, const gstr& value)
{
    if (call.program)
        return setter::givenTwice;
    if (value.length != 0)
        return setter::badValue;
    reg.openChild = &call;
    return setter::accepted;
}
}

int gregister::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwACK_CONTROL: return parseProgramCall(*this, ackControl, value);
    case kwON_CONTROL: return parseProgramCall(*this, onControl, value);
    case kwOFF_CONTROL: return parseProgramCall(*this, offControl, value);
    case kwMASK_CONTROL: return openProgramCall(*this, maskControl, value);
    case kwUNMASK_CONTROL: return openProgramCall(*this, unmaskControl, value);
    case kwVALUE_CONTROL: {
        if (value.length == 0)
            return openProgramCall(*this, valueControl, value);
        // A value belongs to the kind (the digital one reads value programs).
        int result = supplement ? supplement->setAttribute(token, value) : setter::unknown;
        return result == setter::unknown ? setter::badValue : result;
    }
    case kwACK_LOG_STR: return parseText(value, ackLogString);
    case kwMASK_LOG_STR: return parseText(value, maskLogString);
    case kwOFF_LOG_STR: return parseText(value, offLogString);
    case kwON_LOG_STR: return parseText(value, onLogString);
    case kwUNMASK_LOG_STR: return parseText(value, unmaskLogString);
    case kwASK_MASK: return parseFlag(value, askMask);
    case kwAUTO_MASK: return parseFlag(value, autoMaskAllowed);
    case kwHIDDEN: {
        gyesNo given = hidden;
        const int result = parseFlag(value, given);
        hidden = given;
        return result;
    }
    case kwLOCAL: return parseFlag(value, local);
    case kwMASK: return parseFlag(value, maskAllowed);
    case kwNEW_LOG_STRINGS: return parseFlag(value, newLogStrings);
    case kwSET_LOG_STRINGS: return parseFlag(value, keepLogStrings);
    case kwSET_TITLE: return parseFlag(value, keepSettings);
    case kwLOG_MODE: return parseBooleanKeyword(value, logMode, kwFILE_ONLY, kwNORMAL);
    case kwLEVEL: {
        if (level != levelNotGiven)
            return setter::givenTwice;
        int32_t word = -1;
        if (parseKeyword(value.c_str(), word) != 1)
            return setter::badValue;
        switch (word) {
        case kwNONE: level = levelNone; break;
        case kwSTATUS: level = levelStatus; break;
        case kwALARM: level = levelAlarm; break;
        case kwLATCHING_ALARM:
            level = levelAlarm;
            latch = 1;
            break;
        default: return setter::badValue;
        }
        return setter::accepted;
    }
    default: break;
    }
    if (supplement) {
        int result = supplement->setAttribute(token, value);
        if (result != setter::unknown)
            return result;
    }
    return gdefinitionObject::setAttribute(token, value);
}

void gregister::setDefaults()
{
    gdefinitionObject::setDefaults();
    settleYesNo(keepSettings, gyesNo::no);
    settleYesNo(askMask, keepSettings);
    settleYesNo(keepLogStrings, gyesNo::no);
    settleYesNo(local, gyesNo::no);
    if (!isYes(keepSettings)) {
        keepLogStrings = gyesNo::no;
        askMask = gyesNo::no;
    }
    // One read of the register's key serves every stored setting, the supplement's too.
    gregisterStoredSettings stored;
    if (isYes(keepSettings) || maskAllowed != gyesNo::no || supplement)
        readRegisterStoredSettings(stored, name, isYes(askMask) ? 1 : 0);
    // A mask that the register's own default gives (ASK_MASK, no name of the operator's) is no
    // news: the register starts so.
    const bool maskByDefault = isYes(askMask) && stored.name.isNull();
    if (isYes(keepSettings)) {
        gmutexLock lock(dataMutex);
        if (!stored.name.isNull())
            nameOverride = std::move(stored.name);
        if (isYes(keepLogStrings)) {
            if (!stored.onLogString.isNull())
                savedOnLogString = std::move(stored.onLogString);
            if (!stored.offLogString.isNull())
                savedOffLogString = std::move(stored.offLogString);
        }
    }
    // The stored mask is set on the request-queue thread before the station runs, journaled
    // unless it is the default's; the consoles that follow the station are told of it either way.
    if (maskAllowed != gyesNo::no && stored.masked)
        (new grequestRegisterMask(*this, maskState::masked, maskByDefault ? registerNews::quiet : registerNews::told))
            ->queue(grequestWait::senderGoesOn);
    if (hidden == gyesNo::notGiven)
        hidden = gyesNo::no;
    if (level == levelNotGiven)
        level = levelNone;
    if (logMode == -1)
        logMode = 0;
    settleYesNo(newLogStrings, gyesNo::no);
    if (maskAllowed != gyesNo::no)
        gstationHasMaskable = 1;
    if (isYes(keepSettings))
        gstationHasConfigurable = 1;
    if (level < levelAlarm)
        latch = 0;
    if (supplement)
        supplement->setDefaults(stored);
}

int gregister::isComplete() { return supplement ? (supplement->isComplete() ? 1 : 0) : 1; }
