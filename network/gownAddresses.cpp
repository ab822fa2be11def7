#include "network/gownAddresses.h"

#include <algorithm>

#include "platform/resolver.h"
#include "platform/socket.h"

namespace {
bool isLoopback(uint32_t address)
{
    // Network order: the first byte of the dotted text is the lowest in memory.
    return (address & 0xFF) == 127;
}
}

gownAddresses::gownAddresses(uint32_t listenAddress, std::vector<uint32_t> machine)
    : listenAddress(listenAddress), machine(std::move(machine))
{}

gownAddresses gownAddresses::ofThisConsole()
{
    const uint32_t listen = fsocket::getLocalAddress();
    return gownAddresses(listen, listen == 0 ? gresolver::current()->addressesOfThisComputer() : std::vector<uint32_t>{});
}

bool gownAddresses::contains(uint32_t address) const
{
    if (listenAddress != 0)
        return address == listenAddress;
    // Listening on every address, the console answers on the whole loopback network, not only
    // on the one address its interface names.
    return isLoopback(address) || std::find(machine.begin(), machine.end(), address) != machine.end();
}
