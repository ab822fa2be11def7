#pragma once
// STRING command element: a string parameter fitted to a field width, its unprintable bytes
// optionally replaced.
#include <cstdint>

#include "stationobjects/gfieldWidth.h"
#include "stationobjects/gparameterRef.h"

class gstringCommandElement : public gparameterRef {
public:
    static constexpr uint8_t replacementNotGiven = 0;
    static constexpr uint8_t replacementGiven = 1;
    static constexpr uint8_t replacementNone = 255;

    gfieldWidth field;
    uint8_t replacement = 0;
    uint8_t replacementState = replacementNotGiven;

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    bool encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts) override;
    valueKind valueType() const override { return valueKind::string; }

    // The text laid out in the width (cut or filled) with the replacement applied.
    gstr fit(const gstr& text) const;
};
