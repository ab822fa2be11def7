#pragma once
// 3D_RECT (record tag 15): a three-dimensional frame that structures a screen, drawn within
// BOUNDS by its TYPE: a sunken line across the middle (HLINE) or down it (VLINE), an etched
// rectangle (RECTANGLE), a raised or sunken panel in the dialog face (RAISED, SUNKEN, SUNKEN2),
// a sunken panel in the window colour (SUNKEN3), or a plain panel in the window colour
// (WINDOW) or the dialog face (DIALOG). Both keywords are required, once each. It has no
// register and offers no action.
//
// Record (peers of version 600 and later): the tag, the indicator's common part, BOUNDS and
// the type byte.
#include <cstdint>

#include "screens/gindObject.h"

class gind3DRect : public gindObject {
public:
    static constexpr uint8_t recordTag = 15;
    static constexpr int32_t recordVersion = 600;
    using gindObject::gindObject;

    grectangle frame; // BOUNDS, normalised; null until given
    int32_t type = 0; // a gdrawContext::frameType; 0 until TYPE

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    void draw(gdrawContext& context) override;
    void transmitState(gbyteStream& stream) override;
    // A stream below version 600 or a type outside 1 to 9 is fsocketError::badData.
    void receiveState(gbyteStream& stream) override;
};
