/*
 * Checks the check value carried by a reply against one computed from the reply's own bytes. match
 * decodes the number at the cursor, finds the covered bytes through the element starts that the
 * run has recorded, and compares. A wrong or undecodable number is a mismatch, whereas a range or
 * a program that yields nothing to compare with means that the element cannot be evaluated.
 */
#include "stationobjects/gchecksumElement.h"

#include "definition/gkeywordTokens.h"
#include "stationobjects/gmessageElementList.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gchecksumCoverage.h"
#include "stationobjects/g2replyRun.h"
#include "stationobjects/gmessageElementValues.h"

int gchecksumElement::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwSKIP_FIRST: return parseIntegerOnce(value, skipFirst, -1, 0);
    case kwSKIP_LAST: return parseIntegerOnce(value, skipLast, -1, 0);
    default: break;
    }
    int result = gmessageElement::setAttribute(token, value);
    if (result == setter::unknown) {
        // The driver is reached through the list and the list's owner; an element without either
        // passes null, and a PROGRAM line then has no driver's table to use.
        gdriver* driver = list && list->owner ? list->owner->owner : nullptr;
        result = checksum.setAttribute(*this, driver, token, value);
    }
    return result == setter::unknown ? encoding.setAttribute(token, value, false) : result;
}

void gchecksumElement::setDefaults()
{
    if (skipFirst == -1)
        skipFirst = 0;
    if (skipLast == -1)
        skipLast = 0;
    if (encoding.width == -1)
        encoding.width = 0;
}

int gchecksumElement::isComplete() { return checksum.isComplete() && encoding.isComplete() ? 1 : 0; }

int gchecksumElement::match(g2replyRun& run, const char*& cursor, int64_t available)
{
    // The end is this element's own index: at index 4 with SKIP_FIRST 1 and SKIP_LAST 0, elements
    // 1 to 3 are covered. An index below 0 gives no place to count from.
    const gchecksumCoverage covers = checksumCoverage(skipFirst, skipLast, index);
    if (index < 0 || covers.isEmpty())
        return elementMatch::cannotEvaluate;
    // Decoding moves a local copy, so the caller's cursor stays where it was unless the element
    // matches.
    const char* at = cursor;
    uint32_t carried = 0;
    if (!decodeReplyNumber(encoding, at, available, carried))
        return elementMatch::noMatch;
    const char* begin = run.elementStart(static_cast<int32_t>(covers.first));
    // The covered bytes end where the element after the last covered one starts. That is this
    // element at the latest, so the carried value is never part of its own check.
    const char* end = run.elementStart(static_cast<int32_t>(covers.last + 1));
    if (!begin || !end || end < begin || end - begin > gstr::maxLength)
        return elementMatch::cannotEvaluate;
    gstrView covered(begin, static_cast<int32_t>(end - begin));
    uint32_t computed = 0;
    if (!checksum.compute(covered, run.device(), computed))
        return elementMatch::cannotEvaluate;
    // The reply carries what its field can hold, as the command side writes it.
    if (encoding.reduceToWidth(computed) != carried)
        return elementMatch::noMatch;
    cursor = at;
    return elementMatch::matched;
}
