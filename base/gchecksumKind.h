#pragma once
// The check values over the bytes of a text (gstr::checksum). A driver's CHECKSUM algorithms
// and the script's checksum functions use these numbers.
#include <cstdint>

enum class gchecksumKind : int32_t {
    sum = 1,         // byte or word sums, by the lane variant
    exclusiveOr = 2, // byte or word exclusive ors (LRC), by the lane variant
    crc16 = 3,
    crcCcitt = 4,
    crc32 = 5,
    byteSum7 = 6,  // the byte sum, its low 7 bits
    byteSum8 = 7,  // the byte sum, its low 8 bits
    printable = 8, // one printable character: 32 plus the sum of the bytes less 32, modulo 95
};
