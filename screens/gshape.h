#pragma once
// The shapes a register indicator draws its states with (the word after BISTATE_IND or
// MULTISTATE_IND): each state is a drawing-information object that the shape makes and then
// draws. Kinds made by keyword in a station file and by type byte on the link: 1 LINE,
// 2 SPLINE, 3 BITMAP, 4 TEXT, 5 RECTANGLE, 6 ELLIPSE.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/gobjectArena.h"
#include "base/grectangle.h"

class gbyteStream;
class gdrawContext;
class gindObjectInfo;
class gstr;

class gshape {
public:
    // Made by the thousand with a linked station's image, side by side in its arena
    // (base/gobjectArena.h).
    static void* operator new(std::size_t size) { return takeObjectMemory(size); }
    static void operator delete(void* object) noexcept { giveObjectMemory(object); }

    virtual ~gshape() = default;

    // A new drawing-information object of the shape's kind, for one state.
    virtual std::unique_ptr<gindObjectInfo> createInfo() const = 0;
    // The area a state covers when drawn; null when the shape has none yet.
    virtual grectangle extent(const gindObjectInfo& info) const = 0;
    // Draws a state; second is the state drawn under it (a blink state over the value's), or null.
    virtual void draw(gdrawContext& context, const gindObjectInfo& info, const gindObjectInfo* second) const = 0;
    // The shape's own keywords; 2 for any other.
    virtual int setAttribute(int32_t token, const gstr& value) = 0;
    // At the indicator's END.
    virtual void finish() {}
    virtual int isComplete() = 0;
    // The type byte, then the shape's fields.
    virtual void writeTo(gbyteStream& stream) const = 0;
    // The fields, after the type byte.
    virtual void readFrom(gbyteStream& stream) = 0;
};

// The shape of a keyword (BITMAP, ELLIPSE, LINE, RECTANGLE, SPLINE, TEXT), or of a type byte;
// null for any other and for a kind not built yet.
std::unique_ptr<gshape> createShapeForKeyword(int32_t token);
std::unique_ptr<gshape> createShapeForType(int32_t type);
