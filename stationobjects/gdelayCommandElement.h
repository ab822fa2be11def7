#pragma once
// DELAY command element: a pause in what goes to the device. It sends nothing; the port's writer
// waits its time between the fields before and after it.
#include <cstdint>

#include "base/gtimeout.h"
#include "stationobjects/gcommandElement.h"

class gdelayCommandElement : public gcommandElement {
public:
    gtimeout delay; // forever until DELAY

    // DELAY in seconds, once: not 0 ms and nothing after the number.
    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;
    // The value pass appends an empty part whose pause is the delay.
    bool encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts) override;
};
