#include "registers/gregisterReference.h"

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "network/gremoteValueConnections.h"

int gregisterReference::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwADDRESS: {
        // One address and nothing else: no port, no host name, no second item. The checked
        // form refuses addresses no console answers on (0.x, multicast and above, loopback
        // other than 127.0.0.1).
        uint32_t address = 0;
        if (parseIpAddress(value.c_str(), address, true) != 1)
            return setter::badValue;
        addresses.push_back(address);
        return setter::accepted;
    }
    case kwREGISTER: {
        if (!registerName.isNull())
            return setter::givenTwice;
        gstr name;
        if (!parseOneItem(value, name))
            return setter::badValue;
        registerName = std::move(name);
        return setter::accepted;
    }
    default: return setter::unknown;
    }
}

void gregisterReference::crossReference() { findRemoteValueConnection(addresses, *this); }
