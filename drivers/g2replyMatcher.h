#pragma once
// Matches the bytes that a device sends back for one run of a command-response template. The
// bytes arrive one at a time into a fixed buffer that drops its oldest byte when full, so noise
// before a reply never grows memory; after each byte the error elements are tried, then the
// response elements, each from every start in the buffer. Reading the port, with its deadline,
// is the exchange's: it hands each byte to take until an outcome or its time-out.
#include <cstdint>
#include <vector>

#include "base/gstr.h"
#include "stationobjects/gmatchRecord.h"

class g2commandResponseTemplate;
class g2serialTransaction;
class gmessageElementList;

class g2replyMatcher {
public:
    // Outcomes of take.
    static constexpr int pending = 0;
    static constexpr int validReply = 7;
    static constexpr int errorReply = 8;

    // A buffer of bufferSize bytes (0: none, and nothing ever matches). The run receives the
    // values that the elements read.
    g2replyMatcher(g2serialTransaction& run, const g2commandResponseTemplate& crTemplate, int32_t bufferSize);
    g2replyMatcher(const g2replyMatcher&) = delete;
    g2replyMatcher& operator=(const g2replyMatcher&) = delete;

    // Ready for a new transmission: an empty buffer, no match, no value.
    void reset();
    // One received byte: errorReply when the error elements now match, else validReply when
    // the response elements do, else pending.
    int take(char byte);
    // The bytes held, oldest first.
    gstr received() const { return gstr(buffer.data(), fill); }
    const gmatchRecord& responseRecord() const { return response; }
    const gmatchRecord& errorRecord() const { return error; }

    // The request's parameters as capture labels show them: " (A = « x », B = 3)", by name;
    // empty without parameters.
    gstr parameterText() const;

private:
    g2serialTransaction& run;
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
