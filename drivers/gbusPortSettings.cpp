/*
 * Keeps the settings of serial bus ports in the settings store and converts their line settings
 * between a record and one text. Reading goes from the port's key, or the defaults' key in its
 * place, through parseCommSettings into a temporary record; writing formats the record once and
 * stores it under both keys. The parity and flow tables serve both directions with the array index
 * as the code, so their order must match the codes of the record. A separate function gathers the
 * device paths.
 */
#include "drivers/gbusPortSettings.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/gregistryKey.h"
#include "platform/charclass.h"
#include "platform/registry.h"
#include "platform/serialport.h"
#include "platform/textcodec.h"

namespace {

const char defaultCommSettings[] = "19200, 8N1, no flow control";
constexpr int32_t defaultUserLevel = 1;
constexpr int32_t defaultAddress = ' ';

// The flow control names by code.
const char* const flowNames[] = {"no flow control", "RTS/CTS", "XON/XOFF", "DTR/DSR"};
constexpr char parityLetters[] = {'N', 'E', 'O'};

constexpr int32_t smallestDataBits = 5;
constexpr int32_t largestDataBits = 8;

// Unsigned decimal digits at the cursor, at least one, without overflow.
bool readNumber(const char*& at, const char* end, int32_t& out)
{
    // Accumulating in 64 bits lets the limit be tested after each digit: 2147483648 is still exact
    // here and is refused before it could be narrowed to 32 bits.
    int64_t value = 0;
    const char* start = at;
    while (at < end && asciiIsDigit(static_cast<unsigned char>(*at))) {
        value = value * 10 + (*at - '0');
        if (value > 0x7fffffff)
            return false;
        ++at;
    }
    out = static_cast<int32_t>(value);
    // Without a single digit the cursor has not moved, which counts as failure.
    return at != start;
}

bool readSeparator(const char*& at, const char* end)
{
    if (end - at < 2 || at[0] != ',' || at[1] != ' ')
        return false;
    at += 2;
    return true;
}

gstr cp1252(const std::string& utf8) { return gstr(utf8ToCp1252(utf8).c_str()); }

}

const char busPortDefaultsName[] = "*Defaults";

gstr busPortKeyPath(const gstr& portName)
{
    gstr path("QLBus\\");
    path.append(portName);
    return path;
}

void enumerateSerialPorts(std::vector<gstr>& out)
{
    std::vector<gstr> found;
    for (const std::string& path : listSerialDevices())
        found.push_back(cp1252(path));
    // Devices the system does not list as serial lines (pseudo-terminals, adapters of their own).
    gstr extra = gregistryKey(gstr("Settings")).readString(gstr("ExtraSerialPorts"), gstr(""));
    std::string text(extra.c_str(), static_cast<size_t>(extra.length));
    size_t from = 0;
    // The <= lets the piece after the last separator be handled too, and to + 1 then passes the
    // size and ends the loop. Blank pieces are dropped by the length test: "/dev/a; ;/dev/b" gives
    // two names.
    while (from <= text.size()) {
        size_t to = text.find(';', from);
        if (to == std::string::npos)
            to = text.size();
        size_t first = from, last = to;
        while (first < last && asciiIsSpace(static_cast<unsigned char>(text[first])))
            ++first;
        while (last > first && asciiIsSpace(static_cast<unsigned char>(text[last - 1])))
            --last;
        if (last > first)
            found.emplace_back(text.data() + first, static_cast<int32_t>(last - first));
        from = to + 1;
    }
    // Each name is checked against out as it grows, so repeats among the found names and names the
    // caller already had there are both left out.
    for (const gstr& name : found)
        if (std::none_of(out.begin(), out.end(), [&](const gstr& n) { return n == name; }))
            out.push_back(name);
}

