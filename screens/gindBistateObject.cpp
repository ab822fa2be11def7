/*
 * Shows a register through one of five optional drawings, chosen by the register's condition at
 * the moment of drawing. The shape does the geometry: it creates the drawings, parses its own
 * keywords, measures and paints, while this class picks the drawing and binds the register. The
 * register's data mutex guards the drawings' texts between draw and refresh. The area is the union
 * of all drawings, so it must be computed again whenever an image changes.
 */
#include "screens/gindBistateObject.h"

#include <utility>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "screens/gblinkThread.h"
#include "screens/gindRegisterQueries.h"
#include "screens/gindShapeBitmap.h"
#include "screens/gscreen.h"
#include "screens/gscreenKeywordValues.h"

gindBistateObject::gindBistateObject(gscreen& owner, std::unique_ptr<gshape> shape)
    : gindRegisterObject(owner), shape(std::move(shape))
{}

gindBistateObject::~gindBistateObject() = default;

bool gindBistateObject::bindNamedRegister(const gstr& registerName)
{
    // Naming a register and the deferred binding in receiveState both end in takeRegister, which
    // stores the pointer.
    return bindToRegister(*this, registerName, [this](gregister& r) { return takeRegister(*this, r); });
}

int gindBistateObject::bindRegister(const gstr& value)
{
    if (reg)
        return setter::givenTwice;
    gstr registerName;
    if (!registerName.interpret(value.c_str()) || !bindNamedRegister(registerName))
        return setter::badValue;
    return setter::accepted;
}

int gindBistateObject::openState(drawingSlot slot, const gstr& value)
{
    // The shape makes the state block, so each drawing is of the kind that this shape can measure
    // and paint.
    return openBlockOnce(value, drawings[slot], openChild, [this] { return shape->createInfo(); });
}

int gindBistateObject::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwREGISTER: return bindRegister(value);
    case kwMASKED_STATE: return openState(maskedDrawing, value);
    case kwERROR_STATE: return openState(errorDrawing, value);
    case kwOFF_STATE: return openState(offDrawing, value);
    case kwON_STATE: return openState(onDrawing, value);
    case kwBLINK_STATE: return openState(blinkDrawing, value);
    default: {
        // The shape is asked first, and only a keyword unknown to it goes on to the base. A bad
        // value is reported at once and not tried again there.
        const int result = shape->setAttribute(token, value);
        return result == setter::unknown ? gindRegisterObject::setAttribute(token, value) : result;
    }
    }
}

grectangle gindBistateObject::areaOfDrawings() const
{
    grectangle area;
    for (const auto& drawing : drawings)
        if (drawing)
            area.setUnion(area, shape->extent(*drawing));
    return area;
}

void gindBistateObject::setDefaults()
{
    // The shape must be finished before the drawings are measured, since it computes their
    // extents.
    shape->finish();
    bounds = areaOfDrawings();
    gindRegisterObject::setDefaults();
}

int gindBistateObject::isComplete()
{
    bool anyDrawing = false;
    for (const auto& drawing : drawings)
        anyDrawing = anyDrawing || drawing;
    return shape->isComplete() && reg && anyDrawing && gindRegisterObject::isComplete();
}

gregister* gindBistateObject::getCapabilities(int32_t& bits) { return registerActionCapabilities(reg, bits); }

// The caller must make sure that a register is bound, as reg is used unchecked.
const gindObjectInfo* gindBistateObject::chooseDrawing(const gindObjectInfo*& under) const
{
    under = nullptr;
    if (reg->isMasked())
        return drawings[maskedDrawing].get();
    if (reg->error)
        return drawings[errorDrawing].get();
    if (!reg->isActive())
        return drawings[offDrawing].get();
    // Only phase 1 of an unacknowledged alarm picks the blink drawing; the other phase falls
    // through to the on drawing, so the two alternate. Without a blink drawing the result is null
    // and draw paints nothing in phase 1, not even the drawing under it.
    if (reg->isUnacknowledgedAlarm() && blinkPhase.load() == 1) {
        under = drawings[onDrawing].get();
        return drawings[blinkDrawing].get();
    }
    return drawings[onDrawing].get();
}

void gindBistateObject::draw(gdrawContext& context)
{
    // The mutex belongs to the register, so there must be one before it can be locked.
    if (!reg)
        return;
    // The states' texts change when the register's title does (refresh).
    gmutexLock lock(reg->dataMutex);
    const gindObjectInfo* under = nullptr;
    if (const gindObjectInfo* chosen = chooseDrawing(under))
        shape->draw(context, *chosen, under);
}

void gindBistateObject::transmitState(gbyteStream& stream)
{
    if (!reg || !isTransmitted())
        return;
    stream.writeByte(recordTag);
    // The shape goes first because the receiver needs it to create the drawings that follow.
    shape->writeTo(stream);
    gindRegisterObject::transmitState(stream);
    reg->name.writeTo(stream);
    // The slot order is the record's order, and each slot writes its presence byte even when
    // empty. With only off and on drawings the bytes are 0, 0, 1, 1, 0, each 1 followed by its
    // drawing.
    for (const auto& drawing : drawings) {
        stream.writeByte(drawing ? 1 : 0);
        if (drawing)
            drawing->writeTo(stream);
    }
}

void gindBistateObject::receiveState(gbyteStream& stream)
{
    shape->readFrom(stream);
    gindRegisterObject::receiveState(stream);
    char room[64];
    gstr registerName;
    registerName.readFrom(stream, gbadData::throws, room, sizeof room);
    if (registerName.isEmpty())
        throw fsocketError::badData;
    for (auto& drawing : drawings) {
        if (stream.readByte() == 0)
            continue;
        // The drawing enters its slot only once it is read completely; an exception on the way
        // leaves the slot empty.
        auto made = shape->createInfo();
        made->readFromStation(stream, imageLibraryOf(owner));
        drawing = std::move(made);
    }
    // Bound last: a record cut short leaves no register pointing at a half-read indicator.
    // While a linked station's image is read, once all of it has come.
    if (owner.bindOnceRead(*this, registerName, takeRegister))
        return;
    if (!bindNamedRegister(registerName))
        throw fsocketError::badData;
}

// Static, so that it can be handed over as a plain function. The cast holds because this class
// passes it only together with its own objects. Any register is accepted, whatever its class.
bool gindBistateObject::takeRegister(gindBlinkableObject& indicator, gregister& found)
{
    static_cast<gindBistateObject&>(indicator).reg = &found;
    return true;
}

void gindBistateObject::reloadImages()
{
    int changed = 0;
    for (auto& drawing : drawings)
        if (drawing)
            changed |= drawing->reloadImage();
    if (!changed)
        return;
    // Queued once with the old area and once with the new, so a picture that shrank leaves no
    // remains and one that grew is shown whole.
    queueRedraw(0);
    bounds = areaOfDrawings();
    queueRedraw(0);
}

void gindBistateObject::refresh()
{
    if (!reg)
        return;
    int replaced = 0;
    {
        // The drawing thread reads the states' texts under the same mutex.
        gmutexLock lock(reg->dataMutex);
        for (auto& drawing : drawings)
            if (drawing)
                replaced += drawing->refreshText(*reg);
    }
    // Queued after the lock is released, and only if at least one text was replaced.
    if (replaced)
        queueRedraw(0);
}
