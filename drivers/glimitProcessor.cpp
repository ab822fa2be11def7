/*
 * Works out a bistate by comparing a tested analog or digital value with a lower limit, an upper
 * limit or both, each a constant or the value of another data object. createSourceData() makes an
 * instance as a group of three records: tested, lower, upper. onValue() stores an arriving value
 * in its record and has evaluate() compare the whole group, which gives the owner a result once
 * nothing is awaited. A bound's mode is 0 while not given, 1 for a constant and 2 for an object;
 * autoMask on a limit's record means that this limit is left out of the comparison.
 */
#include "drivers/glimitProcessor.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "stationobjects/g2serialObject.h"
#include "definition/gkeywordTokens.h"
#include "definition/gsourceDataGroup.h"
#include "drivers/gbindingProcessor.h"

namespace {

enum class order { below, equal, above };

// Not comparable (a NaN) counts as below, as a value out of any range.
order compare(double x, double limit)
{
    if (x == limit)
        return order::equal;
    return x > limit ? order::above : order::below;
}

order compare(uint32_t x, uint32_t limit) { return x == limit ? order::equal : x < limit ? order::below : order::above; }

// A limit without a value yet holds the result back. A masked one does not, even when it has no
// value, because it is treated as absent.
bool awaited(const g2serialObjectSourceData& limit)
{
    return limit.hasFlag(g2serialObjectSourceData::noValue) && !limit.hasFlag(g2serialObjectSourceData::autoMask);
}

bool absent(const g2serialObjectSourceData& limit) { return limit.hasFlag(g2serialObjectSourceData::autoMask); }

glimitValueData* recordAt(g2serialObjectSourceData& instance, int32_t position)
{
    // Null when the element is missing or of another type; the callers test for it.
    return dynamic_cast<glimitValueData*>(instance.element(position));
}

// Which of the instance's records it is; -1 when it is none of them.
int32_t positionOf(const g2serialObjectSourceData& holder)
{
    if (!holder.ownerGroup)
        return -1;
    // A record does not know its position, so it is found by its address in the group.
    for (int32_t i = 0; i < 3; ++i)
        if (holder.ownerGroup->element(i) == &holder)
            return i;
    return -1;
}

}

g2serialObjectSourceData* glimitValueData::clone() const
{
    auto* copy = new glimitValueData;
    // Other flags stay behind, and so does ownerGroup, which names the group that the original
    // sits in.
    copy->flags = static_cast<uint8_t>(flags & (noValue | autoMask | onState));
    copy->number = number;
    copy->values = values;
    return copy;
}

// With infinite bounds to start from, setBound() can check an analog limit against the other one
// without asking whether that was given.
glimitProcessor::glimitProcessor() : minValue(-HUGE_VAL), maxValue(HUGE_VAL)
{
    for (g2driverObjectBinding* b : {&testedBinding, &minBinding, &maxBinding}) {
        b->writer = 1;
        b->owner = this;
    }
}

int glimitProcessor::parseArguments(int readResult, const char* rest)
{
    // The kind has to be known before the block's lines: setBound() parses the limits by it and
    // refuses them while it is neither analog nor digital.
    if (readResult != 2)
        return 0;
    const char* next = nullptr;
    int32_t word = -1;
    int result = parseKeywordItem(rest, next, word);
    if (word == kwANALOG)
        testedKind = valueKind::analog;
    else if (word == kwDIGITAL)
        testedKind = valueKind::digital;
    else
        return 0;
    return result;
}