bool parseCommSettings(const gstr& text, gbusPortSettings& out)
{
    const char* at = text.c_str();
    const char* end = at + text.length;
    int32_t baud = 0, dataBits = 0;
    if (!readNumber(at, end, baud) || !isSerialBaudRate(baud) || !readSeparator(at, end))
        return false;
    if (!readNumber(at, end, dataBits) || dataBits < smallestDataBits || dataBits > largestDataBits)
        return false;
    // A text such as "19200, 8" ends after the data bits, so the end is tested before a parity
    // letter is looked for.
    if (at == end)
        return false;
    const char* letter = std::find(std::begin(parityLetters), std::end(parityLetters), *at);
    if (letter == std::end(parityLetters))
        return false;
    ++at;
    if (at == end || (*at != '1' && *at != '2'))
        return false;
    const int32_t stopBits = *at++ - '0';
    if (!readSeparator(at, end))
        return false;
    // All the remaining text must equal a name, so even a trailing blank makes the settings
    // unusable.
    const std::string flow(at, static_cast<size_t>(end - at));
    const char* const* name = std::find(std::begin(flowNames), std::end(flowNames), flow);
    if (name == std::end(flowNames))
        return false;
    // "19200, 8N1, no flow control" stores 19200, 8, parity 0, 1 stop bit and flow 0; with 8E1 the
    // parity would be 1.
    out.baud = baud;
    out.dataBits = dataBits;
    out.parity = static_cast<int32_t>(letter - std::begin(parityLetters));
    out.stopBits = stopBits;
    out.flow = static_cast<int32_t>(name - std::begin(flowNames));
    return true;
}

gstr formatCommSettings(const gbusPortSettings& s)
{
    // A code outside its table is written as N or as no flow control, instead of indexing past the
    // array.
    const char parity = s.parity >= 0 && s.parity < 3 ? parityLetters[s.parity] : 'N';
    const char* flow = s.flow >= 0 && s.flow < 4 ? flowNames[s.flow] : flowNames[0];
    std::string text =
        std::to_string(s.baud) + ", " + std::to_string(s.dataBits) + parity + std::to_string(s.stopBits) + ", " + flow;
    return gstr(text.c_str());
}

int readBusPortSettings(const gstr& portName, gbusPortSettings& out, bool defaultsAllowed)
{
    gregistryKey key(busPortKeyPath(portName));
    const gstr& path = key.getPath();
    // The defaults are read by a second call that passes false, so a missing defaults key ends in
    // 0 and not in endless recursion.
    if (!registryKeyExists(key.getRoot(), std::string_view(path.c_str(), static_cast<size_t>(path.length))))
        return defaultsAllowed ? readBusPortSettings(gstr(busPortDefaultsName), out, false) : 0;
    // An absent value counts as open. The call for the defaults relies on this, since their key is
    // written without "Open".
    if (!defaultsAllowed && key.readInt(gstr("Open"), 1) == 0)
        return 0;
    gbusPortSettings read;
    read.userLevel = key.readInt(gstr("UserLevel"), defaultUserLevel);
    const gstr comm = key.readString(gstr("CommSettings"), gstr(defaultCommSettings));
    const int32_t address = key.readInt(gstr("Address"), defaultAddress);
    // Only the low byte counts: a stored 0x141 gives 0x41, the letter A. A control character such
    // as 0x0D is refused below.
    read.address = static_cast<uint8_t>(address & 0xff);
    if (!asciiIsPrint(read.address) || !parseCommSettings(comm, read))
        return 0;
    out = read;
    return 1;
}

void writeBusPortSettings(const gstr& portName, const gbusPortSettings& s, int opened)
{
    const gstr comm = formatCommSettings(s);
    for (const gstr& name : {portName, gstr(busPortDefaultsName)}) {
        gregistryKey key(busPortKeyPath(name));
        key.writeInt(gstr("UserLevel"), s.userLevel);
        key.writeInt(gstr("Address"), s.address);
        key.writeString(gstr("CommSettings"), comm);
    }
    gregistryKey(busPortKeyPath(portName)).writeInt(gstr("Open"), opened ? 1 : 0);
}

// Only this one value is written, so level, address and line settings already stored for the port
// stay as they are.
void markBusPortClosed(const gstr& portName) { gregistryKey(busPortKeyPath(portName)).writeInt(gstr("Open"), 0); }
