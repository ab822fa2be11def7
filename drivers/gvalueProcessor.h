#pragma once
// The SOURCE of a driver data object: what turns replies of the driver, or other data objects,
// into the object's values. A processor delivers to its owner, a value sink (the data object,
// or a composite processor), one value per combination of the owner's parameter values, each
// with its own state record made by the processor.
//
// The record's flags are kept where they change: the input side (a reference or binding) sets
// noValue when it loses the value and tells the owner only the first time (reportNoValue); a
// value clears noValue where it is stored (the data object's leaf, or a composite for its
// member's record), so the next loss is told again. Lifting the automatic mask sets noValue:
// the value held from before the mask is stale and nobody may read it as current.
#include <cstdint>

#include "base/gstr.h"
#include "definition/gobserver.h"
#include "definition/gparseObject.h"
#include "definition/gvalueKind.h"

class gdriver;
class gvalueSink;
class g2device;
class g2serialObject;
class g2serialObjectSourceData;

class gvalueProcessor : public gparseObject {
public:
    gvalueSink* owner = nullptr; // not owned

    // The rest of the SOURCE value after the kind word; the kind word's item result (1: it
    // ended the value) comes back unless a kind takes more items.
    virtual int parseArguments(int readResult, const char*) { return readResult; }
    // Whether the processor can feed an owner of that kind.
    virtual int acceptsKind(valueKind kind) const = 0;
    virtual void setOwner(gvalueSink* sink) { owner = sink; }
    // The owner's driver, in which the processor's names are looked up.
    virtual void setDriver(gdriver*) {}
    // Once the driver's block has been read.
    virtual void resolve() {}
    // Enters the processor's inputs with what they read on the device into the reader's list;
    // a composite enters one group of its own whose members are its children's.
    virtual void subscribe(gobserverGroup&, g2device&) {}
    // A record with noValue set, for one value of the owner.
    virtual g2serialObjectSourceData* createSourceData();
    // Makes the record (and the records inside it) not valid.
    virtual void invalidate(g2serialObjectSourceData& holder);

protected:
    // The data object at the end of the owner chain (its type, ELEMENTS and driver).
    g2serialObject* descriptor() const;
};

// The processor that the SOURCE value names, fed into the owner; null when the kind word names
// no processor this console builds, or one that cannot feed the owner's value type, or when
// more follows the kind word than the kind takes (the SOURCE line then answers 3). MULTIPLE only
// where allowMultiple is true.
gvalueProcessor* createValueProcessor(const gstr& value, gvalueSink& owner, bool allowMultiple);

// Keeps a composite's members at their own positions in its group: a member whose input is not
// on the device subscribes nothing, and an observer that never reports holds its place.
template <class subscribeType>
void subscribeInPlace(gobserverGroup& group, subscribeType subscribe)
{
    int32_t before = group.members.count;
    subscribe();
    if (group.members.count == before)
        group.add(new gobserver);
}

class gbytePatternList;

// Whether the pattern matches the whole text, from its first byte to its last.
bool matchesWhole(gbytePatternList& pattern, const char* bytes, int64_t length);
// Whether the pattern occurs anywhere in the text.
bool occursIn(gbytePatternList& pattern, const char* bytes, int64_t length);
