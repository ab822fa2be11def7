#pragma once
// The COMMAND type of a REQUEST: the master's message, read by the PARAMETER items into the
// variables of a task of the PROGRAM, whose own QLBUSREPLY or QLBUSERROR answers the bus.
//
// answer runs on the bus port's thread and holds it until the program answered, ended, or
// answerBound passed; a program that answers later is not heard (the master has had "OPC"),
// so one port never sends two replies to one message.
#include <cstdint>

#include "base/garray.h"
#include "base/gtimeout.h"
#include "definition/gqlbusRequestType.h"
#include "drivers/grequestParameter.h"
#include "stationobjects/gargumentList.h"

class gqlbusCommand : public gqlbusRequestType {
public:
    explicit gqlbusCommand(gqlbusRequest& owner) : gqlbusRequestType(owner) {}

    // PARAMETER (a type word; the item takes the lines up to its "END") and PROGRAM (a name, or
    // nothing to open the program call for its PROGRAM and ARGUMENT lines), once.
    int setAttribute(int32_t token, const gstr& value) override;
    // A program was given.
    int isComplete() override;
    // Refusals are NAKs with the owner's opcode: "OPC" while no task may start, "PRM" and the
    // number of the first parameter that cannot be read (the fixed texts count first),
    // "PRM##" for bytes that no parameter read, "USR" unless the program shows always or
    // this port's user, signed on, has the control level.
    void answer(gqlbusAnswerPort& port, const gstr& message, uint32_t position) override;

    gargumentList call;
    gptrArray<grequestParameter> parameters; // in the order written; owned

    // How long the port waits for the program's answer.
    static gtimeout answerBound;
};
