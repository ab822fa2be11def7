// Replies of structured devices: a command-response template is defined from keyword lines, and
// any bytes are then matched against its response and error elements, one byte at a time, with
// the outcome recorded and captured; the lines that a STRING decoder takes build one, which
// decodes the bytes from position to position. An input is: the buffer size, the number of
// lines, the lines (a keyword chooser byte and a text ended by a NUL), then the reply.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/g2replyMatcher.h"
#include "drivers/g2serialTransaction.h"
#include "drivers/jport.h"
#include "fuzzInput.h"
#include "definition/sclValue.h"
#include "drivers/gcustomPollInfo.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gstringDecoder.h"

namespace {
const int32_t keywords[] = {
    kwRESPONSE_ELEMENT, kwERROR_ELEMENT,  kwEND,        kwNAME,      kwTYPE,       kwWIDTH,        kwLEADING,
    kwPATTERN,          kwPREFIX,         kwSUFFIX,     kwLENGTH,    kwFACTOR,     kwFACTOR_VALUE, kwOFFSET,
    kwDRIVER_PARAM,     kwTEMPLATE_PARAM, kwCONDITION,  kwON_STRING, kwOFF_STRING, kwVALUE_STRING, kwREPEAT_VALUE,
    kwCOMMAND_ELEMENT,  kwSYMBOLS,        kwDECIMALS,   kwEXPONENT,  kwPARAMETER,  kwERROR_CODE,   kwCHECKSUM,
    kwSKIP_FIRST,       kwSKIP_LAST,      kwCOMPLEMENT, kwPROGRAM,   kwARGUMENT,
};
constexpr int keywordCount = sizeof keywords / sizeof keywords[0];

class capturePort : public jport {
public:
    gdatabaseTableType* getClass() const override { return nullptr; }
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    undefinedReferenceCount = 0;
    fuzzInput in(data, size);
    int32_t bufferSize = in.byte() % 64 + 1;
    int lines = in.byte() % 32;
    gdriver driver;
    g2commandResponseTemplate crTemplate;
    crTemplate.owner = &driver;
    gstringDecoder decoder;
    for (int i = 0; i < lines && !in.empty(); ++i) {
        int32_t token = keywords[in.byte() % keywordCount];
        gstr value(in.text().c_str());
        int r = crTemplate.parseAttribute(token, value);
        FUZZ_CHECK(r >= setter::accepted && r <= setter::incomplete);
        if (token == kwPREFIX || token == kwPATTERN || token == kwSUFFIX) {
            r = decoder.setAttribute(token, value);
            FUZZ_CHECK(r == setter::accepted || r == setter::badValue || r == setter::givenTwice);
        }
    }
    std::string reply = in.rest();

    // Only a template that the reader would take is ever matched.
    gstr bufferText;
    bufferText.setLength(0);
    bufferText.appendInteger(bufferSize);
    if (!crTemplate.openChild) {
        crTemplate.parseAttribute(kwBUFFER_SIZE, bufferText);
        crTemplate.parseAttribute(kwDELAY, gstr("1"));
    }
    if (crTemplate.parseAttribute(kwEND, gstr("")) == setter::complete) {
        g2serialTransaction run;
        g2replyMatcher matcher(run, crTemplate, crTemplate.bufferSize);
        capturePort port;
        for (char c : reply) {
            exchangeOutcome outcome = matcher.take(c);
            FUZZ_CHECK(outcome == exchangeOutcome::pending || outcome == exchangeOutcome::noReply ||
                       outcome == exchangeOutcome::validReply || outcome == exchangeOutcome::errorReply);
            if (outcome == exchangeOutcome::pending)
                continue;
            gcustomPollInfo info;
            matcher.recordOutcome(info, outcome);
            FUZZ_CHECK(info.outcome == outcome);
            if (outcome != exchangeOutcome::noReply)
                port.postElementsEntry(outcome == exchangeOutcome::validReply ? matcher.responseRecord() : matcher.errorRecord(),
                                       gstr("reply"), true);
            matcher.reset();
        }
    }

    if (decoder.setAttribute(kwEND, gstr("")) == setter::complete) {
        const uint32_t length = static_cast<uint32_t>(reply.size());
        uint32_t position = 0;
        for (uint32_t step = 0; step <= length + 1 && position != gdecoder::notFound; ++step) {
            sclValue value;
            decoder.decode(reply.data(), length, value, &position);
            FUZZ_CHECK(value.kind == sclValue::stringKind && !value.text.isNull());
            FUZZ_CHECK(position == gdecoder::notFound || position <= length);
        }
    }
    undefinedReferenceCount = 0;
    return 0;
}
