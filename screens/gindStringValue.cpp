#include "screens/gindStringValue.h"

#include "base/gbyteStream.h"
#include "registers/gregister.h"
#include "registers/gregisterStringSupplement.h"
#include "screens/gindRegisterQueries.h"

gregister* gindStringValue::getCapabilities(int32_t& bits) { return registerCapabilities(bound(), bits); }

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
    first.append(shown);
}

void gindStringValue::transmitState(gbyteStream& stream)
{
    if (!isTransmitted())
        return;
    stream.writeByte(recordTag);
    gindValueText::transmitState(stream);
    bound()->name.writeTo(stream);
}

void gindStringValue::receiveState(gbyteStream& stream)
{
    gindValueText::receiveState(stream);
    receiveRegister(stream);
}
