/*
 * Reads a REQUEST block and matches bus messages against it. setAttribute takes the opcode and the
 * fixed texts itself, then creates the type object and opens it as the child, so the lines that
 * follow go there until its END. For a message, matchPrefix checks the fixed texts and moves
 * position past them; answer must come after it, because the type object reads on from that
 * position.
 */
#include "definition/gqlbusRequest.h"

#include <cstring>
#include <memory>
#include <utility>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gqlbusAnswerPort.h"
#include "platform/charclass.h"

namespace {
// The bus's own functions: user sign-on and acknowledge answer before any REQUEST is looked at.
constexpr uint8_t userOpcode = 'U';
constexpr uint8_t acknowledgeOpcode = 'A';
}

gqlbusRequest::gqlbusRequest() = default;
gqlbusRequest::~gqlbusRequest() = default;

gdatabaseTableType* gqlbusRequest::getClass() const { return &requestType; }

int gqlbusRequest::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwOPCODE: {
        // asciiIsPrint below refuses a zero byte, so 0 can stand for not given.
        if (opcode != 0)
            return setter::givenTwice;
        gstr code;
        const char* next = nullptr;
        if (code.interpretItem(value.c_str(), next) != 1 || code.length != 1)
            return setter::badValue;
        const auto c = static_cast<uint8_t>(code.c_str()[0]);
        if (!asciiIsPrint(c) || c == userOpcode || c == acknowledgeOpcode)
            return setter::badValue;
        opcode = c;
        return setter::accepted;
    }
    case kwPARAMETERS: {
        if (prefixTexts.count != 0)
            return setter::givenTwice;
        const char* cursor = value.c_str();
        for (;;) {
            auto text = std::make_unique<gstr>();
            const char* next = nullptr;
            const int read = text->interpretItem(cursor, next);
            if (read == 0)
                return setter::badValue;
            // An empty item still counts as an entry, one that matches zero bytes.
            if (text->isNull())
                *text = gstr::emptyString;
            if (!text->isPrintable())
                return setter::badValue;
            prefixTexts.append(text.get());
            // Released only after append has returned, so an append that throws leaves the text
            // with its unique_ptr.
            text.release();
            if (read == 1)
                return setter::accepted;
            cursor = next;
        }
    }
    case kwTYPE: {
        // A second object would leave the first one's lines to an object no one answers with.
        if (type)
            return setter::givenTwice;
        int32_t word = -1;
        if (parseKeyword(value.c_str(), word) != 1)
            return setter::badValue;
        std::unique_ptr<gqlbusRequestType> made = createQlbusRequestType(word, *this);
        if (!made)
            return setter::badValue;
        type = std::move(made);
        // From here parseAttribute sends lines to the type object; its END closes only that
        // object, and the block needs a second END.
        openChild = type.get();
        return setter::accepted;
    }
    default: return gdefinitionObject::setAttribute(token, value);
    }
}

int gqlbusRequest::isComplete() { return type && opcode != 0 && gdefinitionObject::isComplete() ? 1 : 0; }

int gqlbusRequest::matchPrefix(const gstr& message, uint32_t& position) const
{
    uint32_t at = position;
    const auto length = static_cast<uint32_t>(message.length);
    for (int32_t i = 0; i < prefixTexts.count; ++i) {
        const gstr& text = *prefixTexts[i];
        const auto size = static_cast<uint32_t>(text.length);
        // The first test keeps length - at from wrapping round, as both are unsigned; the second
        // keeps memcmp inside the message.
        if (at > length || size > length - at || std::memcmp(message.c_str() + at, text.c_str(), size) != 0) {
            // With texts "01" and "X" and position 1, "Q01X5" ends at position 4, while "Q01Y5"
            // stops here with position 1, the index of "X".
            position = static_cast<uint32_t>(i);
            return 0;
        }
        at += size;
    }
    position = at;
    return 1;
}

void gqlbusRequest::answer(gqlbusAnswerPort& port, const gstr& message, uint32_t position)
{
    if (!type) {
        port.sendReply(sclQlbusReplyChannel::refusal, opcode, gstr(qlbusRefusal::unknownOpcode));
        return;
    }
    type->answer(port, message, position);
}
