#pragma once
// USER_LEVEL of an indicator or a screen control: who may see or use it. The words NONE,
// OPERATOR, SUPERVISOR and ADMINISTRATOR are kinds 1 to 4 and require that level; an action
// word (ACKNOWLEDGE ... SET TITLE) is kind 5 and requires the level that the security levels
// record in force gives that action. Kind 0 (not given) requires nothing.
#include <cstdint>

#include "base/gstr.h"

class gbyteStream;
class gsignOnState;

class guserLevel {
public:
    static constexpr int32_t notGiven = 0;
    static constexpr int32_t actionKind = 5;
    // Action words name entries 0 to 8 of the record.
    static constexpr int32_t actionIndexCount = 9;

    int32_t kind = notGiven;
    int32_t actionIndex = 0;

    // The USER_LEVEL value: one keyword. Setter answers: 0, 3 (not one of the words), 4 (given
    // before).
    int parse(const gstr& value);

    // The level the user needs: 0 for kind 0, the kind for 1 to 4, the action's level for 5.
    // A kind received from a peer outside 0 to 5 is taken as a level.
    int32_t requiredLevel(const gsignOnState& levels) const;

    // The kind byte and, for kind 5, the action index byte.
    void writeTo(gbyteStream& stream) const;
    // Each byte is taken as a signed 8-bit value. An action index outside 0 to 8 names no level
    // of the record: fsocketError::badData, nothing stored.
    void readFrom(gbyteStream& stream);
};
