#pragma once
// The message elements that check the reply against a parameter's current value: ANALOG (a
// number, scaled), BISTATE (an on/off text), DIGITAL NUMBER (a number), DIGITAL STRINGS (the
// number of a value text) and STRING (a text found by a pattern search).
#include <cmath>
#include <cstdint>

#include "stationobjects/g2responseField.h"
#include "stationobjects/g2parameterField.h"
#include "stationobjects/gnumberEncoding.h"
#include "stationobjects/gonOffPatterns.h"
#include "stationobjects/gpatternSearch.h"
#include "stationobjects/gvalueStringPatterns.h"

// Matches when the number read equals OFFSET + FACTOR x the parameter's value, exactly.
class ganalogElement : public g2parameterField {
public:
    double factor = HUGE_VAL; // not given until FACTOR; 1.0 by default
    double offset = HUGE_VAL; // not given until OFFSET; 0.0 by default
    g2responseField field;

    // FACTOR and OFFSET (finite numbers, once each), the parameter binding, then the response
    // field's keywords (signed types too).
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    int match(g2replyRun& run, const char*& cursor, int64_t available) override;
    valueKind valueType() const override { return valueKind::analog; }
};

class gbistateElement : public g2parameterField {
public:
    gonOffPatterns patterns;

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;
    int match(g2replyRun& run, const char*& cursor, int64_t available) override;
    valueKind valueType() const override { return valueKind::bistate; }
};

class gdigitalNumberElement : public g2parameterField {
public:
    gnumberEncoding encoding;

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    int match(g2replyRun& run, const char*& cursor, int64_t available) override;
    valueKind valueType() const override { return valueKind::digital; }
};

class gdigitalStringsElement : public g2parameterField {
public:
    gvalueStringPatterns valueStrings;

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;
    int match(g2replyRun& run, const char*& cursor, int64_t available) override;
    valueKind valueType() const override { return valueKind::digital; }
};

class gstringElement : public g2parameterField {
public:
    gpatternSearch search;

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;
    int match(g2replyRun& run, const char*& cursor, int64_t available) override;
    valueKind valueType() const override { return valueKind::string; }
};
