/*
 * Connects reply fields to a bit collection: each section joins bit settings with a numeric field
 * and passes what the field reports on to its collection, naming itself as the sender.
 */
#include "registers/gbitCollectionSource.h"

int gbitCollectionReplySection::setAttribute(int32_t token, const gstr& value)
{
    // The bit settings, the field and the base are asked in turn, and the first answer other than
    // unknown stands.
    int result = bits.setAttribute(token, value);
    if (result == setter::unknown)
        result = gnumericField::setAttribute(token, value);
    return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
}

void gbitCollectionReplySection::setDefaults()
{
    bits.setDefaults();
    gnumericField::setDefaults();
    gparseObject::setDefaults();
}

int gbitCollectionReplySection::isComplete()
{
    return bits.isComplete() && gnumericField::isComplete() && gparseObject::isComplete() ? 1 : 0;
}

// The cast keeps the bit pattern: -1 arrives as 0xFFFFFFFF.
void gbitCollectionReplySection::value(int32_t v) { collection.sectionValue(*this, static_cast<uint32_t>(v)); }

void gbitCollectionReplySection::valueFailure() { collection.sectionFailed(*this); }

void gbitCollectionReplySection::setResponseActivity(int32_t flag) { collection.sectionInactive(*this, flag); }

std::unique_ptr<gregisterBitSection> gbitCollectionSource::makeSection()
{
    return std::make_unique<gbitCollectionReplySection>(*this);
}
