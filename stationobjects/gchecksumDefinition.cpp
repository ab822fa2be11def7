/*
 * Holds the choice of algorithm read from the station file and applies it to a byte string.
 * setAttribute takes the keywords, isComplete rejects combinations that contradict each other, and
 * compute either uses the string's built-in checksum followed by the optional complement, or runs
 * a driver program whose result is taken as it is. The algorithm and complement fields start at 0,
 * which doubles as the mark for a keyword not yet given.
 */
#include "stationobjects/gchecksumDefinition.h"

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "script/sclProcessorTask.h"
#include "stationobjects/gdriver.h"

namespace {

bool isCrc(int32_t algorithm)
{
    return algorithm == gchecksumDefinition::crc16 || algorithm == gchecksumDefinition::crcCcitt ||
           algorithm == gchecksumDefinition::crc32;
}

}

int gchecksumDefinition::setAttribute(gparseObject& parent, gdriver* driver, int32_t token, const gstr& value)
{
    switch (token) {
    case kwCHECKSUM: return parseAlgorithm(value);
    case kwCOMPLEMENT: {
        if (complement != noComplement)
            return setter::givenTwice;
        int32_t n = 0;
        // COMPLEMENT 0 is refused too: storing it would look like a keyword never given, and a
        // second line would pass.
        if (parseInteger(value.c_str(), n) != 1 || (n != bitwiseNot && n != negation))
            return setter::badValue;
        complement = n;
        return setter::accepted;
    }
    case kwPROGRAM: {
        int result = program.openAsChild(parent, value);
        // The owner and its program table are recorded just for an accepted line. They decide
        // later which parameters the program sees and whether it gets the device.
        if (result == setter::accepted) {
            owner = driver;
            program.localPrograms = driver ? &driver->programs : nullptr;
        }
        return result;
    }
    default: return setter::unknown;
    }
}

// Each branch parses its whole line before it stores anything, so a refused line leaves the
// algorithm at none.
int gchecksumDefinition::parseAlgorithm(const gstr& value)
{
    if (algorithm != none)
        return setter::givenTwice;
    const char* next = nullptr;
    int32_t word = -1;
    int result = parseKeywordItem(value.c_str(), next, word);
    if (result == 0)
        return setter::badValue;
    switch (word) {
    case kwSUM:
    case kwLRC: {
        int32_t lanes = 0;
        if (result == 2) {
            int32_t bits = -1;
            // The range test and the subtraction need the width keywords to be consecutive and in
            // the order of the width codes: the first gives 0, the next one 1. Without a width
            // word the code is 0 as well.
            if (parseKeyword(next, bits) != 1 || bits < kwN8_BITS || bits > kwN32_BITS_HI_LO)
                return setter::badValue;
            lanes = bits - kwN8_BITS;
        }
        algorithm = word == kwSUM ? sum : lrc;
        width = lanes;
        return setter::accepted;
    }
    case kwCRC_16:
    case kwCRC_CCITT:
    case kwCRC_32: {
        uint32_t initial = 0, last = 0;
        // Both numbers are required: the initial value must be followed by another item, and the
        // final exclusive or must end the line.
        if (result != 2 || parseUnsignedItem(next, next, initial) != 2 || parseUnsigned(next, last) != 1)
            return setter::badValue;
        algorithm = word == kwCRC_16 ? crc16 : word == kwCRC_CCITT ? crcCcitt : crc32;
        initialValue = initial;
        finalXor = last;
        return setter::accepted;
    }
    case kwMOD_128:
    case kwMOD_256:
    case kwPRINTABLE:
    case kwPROCESSOR:
        if (result != 1)
            return setter::badValue;
        algorithm = word == kwMOD_128 ? mod128 : word == kwMOD_256 ? mod256 : word == kwPRINTABLE ? printable : processor;
        return setter::accepted;
    default: return setter::badValue;
    }
}

int gchecksumDefinition::isComplete() const
{
    if (algorithm == none)
        return 0;
    // A CRC or a program gives the value the device expects; nothing is applied after it.
    if ((isCrc(algorithm) || algorithm == processor) && complement != noComplement)
        return 0;
    // Both sides must agree: PROCESSOR without a program is incomplete, and so is a program given
    // with any other algorithm.
    if ((program.program != nullptr) != (algorithm == processor))
        return 0;
    return 1;
}

int gchecksumDefinition::compute(const gstr& data, g2device* device, uint32_t& value) const
{
    if (algorithm == processor)
        return runProgram(data, device, value);
    uint32_t v = algorithm == none ? 0 : data.checksum(static_cast<gchecksumKind>(algorithm), width, initialValue, finalXor);
    // The complement works on all 32 bits, and the embedding field narrows the result afterwards.
    // Negating 12 hex gives FFFFFFEE, whose low byte is EE.
    if (complement == bitwiseNot)
        v = ~v;
    else if (complement == negation)
        v = 0u - v;
    value = v;
    return 1;
}

int gchecksumDefinition::runProgram(const gstr& data, g2device* device, uint32_t& value) const
{
    // A placeholder has nothing to run, so the answer is 0 and value stays untouched; callers must
    // test the answer before they use the value.
    if (!program.namesDefinedProgram())
        return 0;
    // The program reads its bytes as BUFFER$, which a null text would refuse.
    const gstr empty("");
    const gstr& buffer = data.isNull() ? empty : data;
    // A driver's own program works on the device of the message.
    sclProcessorTask task(*program.program, gstr::nullString, buffer, owner ? &owner->parameters : nullptr, nullptr,
                          &program.arguments, program.localPrograms ? device : nullptr);
    task.run();
    return task.getResultUnsigned(value);
}
