/*
 * Parses the block of one driver data object and passes values on to the data object that uses it.
 * parseType has to set valueType before the block's keywords arrive, since setAttribute accepts
 * some of them for one type only. setDefaults and isComplete close the block, and setOwner and
 * resolveSource then act through the source. The value names are a table from number to text that
 * can be written to a byte stream and read back. The methods that take a g2serialObjectSourceData
 * use nothing of this object: they forward to the holder's leaf and do nothing when it has none.
 */
#include "stationobjects/g2serialObject.h"

#include <utility>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/g2serialObjectSourceData.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/gvalueProcessor.h"
#include "stationobjects/g2deviceDataObject.h"
#include "stationobjects/g2serialObjectParameterValueTreeLeaf.h"

g2serialObject::g2serialObject() = default;

g2serialObject::~g2serialObject() = default;

int g2serialObject::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwPARAMETER: return setParameter(value);
    case kwSOURCE: return setSource(value);
    case kwVALUE_NAME:
        // For another value type the keyword goes to the base class, like one this class does not
        // know.
        if (valueType != valueKind::digital)
            break;
        return setValueName(value);
    case kwINTERNAL: {
        // The refused state does not count as given: markReferenced entered it, and INTERNAL may
        // still follow as long as it does not say yes.
        if (internal == internalMark::no || internal == internalMark::yes)
            return setter::givenTwice;
        gyesNo given = gyesNo::notGiven;
        int result = parseYesNo(value, given);
        if (result != setter::accepted)
            return result;
        // Something outside the driver already reads the object.
        if (internal == internalMark::refused && isYes(given))
            return setter::badValue;
        internal = isYes(given) ? internalMark::yes : internalMark::no;
        return setter::accepted;
    }
    case kwELEMENTS:
        if (valueType != valueKind::analog)
            break;
        return setElements(value);
    default: break;
    }
    return gparseObject::setAttribute(token, value);
}

int g2serialObject::setParameter(const gstr& value)
{
    gstr parameterName;
    const char* next = nullptr;
    if (parameterName.interpretItem(value.c_str(), next) != 2 || parameterName.length == 0)
        return setter::badValue;
    if (const gparameterDeclaration* existing = parameters.findElement(parameterName); existing && existing->defined)
        return setter::givenTwice;
    gtypedValue parsed;
    const char* end = nullptr;
    // The default must be the last item. Its kind becomes the parameter's type, so the type is not
    // written separately.
    if (parsed.parse(next, end) != 1)
        return setter::badValue;
    // A reference may have entered the name (and typed it) before the object's block.
    if (const gparameterDeclaration* existing = parameters.findElement(parameterName);
        existing && existing->type != valueKind::none && existing->type != parsed.kind)
        return setter::badValue;
    gparameterDeclaration* d = parameters.defineElement(parameterName, undefinedReferenceCount);
    if (!d)
        return setter::givenTwice;
    // Appends the declaration unless it is already in the list. The last entry has a null
    // nextInList as well, so it is tested by itself; otherwise it would be linked to itself and
    // the list would never end.
    if (d != parameters.last && !d->nextInList) {
        if (parameters.last)
            parameters.last->nextInList = d;
        else
            parameters.first = d;
        parameters.last = d;
    }
    d->kind = gparameterDeclaration::commandParameter;
    d->type = parsed.kind;
    d->defined = 1;
    // setValue enters the value under the name it carries, so the name has to be set first.
    parsed.name = parameterName;
    defaults.setValue(parsed);
    return setter::accepted;
}

int g2serialObject::setSource(const gstr& value)
{
    if (source)
        return setter::givenTwice;
    gvalueProcessor* made = createValueProcessor(value, *this, true);
    if (!made)
        return setter::badValue;
    // source takes ownership of the processor; openChild refers to the same object.
    source.reset(made);
    openChild = made;
    return setter::accepted;
}

int g2serialObject::setValueName(const gstr& value)
{
    uint32_t n = 0;
    const char* next = nullptr;
    if (parseUnsignedItem(value.c_str(), next, n) != 2)
        return setter::badValue;
    gstr text;
    if (text.interpretItem(next, next) != 1 || text.length == 0)
        return setter::badValue;
    // The number is the key, so a second name for the same number is refused and the first one
    // stays.
    gstr* entry = valueNames.addNew(n);
    if (!entry)
        return setter::givenTwice;
    entry->adopt(text);
    return setter::accepted;
}

int g2serialObject::setElements(const gstr& value) { return parseIntegerOnce(value, elements, 0, 1); }

void g2serialObject::setDefaults()
{
    // From here on the object counts as not internal unless INTERNAL said yes, and markReferenced
    // accepts later references without changing anything.
    if (internal == internalMark::notGiven || internal == internalMark::refused)
        internal = internalMark::no;
    // 0 means that ELEMENTS was not given; the object then holds a single element.
    if (elements == 0)
        elements = 1;
    gparseObject::setDefaults();
    defined = 1;
}

