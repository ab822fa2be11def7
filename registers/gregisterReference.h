#pragma once
// The part of a NETWORK2 source that names a register of another computer reached by its
// addresses: REGISTER, the remote register's name (one non-empty item, once), and ADDRESS, one
// dotted IPv4 address per line, tried in the order given. At the end of the source's block the
// reference files itself with the remote-value connection of exactly that address list
// (network/gremoteValueConnections.h), which asks the other computer for the register and hands
// its answers back here.
//
// The connection calls writeSubscription and receiveUpdate on its own thread and linkLost on
// the request-queue thread; receiveUpdate reaches the register only through requests.
#include <cstdint>
#include <vector>

#include "base/gstr.h"
#include "registers/gregisterSupplement.h"

class gbyteStream;

class gregisterReference {
public:
    gregisterReference() = default;
    gregisterReference(const gregisterReference&) = delete;
    gregisterReference& operator=(const gregisterReference&) = delete;
    virtual ~gregisterReference() = default;

    gstr registerName;               // REGISTER; null until given
    std::vector<uint32_t> addresses; // ADDRESS lines; first byte of an address lowest in memory

    // REGISTER and ADDRESS: 0, badValue or givenTwice; unknown for any other keyword.
    int setAttribute(int32_t token, const gstr& value);
    // 1 with a name and at least one address.
    int hasTarget() const { return !registerName.isNull() && !addresses.empty() ? 1 : 0; }
    // Files the reference with the connection of its address list, made when none serves it.
    void crossReference();

    // The kind of the register the reference feeds; the remote one must be of the same kind.
    virtual gregisterKind referenceKind() const = 0;
    // The name of the register it feeds, for what the journal says of its values.
    virtual const gstr& fedRegisterName() const = 0;
    // The subscription item: the kind byte, the remote register's name, then what the kind
    // adds to a request (an analog register's element count).
    virtual void writeSubscription(gbyteStream& stream) = 0;
    // An answer about the register: linkCode::registerValue with the value following in the
    // stream, registerError or operatorMask. Any other code throws fsocketError::badData and
    // changes nothing.
    virtual void receiveUpdate(int32_t code, gbyteStream& stream) = 0;
    // The connection failed: on the request-queue thread.
    virtual void linkLost() = 0;
};
