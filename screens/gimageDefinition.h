#pragma once
// One IMAGE block: a picture of the station file, decoded from its BITMAP lines.
#include <cstdint>

#include "base/gbyteQueue.h"
#include "definition/gdefinitionObject.h"

class gimageDefinition : public gdefinitionObject {
public:
    // While non-zero, the picture belongs to whoever took it (an indicator or the image
    // library) and is not deleted with the definition.
    int32_t pictureTaken = 0;
    // Collects the decoded bytes of the BITMAP lines.
    gbase64Decoder decoder;

    gdatabaseTableType* getClass() const override;
};
