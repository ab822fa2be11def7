// Check values of device protocols over script texts: byte sums and exclusive ors over word
// lanes, the printable check character and three CRCs. The base library computes them all, the
// same engine as the CHECKSUM definitions of the station file.
#include "scriptlib/sclChecksums.h"

#include "base/gchecksumKind.h"
#include "script/sclArgumentList.h"
#include "script/sclTask.h"

namespace {

// The lane variant of a word width: 0 for bytes; odd variants put the first byte lowest.
int laneVariant(const sclArgumentList& arguments, bool firstByteLowest)
{
    uint32_t bits = 0;
    arguments.values[1].getPositive(bits);
    switch (bits) {
    case 8: return 0;
    case 16: return firstByteLowest ? 1 : 2;
    case 24: return firstByteLowest ? 3 : 4;
    case 32: return firstByteLowest ? 5 : 6;
    default: sclTask::raiseAt(arguments.starts[1], sclError::illegalValue);
    }
}

void setByte(sclValue& result, uint32_t byte)
{
    char c = static_cast<char>(byte & 0xFF);
    result.setString(&c, 1);
}

// A CRC with its default initial and final values, or both given as the second and third
// arguments (the keyword accepts them unchecked).
uint32_t crcOf(const sclArgumentList& arguments, const char* position, gchecksumKind kind, uint32_t initial, uint32_t finalXor)
{
    size_t count = arguments.values.size();
    if (count == 2)
        sclTask::raiseAt(position, sclError::tooFewParameters);
    if (count > 3)
        sclTask::raiseAt(position, sclError::tooManyParameters);
    if (count == 3) {
        if (!arguments.values[1].getUnsigned(initial))
            sclTask::raiseAt(arguments.starts[1], sclError::unsignedIntegerExpected);
        if (!arguments.values[2].getUnsigned(finalXor))
            sclTask::raiseAt(arguments.starts[2], sclError::unsignedIntegerExpected);
    }
    return arguments.values[0].text.checksum(kind, 0, initial, finalXor);
}

}

void functionChksum(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(arguments.values[0].text.checksum(gchecksumKind::sum, 0, 0, 0));
}

void functionChksumHiLo(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(arguments.values[0].text.checksum(gchecksumKind::sum, laneVariant(arguments, false), 0, 0));
}

void functionChksumLoHi(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(arguments.values[0].text.checksum(gchecksumKind::sum, laneVariant(arguments, true), 0, 0));
}

void functionChksumByte(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    setByte(result, arguments.values[0].text.checksum(gchecksumKind::sum, 0, 0, 0));
}

void functionLrcByte(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    setByte(result, arguments.values[0].text.checksum(gchecksumKind::exclusiveOr, 0, 0, 0));
}

void functionLrcHiLo(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(arguments.values[0].text.checksum(gchecksumKind::exclusiveOr, laneVariant(arguments, false), 0, 0));
}

void functionLrcLoHi(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(arguments.values[0].text.checksum(gchecksumKind::exclusiveOr, laneVariant(arguments, true), 0, 0));
}

void functionPrintableChksum(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    setByte(result, arguments.values[0].text.checksum(gchecksumKind::printable, 0, 0, 0));
}

void functionCrc16(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    result.setNumber(crcOf(arguments, position, gchecksumKind::crc16, 0, 0));
}

void functionCrcCcitt(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    result.setNumber(crcOf(arguments, position, gchecksumKind::crcCcitt, 0xFFFF, 0));
}

void functionCrc32(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    result.setNumber(crcOf(arguments, position, gchecksumKind::crc32, 0xFFFFFFFF, 0xFFFFFFFF));
}
