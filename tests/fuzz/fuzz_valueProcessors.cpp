// A value processor that reads a field of a reply, its block lines and two fields given to it
// one after the other. An input is: a kind chooser; a line count, each line (a keyword chooser,
// its text, NUL); then the first field up to a NUL and the second field. Each delivery must be
// of the object's kind (an analog one of its ELEMENTS values) and a loss is told once until a
// value comes.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "stationobjects/g2serialObject.h"
#include "definition/g2serialObjectSourceData.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/gvalueSource.h"
#include "fuzzInput.h"
#include "stationobjects/gdriver.h"

namespace {
// The type number must agree with the object's text, because the sink checks deliveries against
// it: 1 for setBistate, 2 for setDigital, 3 for setValueArrays and 4 for setString.
struct kind {
    const char* object;
    int32_t type;
    const char* source;
} const kinds[] = {
    {"O, STRING", 4, "STRING"},           {"O, STRING", 4, "FILTER"},      {"O, DIGITAL", 2, "DIGITAL NUMBER"},
    {"O, DIGITAL", 2, "DIGITAL STRINGS"}, {"O, DIGITAL", 2, "THRESHOLDS"}, {"O, ANALOG", 3, "ANALOG NUMBER"},
    {"O, BISTATE", 1, "BISTATE"},         {"O, BISTATE", 1, "BIT MASK"},   {"O, BISTATE", 1, "SEARCH STRING"},
};
// An input byte picks a keyword modulo the length of this table, so adding or moving an entry
// changes what a stored input means.
const int32_t keywords[] = {kwPREFIX,       kwPATTERN,    kwSUFFIX,       kwALLOW,    kwTYPE,         kwWIDTH,
                            kwLEADING,      kwVALUE_MAP,  kwVALUE_STRING, kwBOTTOM,   kwTHRESHOLD,    kwSYMBOLS,
                            kwGREATER_LESS, kwSEPARATOR,  kwEXPONENT,     kwDECIMALS, kwVALUE_FACTOR, kwVALUE_OFFSET,
                            kwON_STRING,    kwOFF_STRING, kwMASK,         kwINVERT,   kwROTATE_PARAM, kwSEARCH_STRING,
                            kwLENGTH,       kwELEMENTS};

// Stops the run on a delivery of another kind than the object's, and on a loss told before the
// holder's noValue flag is set.
class checkingSink : public gvalueSink {
public:
    checkingSink(g2serialObject& object, int32_t type) : object(object), type(type) {}
    g2serialObject& object;
    int32_t type;
    // Losses told since the last value. Only value() puts it back to zero, so a second loss with
    // no value in between makes it 2 and fails.
    int lostInARow = 0;

