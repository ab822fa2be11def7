#pragma once
// The ENCODER kinds, one format part each.
#include <cstdint>

#include "base/gstr.h"
#include "definition/gvalueStrings.h"
#include "stationobjects/gnumberField.h"
#include "stationobjects/gdataFieldFormat.h"
#include "stationobjects/gfieldWidth.h"
#include "stationobjects/gvalueEncoder.h"

// The ON and OFF texts a two-state value is written as; null until given.
class gonOffTexts {
public:
    gstr onText;
    gstr offText;

    // ON_STRING and OFF_STRING: one item, not empty, once each; 2 for other keywords.
    int setAttribute(int32_t token, const gstr& value);
    // A text not given is written as nothing.
    void setDefaults();
    int isComplete() const { return onText.length > 0 || offText.length > 0; }
};

// ANALOG NUMBER: a number written by a number field.
class ganalogNumberEncoder : public gvalueEncoder {
public:
    gnumberField field;

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    int encode(const sclValue& value, gstr& out) override;
};

// BISTATE: a truth value as its ON text (any value but 0) or its OFF text.
class gbistateEncoder : public gvalueEncoder {
public:
    gonOffTexts texts;

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    int encode(const sclValue& value, gstr& out) override;
};

// DIGITAL NUMBER: a number rounded half up to an unsigned integer, in a data-field format.
class gdigitalNumberEncoder : public gvalueEncoder {
public:
    gdataFieldFormat format;

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    int encode(const sclValue& value, gstr& out) override;
};

// DIGITAL STRINGS: a number rounded half up, as its VALUE_STRING or the DEFAULT_STRING.
class gdigitalStringsEncoder : public gvalueEncoder {
public:
    gvalueStrings strings;

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    int encode(const sclValue& value, gstr& out) override;
};

// STRING: a text fitted to its width, the bytes that do not print replaced when REPLACEMENT
// was given.
class gstringEncoder : public gvalueEncoder {
public:
    static constexpr int32_t noReplacement = -1;

    gfieldWidth field;
    int32_t replacement = noReplacement;
    bool replacementGiven = false;

    // REPLACEMENT (one printable character, once), then WIDTH.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int encode(const sclValue& value, gstr& out) override;
};
