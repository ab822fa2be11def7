#include "network/gremoteComputerList.h"

#include <algorithm>
#include <utility>

void gremoteComputerList::setComputerCount(int32_t n)
{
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
