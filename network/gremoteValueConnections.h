#pragma once
// The remote-value connections: one per address list of another computer whose registers the
// open station's NETWORK2 sources read (gregisterReference). A reference takes the first
// connection that is not ended and has exactly its addresses in the same order, else a new one
// appended to the list, and is entered there once. The list changes only on the thread that
// opens and closes stations; the station's model destruction ends every connection, so no
// connection points at a reference of a closed station.
//
// The link client runs each connection (its thread and watchdog); these are the operations
// that its thread calls: the subscriptions after the handshake, each answer of the other
// computer, and the loss of the link.
#include <cstdint>
#include <vector>

#include "base/grequest.h"
#include "base/gstr.h"

class gbyteStream;
class gregisterReference;
class gremoteStation;

// The connection that serves the address list, made when none does; the subscriber is entered
// in its references unless it is there already.
gremoteStation& findRemoteValueConnection(const std::vector<uint32_t>& addresses, gregisterReference& subscriber);
// The connections from the oldest.
std::vector<gremoteStation*> listRemoteValueConnections();

// Each reference's subscription item, then the end mark 4.
void writeRemoteValueSubscriptions(gremoteStation& connection, gbyteStream& stream);
// An answer whose code byte (linkCode::registerValue, errorCode or operatorMaskCode) and register
// name have been read: every reference of that name receives it, a value read once from the
// stream. Throws fsocketError::badData, and changes no register, for a name the connection does
// not serve, another code, or a name that references of different kinds follow (the value's
// form is then unknown).
void receiveRemoteValueUpdate(gremoteStation& connection, int32_t code, const gstr& name, gbyteStream& stream);
// After the link failed, from the connection's thread: unless the connection has ended, every
// reference hears of it on the request-queue thread; returns once they have.
void reportRemoteValueLinkLost(gremoteStation& connection);
// The connection's values went blind (its server silent or gone) or came back: one journal
// line, as a device's communications, naming the computer and the registers it feeds here
// (with the name they have there when it differs), a fault or a recovery that the consoles
// following this station get too; a line of their return tells how many links came and broke
// since they went (brokenLinks, network/glinkLossPace.h). From the connection's thread,
// holding no lock.
enum class remoteValuesNews { blind, back };
void journalRemoteValues(gremoteStation& connection, const gstr& computer, remoteValuesNews news, int32_t brokenLinks = 0);

// What reportRemoteValueLinkLost queues: every reference of the connection hears of the loss.
class gremoteValueLinkLostRequest : public grequest {
public:
    explicit gremoteValueLinkLostRequest(gremoteStation& connection) : connection(connection) {}
    void execute() override;

    gremoteStation& connection;
};

// The station's model is destroyed: every connection ends and lets go of its references; those
// that nobody refers to any more are deleted.
void stopRemoteValueConnections();
