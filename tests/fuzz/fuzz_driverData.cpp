// The lines of a driver data object and of a driver data reference (PARAMETER, VALUE_NAME,
// INTERNAL, ELEMENTS, SOURCE; DATA, KEY, OFFSET, OFFSET_PARAM, PARAMETER), then the reference
// finding its bytes in a reply whose DATA block lies where the input says, then a value-name
// list read from a peer. An input is: a line count, each line (a keyword chooser, its text,
// NUL); three bytes placing the block; the reply up to a NUL; the value-name list.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gbyteStream.h"
#include "stationobjects/g2command.h"
#include "stationobjects/g2driverObjectRef.h"
#include "stationobjects/g2serialObject.h"
#include "definition/g2serialObjectSourceData.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/g2serialTransaction.h"
#include "fuzzInput.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gmatchRecord.h"

namespace {
const int32_t objectKeywords[] = {kwPARAMETER, kwVALUE_NAME, kwINTERNAL, kwELEMENTS, kwSOURCE};
const int32_t referenceKeywords[] = {kwDATA, kwKEY, kwOFFSET, kwOFFSET_PARAM, kwPARAMETER};

struct bytesOwner {
    g2serialObject* context;
    const char* blockStart = nullptr;
    const char* blockEnd = nullptr;
    g2serialObject* ownerContext() { return context; }
    void decode(g2serialObjectSourceData&, const g2driverParameterValueHashtable&, const char* bytes, int32_t length)
    {
        FUZZ_CHECK(bytes >= blockStart && length > 0 && bytes + length == blockEnd);
    }
    void autoMaskChanged(g2serialObjectSourceData&, const g2driverParameterValueHashtable&) {}
    void reportNoValue(g2serialObjectSourceData&, const g2driverParameterValueHashtable&) {}
};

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
    gdriver driver;
    g2commandResponseTemplate crTemplate;
    crTemplate.owner = &driver;
    for (auto [token, value] : {std::pair<int32_t, const char*>{kwRESPONSE_ELEMENT, "REGEXP"},
                                {kwPATTERN, "\"<\""},
                                {kwEND, ""},
                                {kwRESPONSE_ELEMENT, "DATA"},
                                {kwNAME, "BLK"},
                                {kwPATTERN, ".*"},
                                {kwEND, ""}})
        crTemplate.parseAttribute(token, gstr(value));
    g2command* command = driver.commands.defineElement(gstr("C"), undefinedReferenceCount);
    command->owner = &driver;
    command->commandTemplate = &crTemplate;
    command->setAttribute(kwPARAMETER, gstr("P, DIGITAL"));
    command->defined = 1;
    g2serialObject* object = driver.dataObjects.defineElement(gstr("O"), undefinedReferenceCount);
    object->parseType((in.byte() & 1) ? "DIGITAL" : "ANALOG");
    object->setOwner(&driver);

    bytesOwner owner{object};
    g2driverObjectRef<bytesOwner> reference(owner);
    int lines = in.byte() % 16;
    for (int i = 0; i < lines && !in.empty(); ++i) {
        uint8_t chooser = in.byte();
        gstr value(in.text().c_str());
        if (chooser & 0x80) {
            checkSetter(reference.setAttribute(referenceKeywords[chooser % 5], value));
        } else {
            int32_t before = object->valueNames.count();
            int result = object->setAttribute(objectKeywords[chooser % 5], value);
            checkSetter(result);
            if (result != setter::accepted)
                FUZZ_CHECK(object->valueNames.count() == before);
        }
    }
    reference.setDefaults();
    reference.resolve();

    // The block lies where the input puts it in the reply; it may not have matched at all.
    uint8_t start = in.byte();
    uint8_t end = in.byte();
    uint8_t flags = in.byte();
    std::string reply = in.text();
    gmatchRecord record(reply.data(), crTemplate.responseElements);
    size_t n = reply.size();
    size_t from = n ? start % (n + 1) : 0;
    size_t to = from + (n ? end % (n - from + 1) : 0);
    record.positions = {reply.data(), reply.data() + from, (flags & 1) ? nullptr : reply.data() + to};
    owner.blockStart = reply.data() + from;
    owner.blockEnd = reply.data() + to;
    g2serialTransaction run;
    run.useMatchRecord(&record);
    g2driverParameterValueHashtable values;
    gtypedValue p(gtypedValue::digital);
    p.name = "P";
    p.integer = static_cast<uint32_t>(flags) * 0x01010101u;
    values.setValue(p);
    g2serialObjectSourceData holder;
    holder.setFlag(g2serialObjectSourceData::noValue, false);
    reference.update(holder, values, run);

    // A value-name list from a peer: refused whole, or read; what is written back reads the same.
    std::string list = in.rest();
    gmemoryStream stream;
    stream.setBytes(list.data(), list.size());
    try {
        object->readValueNames(stream);
    } catch (fsocketError) {
    }
    gmemoryStream written;
    object->writeValueNames(written);
    written.flush();
    g2serialObject copy;
    copy.readValueNames(written);
    FUZZ_CHECK(copy.valueNames.count() == object->valueNames.count());
    for (const gindexNode* node = object->valueNames.keys.first; node; node = node->next)
        FUZZ_CHECK(copy.valueName(node->key) == object->valueName(node->key));
    emptyStationTables();
    return 0;
}
