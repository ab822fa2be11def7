#include "registers/gdriverObjectFilterSource.h"

#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterStringSource.h"
#include "registers/gregisterStringSupplement.h"

int gdriverObjectFilterSource::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwALLOW)
        return allowed.add(value, false);
    const int result = gdeviceObjectBinding::setAttribute(token, value);
    return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
}

void gdriverObjectFilterSource::setDefaults()
{
    gdeviceObjectBinding::setDefaults();
    gparseObject::setDefaults();
}

int gdriverObjectFilterSource::isComplete()
{
    return !allowed.empty() && gdeviceObjectBinding::isComplete() && gparseObject::isComplete() ? 1 : 0;
}

gregister& gdriverObjectFilterSource::ownerRegister() { return owner.owner; }

void gdriverObjectFilterSource::valueChanged()
{
    const g2serialObjectParameterValueTreeLeaf* leaf = deliveredLeaf;
    // An object in error says so whatever the patterns: its text would be a stale one.
    if (!leaf || !leaf->isUsable() || leaf->isMasked()) {
        owner.setValue(gstr(), 1);
        return;
    }
    gstr text = leaf->getString();
    if (allowed.allows(text))
        owner.setValue(std::move(text), 1);
}

void gdriverObjectFilterSource::maskChanged(int32_t flag) { owner.owner.setAutoMasked(flag); }

void gdriverObjectFilterSource::dataMissing() { owner.owner.setError(1, 0); }
