/*
 * Maps a USER_LEVEL word through one table to a kind and an action index, and carries that pair
 * over the link. The level itself is not stored: requiredLevel takes an action's level from the
 * record passed at each call, so a changed record counts without parsing again.
 */
#include "screens/guserLevel.h"

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "definition/gsignOnState.h"

namespace {
// One row of the word table. For the four plain levels actionIndex is a mere filler, as it is read
// only when the kind is actionKind.
struct levelWord {
    int32_t token;
    int32_t kind;
    int32_t actionIndex;
};
// The action words are the spaced forms ("SET DELAY", not the register keyword "SET_DELAY").
const levelWord words[] = {
    {kwNONE, userLevelNone, 0},
    {kwOPERATOR, userLevelOperator, 0},
    {kwSUPERVISOR, userLevelSupervisor, 0},
    {kwADMINISTRATOR, userLevelAdministrator, 0},
    {kwACKNOWLEDGE, guserLevel::actionKind, actionAcknowledge},
    {kwCONTROL, guserLevel::actionKind, actionControl},
    {kwPORT_DIAGNOSTICS, guserLevel::actionKind, actionDiagnostics},
    {kwDISABLE_DRIVERS, guserLevel::actionKind, actionDisableDriver},
    {kwMASK, guserLevel::actionKind, actionMask},
    {kwCALIBRATE, guserLevel::actionKind, actionCalibrate},
    {kwSET_LIMITS_SPACED, guserLevel::actionKind, actionSetLimits},
    {kwSET_DELAY_SPACED, guserLevel::actionKind, actionSetResponseTime},
    {kwSET_TITLE_SPACED, guserLevel::actionKind, actionSetName},
};
}

int guserLevel::parse(const gstr& value)
{
    // kind doubles as the "given" mark. NONE stores kind 1, not 0, so it too counts as given and
    // blocks a second line.
    if (kind != notGiven)
        return setter::givenTwice;
    int32_t token = -1;
    if (parseKeyword(value.c_str(), token) != 1)
        return setter::badValue;
    for (const levelWord& w : words) {
        if (w.token == token) {
            kind = w.kind;
            actionIndex = w.actionIndex;
            return setter::accepted;
        }
    }
    // Reached by a word the keyword parser knows but the table lacks; kind is still notGiven then.
    return setter::badValue;
}

int32_t guserLevel::requiredLevel(const gsignOnState& levels) const
{
    if (kind == actionKind)
        return levels.actionLevel(actionIndex);
    // The plain kinds are numbered like the levels they require: SUPERVISOR is kind 3 and needs
    // level 3.
    return kind;
}

void guserLevel::writeTo(gbyteStream& stream) const
{
    stream.writeByte(static_cast<uint8_t>(kind));
    if (kind == actionKind)
        stream.writeByte(static_cast<uint8_t>(actionIndex));
}

void guserLevel::readFrom(gbyteStream& stream)
{
    const int32_t newKind = static_cast<int8_t>(stream.readByte());
    int32_t newIndex = 0;
    if (newKind == actionKind) {
        newIndex = static_cast<int8_t>(stream.readByte());
        if (newIndex < 0 || newIndex >= actionIndexCount)
            throw fsocketError::badData;
    }
    // Assigned only after the index has passed its check, so a throw leaves the earlier pair
    // whole.
    kind = newKind;
    actionIndex = newIndex;
}
