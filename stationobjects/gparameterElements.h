#pragma once
// The message elements that check the reply against a parameter's current value: BISTATE (an
// on/off text), DIGITAL NUMBER (a number), DIGITAL STRINGS (the number of a value text) and
// STRING (a text found by a pattern search).
#include <cstdint>

#include "stationobjects/g2parameterField.h"
#include "stationobjects/gnumberEncoding.h"
#include "stationobjects/gonOffPatterns.h"
#include "stationobjects/gpatternSearch.h"
#include "stationobjects/gvalueStringPatterns.h"

class gbistateElement : public g2parameterField {
public:
    gonOffPatterns patterns;

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;
    int match(g2replyRun& run, const char*& cursor, int64_t available) override;
    int32_t valueType() const override { return 1; }
};

class gdigitalNumberElement : public g2parameterField {
public:
    gnumberEncoding encoding;

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    int match(g2replyRun& run, const char*& cursor, int64_t available) override;
    int32_t valueType() const override { return 2; }
};

class gdigitalStringsElement : public g2parameterField {
public:
    gvalueStringPatterns valueStrings;

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;
    int match(g2replyRun& run, const char*& cursor, int64_t available) override;
    int32_t valueType() const override { return 2; }
};

class gstringElement : public g2parameterField {
public:
    gpatternSearch search;

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;
    int match(g2replyRun& run, const char*& cursor, int64_t available) override;
    int32_t valueType() const override { return 4; }
};
