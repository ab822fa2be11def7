/*
 * Steps through a frame byte by byte, keeping a running XOR, and reports a frame only at its
 * checksum byte.
 */
#include "drivers/gqlbusFrameReader.h"

#include "platform/charclass.h"

bool gqlbusFrameReader::take(uint8_t byte)
{
    switch (step) {
    case waitingForStart: break;
    case waitingForAddress:
        forUs = byte == address;
        // For address 0x30 the sum starts at 0x32; a payload of 0x41 and then ETX bring it to
        // 0x70.
        sum = static_cast<uint8_t>(stx ^ byte);
        length = 0;
        text = gstr("");
        step = inPayload;
        return false;
    case inPayload:
        if (byte == etx) {
            sum ^= etx;
            step = waitingForChecksum;
            return false;
        }
        if (asciiIsPrint(byte) && length < maxPayload) {
            sum ^= byte;
            ++length;
            if (forUs)
                text.appendCharacter(static_cast<char>(byte));
            return false;
        }
        // A control byte or one byte too many: the frame is dropped here.
        break;
    // Taken whatever its value, so a checksum of 0x02 does not start a frame.
    case waitingForChecksum: step = waitingForStart; return forUs && sum == byte;
    }
    step = byte == stx ? waitingForAddress : waitingForStart;
    return false;
}
