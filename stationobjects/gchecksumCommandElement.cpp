/*
 * Computes a check value over the fields of a command in two passes. The value pass reserves the
 * room, and the measure pass, run once the other fields are final, joins the covered bytes, has
 * the checksum definition compute over them and formats the result. Keyword lines are offered to
 * the base class, the checksum and the format in that order, and the first answer other than
 * unknown settles the line.
 */
#include "stationobjects/gchecksumCommandElement.h"

#include "stationobjects/g2command.h"
#include "definition/gkeywordTokens.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gchecksumCoverage.h"

int gchecksumCommandElement::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwSKIP_FIRST: return parseIntegerOnce(value, skipFirst, -1, 0);
    case kwSKIP_LAST: return parseIntegerOnce(value, skipLast, -1, 0);
    default: break;
    }
    int result = gcommandElement::setAttribute(token, value);
    if (result == setter::unknown)
        result = checksum.setAttribute(*this, owningDriver(), token, value);
    return result == setter::unknown ? format.setAttribute(token, value, false) : result;
}

void gchecksumCommandElement::setDefaults()
{
    if (skipFirst == -1)
        skipFirst = 0;
    if (skipLast == -1)
        skipLast = 0;
    format.setDefaultWidth();
}

int gchecksumCommandElement::isComplete()
{
    return gcommandElement::isComplete() && checksum.isComplete() && format.isComplete() ? 1 : 0;
}

bool gchecksumCommandElement::encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts)
{
    if (mode > measurePass)
        return true;
    // With five fields, SKIP_FIRST 1 and SKIP_LAST 1, first is 1 and last is 5 - 1 - 1 = 3. The
    // skips are not negative here, so a range that isn't empty stays within the entries of
    // fieldParts.
    const gchecksumCoverage covers = checksumCoverage(skipFirst, skipLast, context.fieldCount);
    // An empty range makes the field contribute nothing, not even a placeholder, in either pass.
    if (covers.isEmpty())
        return true;
    if (mode == valuePass) {
        parts.add(format.placeholder());
        return true;
    }
    // The field's own parts are dropped first: within the range it covers nothing of itself.
    parts.clear();
    if (!context.fieldParts) {
        parts.add(format.placeholder());
        return true;
    }
    // The size is added up in 64 bits before anything is joined, so a range too long for one
    // string fails the command instead of overflowing the length.
    int64_t total = 0;
    for (int64_t k = covers.first; k <= covers.last; ++k) {
        total += frameByteCount(context.fieldParts[k]);
        if (total > gstr::maxLength)
            return false;
    }
    gstr covered;
    covered.setLength(0);
    for (int64_t k = covers.first; k <= covers.last; ++k)
        for (const gstr& s : context.fieldParts[k].strings)
            covered.append(s);
    uint32_t value = 0;
    parts.add(checksum.compute(covered, context.device, value) ? format.encode(value) : format.placeholder());
    return true;
}
