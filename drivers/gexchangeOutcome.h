#pragma once
// How one exchange with a device ended. The port request keeps it as its result, the reply
// matcher answers with the outcomes of a reply, and a script task's record of its last exchange
// keeps those three. Each keeps the number it has always had.
#include <cstdint>

enum class exchangeOutcome : int32_t {
    notEnabled = 0, // not sent: the request is not enabled
    // The reply matcher's answer while it wants more bytes. It shares 0 with notEnabled, which
    // only a request records, and never ends an exchange.
    pending = 0,
    portClosed = 1, // closed, and no reply expected
    skipped = 2,    // not sent in its chain
    sent = 3,       // no reply expected
    noReply = 4,    // no complete reply before the deadline (a time-out)
    tolerated = 5,  // a time-out the device still tolerates
    retry = 6,
    validReply = 7,
    errorReply = 8,
    // The device did not take every byte (no reply expected; an exchange that expects one ends
    // as one without a reply).
    writeFailed = 9,
    aborted = 10, // an abort of the port ended the exchange
};
