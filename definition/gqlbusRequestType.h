#pragma once
// What a REQUEST does once its opcode and fixed texts matched: a COMMAND runs a program, a QUERY
// answers at once from its DATA items. The TYPE line makes the object, which then takes the
// keyword lines up to its own "END".
#include <cstdint>
#include <memory>

#include "base/gstr.h"
#include "definition/gparseObject.h"

class gqlbusAnswerPort;
class gqlbusRequest;

class gqlbusRequestType : public gparseObject {
public:
    explicit gqlbusRequestType(gqlbusRequest& owner) : owner(owner) {}

    // Answers the message on the port's thread: the reply (ACK or NAK, with the owner's opcode)
    // is sent through the port before it returns, or by the program it starts. position is
    // just past the owner's fixed texts.
    virtual void answer(gqlbusAnswerPort& port, const gstr& message, uint32_t position) = 0;

    gqlbusRequest& owner; // not owned
};

// The type object of a TYPE word: COMMAND or QUERY; null for any other word.
std::unique_ptr<gqlbusRequestType> createQlbusRequestType(int32_t word, gqlbusRequest& owner);
