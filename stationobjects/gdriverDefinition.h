#pragma once
// Text drivers: a DRIVER block names the texts sent to a device and expected from it; a MASK
// block says how one expected text is recognised in the received bytes.
#include <cstdint>

#include "base/gbytePattern.h"
#include "base/gtimeout.h"
#include "definition/gdefinitionObject.h"

class gdriverDefinition : public gdefinitionObject {
public:
    gtimeout delay;  // forever (-1) until DELAY
    // The defaults of the driver's masks; none may match an empty text.
    gbytePatternList prefix;
    gbytePatternList suffix;
    gbytePatternList errorPattern;  // ERROR_PATTERN or ERROR_PATTERN2

    gdatabaseTableType* getClass() const override;
};

class gmaskDefinition : public gdefinitionObject {
public:
    // None may match an empty text.
    gbytePatternList prefix;
    gbytePatternList pattern;       // PATTERN or PATTERN2
    gbytePatternList suffix;
    gbytePatternList errorPattern;  // ERROR_PATTERN or ERROR_PATTERN2
    gtimeout timeout;        // forever (-1) until TIMEOUT
    int32_t bufferSize = 0;  // 0 until BUFFER_SIZE

    gdatabaseTableType* getClass() const override;
};
