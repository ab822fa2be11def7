/*
 * Maps the type word of a DATA list entry to a default-constructed item of the matching class,
 * which the caller owns through the returned pointer.
 */
#include "registers/gdataItemFactory.h"

#include "definition/gkeywordTokens.h"
#include "registers/ganalogNumberText.h"
#include "registers/gbitFieldDataItem.h"
#include "stationobjects/gfixedStringDataItem.h"
#include "stationobjects/gprocessorDataItem.h"
#include "registers/gregisterNumberText.h"
#include "registers/gregisterStatusDataItem.h"
#include "registers/gregisterStringsText.h"
#include "registers/gstringDataItem.h"

std::unique_ptr<gdataItem> createDataItem(int32_t word)
{
    // A new item type needs its include above and a case here; callers see only the gdataItem
    // base.
    switch (word) {
    case kwANALOG_NUMBER: return std::make_unique<ganalogNumberText>();
    case kwDIGITAL_NUMBER: return std::make_unique<gregisterNumberText>();
    case kwDIGITAL_STRINGS: return std::make_unique<gregisterStringsText>();
    case kwBIT_FIELD: return std::make_unique<gbitFieldDataItem>();
    case kwFIXED_STRING: return std::make_unique<gfixedStringDataItem>();
    case kwPROCESSOR: return std::make_unique<gprocessorDataItem>();
    case kwREGISTER_STATUS: return std::make_unique<gregisterStatusDataItem>();
    case kwSTRING: return std::make_unique<gstringDataItem>();
    // An unlisted word does not throw, so the caller has to test the pointer before using it.
    default: return nullptr;
    }
}
