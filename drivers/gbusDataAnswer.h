#pragma once
// The QUERY type of a REQUEST: answered at once, on the port's thread, with the text that its
// DATA items compose from the station as it stands.
#include <cstdint>

#include "base/garray.h"
#include "definition/gdataItem.h"
#include "definition/gqlbusRequestType.h"

class gbusDataAnswer : public gqlbusRequestType {
public:
    explicit gbusDataAnswer(gqlbusRequest& owner) : gqlbusRequestType(owner) {}

    // DATA with one item type word: the item takes the lines up to its "END".
    int setAttribute(int32_t token, const gstr& value) override;
    // At least one DATA item.
    int isComplete() override;
    // A message with bytes past position is refused "PRM##" before any item is asked; else
    // ACK with every item's piece, in order, after the owner's opcode.
    void answer(gqlbusAnswerPort& port, const gstr& message, uint32_t position) override;

    gptrArray<gdataItem> items; // in the order written; owned
};
