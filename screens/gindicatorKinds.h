#pragma once
// The indicator kinds a screen knows: the keyword that opens one in a SCREEN block, the tag of
// its record on the link, whether it is alarm-capable (bound to a register, in its screen's
// alarm-indicator chain), whether its keyword takes a shape word, the factory that makes it
// and the size of what it makes. A kind whose class is not built yet has no factory: its
// keyword is not taken and its record cannot be read.
#include <cstddef>
#include <cstdint>
#include <memory>

class gindObject;
class gscreen;
class gshape;

struct gindicatorKind {
    int32_t token;
    uint8_t tag;
    bool alarmCapable;
    // BISTATE_IND and MULTISTATE_IND: the value is one shape word, and the shape is theirs.
    bool takesShape;
    std::unique_ptr<gindObject> (*create)(gscreen& owner, std::unique_ptr<gshape> shape);
    size_t size;
};

// The kind of a keyword, or of a record tag; null for none.
const gindicatorKind* findIndicatorKeyword(int32_t token);
const gindicatorKind* findIndicatorTag(int32_t tag);
