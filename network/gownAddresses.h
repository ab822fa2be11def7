#pragma once
// The addresses at which another computer would reach this console itself: its listen address,
// or, while it listens on every address, every address of the machine (its loopback network
// whole). A station linked to one of them would be this console following itself.
#include <cstdint>
#include <vector>

class gownAddresses {
public:
    // listenAddress in network order, 0: every address; machine: the machine's addresses.
    gownAddresses(uint32_t listenAddress, std::vector<uint32_t> machine);
    // This console's, from its listen address and the machine's interfaces as they are now.
    static gownAddresses ofThisConsole();

    bool contains(uint32_t address) const;
    // Listening on every address of a machine that has none: no network to reach.
    bool isEmpty() const { return listenAddress == 0 && machine.empty(); }

private:
    uint32_t listenAddress;
    std::vector<uint32_t> machine;
};
