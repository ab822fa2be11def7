/*
 * Feeds a string register's text into the value-text base, which does the layout and drawing.
 * Binding stores the register's string supplement, from which the base finds the register, and
 * formatText keeps the last good text.
 */
#include "screens/gindStringValue.h"

#include <string>

#include "base/gbyteStream.h"
#include "platform/shownText.h"
#include "registers/gregister.h"
#include "registers/gregisterStringSupplement.h"
#include "screens/gindRegisterQueries.h"

gregister* gindStringValue::getCapabilities(int32_t& bits) { return registerCapabilities(bound(), bits); }

// A null supplement makes the base's binding report failure.
void gindStringValue::bindRegister(gregister& reg) { supplement = reg.getStringSupplement(); }

gregisterSupplement* gindStringValue::getBinding() { return supplement; }

void gindStringValue::formatText(gstr& first, gstr&, gstr&)
{
    gregister* reg = bound();
    if (reg && !reg->isMasked() && !reg->error) {
        gstr current = supplement->getText();
        if (!current.isNull())
            shown = std::move(current);
    }
    // A program may give the register a text of megabytes: the box draws what a person reads.
    if (isShownWhole(static_cast<size_t>(shown.length))) {
        first.append(shown);
        return;
    }
    // Only the appended copy is made readable; the kept text stays complete for the next draw.
    const std::string readable = shownText(std::string_view(shown.data, static_cast<size_t>(shown.length)));
    first.append(readable.data(), static_cast<int32_t>(readable.size()));
}

void gindStringValue::transmitState(gbyteStream& stream)
{
    // Tested before the tag goes out, so a skipped indicator leaves no stray byte in the stream.
    if (!isTransmitted())
        return;
    stream.writeByte(recordTag);
    gindValueText::transmitState(stream);
    bound()->name.writeTo(stream);
}

void gindStringValue::receiveState(gbyteStream& stream)
{
    // The value-text part must come first: receiveRegister rebuilds the shown texts from the
    // prefix and suffix read here.
    gindValueText::receiveState(stream);
    receiveRegister(stream);
}
