#pragma once
// The SOURCE of a driver data object: what turns replies of the driver, or other data objects,
// into the object's values. A processor delivers to its owner, a value sink (the data object,
// or a composite processor), one value per combination of the owner's parameter values, each
// with its own state record made by the processor.
#include <cstdint>

#include "base/gstr.h"
#include "definition/gparseObject.h"

class gdriver;
class gobserverGroup;
class gvalueSink;
class g2device;
class g2serialObjectSourceData;

class gvalueProcessor : public gparseObject {
public:
    gvalueSink* owner = nullptr;  // not owned

    // The rest of the SOURCE value after the kind word; the kind word's item result (1: it
    // ended the value) comes back unless a kind takes more items.
    virtual int parseArguments(int readResult, const char*) { return readResult; }
    // Whether the processor can feed an owner of that value type.
    virtual int acceptsKind(int32_t valueType) const = 0;
    virtual void setOwner(gvalueSink* sink) { owner = sink; }
    // The owner's driver, in which the processor's names are looked up.
    virtual void setDriver(gdriver*) {}
    // Once the driver's block has been read.
    virtual void resolve() {}
    // Enters the processor's inputs with what they read on the device, into the reader's list.
    virtual void subscribe(gobserverGroup&, g2device&) {}
    // A record with noValue set, for one value of the owner.
    virtual g2serialObjectSourceData* createSourceData();
    // Makes the record (and the records inside it) not valid.
    virtual void invalidate(g2serialObjectSourceData& holder);
};

// The processor that the SOURCE value names, fed into the owner; null when the kind word names
// no processor this console builds, or one that cannot feed the owner's value type (the SOURCE
// line then answers 3). MULTIPLE only where allowMultiple is true.
gvalueProcessor* createValueProcessor(const gstr& value, gvalueSink& owner, bool allowMultiple);
