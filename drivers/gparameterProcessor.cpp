/*
 * Reads a default value in the form its object's kind demands, keeps it in the field for that
 * kind, and later replays it through the owner like any delivered value. The descriptor must
 * therefore know its valueType before DEFAULT is read. Devices subscribe watchers that are linked
 * in one chain, and the start walk loads each of them.
 */
#include "drivers/gparameterProcessor.h"

#include <cmath>

#include "stationobjects/g2serialObject.h"
#include "definition/gkeywordTokens.h"
#include "drivers/gstoredValueWatcher.h"
#include "stationobjects/g2device.h"

int gparameterProcessor::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwDEFAULT: {
        if (defaultGiven)
            return setter::givenTwice;
        const g2serialObject* object = descriptor();
        // Without a descriptor the kind is none, which ends in the default branch and refuses the
        // value.
        valueKind kind = object ? object->valueType : valueKind::none;
        const char* next = nullptr;
        switch (kind) {
        case valueKind::bistate: {
            int32_t word = -1;
            if (parseKeyword(value.c_str(), word) != 1 || (word != kwON && word != kwOFF))
                return setter::badValue;
            defaultInteger = word == kwON ? 1 : 0;
            break;
        }
        case valueKind::digital:
            if (parseUnsigned(value.c_str(), defaultInteger) != 1)
                return setter::badValue;
            break;
        case valueKind::analog:
            if (parseDouble(value.c_str(), defaultReal) != 1 || !std::isfinite(defaultReal))
                return setter::badValue;
            break;
        case valueKind::string: {
            gstr text;
            if (text.interpretItem(value.c_str(), next) != 1)
                return setter::badValue;
            defaultText.adopt(text);
            break;
        }
        default: return setter::badValue;
        }
        // Set only after the value was accepted, so a refused DEFAULT does not make a later one
        // count as given twice.
        defaultGiven = 1;
        return setter::accepted;
    }
    case kwPERSISTENT: return parseYesNo(value, persistent);
    default: return gparseObject::setAttribute(token, value);
    }
}

void gparameterProcessor::setDefaults()
{
    settleYesNo(persistent, gyesNo::no);
    gparseObject::setDefaults();
}

void gparameterProcessor::subscribe(gobserverGroup& list, g2device& device)
{
    // Without a value to keep or to impose there is nothing to do at the start.
    const g2serialObject* object = descriptor();
    if (!object || (!isYes(persistent) && !defaultGiven))
        return;
    // A device with no entry under the object's name gets no watcher.
    if (g2deviceDataObject* entry = device.dataObjects.findElement(object->name))
        list.add(new gstoredValueWatcher(*this, *entry));
}

void gparameterProcessor::deliverDefault(g2serialObjectSourceData& record, const g2driverParameterValueHashtable& parameters)
{
    const g2serialObject* object = descriptor();
    if (!defaultGiven || !object || !owner)
        return;
    switch (object->valueType) {
    case valueKind::bistate: owner->setBistate(record, parameters, static_cast<int32_t>(defaultInteger)); break;
    case valueKind::digital: owner->setDigital(record, parameters, defaultInteger); break;
    case valueKind::analog: {
        garray<double> values;
        garray<int8_t> states;
        // A single DEFAULT fills the whole array: 2.5 on an object of three elements delivers 2.5,
        // 2.5, 2.5, each with state 0.
        for (int32_t i = 0; i < object->elements; ++i) {
            values.append(defaultReal);
            states.append(0);
        }
        owner->setValueArrays(record, parameters, values, states);
        break;
    }
    case valueKind::string: owner->setString(record, parameters, defaultText); break;
    default: break;
    }
}

bool hasParameterProcessors() { return storedValueWatchers() != nullptr; }

void startParameterProcessors()
{
    // The chain is copied before the first load, so next is not read after a load and a watcher
    // that joins meanwhile is not loaded by this walk. The copied pointers must stay valid until
    // the walk ends.
    std::vector<gstoredValueWatcher*> chain;
    for (gstoredValueWatcher* w = storedValueWatchers(); w; w = w->next())
        chain.push_back(w);
    for (gstoredValueWatcher* w : chain)
        w->load();
}
