#pragma once
// A followed station's computers: the entries its link tries, in that order, each an address and
// the name shown for it.
#include <cstdint>
#include <vector>

#include "base/gstr.h"

class gremoteComputerList {
public:
    gremoteComputerList() = default;
    gremoteComputerList(const gremoteComputerList&) = delete;
    gremoteComputerList& operator=(const gremoteComputerList&) = delete;

    // The computers' entries in the order they are tried: an address and the name shown for it
    // (empty: the dotted address is shown), one each. Indexes run from 0 to computerCount() - 1.
    void setComputerCount(int32_t n);
    int32_t computerCount() const { return static_cast<int32_t>(addresses.size()); }
    uint32_t address(int32_t index) const { return addresses[static_cast<size_t>(index)]; }
    // The first entry's address; 0 when there is none.
    uint32_t firstAddress() const { return addresses.empty() ? 0 : addresses.front(); }
    bool hasAddress(uint32_t address) const;
    const std::vector<uint32_t>& addressList() const { return addresses; }
    void setAddress(int32_t index, uint32_t address) { addresses[static_cast<size_t>(index)] = address; }
    // The entries become these addresses; the names of the entries that stay are kept.
    void setAddresses(std::vector<uint32_t> list);
    const std::vector<gstr>& computerNameList() const { return computerNames; }
    void setComputerName(int32_t index, const gstr& name) { computerNames[static_cast<size_t>(index)] = name; }
    // The entry's address and name together.
    void setComputer(int32_t index, uint32_t address, const gstr& name);
    // The entries become these, read whole from the settings: one name for each address.
    void replace(std::vector<uint32_t>&& readAddresses, std::vector<gstr>&& readNames);
    // A computer entry as the settings keep it: "%08X: %s" of the address (as held in memory)
    // and the name.
    static gstr computerEntry(uint32_t address, const gstr& computerName);
    static bool parseComputerEntry(const gstr& entry, uint32_t& address, gstr& computerName);

private:
    std::vector<uint32_t> addresses;
    std::vector<gstr> computerNames;
};
