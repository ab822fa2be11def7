#pragma once
// Matches the bytes that a device sends back for one run of a command-response template. The
// bytes arrive one at a time into a fixed buffer that drops its oldest byte when full, so noise
// before a reply never grows memory; after each byte the error elements are tried, then the
// response elements, each from every start in the buffer. receive reads the port byte by byte
// until an outcome or the reply deadline; take is one step of it.
#include <cstdint>
#include <vector>

#include "base/gstr.h"
#include "base/gtimeout.h"
#include "drivers/gexchangeOutcome.h"
#include "stationobjects/gmatchRecord.h"

class g2commandResponseTemplate;
class g2serialTransaction;
class gcustomPollInfo;
class gmessageElementList;
class jserialPort;

class g2replyMatcher {
public:
    // The longest reply wait: a deadline further away would wrap the signed tick difference by
    // which the port compares it with the clock, and read as passed at once.
    static constexpr uint32_t longestReplyWait = INT32_MAX;

    // A buffer of bufferSize bytes (0: none, and nothing ever matches). The run receives the
    // values that the elements read.
    g2replyMatcher(g2serialTransaction& run, const g2commandResponseTemplate& crTemplate, int32_t bufferSize);
    g2replyMatcher(const g2replyMatcher&) = delete;
    g2replyMatcher& operator=(const g2replyMatcher&) = delete;

    // Ready for a new transmission: an empty buffer, no match, no value.
    void reset();
    // One received byte: errorReply when the error elements now match, else validReply when
    // the response elements do, else pending. noReply when the reply gave one value name
    // twice: it does not fit its template, and the exchange ends there.
    exchangeOutcome take(char byte);
    // Reads the port after a reset until an outcome, or noReply once `wait` (capped at
    // longestReplyWait) has passed, or aborted when an abort of the port's reads ended the
    // wait first; the deadline is the port's reply deadline. A reply that
    // gives one value twice is journaled under the device's name.
    exchangeOutcome receive(jserialPort& port, gtimeout wait, const gstr& deviceName);
    // Fills the task's record of its last exchange with the outcome of receive: after a valid
    // reply the bytes of each matched element that carries a named value or named data, by
    // that name; after an error reply the error codes read, the last one being the code of the
    // driver's error handling.
    void recordOutcome(gcustomPollInfo& info, exchangeOutcome outcome) const;
    // The bytes held, oldest first.
    gstr received() const { return gstr(buffer.data(), fill); }
    const gmatchRecord& responseRecord() const { return response; }
    const gmatchRecord& errorRecord() const { return error; }

    // The request's parameters as capture labels show them: " (A = « x », B = 3)", by name;
    // empty without parameters.
    gstr parameterText() const;

private:
    g2serialTransaction& run;
    const g2commandResponseTemplate& crTemplate;
    const gmessageElementList& responseElements;
    const gmessageElementList& errorElements;
    std::vector<char> buffer;
    int32_t fill = 0;
    gmatchRecord response;
    gmatchRecord error;

    bool match(const gmessageElementList& elements, gmatchRecord& record);
    // Matches the elements from one start; the count of elements passed (all: a match).
    int32_t advance(const gmessageElementList& elements, const char* start, std::vector<const char*>& positions);
};
