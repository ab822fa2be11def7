/*
 * Joins the numbers of several bit sections into one value for a digital register. Each section
 * keeps its latest bits and its own fresh, failed and inactive flags, and reports through
 * sectionValue, sectionFailed or sectionInactive. A number that completes its reply goes on
 * through the mask and the value map to the supplement's setValue; the other two reports act on
 * the register itself.
 */
#include "registers/gregisterBitCollection.h"

#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterDigitalSupplement.h"

int gregisterBitCollection::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwMASK: return parseMaskOnce(value, mask, maskGiven);
    case kwSECTION:
        if (value.length != 0)
            return setter::badValue;
        sections.push_back(makeSection());
        // The raw pointer stays good when later sections make the vector grow, since only the
        // owning pointers move.
        openChild = sections.back().get();
        return setter::accepted;
    default: {
        const int result = valueMap.setAttribute(token, value);
        return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
    }
    }
}

int gregisterBitCollection::isComplete() { return !sections.empty() && gparseObject::isComplete() ? 1 : 0; }

void gregisterBitCollection::sectionValue(gregisterBitSection& section, uint32_t number)
{
    section.current = section.bits.apply(number, 0);
    section.fresh = 1;
    section.failed = 0;
    uint32_t combined = 0;
    // Walked from the back for sections A, B, C that report in that order. If B failed, C meets B
    // before the stale A and loses its fresh flag; from the front, A would end the walk first and
    // C's old number would join the next reply.
    for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
        const gregisterBitSection& other = **it;
        const bool sameOrigin = &other != &section && other.origin() == section.origin();
        if (other.failed) {
            // Its reply lacked a field: this number must not wait to meet the next reply's.
            if (sameOrigin)
                section.fresh = 0;
            return;
        }
        if (sameOrigin && !other.fresh)
            return;
        combined |= other.current;
    }
    for (auto& s : sections)
        s->fresh = 0;
    // Sections giving 4 and 1 combine to 5; a mask of 3 turns that into 6, which is what the value
    // map sees.
    owner.setValue(valueMap.map(combined ^ mask), valueChange::fresh);
}

void gregisterBitCollection::sectionFailed(gregisterBitSection& section)
{
    section.failed = 1;
    // The numbers already read from the same reply belong to no value.
    for (auto& s : sections)
        if (s->origin() == section.origin())
            s->fresh = 0;
    owner.owner.setError(registerError::raised, registerNews::told);
}

void gregisterBitCollection::sectionInactive(gregisterBitSection& section, int32_t flag)
{
    section.inactive = flag ? 1 : 0;
    // The flags are kept per section, so one input that resumes does not lift the mask while
    // another is still stopped.
    int32_t any = 0;
    for (const auto& s : sections)
        any |= s->inactive;
    owner.owner.setAutoMasked(maskStateOf(any));
}