int glimitProcessor::setBound(int32_t token, const gstr& value)
{
    bool lower = token == kwMIN_VALUE;
    int32_t& mode = lower ? minimumMode : maximumMode;
    // One bound takes either a constant or an object, so MIN_VALUE after MIN_OBJECT is refused as
    // well. The mode is set last: a refused value leaves the bound still to be given.
    if (mode)
        return setter::givenTwice;
    if (testedKind == valueKind::digital) {
        uint32_t n = 0;
        if (parseUnsigned(value.c_str(), n) != 1)
            return setter::badValue;
        // Checked only against a constant already read, in whichever order the two come. After
        // MAX_VALUE 10, MIN_VALUE 12 is refused since 10 < 12, while MIN_VALUE 10 is accepted.
        if (lower ? maximumMode == 1 && maxUnsigned < n : minimumMode == 1 && n < minUnsigned)
            return setter::badValue;
        (lower ? minUnsigned : maxUnsigned) = n;
    } else if (testedKind == valueKind::analog) {
        double x = 0;
        if (parseDouble(value.c_str(), x) != 1 || !std::isfinite(x))
            return setter::badValue;
        if (lower ? maxValue < x : x < minValue)
            return setter::badValue;
        (lower ? minValue : maxValue) = x;
    } else {
        return setter::badValue;
    }
    mode = 1;
    return setter::accepted;
}

int glimitProcessor::openBound(int32_t token, const gstr& value)
{
    bool lower = token == kwMIN_OBJECT;
    int32_t& mode = lower ? minimumMode : maximumMode;
    if (value.length != 0)
        return setter::badValue;
    if (mode)
        return setter::givenTwice;
    // Set on opening, so that a second line for the same bound is refused whatever the block then
    // holds.
    mode = 2;
    openChild = lower ? &minBinding : &maxBinding;
    return setter::accepted;
}

int glimitProcessor::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwLIMIT_TYPE: {
        int32_t word = -1;
        if (parseKeyword(value.c_str(), word) != 1)
            return setter::badValue;
        switch (word) {
        case kwINSIDE: limitType = inside; break;
        case kwSTRICTLY_INSIDE: limitType = strictlyInside; break;
        case kwOUTSIDE: limitType = outside; break;
        case kwSTRICTLY_OUTSIDE: limitType = strictlyOutside; break;
        default: return setter::badValue;
        }
        return setter::accepted;
    }
    case kwMIN_VALUE:
    case kwMAX_VALUE: return setBound(token, value);
    case kwMIN_OBJECT:
    case kwMAX_OBJECT: return openBound(token, value);
    case kwEND: return gparseObject::setAttribute(token, value);
    // Other lines belong to the tested object, whose binding is filled directly from this block,
    // unlike the limits' bindings, which are opened as children.
    default: return testedBinding.setAttribute(token, value);
    }
}

void glimitProcessor::setDefaults()
{
    testedBinding.setDefaults();
    // All three objects must be of the tested kind, because evaluate() reads the same member,
    // number or values, from each record.
    requireObjectKind(testedBinding, testedKind);
    requireObjectKind(minBinding, testedKind);
    requireObjectKind(maxBinding, testedKind);
    gparseObject::setDefaults();
}

int glimitProcessor::isComplete()
{
    // One limit is enough; createSourceData() marks the other as absent.
    return testedBinding.dataObject && (lowerGiven() || upperGiven()) && limitType != 0 && gparseObject::isComplete() ? 1 : 0;
}

void glimitProcessor::setDriver(gdriver* driver)
{
    for (g2driverObjectBinding* b : {&testedBinding, &minBinding, &maxBinding})
        b->driver = driver;
}

void glimitProcessor::resolve()
{
    const g2serialObject* context = descriptor();
    if (!context)
        return;
    // The bindings take default parameter values from the object that this source belongs to; a
    // limit without an object is passed over.
    for (g2driverObjectBinding* b : {&testedBinding, &minBinding, &maxBinding})
        if (b->dataObject)
            b->addDefaultParameterValues(context->defaults);
}

void glimitProcessor::subscribe(gobserverGroup& list, g2device& device)
{
    auto* group = new gobserverGroup;
    list.add(group);
    // Same order as the records in createSourceData(): tested, lower, upper.
    for (g2driverObjectBinding* b : {&testedBinding, &minBinding, &maxBinding})
        subscribeInPlace(*group, [&] { b->subscribe(*group, device); });
}

