/*
 * Translates line settings into the flags of a termios structure, and a speed code back into a
 * baud rate, without touching a device. One table of rates serves the check of a rate, the
 * composing and the way back, so the three cannot disagree. Composing edits the structure it is
 * given instead of building one, so whatever it does not set stays as the caller passed it.
 */
#include "platform/serialtermios.h"

namespace {
struct speedEntry {
    int32_t rate;
    speed_t code;
};

const speedEntry speeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},         {200, B200},
    {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},     {115200, B115200},   {230400, B230400},
    {460800, B460800},   {500000, B500000},   {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// Matches exactly and never rounds: 9600 gives B9600, 9601 gives false. On false, code is left
// unset.
bool speedCode(int32_t rate, speed_t& code)
{
    for (const speedEntry& e : speeds)
        if (e.rate == rate) {
            code = e.code;
            return true;
        }
    return false;
}

}

bool isSerialBaudRate(int32_t rate)
{
    speed_t code;
    return speedCode(rate, code);
}

int32_t serialBaudRateOf(speed_t code)
{
    for (const speedEntry& e : speeds)
        if (e.code == code)
            return e.rate;
    // B0 has no entry in the table, so it gives 0 too.
    return 0;
}

namespace {
bool sizeBits(int32_t dataBits, tcflag_t& bits)
{
    switch (dataBits) {
    case 5: bits = CS5; return true;
    case 6: bits = CS6; return true;
    case 7: bits = CS7; return true;
    case 8: bits = CS8; return true;
    default: return false;
    }
}
}

bool composeSerialTermios(termios& t, const serialSettings& settings)
{
    speed_t speed;
    tcflag_t size;
    // Both lookups come before the first change to t, so a refusal leaves t exactly as it was.
    if (!speedCode(settings.baudRate, speed) || !sizeBits(settings.dataBits, size))
        return false;

    // Raw bytes: no line editing, echo, signals, translation or stripping; received parity is not
    // checked or marked and no error character replaces a bad byte; the carrier line does not
    // gate reading.
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY | INPCK | IUCLC);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CREAD | CLOCAL;
    // With these two a blocking read returns as soon as one byte is there, and no timer ends it.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;

    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    // The size is a field of several bits, so it is emptied first: CS7 laid over an old CS8 would
    // still read as CS8.
    t.c_cflag = (t.c_cflag & ~CSIZE) | size;
    switch (settings.parity) {
    case serialParity::none: t.c_cflag &= ~(PARENB | PARODD); break;
    // PARENB turns parity on and PARODD picks odd, so even has to clear a PARODD left from before.
    case serialParity::even: t.c_cflag = (t.c_cflag | PARENB) & ~PARODD; break;
    case serialParity::odd: t.c_cflag |= PARENB | PARODD; break;
    default: break;
    }
    switch (settings.stopBits) {
    case 1: t.c_cflag &= ~CSTOPB; break;
    case 2: t.c_cflag |= CSTOPB; break;
    default: break;
    }
    // DTR/DSR has no termios form: the port paces it itself over the modem lines.
    if (isFlowControlMode(settings.flowControl)) {
        // Both kernel forms are cleared before one is chosen, so a change from XON/XOFF to RTS/CTS
        // does not leave the two active together. DTR/DSR ends with both off, like none. An
        // unknown code skips this block and keeps what t had.
        t.c_cflag &= ~CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF);
        if (settings.flowControl == serialFlowControl::rtsCts)
            t.c_cflag |= CRTSCTS;
        else if (settings.flowControl == serialFlowControl::xonXoff)
            t.c_iflag |= IXON | IXOFF;
    }
    return true;
}
