// The screen record of the station image: the screen's own fields, its indicators' records
// (each kind writes its own tag and fields, or nothing), a zero, its controls' records, a zero.
// A record has no length of its own, so a reader that meets a tag it cannot place cannot skip
// it: the whole image is refused.
#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gstationBounds.h"
#include "network/gremoteStation.h"
#include "screens/gindObject.h"
#include "screens/gindicatorKinds.h"
#include "screens/gshape.h"
#include "screens/gscreen.h"
#include "screens/gscreenControls.h"

namespace {
constexpr uint8_t screenItemKind = 0;
constexpr uint8_t endOfList = 0;
}

void gscreen::transmitState(gbyteStream& stream)
{
    if (isYes(local))
        return;
    stream.writeByte(screenItemKind);
    name.writeTo(stream);
    title.writeTo(stream);
    bounds.writeTo(stream);
    background.writeTo(stream);
    stream.writeByte(isYes(showAtOpen) ? 1 : 0);
    stream.writeByte(inMenu != gyesNo::no ? 1 : 0);
    for (auto& indicator : indicators)
        indicator->transmitState(stream);
    stream.writeByte(endOfList);
    for (auto& control : controls)
        control->writeTo(stream);
    stream.writeByte(endOfList);
}

void gscreen::receiveState(gbyteStream& stream)
{
    local = gyesNo::no;
    gstr newTitle;
    newTitle.readFrom(stream, gbadData::throws);
    // Shown in window titles, which are laid out whole: kept within the station file's bound.
    if (newTitle.length > stationBounds::longestScreenTitle)
        newTitle.setLength(stationBounds::longestScreenTitle);
    title = std::move(newTitle);
    bounds.readFrom(stream);
    background.readFrom(stream);
    showAtOpen = yesNoOf(stream.readByte() != 0);
    inMenu = yesNoOf(stream.readByte() != 0);

    for (;;) {
        const uint8_t tag = stream.readByte();
        if (tag == endOfList)
            break;
        const gindicatorKind* kind = findIndicatorTag(tag);
        if (!kind || !kind->create)
            throw fsocketError::badData;
        std::unique_ptr<gshape> shape;
        if (kind->takesShape) {
            shape = createShapeForType(stream.readByte());
            if (!shape)
                throw fsocketError::badData;
        }
        std::unique_ptr<gindObject> made = kind->create(*this, std::move(shape));
        if (!made)
            throw fsocketError::badData;
        appendIndicator(std::move(made)).receiveState(stream);
        // One screen may hold most of an image: its items count as they come.
        if (station && station != localStation)
            station->image().countImageMemory(static_cast<int64_t>(kind->size));
    }

    for (;;) {
        const uint8_t tag = stream.readByte();
        if (tag == endOfList)
            break;
        std::unique_ptr<gwindowDefinition> control;
        size_t size = 0;
        if (tag == gscreenControlScreen::recordTag) {
            control = std::make_unique<gscreenControlScreen>(*this);
            size = sizeof(gscreenControlScreen);
        } else if (tag == gremoteProgramControl::recordTag) {
            control = std::make_unique<gremoteProgramControl>(*this);
            size = sizeof(gremoteProgramControl);
        } else {
            throw fsocketError::badData;
        }
        controls.push_back(std::move(control));
        controls.back()->readFrom(stream);
        if (station && station != localStation)
            station->image().countImageMemory(static_cast<int64_t>(size));
    }
}
