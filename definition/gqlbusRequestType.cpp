/*
 * Builds the answering object for a TYPE word and hands its ownership to the caller, which refuses
 * the line on null.
 */
#include "definition/gqlbusRequestType.h"

#include "definition/gkeywordTokens.h"
#include "drivers/gqlbusCommand.h"
#include "drivers/gbusDataAnswer.h"

std::unique_ptr<gqlbusRequestType> createQlbusRequestType(int32_t word, gqlbusRequest& owner)
{
    switch (word) {
    case kwCOMMAND: return std::make_unique<gqlbusCommand>(owner);
    case kwQUERY: return std::make_unique<gbusDataAnswer>(owner);
    default: return nullptr;
    }
}
