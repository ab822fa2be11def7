/*
 * Keeps addresses and names in two parallel vectors that share one index, so each change of size
 * here is made to both. An entry becomes text through computerEntry and is read back by
 * parseComputerEntry.
 */
#include "network/gremoteComputerList.h"

#include <algorithm>
#include <utility>

#include "platform/cnumber.h"

namespace {
int hexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
}

void gremoteComputerList::setComputerCount(int32_t n)
{
    // A negative count cast to size_t would ask for an enormous vector.
    if (n < 0)
        n = 0;
    addresses.resize(static_cast<size_t>(n));
    computerNames.resize(static_cast<size_t>(n));
}

bool gremoteComputerList::hasAddress(uint32_t address) const
{
    return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
}

void gremoteComputerList::setAddresses(std::vector<uint32_t> list)
{
    addresses = std::move(list);
    // Names stay by position, not by address: going from three addresses to two drops the third
    // name.
    computerNames.resize(addresses.size());
}

void gremoteComputerList::setComputer(int32_t index, uint32_t address, const gstr& name)
{
    setAddress(index, address);
    setComputerName(index, name);
}

void gremoteComputerList::replace(std::vector<uint32_t>&& readAddresses, std::vector<gstr>&& readNames)
{
    addresses = std::move(readAddresses);
    computerNames = std::move(readNames);
}

gstr gremoteComputerList::computerEntry(uint32_t address, const gstr& computerName)
{
    char text[16];
    cFormat(text, sizeof text, "%08X: ", address);
    gstr entry(text);
    entry.append(computerName);
    return entry;
}

bool gremoteComputerList::parseComputerEntry(const gstr& entry, uint32_t& address, gstr& computerName)
{
    // Eight digits, colon and space make ten characters; an entry of just these has an empty name.
    if (entry.length < 10)
        return false;
    uint32_t value = 0;
    for (int i = 0; i < 8; ++i) {
        int d = hexDigit(entry.at(i));
        if (d < 0)
            return false;
        // Eight digits of four bits fill the 32 bits exactly, first digit highest: "0000001F"
        // gives 31.
        value = value << 4 | static_cast<uint32_t>(d);
    }
    if (entry.at(8) != ':' || entry.at(9) != ' ')
        return false;
    // The outputs are set only here, so a refused entry leaves the caller's values unchanged.
    address = value;
    computerName = gstr(entry.data + 10, entry.length - 10);
    return true;
}
