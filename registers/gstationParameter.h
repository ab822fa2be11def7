#pragma once
// A station parameter: a named text of the open station, declared by a PARAMETER block with its
// default text and followed by the registers and scripts that use it.
#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "definition/gdefinitionObject.h"

class gstationParameter : public gdefinitionObject {
public:
    gstr currentText;  // null until set
    gstr defaultText;  // null until DEFAULT
    gmutex mutex;      // guards the current text

    gdatabaseTableType* getClass() const override;
};