    g2deviceDataObject* dataObjectOf(g2serialObjectSourceData&) override { return nullptr; }
    g2serialObject* getDescriptor() override { return &object; }
    g2serialObject* getDriverContext() override { return &object; }
    void autoMaskChanged(g2serialObjectSourceData&, const g2driverParameterValueHashtable&) override { FUZZ_CHECK(false); }
    void reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable&) override
    {
        FUZZ_CHECK(holder.hasFlag(g2serialObjectSourceData::noValue));
        FUZZ_CHECK(++lostInARow == 1);
    }
    void setBistate(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable&, int32_t on) override
    {
        FUZZ_CHECK(type == 1 && (on == 0 || on == 1));
        value(holder);
    }
    void setDigital(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable&, uint32_t) override
    {
        FUZZ_CHECK(type == 2);
        value(holder);
    }
    void setValueArrays(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable&, const garray<double>& values,
                        const garray<int8_t>& states) override
    {
        FUZZ_CHECK(type == 3 && values.count == object.elements && states.count == values.count);
        for (int8_t s : states)
            FUZZ_CHECK(s == 0 || s == 1 || s == -1);
        value(holder);
    }
    void pushAnalog(g2serialObjectSourceData&, const g2driverParameterValueHashtable&, double, int8_t) override
    {
        FUZZ_CHECK(false);
    }
    void setString(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable&, const gstr&) override
    {
        FUZZ_CHECK(type == 4);
        value(holder);
    }

private:
    // As a data object's leaf does.
    void value(g2serialObjectSourceData& holder)
    {
        holder.setFlag(g2serialObjectSourceData::noValue, false);
        lostInARow = 0;
    }
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The fuzzer runs many inputs in one process, and this global count would otherwise carry over
    // from one to the next.
    undefinedReferenceCount = 0;
    fuzzInput in(data, size);
    // The modulo keeps the index within the 9 rows: a byte of 13 gives row 4, the THRESHOLDS
    // source.
    const kind& k = kinds[in.byte() % (sizeof kinds / sizeof kinds[0])];
    gdriver driver;
    // A small fixed driver: template T with its response block BLK, then command C, which uses T
    // and has the parameter CH. These names come back below, in the DATA line and in the value
    // given to decode.
    for (auto [token, value] : {std::pair<int32_t, const char*>{kwCR_TEMPLATE, "T"},
                                {kwRESPONSE_ELEMENT, "DATA"},
                                {kwNAME, "BLK"},
                                {kwPATTERN, ".*"},
                                {kwEND, ""},
                                {kwBUFFER_SIZE, "8"},
                                {kwDELAY, "1"},
                                {kwEND, ""},
                                {kwCOMMAND, "C"},
                                {kwCR_TEMPLATE, "T"},
                                {kwPARAMETER, "CH, DIGITAL"},
                                {kwEND, ""}})
        driver.parseAttribute(token, gstr(value));
    if (driver.parseAttribute(kwOBJECT, gstr(k.object)) != setter::accepted)
        abort();
    auto* object = static_cast<g2serialObject*>(driver.openChild);
    std::string elements;
    int lines = in.byte() % 12;
    std::vector<std::pair<int32_t, std::string>> block;
    for (int i = 0; i < lines && !in.empty(); ++i) {
        int32_t token = keywords[in.byte() % (sizeof keywords / sizeof keywords[0])];
        std::string text = in.text();
        // ELEMENTS belongs to the object and goes to it at once, so that it is in place before
        // setDefaults and before the processor is made. The other lines wait in block and keep
        // their order.
        if (token == kwELEMENTS)
            object->parseAttribute(token, gstr(text.c_str()));
        else
            block.emplace_back(token, text);
    }
    object->setDefaults();
    checkingSink sink(*object, k.type);
    std::unique_ptr<gvalueProcessor> made(createValueProcessor(gstr(k.source), sink, true));
    FUZZ_CHECK(made != nullptr);
    made->parseAttribute(kwDATA, gstr("C, BLK"));
    for (const auto& [token, text] : block) {
        // A refused line does not end the input: the lines after it are still given, so that a
        // processor is also tried with part of its block missing.
        int result = made->parseAttribute(token, gstr(text.c_str()));
        FUZZ_CHECK(result == setter::accepted || result == setter::unknown || result == setter::badValue ||
                   result == setter::givenTwice);
    }
    if (made->parseAttribute(kwEND, gstr("")) != setter::complete)
        return 0;
    auto* source = dynamic_cast<gvalueSource*>(made.get());
    FUZZ_CHECK(source != nullptr);
    std::unique_ptr<g2serialObjectSourceData> holder(made->createSourceData());
    g2driverParameterValueHashtable values;
    gtypedValue ch(gtypedValue::digital);
    ch.name = "CH";
    ch.integer = in.byte();
    values.setValue(ch);
    // The first field ends at a NUL while the second takes all that is left, NULs included, which
    // is why decode is given a length.
    std::string first = in.text();
    std::string second = in.rest();
    // One holder serves the three calls, so what one field leaves is there for the next. If the
    // first gives a value and the second none, the sink sees value, loss, value; the other way
    // round it sees loss, value, loss, with lostInARow at 1 both times.
    for (const std::string* field : {&first, &second, &first})
        source->decode(*holder, values, field->data(), static_cast<int32_t>(field->size()));
    return 0;
}
