#pragma once
// A reply field read as a 32-bit integer, in one of eleven encodings (TYPE). The owner (a
// register's source, a table item) derives from it and hears the value of each reply, or that
// the reply gave none.
//
// Byte orders are as the station files have always meant them: BIG ENDIAN takes the LAST byte
// as the most significant, LITTLE ENDIAN the FIRST. Text encodings skip leading blanks and
// read digits up to the first other byte or the field's end.
#include <cstdint>

#include "stationobjects/gmessageField.h"

class gnumericField : public gmessageField {
public:
    enum encoding : int32_t {
        notGiven = 0,
        byte = 1,
        bigEndian = 2,
        littleEndian = 3,
        decimal = 4,
        hex = 5,
        binary = 6,
        octal = 7,
        bcd = 8,
        signedByte = 9,
        signedBigEndian = 10,
        signedLittleEndian = 11,
    };

    // TYPE, then the message field's keywords.
    int setAttribute(int32_t token, const gstr& value);
    // An unset OFFSET becomes 0.
    void setDefaults();
    // A TYPE whose LENGTH rule holds (BYTE at most 1, the multi-byte kinds 2 to 4, BCD at least
    // 1), and a RESPONSE.
    int isComplete() const;

    // Calls exactly one of value and valueFailure; an owner that reads more than an integer
    // (a real number) decodes the bytes itself.
    virtual void decode(const char* bytes, int32_t count);
    // The decoder alone: false when the bytes do not make a value.
    static bool decodeValue(int32_t type, const char* bytes, int32_t count, uint32_t& out);
    // The field as a number, for owners that classify or scale it: DECIMAL is read as a real
    // number ("12.5", an exponent allowed, leading blanks skipped); every other type gives its
    // integer, signed for the SIGNED kinds. False when the bytes make no finite number.
    static bool decodeReal(int32_t type, const char* bytes, int32_t count, double& out);
    static bool isSignedType(int32_t type) { return type == signedByte || type == signedBigEndian || type == signedLittleEndian; }

    void fieldFound(const char* bytes, int32_t count) final { decode(bytes, count); }
    void fieldMissing() final { valueFailure(); }

    // The field's value from this reply (unsigned encodings pass the same 32 bits).
    virtual void value(int32_t v) = 0;
    // The field could not be read from this reply.
    virtual void valueFailure() = 0;

    int32_t type = notGiven;
};