g2serialObjectSourceData* glimitProcessor::createSourceData()
{
    auto group = std::make_unique<gsourceDataGroup>();
    // The order of the add() calls fixes the positions by which the other methods fetch the
    // records.
    group->add(new glimitValueData);
    for (bool lower : {true, false}) {
        auto* limit = new glimitValueData;
        group->add(limit);
        int32_t mode = lower ? minimumMode : maximumMode;
        const g2serialObject* object = (lower ? minBinding : maxBinding).dataObject;
        // noValue is left alone here: the limit is awaited until onValue() brings its first value.
        if (mode == 2 && object) {
            if (testedKind == valueKind::analog)
                limit->values.setSize(std::max(object->elements, 1));
        } else if (mode == 1) {
            // A constant does not arrive through onValue(), so its value is entered and noValue
            // cleared here; otherwise awaited() would hold back the result for good.
            limit->setFlag(g2serialObjectSourceData::noValue, false);
            if (testedKind == valueKind::analog)
                limit->values.append(lower ? minValue : maxValue);
            else
                limit->number = lower ? minUnsigned : maxUnsigned;
        } else {
            // No such limit: with autoMask set, absent() is true and awaited() false.
            limit->setFlag(g2serialObjectSourceData::autoMask, true);
        }
    }
    return group.release();
}

void glimitProcessor::invalidate(g2serialObjectSourceData& holder)
{
    holder.setFlag(g2serialObjectSourceData::noValue, true);
    if (g2serialObjectSourceData* tested = holder.element(testedPosition))
        tested->setFlag(g2serialObjectSourceData::noValue, true);
    g2serialObjectSourceData* lower = holder.element(minimumPosition);
    // Only a limit read from an object loses its value. A constant has to keep it, since nothing
    // would deliver it again.
    if (lower && minimumMode == 2 && minBinding.dataObject)
        lower->setFlag(g2serialObjectSourceData::noValue, true);
    g2serialObjectSourceData* upper = holder.element(maximumPosition);
    if (upper && maximumMode == 2 && maxBinding.dataObject)
        upper->setFlag(g2serialObjectSourceData::noValue, true);
}

void glimitProcessor::storeValue(glimitValueData& record, const g2serialObjectParameterValueTreeLeaf& leaf) const
{
    bool usable = isUsableValue(leaf);
    if (testedKind == valueKind::digital) {
        // An unusable value is stored as 0, for analog as a 0 in each element, and takes part in
        // the comparison as that.
        record.number = usable ? leaf.digital : 0;
        return;
    }
    int32_t n = leaf.analogValues.count;
    record.values.setSize(n);
    for (int32_t i = 0; i < n; ++i) {
        double x = 0.0;
        if (usable) {
            int8_t status = leaf.analogStates[i];
            // State -1 becomes minus infinity and state 1 plus infinity, so such an element lies
            // below or above any finite limit whatever number came with it.
            x = status == -1 ? -HUGE_VAL : status == 1 ? HUGE_VAL : leaf.analogValues[i];
        }
        record.values[i] = x;
    }
}

void glimitProcessor::onValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                              const g2serialObjectParameterValueTreeLeaf& leaf)
{
    auto* record = dynamic_cast<glimitValueData*>(&holder);
    if (!record || positionOf(holder) < 0)
        return;
    // Cleared before evaluate(), which would otherwise still see the record as being without a
    // value.
    holder.setFlag(g2serialObjectSourceData::noValue, false);
    storeValue(*record, leaf);
    evaluate(*holder.ownerGroup, parameters);
}

void glimitProcessor::autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters)
{
    int32_t position = positionOf(holder);
    if (position < 0)
        return;
    g2serialObjectSourceData& instance = *holder.ownerGroup;
    // Masking a limit takes it out of the comparison and unmasking brings it back, so the result
    // is worked out anew. A mask on the tested value is handed on to the instance instead.
    if (position != testedPosition) {
        evaluate(instance, parameters);
        return;
    }
    bool masked = holder.hasFlag(g2serialObjectSourceData::autoMask);
    if (instance.changeAutoMask(masked))
        owner->autoMaskChanged(instance, parameters);
}

void glimitProcessor::reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters)
{
    if (positionOf(holder) >= 0)
        checkNoValue(*holder.ownerGroup, parameters);
}

