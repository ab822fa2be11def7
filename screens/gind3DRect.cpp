/*
 * Parses, draws and streams a decorative frame that is tied to no register. The rectangle and type
 * come from keywords or from a record; in both cases the rectangle is normalised and copied to
 * bounds, the indicator's area, before use.
 */
#include "screens/gind3DRect.h"

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "screens/gdrawContext.h"
#include "screens/gscreenKeywordValues.h"

namespace {
// These values are also the type byte of the record, so renumbering them would change what peers
// understand.
constexpr gkeywordChoice typeWords[] = {
    {kwHLINE, gdrawContext::hline},     {kwVLINE, gdrawContext::vline},        {kwRECTANGLE, gdrawContext::etchedRectangle},
    {kwRAISED, gdrawContext::raised},   {kwSUNKEN, gdrawContext::sunken},      {kwSUNKEN2, gdrawContext::sunken2},
    {kwSUNKEN3, gdrawContext::sunken3}, {kwWINDOW, gdrawContext::windowFrame}, {kwDIALOG, gdrawContext::dialogFrame},
};
}

int gind3DRect::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwBOUNDS: return parseBoundsOnce(value, frame, true);
    case kwTYPE: return parseKeywordChoiceOnce(value, typeWords, 0, type);
    default: return gindObject::setAttribute(token, value);
    }
}

void gind3DRect::setDefaults()
{
    // Corners may come in either order: (50,40) and (10,20) become (10,20) and (50,40). The area
    // is set before the base applies its own defaults.
    frame = frame.normalised();
    bounds = frame;
    gindObject::setDefaults();
}

int gind3DRect::isComplete() { return !frame.isNull() && type != 0 && gindObject::isComplete(); }

void gind3DRect::draw(gdrawContext& context)
{
    if (frame.isNull())
        return;
    context.drawFrame(frame.normalised().toRect(), type);
}

void gind3DRect::transmitState(gbyteStream& stream)
{
    // Tested before the tag, so the record is left out whole: a version 599 stream gets no byte of
    // it.
    if (stream.version < recordVersion)
        return;
    stream.writeByte(recordTag);
    gindObject::transmitState(stream);
    frame.writeTo(stream);
    stream.writeByte(static_cast<uint8_t>(type));
}

void gind3DRect::receiveState(gbyteStream& stream)
{
    // An older peer knows no 3D_RECT: its stream cannot hold one.
    if (stream.version < recordVersion)
        throw fsocketError::badData;
    // The tag is not read here; the caller must have consumed it already.
    gindObject::receiveState(stream);
    frame.readFrom(stream);
    frame = frame.normalised();
    type = stream.readByte();
    // The type goes to drawFrame as it is, so a byte outside the range, such as 0 or 10, is
    // refused here.
    if (type < gdrawContext::hline || type > gdrawContext::dialogFrame)
        throw fsocketError::badData;
    bounds = frame;
}
