#pragma once
// The journal's lines about a peer of the link server, each bounded whatever the peer does: what
// it was refused or why its connection ended, paced by its address and the reason
// (gpeerLinePace); what it did here (a command started, a sign-on), within its address's budget
// (gpeerActionBudget). The session registry keeps both, under its lock, taken for the verdict
// only: the line is written with the caller's locks alone (the sign-on writes under its own).
#include <cstdint>

#include "base/gstr.h"
#include "base/plogKind.h"
#include "network/gpeerLinePace.h"

// A line of that reason about the peer at that address (network order): written, the first one
// after others were not telling how many and over how long, or counted.
void journalPeerRefusal(uint32_t address, peerLine why, const gstr& line, plogKind kind);
// The line, with the count of those like it not written since the last one, when there were any.
gstr withUntoldCount(const gstr& line, const gpeerLinePace::verdict& told);
// A line of what the peer at that address did here: written within its budget, after the count
// of those that were not when there is one.
void journalPeerAction(uint32_t address, const gstr& line);
// A connection from that address ended: the count of its lines not written, when it is due.
void journalPeerConnectionEnded(uint32_t address);
// The server's sessions have all ended: every count not told yet.
void journalPeerSessionsClosed();
// A peer's dotted address in network order, as the sign-on knows it (0 for none).
uint32_t peerAddressOf(const gstr& dotted);
