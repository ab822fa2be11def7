#pragma once
// What the user-interface thread answers a linked computer. The window that took the answer
// never writes it: a write can block for as long as the peer does not read, and the station's
// lock is held meanwhile. It hands the answer over instead, and a writer of the link side
// writes it under the station's lock, from its first byte to its flush, as every writer on the
// link does.
//
// An answer belongs to the link on which its question came: it is written only while that
// link is still up (the station connected, its connection serial unchanged); after a drop, or
// once the link came up again, it is dropped unwritten. Answers to one station leave in the
// order they were handed over; a station whose peer does not read holds back only its own. A
// failed write shuts the link, whose thread then sees the loss.
#include <cstdint>
#include <memory>

#include "base/gbyteStream.h"

class gremoteStation;
class gremoteStationRef;
class gthreadSynchCounter;

class glinkAnswer {
public:
    glinkAnswer() = default;
    virtual ~glinkAnswer() = default;
    glinkAnswer(const glinkAnswer&) = delete;
    glinkAnswer& operator=(const glinkAnswer&) = delete;

    // Writes the whole message; the writer flushes. Throws fsocketError when the link fails.
    virtual void writeTo(gbyteStream& link) = 0;
};

// Any thread; returns at once. question: the station and the connection serial of the link
// that asked (gremoteStationRef::linkGeneration). Nothing for this computer's station or none.
void handLinkAnswer(const gremoteStationRef& question, std::unique_ptr<glinkAnswer> answer);

// The writers at work: each holds a counted reference on its station until it has written
// what was handed to it, so a station's end waits for them; tests wait here for zero.
gthreadSynchCounter& linkAnswerWriters();
