/*
 * Reads one error selection from its definition text and later tests a reply's error value against
 * it. The kind word decides the kind; only a list of values goes on to fill a container, numbers
 * or pattern by the form of the error code. Matching then looks in the one container that the
 * received value's form selects.
 */
#include "stationobjects/gerrorValueSelector.h"

#include "definition/gkeywordTokens.h"
#include "drivers/g2serialTransaction.h"

void gerrorValueSelector::clear()
{
    kind = notGiven;
    values = gvector<uint32_t>();
    gbytePatternList empty;
    patterns.swapPattern(empty);
}

int gerrorValueSelector::parse(const char* text, const char*& next, fieldForm codeForm)
{
    clear();
    int32_t word = -1;
    const char* at = nullptr;
    int read = parseKeywordItem(text, at, word);
    if (read == 0)
        return 0;
    if (word == kwNONE || word == kwDEFAULT) {
        kind = word == kwNONE ? none : byDefault;
        next = at;
        return read;
    }
    if (word != kwVALUES || read != 2 || codeForm == fieldForm::none)
        return 0;
    kind = listed;
    if (codeForm == fieldForm::text) {
        if (patterns.parseItem(at, next, false) == 1)
            return 1;
        // The kind is already set to listed here, so a refused pattern has to take it back.
        clear();
        return 0;
    }
    for (;;) {
        uint32_t n = 0;
        // With "VALUES, 5, 9" the item 5 answers 2 and the loop goes on; 9 answers 1 and ends it.
        // A bad item drops the numbers already read.
        read = parseUnsignedItem(at, next, n);
        if (read == 0) {
            clear();
            return 0;
        }
        values.append(n);
        if (read == 1)
            return 1;
        at = next;
    }
}

int gerrorValueSelector::matches(const g2transactionValue& received) const
{
    if (kind != listed)
        return 0;
    if (received.form == fieldForm::number)
        return values.find(received.integer) >= 0 ? 1 : 0;
    if (!patterns.isGiven())
        return 0;
    gbytePatternList* parts[1] = {const_cast<gbytePatternList*>(&patterns)};
    gpatternMatch match;
    gbyteSpan span{received.text.isNull() ? "" : received.text.c_str(),
                   static_cast<uint32_t>(received.text.length > 0 ? received.text.length : 0)};
    return match.find(parts, 1, span, 1, 0);
}
