/*
 * Collects data items while a request is being defined, then answers a message with their joined
 * text. setAttribute appends the items and answer walks them in the same order.
 */
#include "drivers/gbusDataAnswer.h"

#include <memory>

#include "definition/gkeywordTokens.h"
#include "definition/gqlbusAnswerPort.h"
#include "definition/gqlbusRequest.h"
#include "registers/gdataItemFactory.h"

int gbusDataAnswer::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwDATA)
        return gqlbusRequestType::setAttribute(token, value);
    int32_t word = -1;
    if (parseKeyword(value.c_str(), word) != 1)
        return setter::badValue;
    std::unique_ptr<gdataItem> item = createDataItem(word);
    if (!item)
        return setter::badValue;
    // The pointer is taken before release empties the unique_ptr; items then owns the object and
    // openChild only refers to it.
    openChild = item.get();
    items.append(item.release());
    return setter::accepted;
}

int gbusDataAnswer::isComplete() { return items.count > 0 && gqlbusRequestType::isComplete() ? 1 : 0; }

void gbusDataAnswer::answer(gqlbusAnswerPort& port, const gstr& message, uint32_t position)
{
    // With a length of 5, position 4 leaves one byte and the message is refused; position 5 leaves
    // none and it is answered.
    if (static_cast<uint32_t>(message.length) > position) {
        port.sendReply(sclQlbusReplyChannel::refusal, owner.opcode, gstr(qlbusRefusal::extraBytes));
        return;
    }
    gstr text;
    text.setLength(0);
    for (gdataItem* item : items)
        item->appendTo(owner, text);
    port.sendReply(sclQlbusReplyChannel::acknowledgement, owner.opcode, text);
}
