/*
 * Shows a digital register through one shape that renders several alternative drawings. Keywords
 * (setAttribute) or a record (receiveState) fill the drawings, and both bind the register through
 * bindNamedRegister. After that, draw picks a drawing from the register's state, while refresh and
 * reloadImages update the drawings' contents and call moveArea when the covered area may differ.
 * The shape must exist from the start, since it creates, measures, draws and serializes the
 * drawings.
 */
#include "screens/gindMultistateObject.h"

#include <utility>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterDigitalSupplement.h"
#include "screens/gblinkThread.h"
#include "screens/gindRegisterQueries.h"
#include "screens/gindShapeBitmap.h"
#include "screens/gscreen.h"
#include "screens/gscreenKeywordValues.h"

gindMultistateObject::gindMultistateObject(gscreen& owner, std::unique_ptr<gshape> shape)
    : gindRegisterObject(owner), shape(std::move(shape))
{}

gindMultistateObject::~gindMultistateObject() = default;

// The register is reached through its supplement's owner, so supplement alone tells whether one is
// bound.
gregister* gindMultistateObject::bound() const { return supplement ? &supplement->owner : nullptr; }

bool gindMultistateObject::bindNamedRegister(const gstr& registerName)
{
    // A register of another class leaves supplement null, and bindToRegister then returns before
    // attaching the indicator.
    return bindToRegister(*this, registerName, [this](gregister& reg) {
        supplement = reg.getDigitalSupplement();
        return supplement != nullptr;
    });
}

int gindMultistateObject::bindRegister(const gstr& value)
{
    // Tested before the name is read, so a second REGISTER line cannot attach this indicator to
    // another register as well.
    if (supplement)
        return setter::givenTwice;
    gstr registerName;
    if (!registerName.interpret(value.c_str()) || !bindNamedRegister(registerName))
        return setter::badValue;
    return setter::accepted;
}

int gindMultistateObject::openState(std::unique_ptr<gindObjectInfo>& slot, const gstr& value)
{
    // The shape makes the drawing, so its concrete type answers the getters that this shape asks
    // for.
    return openBlockOnce(value, slot, openChild, [this] { return shape->createInfo(); });
}

int gindMultistateObject::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwREGISTER: return bindRegister(value);
    case kwSTATE: {
        uint32_t v = 0;
        if (parseUnsigned(value.c_str(), v) != 1)
            return setter::badValue;
        // The duplicate test must come before states[v], which inserts an entry. With STATE 3
        // given twice, the first creates states[3]; the second finds it and returns givenTwice,
        // leaving the first drawing in place.
        if (states.count(v))
            return setter::givenTwice;
        std::unique_ptr<gindObjectInfo>& slot = states[v];
        // Filled at once, because the loops over states dereference each entry without a null
        // test.
        slot = shape->createInfo();
        // openChild only borrows the drawing; the map keeps ownership.
        openChild = slot.get();
        return setter::accepted;
    }
    case kwMASKED_STATE: return openState(masked, value);
    case kwERROR_STATE: return openState(error, value);
    case kwBLINK_STATE: return openState(blink, value);
    default: {
        // The shape is asked first and only its unknown passes the keyword on, so a bad value or a
        // repeat it reports is final.
        const int result = shape->setAttribute(token, value);
        return result == setter::unknown ? gindRegisterObject::setAttribute(token, value) : result;
    }
    }
}

template <typename visitor>
void gindMultistateObject::forEachDrawing(visitor&& visit) const
{
    // The list holds addresses because a unique_ptr cannot be copied into it.
    for (const auto* slot : {&masked, &error, &blink})
        if (*slot)
            visit(**slot);
    for (const auto& [v, drawing] : states)
        visit(*drawing);
}

grectangle gindMultistateObject::areaOfDrawings() const
{
    grectangle area;
    forEachDrawing([&](const gindObjectInfo& drawing) { area.setUnion(area, shape->extent(drawing)); });
    return area;
}

void gindMultistateObject::setDefaults()
{
    // The shape is finished before extent() measures the drawings, so its defaults count in the
    // bounds.
    shape->finish();
    bounds = areaOfDrawings();
    gindRegisterObject::setDefaults();
}

int gindMultistateObject::isComplete()
{
    return shape->isComplete() && supplement && !states.empty() && gindRegisterObject::isComplete();
}

gregister* gindMultistateObject::getCapabilities(int32_t& bits) { return registerCapabilities(bound(), bits); }

void gindMultistateObject::drawValue(gdrawContext& context, uint32_t value, const gindObjectInfo* second)
{
    // A value without a STATE draws nothing: with states 0 and 1, value 2 leaves the area
    // untouched.
    auto found = states.find(value);
    if (found != states.end())
        shape->draw(context, *found->second, second);
}

