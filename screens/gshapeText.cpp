/*
 * Draws a state's text inside the shape's bounds. The shape holds only the rectangle; text and
 * style come from the state, or from the one beneath it.
 */
#include "screens/gshapeText.h"

#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "screens/gdrawContext.h"
#include "screens/gindTextInfo.h"
#include "screens/gscreenKeywordValues.h"

std::unique_ptr<gindObjectInfo> gshapeText::createInfo() const { return std::make_unique<gindTextInfo>(); }

void gshapeText::draw(gdrawContext& context, const gindObjectInfo& info, const gindObjectInfo* second) const
{
    // A blink state without text over a value state reading OPEN draws OPEN in the value's style,
    // because text and style are taken from the same state.
    const gindObjectInfo& from = info.getText().isEmpty() && second ? *second : info;
    const gstr& text = from.getText();
    from.getTextInfo().select(context);
    context.drawText(text.c_str(), text.length, bounds.toRect());
}

int gshapeText::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwBOUNDS)
        return setter::unknown;
    return parseBoundsOnce(value, bounds, true);
}

void gshapeText::writeTo(gbyteStream& stream) const
{
    stream.writeByte(type);
    bounds.writeTo(stream);
}

void gshapeText::readFrom(gbyteStream& stream) { bounds.readFrom(stream); }