void glimitProcessor::checkNoValue(g2serialObjectSourceData& instance, const g2driverParameterValueHashtable& parameters)
{
    glimitValueData* tested = recordAt(instance, testedPosition);
    glimitValueData* lower = recordAt(instance, minimumPosition);
    glimitValueData* upper = recordAt(instance, maximumPosition);
    // An instance already without a value is not reported again, so several records losing theirs
    // give the owner one report.
    if (!tested || !lower || !upper || instance.hasFlag(g2serialObjectSourceData::noValue))
        return;
    if (tested->hasFlag(g2serialObjectSourceData::noValue) || awaited(*lower) || awaited(*upper)) {
        instance.setFlag(g2serialObjectSourceData::noValue, true);
        owner->reportNoValue(instance, parameters);
    }
}

void glimitProcessor::evaluate(g2serialObjectSourceData& instance, const g2driverParameterValueHashtable& parameters)
{
    glimitValueData* tested = recordAt(instance, testedPosition);
    glimitValueData* lower = recordAt(instance, minimumPosition);
    glimitValueData* upper = recordAt(instance, maximumPosition);
    if (!tested || !lower || !upper)
        return;
    // Without a tested value there is nothing to compare, and the owner's last result is left as
    // it is.
    if (tested->hasFlag(g2serialObjectSourceData::noValue) || tested->hasFlag(g2serialObjectSourceData::autoMask))
        return;
    if (awaited(*lower) || awaited(*upper)) {
        checkNoValue(instance, parameters);
        return;
    }
    // Gathered over all elements, so more than one can end up true: 5 and 12 against limits 0 and
    // 10 set both in and out, and then inside and outside each give 1.
    bool equal = false;
    bool out = false;
    bool in = false;
    // Marks one value against the limits present: equal to one, else beyond one, else between.
    auto mark = [&](bool compared, order toLower, order toUpper, bool hasLower, bool hasUpper) {
        // Equality goes first: should objects deliver a lower limit of 20 and an upper of 10, a
        // value of 20 counts as equal and not as out.
        if ((hasLower && toLower == order::equal) || (hasUpper && toUpper == order::equal))
            equal = true;
        else if ((hasLower && toLower == order::below) || (hasUpper && toUpper == order::above))
            out = true;
        else if (compared)
            in = true;
    };
    bool hasLower = !absent(*lower);
    bool hasUpper = !absent(*upper);
    if (testedKind == valueKind::digital) {
        // The order put in for an absent limit is only a filler; mark() looks at it only when the
        // limit is present.
        order toLower = hasLower ? compare(tested->number, lower->number) : order::above;
        order toUpper = hasUpper ? compare(tested->number, upper->number) : order::below;
        mark(hasLower || hasUpper, toLower, toUpper, hasLower, hasUpper);
    } else {
        for (int32_t i = 0; i < tested->values.count; ++i) {
            double x = tested->values[i];
            bool elementLower = hasLower && lower->values.count > 0;
            bool elementUpper = hasUpper && upper->values.count > 0;
            // When the limit has fewer elements, its last one serves the rest: with limits 1 and
            // 2, the third tested element is compared with 2. A constant, having one element, thus
            // applies to all.
            order toLower = elementLower ? compare(x, lower->values[std::min(i, lower->values.count - 1)]) : order::above;
            order toUpper = elementUpper ? compare(x, upper->values[std::min(i, upper->values.count - 1)]) : order::below;
            mark(elementLower || elementUpper, toLower, toUpper, elementLower, elementUpper);
        }
    }
    bool on = false;
    // A value of 10 against an upper limit of 10 is equal: inside and outside give 1, the strict
    // types 0. With both limits absent none of the three marks is set and each type gives 0.
    switch (limitType) {
    case inside: on = in || equal; break;
    case strictlyInside: on = in; break;
    case outside: on = out || equal; break;
    case strictlyOutside: on = out; break;
    default: return;
    }
    owner->setBistate(instance, parameters, on ? 1 : 0);
}