int g2serialObject::isComplete() { return source && gparseObject::isComplete() ? 1 : 0; }

// valueType changes only on success. The item's result is returned as it is, so the caller can
// tell whether more text follows the type.
int g2serialObject::parseType(const char* text)
{
    const char* next = nullptr;
    int32_t token = -1;
    int result = parseKeywordItem(text, next, token);
    valueKind type = valueKindOfKeyword(token);
    if (type == valueKind::none)
        return 0;
    if (result == 0)
        return 0;
    valueType = type;
    return result;
}

// Only a source that exists at the time of the call receives the driver.
void g2serialObject::setOwner(gdriver* driver)
{
    owner = driver;
    if (source)
        source->setDriver(driver);
}

void g2serialObject::resolveSource()
{
    if (source)
        source->resolve();
}

// The conflict is caught in either order: a reference that comes first leaves refused, which makes
// a later INTERNAL yes a bad value, and a reference that comes after yes is itself turned down.
int g2serialObject::markReferenced()
{
    if (internal == internalMark::yes)
        return setter::badValue;
    if (internal == internalMark::notGiven)
        internal = internalMark::refused;
    return setter::accepted;
}

// The reference points into the table, or at the shared nullString for a number without a name, so
// it must not be kept across a change of the names.
const gstr& g2serialObject::valueName(uint32_t n) const
{
    const gstr* text = valueNames.find(n);
    return text ? *text : gstr::nullString;
}

int g2serialObject::findValueByName(const gstr& text, uint32_t& n) const
{
    return valueNames.findKey([&](const gstr& name) { return name.compare(text) == 0; }, n) ? 1 : 0;
}

// Each entry is a byte 1, the number and the text, and a byte 0 ends the list. Names for 3 and 7
// are written as 1, 3, text, 1, 7, text, 0; an empty table is a single 0.
void g2serialObject::writeValueNames(gbyteStream& stream) const
{
    for (const gindexNode* node = valueNames.keys.first; node; node = node->next) {
        stream.writeByte(1);
        stream.writeUInt32(node->key);
        valueNames.elements.data[node->index]->writeTo(stream);
    }
    stream.writeByte(0);
}

void g2serialObject::readValueNames(gbyteStream& stream)
{
    // Filled aside, so that bad data halfway through throws without touching the present names. A
    // marker other than 0 or 1 and a repeated number both count as bad data.
    gindexedPtrArray<gstr> incoming;
    for (;;) {
        uint8_t entry = stream.readByte();
        if (entry == 0)
            break;
        if (entry != 1)
            throw fsocketError::badData;
        uint32_t n = stream.readUInt32();
        gstr text;
        text.readFrom(stream, gbadData::throws);
        gstr* stored = incoming.addNew(n);
        if (!stored)
            throw fsocketError::badData;
        stored->adopt(text);
    }
    // The nodes in keys hold indexes into elements, so the two must be exchanged together.
    std::swap(valueNames.elements, incoming.elements);
    std::swap(valueNames.keys, incoming.keys);
}

g2deviceDataObject* g2serialObject::dataObjectOf(g2serialObjectSourceData& holder)
{
    return holder.leaf ? &holder.leaf->owner : nullptr;
}

// The flag is read from the holder here, so it must be set or cleared before the call. A leaf that
// is already masked is not told.
void g2serialObject::autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters)
{
    g2serialObjectParameterValueTreeLeaf* leaf = holder.leaf;
    if (leaf && !leaf->isMasked())
        leaf->notifyMaskChange(parameters, holder.hasFlag(g2serialObjectSourceData::autoMask) ? 1 : 0);
}

// The noValue flag must likewise be set beforehand, or nothing is reported.
void g2serialObject::reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters)
{
    if (holder.leaf && holder.hasFlag(g2serialObjectSourceData::noValue))
        holder.leaf->notifyRefresh(parameters);
}

// Here and in the setters below, a value for a holder without a leaf is dropped, so callers need
// not test for one.
void g2serialObject::setBistate(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, int32_t on)
{
    if (holder.leaf)
        holder.leaf->setBistate(parameters, on, 1);
}

void g2serialObject::setDigital(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                uint32_t value)
{
    if (holder.leaf)
        holder.leaf->setDigital(parameters, value, 1);
}

void g2serialObject::setValueArrays(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                    const garray<double>& values, const garray<int8_t>& states)
{
    if (holder.leaf)
        holder.leaf->setValueArrays(parameters, values, states, 1);
}

// Takes one value with its state, where setValueArrays hands over whole arrays.
void g2serialObject::pushAnalog(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, double value,
                                int8_t state)
{
    if (holder.leaf)
        holder.leaf->pushAnalog(parameters, value, state, 1);
}

void g2serialObject::setString(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                               const gstr& text)
{
    if (holder.leaf)
        holder.leaf->setString(parameters, text, 1);
}
