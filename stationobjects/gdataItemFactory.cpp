/*
 * Maps the type word of a DATA item to a new, empty text item that the caller owns; a word outside
 * the three cases gives null, which the caller must check.
 */
#include "stationobjects/gdataItemFactory.h"

#include "definition/gkeywordTokens.h"
#include "stationobjects/ganalogNumberText.h"
#include "stationobjects/gregisterNumberText.h"
#include "stationobjects/gregisterStringsText.h"

std::unique_ptr<gdataItem> createDataItem(int32_t word)
{
    switch (word) {
    case kwANALOG_NUMBER: return std::make_unique<ganalogNumberText>();
    case kwDIGITAL_NUMBER: return std::make_unique<gregisterNumberText>();
    case kwDIGITAL_STRINGS: return std::make_unique<gregisterStringsText>();
    default: return nullptr;
    }
}
