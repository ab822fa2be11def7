/*
 * Joins a section's bit settings to its device binding, and passes what the binding delivers on to
 * the owning collection. Values, mask changes and lost data each go to the collection with the
 * section itself as the sender, so the register is not touched from here.
 */
#include "registers/g2bitCollectionSource.h"

#include "registers/gregister.h"
#include "registers/gregisterDigitalSupplement.h"

int g2bitCollectionSection::setAttribute(int32_t token, const gstr& value)
{
    // Only unknown passes the keyword on; any other result, an error included, ends the search.
    int result = bits.setAttribute(token, value);
    if (result == setter::unknown)
        result = gdeviceObjectBinding::setAttribute(token, value);
    return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
}

void g2bitCollectionSection::setDefaults()
{
    bits.setDefaults();
    gdeviceObjectBinding::setDefaults();
    gparseObject::setDefaults();
}

int g2bitCollectionSection::isComplete()
{
    return bits.isComplete() && gdeviceObjectBinding::isComplete() && gparseObject::isComplete() ? 1 : 0;
}

gregister& g2bitCollectionSection::ownerRegister() { return collection.owner.owner; }

void g2bitCollectionSection::valueChanged()
{
    const g2serialObjectParameterValueTreeLeaf* leaf = deliveredLeaf;
    // A missing leaf counts as 0 too; a usable leaf holding 6 gives 6, but 0 once masked.
    collection.sectionValue(*this, leaf && leaf->isUsable() && !leaf->isMasked() ? leaf->digital : 0);
}

void g2bitCollectionSection::maskChanged(int32_t flag) { collection.sectionInactive(*this, flag); }

void g2bitCollectionSection::dataMissing() { collection.sectionFailed(*this); }

std::unique_ptr<gregisterBitSection> g2bitCollectionSource::makeSection()
{
    return std::make_unique<g2bitCollectionSection>(*this);
}
