/*
 * Puts a pattern check between a driver object's text and the string register, leaving the rest to
 * the string source it extends. An unusable value clears the text before the patterns are asked.
 */
#include "registers/gdriverObjectFilterSource.h"

#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterStringSupplement.h"

int gdriverObjectFilterSource::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwALLOW)
        return allowed.add(value, false);
    return gregisterStringSource::setAttribute(token, value);
}

int gdriverObjectFilterSource::isComplete() { return !allowed.empty() && gregisterStringSource::isComplete() ? 1 : 0; }

void gdriverObjectFilterSource::valueChanged()
{
    const g2serialObjectParameterValueTreeLeaf* leaf = deliveredLeaf;
    // An object in error says so whatever the patterns: its text would be a stale one.
    if (!leaf || !leaf->isUsable() || leaf->isMasked()) {
        owner.setValue(gstr(), valueChange::fresh);
        return;
    }
    gstr text = leaf->getString();
    // There is no other branch: a refused text leaves the register with the text it had. The text
    // is moved only after the check has read it.
    if (allowed.allows(text))
        owner.setValue(std::move(text), valueChange::fresh);
}
