#pragma once
// DATA command element of a command-response template: in its place, the command's DATA block
// of the element's NAME, composed of that block's own command elements (the bytes the device
// receives); nothing when the command has no block of that name. A template names each block
// once; a command's DATA block cannot hold another DATA element (the factory refuses it there).
#include "stationobjects/gcommandElement.h"

class gdataCommandElement : public gcommandElement {
public:
    // NAME: one non-empty item, once; the template's entry of that name is bound to this
    // element (4 when another element holds it already).
    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;
    g2sendDataEntry* dataEntry() const override { return boundEntry; }
    bool encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts) override;

    g2sendDataEntry* boundEntry = nullptr; // not owned; null until NAME
};
