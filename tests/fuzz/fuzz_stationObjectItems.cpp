// The lines of station objects that embed a program call or a pattern search: ARGUMENT,
// PROGRAM, PREFIX, PATTERN and SUFFIX values, then a search over any bytes with what was
// accepted. An input is a run of lines, each ended by a NUL and chosen by its first byte; what
// follows the last line is the reply searched.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "fuzzInput.h"
#include "base/gbyteStream.h"
#include "stationobjects/gargumentList.h"
#include "stationobjects/gpatternSearch.h"

namespace {
const int32_t keywords[] = {kwARGUMENT, kwPROGRAM, kwPREFIX, kwPATTERN, kwSUFFIX, kwTITLE};

void checkSetter(int result)
{
    FUZZ_CHECK(result == setter::accepted || result == setter::unknown || result == setter::badValue ||
               result == setter::givenTwice);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    undefinedReferenceCount = 0;
    fuzzInput in(data, size);
    gargumentList call;
    gpatternSearch search;
    int lines = in.byte() % 16;
    for (int i = 0; i < lines && !in.empty(); ++i) {
        int32_t token = keywords[in.byte() % 6];
        gstr value(in.text().c_str());
        int32_t before = call.arguments.count;
        if (token == kwARGUMENT || token == kwPROGRAM) {
            int r = call.setAttribute(token, value);
            checkSetter(r);
            if (r != setter::accepted)
                FUZZ_CHECK(call.arguments.count == before);
        }
        if (token != kwARGUMENT && token != kwPROGRAM)
            checkSetter(search.setAttribute(token, value));
    }
    call.isComplete();

    // The arguments travel to a peer and back unchanged.
    gmemoryStream stream;
    call.writeTo(stream);
    stream.flush();
    gargumentList back;
    back.readFrom(stream);
    FUZZ_CHECK(back.arguments.count == call.arguments.count);
    for (int32_t i = 0; i < call.arguments.count; ++i)
        FUZZ_CHECK(back.arguments[i]->name == call.arguments[i]->name);

    std::string reply = in.rest();
    const char* position = reply.data();
    gstr out;
    int64_t available = static_cast<int64_t>(reply.size());
    if (search.extract(position, available, out) == 1) {
        FUZZ_CHECK(position >= reply.data() && position <= reply.data() + reply.size());
        FUZZ_CHECK(out.length <= static_cast<int32_t>(reply.size()));
    } else {
        FUZZ_CHECK(position == reply.data());
    }
    emptyStationTables();
    return 0;
}
