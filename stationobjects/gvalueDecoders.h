#pragma once
// The DECODER kinds that read a number: each reads at the position with its part and gives the
// number 0 when nothing there reads.
#include <cstdint>

#include "stationobjects/g2responseField.h"
#include "stationobjects/gdecoder.h"
#include "stationobjects/gnumberEncoding.h"
#include "stationobjects/gonOffPatterns.h"
#include "stationobjects/gvalueStringPatterns.h"

// The frame the numeric kinds share: where reading starts, what a failed read leaves.
class gnumberDecoder : public gdecoder {
public:
    int decode(const char* text, uint32_t length, sclValue& value, uint32_t* position) final;

protected:
    // Reads at the cursor from `available` bytes: 1 with the number and the cursor past it, 0.
    virtual int read(const char*& cursor, int64_t available, double& number) = 0;
};

// ANALOG NUMBER: the number a response field reads, scale and exponent applied.
class ganalogNumberDecoder : public gnumberDecoder {
public:
    g2responseField field;

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;

protected:
    int read(const char*& cursor, int64_t available, double& number) override;
};

// BISTATE: 0 for the OFF text, 1 for the ON text; the OFF text is tried first.
class gbistateDecoder : public gnumberDecoder {
public:
    gonOffPatterns texts;

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;

protected:
    int read(const char*& cursor, int64_t available, double& number) override;
};

// DIGITAL NUMBER: one unsigned integer, taken as unsigned whatever its top bit.
class gdigitalNumberDecoder : public gnumberDecoder {
public:
    gnumberEncoding encoding;

    // TYPE without the SIGNED words, WIDTH and LEADING.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;

protected:
    int read(const char*& cursor, int64_t available, double& number) override;
};

// DIGITAL STRINGS: the number of the first VALUE_STRING, in ascending number order, that the
// text begins with.
class gdigitalStringsDecoder : public gnumberDecoder {
public:
    gvalueStringPatterns patterns;

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;

protected:
    int read(const char*& cursor, int64_t available, double& number) override;
};
