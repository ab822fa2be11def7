#pragma once
// The check value that a driver's message carries: the algorithm chosen in the station file and
// the computation over a byte string. Sums and exclusive ors over one to four byte lanes, three
// CRCs with a chosen initial value and final exclusive or, sums modulo 128 and 256, a printable
// character sum, or a driver program run as a processor task. Which bytes are checked and how
// the value is written or compared is the embedding field's business.
//
// Read-only once the station file is read: compute needs no lock and runs on its caller's
// thread, a program included.
#include <cstdint>

#include "base/gchecksumKind.h"
#include "base/gstr.h"
#include "stationobjects/gargumentList.h"

class g2device;
class gdriver;
class gparseObject;

class gchecksumDefinition {
public:
    // Algorithms, in the order of the CHECKSUM words; all but none and processor are
    // gstr::checksum kinds.
    enum : int32_t {
        none = 0,
        sum = static_cast<int32_t>(gchecksumKind::sum),
        lrc = static_cast<int32_t>(gchecksumKind::exclusiveOr),
        crc16 = static_cast<int32_t>(gchecksumKind::crc16),
        crcCcitt = static_cast<int32_t>(gchecksumKind::crcCcitt),
        crc32 = static_cast<int32_t>(gchecksumKind::crc32),
        mod128 = static_cast<int32_t>(gchecksumKind::byteSum7),
        mod256 = static_cast<int32_t>(gchecksumKind::byteSum8),
        printable = static_cast<int32_t>(gchecksumKind::printable),
        processor = 9,
    };
    // COMPLEMENT values.
    enum : int32_t { noComplement = 0, bitwiseNot = 1, negation = 2 };

    int32_t algorithm = none;
    int32_t complement = noComplement;
    int32_t width = 0;         // SUM and LRC: 0 8 BITS, then 16, 24 and 32 BITS, LO-HI before HI-LO
    uint32_t initialValue = 0; // the CRCs
    uint32_t finalXor = 0;     // the CRCs
    gargumentList program;     // PROCESSOR: the PROGRAM and its ARGUMENT values

    // CHECKSUM, COMPLEMENT and PROGRAM, each once; setter answers, 2 for any other keyword.
    // PROGRAM (no value) opens the program call as parent's open child; owner is the driver
    // whose programs it names and whose parameters the program sees (null: the station's).
    int setAttribute(gparseObject& parent, gdriver* owner, int32_t token, const gstr& value);
    // An algorithm is chosen; no COMPLEMENT on a CRC or a program; a program exactly with
    // PROCESSOR.
    int isComplete() const;

    // The check value of the bytes: 1 and the value, or 0 when a program gave no usable RESULT
    // (or names no program that was defined). device is the one the bytes go to or come from:
    // the program's driver statements reach it.
    int compute(const gstr& data, g2device* device, uint32_t& value) const;

private:
    gdriver* owner = nullptr; // set by PROGRAM

    int parseAlgorithm(const gstr& value);
    int runProgram(const gstr& data, g2device* device, uint32_t& value) const;
};
