// The receive loop of a computer link: what the other computer writes while the link lasts, and
// what this console does with each message.
#include "base/fsocketError.h"
#include "base/plog.h"
#include "network/gremoteStation.h"
#include "registers/gregister.h"

namespace {
// How a code is handled. The register messages share one reader; the codes without a row are
// no message at all.
enum class messageKind {
    none,
    registerChange,
    journalEntry,
    userInterfaceOff,
    serverStopped,
    programStopped,
};

struct messageRow {
    messageKind kind = messageKind::none;
    // A remote-command link shows no station: these codes have no business there.
    bool refusedOnCommandLink = false;
};

constexpr int32_t firstCode = 6;
constexpr int32_t lastCode = 88;

struct messageTable {
    messageRow rows[lastCode + 1];

    constexpr messageTable()
    {
        for (int32_t code : {6, 7, 8, 9, 10, 11, 35, 79, 80, 82, 86, 87})
            rows[code] = {messageKind::registerChange, true};
        rows[12] = {messageKind::journalEntry, true};
        rows[34] = {messageKind::userInterfaceOff, false};
        rows[81] = {messageKind::serverStopped, false};
        rows[85] = {messageKind::programStopped, false};
    }
};

constexpr messageTable catalogue;

const messageRow& rowOf(int32_t code)
{
    static const messageRow unknown;
    if (code < firstCode || code > lastCode)
        return unknown;
    return catalogue.rows[code];
}
}

void gremoteStation::receiveMessages(int32_t remoteCommandMode)
{
    for (;;) {
        if (!linkStream)
            throw fsocketError::connectionLost;
        gbyteStream& stream = *linkStream;
        // A signed byte: the codes above 127 are negative, and no message.
        const int32_t code = static_cast<int8_t>(stream.readByte());
        const messageRow& row = rowOf(code);
        if (row.kind == messageKind::none)
            throw fsocketError::badData;
        if (remoteCommandMode && row.refusedOnCommandLink)
            throw fsocketError::badData;
        switch (row.kind) {
        case messageKind::registerChange:
            receiveRegisterMessage(*this, stream, code);
            // Only the areas this message changed are waiting: the views redraw just those.
            postChangedAreas();
            break;
        case messageKind::journalEntry:
            plog::receiveEntry(stream, name);
            break;
        case messageKind::userInterfaceOff:
            // The computer's station is closing: what it asks of the user is no longer shown.
            allowsUserInterface = false;
            break;
        case messageKind::serverStopped:
            throw fsocketError::linkEnded;
        case messageKind::programStopped:
            stream.readInt32();
            if (remoteCommandMode)
                throw fsocketError::linkEnded;
            break;
        case messageKind::none:
            throw fsocketError::badData;
        }
    }
}
