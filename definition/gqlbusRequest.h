#pragma once
// A REQUEST block: a message of the serial bus that the console answers as a device. The
// message's first byte is the OPCODE; the PARAMETERS texts must follow it, in order, byte for
// byte; then the TYPE object reads the rest and answers.
#include <cstdint>
#include <memory>

#include "base/garray.h"
#include "base/gstr.h"
#include "definition/gdefinitionObject.h"
#include "definition/gqlbusRequestType.h"

class gqlbusRequest : public gdefinitionObject {
public:
    uint8_t opcode = 0;                      // 0 until OPCODE
    gptrArray<gstr> prefixTexts;             // PARAMETERS, in the order written; empty until given
    std::unique_ptr<gqlbusRequestType> type; // null until TYPE

    gqlbusRequest();
    ~gqlbusRequest() override;

    gdatabaseTableType* getClass() const override;

    // OPCODE (one printable character, neither of the bus's own 'U' and 'A'), PARAMETERS (a
    // list of printable texts, empty ones too) and TYPE (COMMAND or QUERY), each once; the
    // type object then takes the lines up to its "END".
    int setAttribute(int32_t token, const gstr& value) override;
    // OPCODE and TYPE were given.
    int isComplete() override;

    // The fixed texts against the message from position (1: just past the opcode). 1: all
    // matched and position is past the last; 0: position is the index (from 0) of the first
    // text that did not.
    int matchPrefix(const gstr& message, uint32_t& position) const;
    // After a successful matchPrefix: the type object answers through the port. A request
    // without a type object (its block was refused) answers "OPC".
    void answer(gqlbusAnswerPort& port, const gstr& message, uint32_t position);
};
