#pragma once
// BISTATE command element: writes the ON_STRING text for a bistate parameter that is on, the
// OFF_STRING text otherwise (also when the command has no value for it).
#include "base/gstr.h"
#include "stationobjects/gparameterRef.h"

class gbistateCommandElement : public gparameterRef {
public:
    gstr onString;  // null until ON_STRING
    gstr offString; // null until OFF_STRING

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    bool encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts) override;
    valueKind valueType() const override { return valueKind::bistate; }
};