void gindMultistateObject::draw(gdrawContext& context)
{
    gregister* reg = bound();
    if (!reg)
        return;
    // The states' texts change when the register's title does (refresh).
    gmutexLock lock(reg->dataMutex);
    // Returns even without a masked drawing, so a masked register does not fall through to its
    // error or value.
    if (reg->isMasked()) {
        if (masked)
            shape->draw(context, *masked, nullptr);
        return;
    }
    if (reg->error) {
        if (error)
            shape->draw(context, *error, nullptr);
        return;
    }
    if (!reg->isUnacknowledgedAlarm()) {
        drawValue(context, supplement->value);
        return;
    }
    // With lastAlarmValue 1 and value 0, phases other than 1 draw states[1], and phase 1 draws
    // blink with states[0] as its second drawing. Without a BLINK_STATE, phase 1 draws nothing, so
    // the alarm drawing flashes on and off.
    if (blinkPhase.load() != 1) {
        drawValue(context, supplement->lastAlarmValue);
        return;
    }
    if (blink) {
        // A current value without a STATE passes null, and the blink drawing still appears alone.
        auto current = states.find(supplement->value);
        shape->draw(context, *blink, current == states.end() ? nullptr : current->second.get());
    }
}

void gindMultistateObject::transmitState(gbyteStream& stream)
{
    // Tested before the tag is written, so an indicator that is not sent leaves no byte in the
    // stream.
    if (!isTransmitted())
        return;
    stream.writeByte(recordTag);
    shape->writeTo(stream);
    gindRegisterObject::transmitState(stream);
    bound()->name.writeTo(stream);
    for (const auto* slot : {&masked, &error, &blink}) {
        stream.writeByte(*slot ? 1 : 0);
        if (*slot)
            (*slot)->writeTo(stream);
    }
    // States 0 and 5 go out as 1, 0, drawing, 1, 5, drawing, 0. The closing 0 replaces a count,
    // and receiveState depends on it to stop.
    for (const auto& [v, drawing] : states) {
        stream.writeByte(1);
        stream.writeUInt32(v);
        drawing->writeTo(stream);
    }
    stream.writeByte(0);
}

void gindMultistateObject::receiveState(gbyteStream& stream)
{
    shape->readFrom(stream);
    gindRegisterObject::receiveState(stream);
    char room[64];
    gstr registerName;
    registerName.readFrom(stream, gbadData::throws, room, sizeof room);
    // False covers an empty name as well as a register that is not digital.
    if (!bindNamedRegister(registerName))
        throw fsocketError::badData;
    for (auto* slot : {&masked, &error, &blink}) {
        if (stream.readByte() == 0)
            continue;
        // Read completely before it moves into the slot, so an exception midway leaves the slot
        // null.
        auto drawing = shape->createInfo();
        drawing->readFromStation(stream, imageLibraryOf(owner));
        *slot = std::move(drawing);
    }
    while (stream.readByte() != 0) {
        const uint32_t v = stream.readUInt32();
        auto drawing = shape->createInfo();
        drawing->readFromStation(stream, imageLibraryOf(owner));
        // One drawing per value: a second would replace the first behind the record's back.
        if (!states.emplace(v, std::move(drawing)).second)
            throw fsocketError::badData;
    }
}

void gindMultistateObject::moveArea()
{
    // This call must run while bounds still holds the old area. If a drawing shrinks from 100 to
    // 60 wide, the new bounds alone would leave the outer 40 unpainted.
    queueRedraw(0);
    bounds = areaOfDrawings();
    queueRedraw(0);
}

void gindMultistateObject::reloadImages()
{
    int changed = 0;
    // Results are gathered with |= and not ||, which would skip the remaining reloads after the
    // first change.
    for (auto* slot : {&masked, &error, &blink})
        if (*slot)
            changed |= (*slot)->reloadImage();
    for (auto& [v, drawing] : states)
        changed |= drawing->reloadImage();
    if (changed)
        moveArea();
}

void gindMultistateObject::refresh()
{
    gregister* reg = bound();
    if (!reg)
        return;
    int replaced = 0;
    {
        // The drawing thread reads the states' texts under the same mutex.
        gmutexLock lock(reg->dataMutex);
        for (auto* slot : {&masked, &error, &blink})
            if (*slot)
                replaced += (*slot)->refreshText(*reg);
        for (auto& [v, drawing] : states)
            replaced += drawing->refreshText(*reg);
    }
    if (replaced)
        moveArea();
}
