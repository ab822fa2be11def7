/*
 * Checks the processors that turn a reply's field into a value, with one table for the values they
 * deliver and one for their answers to the lines of their block. The first test has check build a
 * processor on a recording sink for each case and hand it field texts directly, with no reply or
 * device involved. The second gives each row a driver of its own, feeds the lines through the
 * object and compares the answer to the last one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drivers/gvalueSource.h"
#include "processorFixture.h"

namespace {

// Each kind that reads a field: the lines of its block (after DATA READ, BLK), and what the
// owner hears for each field text, in order.
struct kindCase {
    const char* name;
    const char* type; // of the owning object
    const char* source;
    std::vector<line> lines;
    // Order counts, because one holder serves all the fields of a case and remembers a loss. An
    // empty list means that the field must deliver nothing at all.
    std::vector<std::pair<const char*, strings>> fields;
};

class fieldProcessors : public driverProcessors {
protected:
    // Runs the fields through a processor built for an object of the case's type; the calls
    // that each field added.
    void check(const kindCase& c)
    {
        // The number keeps names apart in the shared driver (O0, O1 and so on). The leading O
        // matters too: the script case takes the first letter of the name and expects "O:x".
        std::string objectName = std::string("O") + std::to_string(objectCount++) + ", " + c.type;
        ASSERT_EQ(setter::accepted, feed({{kwOBJECT, objectName.c_str()}})) << c.name;
        g2serialObject* object = static_cast<g2serialObject*>(driver.openChild);
        if (object->valueType == valueKind::analog) {
            // Three elements, to fit the analog case: ">3;1;<2" fills them, while "1;2" is one
            // short and counts as lost.
            ASSERT_EQ(setter::accepted, object->setAttribute(kwELEMENTS, gstr("3")));
        }
        // The object gets no END, as its processor is made apart from it. Clearing the child by
        // hand lets the next case's OBJECT line reach the driver.
        driver.openChild = nullptr;
        recordingSink sink(*object);
        gvalueProcessor* made = createValueProcessor(gstr(c.source), sink, true);
        ASSERT_NE(nullptr, made) << c.name;
        built.emplace_back(made);
        ASSERT_EQ(setter::accepted, made->parseAttribute(kwDATA, gstr("READ, BLK"))) << c.name;
        for (const line& l : c.lines)
            ASSERT_EQ(setter::accepted, made->parseAttribute(l.first, gstr(l.second))) << c.name << ": " << l.second;
        ASSERT_EQ(setter::complete, made->parseAttribute(kwEND, gstr(""))) << c.name;
        auto* source = dynamic_cast<gvalueSource*>(made);
        ASSERT_NE(nullptr, source) << c.name;
        g2serialObjectSourceData holder;
        // Starts as if a value were present, so that a bad first field is told as "lost". A loss
        // is told once until a value clears the flag again: for DIGITAL NUMBER "x" gives "lost",
        // "y" gives nothing, and "7" delivers and clears.
        holder.setFlag(g2serialObjectSourceData::noValue, false);
        for (const auto& [text, expected] : c.fields) {
            sink.calls.clear();
            // The length comes from strlen, so a field in the table can't contain a zero byte.
            source->decode(holder, channel(0), text, static_cast<int32_t>(std::strlen(text)));
            EXPECT_EQ(expected, sink.calls) << c.name << ": «" << text << "»";
        }
    }
    int objectCount = 0;
};

// An empty expectation has two causes. In the FILTER case "ONE" fits the pattern but no ALLOW, so
// nothing changes, whereas "12" fails the pattern and is lost. In the number cases a second bad
// field in a row is silent because the loss was already told. BISTATE's ON_STRING "O" would also
// fit "OFF", so that case passes only if OFF_STRING is tried first.
TEST_F(fieldProcessors, EachKindFromTheFieldToItsValue)
{
    // Analog with factor -2 and offset 1: ">3" gives 3 * -2 + 1 = -5, and its mark turns from 1 to
    // 255 because a negative factor reverses the order. Rotation by 33 acts on 32 bits as rotation
    // by one, so 2147483648 (bit 31) lands on bit 0 and meets mask 1, while 2 moves to 4 and
    // misses it. For thresholds, 9.5 stays at BOTTOM's 0, and 10 already counts as reaching the
    // first limit. SEARCH STRING looks at four bytes: in "xxxxAL" the text comes too late, which
    // inverted means on, and "xAL" is too short to judge.
    const kindCase cases[] = {
        {"STRING between a prefix and a suffix",
         "STRING",
         "STRING",
         {{kwPREFIX, "\"T=\""}, {kwPATTERN, "#+"}, {kwSUFFIX, "\";\""}},
         {{"T=42;", {"«42»"}}, {"T=x;", {"lost"}}, {"T=43;", {"«43»"}}}},
        {"FILTER tries its ALLOW patterns; a text none accepts changes nothing",
         "STRING",
         "FILTER",
         {{kwPATTERN, "@+"}, {kwALLOW, "\"ON\""}, {kwALLOW, "\"OFF\""}},
         {{"ON", {"«ON»"}}, {"OFF", {"«OFF»"}}, {"ONE", {}}, {"12", {"lost"}}, {"ONE", {}}}},
        {"DIGITAL NUMBER with a value map",
         "DIGITAL",
         "DIGITAL NUMBER",
         {{kwTYPE, "DECIMAL"}, {kwVALUE_MAP, "5, 50"}},
         {{"5", {"50"}}, {"6", {"6"}}, {"x", {"lost"}}, {"y", {}}, {"7", {"7"}}}},
        {"DIGITAL STRINGS by the lowest number whose pattern starts the text",
         "DIGITAL",
         "DIGITAL STRINGS",
         {{kwVALUE_STRING, "2, \"OFF\""}, {kwVALUE_STRING, "1, \"ON\""}},
         {{"ON", {"1"}}, {"OFFSET", {"2"}}, {"NO", {"lost"}}}},
        {"THRESHOLDS classify the number",
         "DIGITAL",
         "THRESHOLDS",
         {{kwTYPE, "DECIMAL"}, {kwSYMBOLS, "+, -, NONE, ."}, {kwBOTTOM, "0"}, {kwTHRESHOLD, "10, 1"}, {kwTHRESHOLD, "20, 2"}},
         {{"9.5", {"0"}}, {"10", {"1"}}, {"19.9", {"1"}}, {"25", {"2"}}, {"-", {"lost"}}}},
        {"ANALOG NUMBER scaled by a negative factor swaps the marks",
         "ANALOG",
         "ANALOG NUMBER",
         {{kwTYPE, "DECIMAL"},
          {kwSYMBOLS, "+, -, NONE, ."},
          {kwGREATER_LESS, ">, <"},
          {kwSEPARATOR, "\";\""},
          {kwVALUE_FACTOR, "-2"},
          {kwVALUE_OFFSET, "1"}},
         {{">3;1;<2", {"-5/255 -1/0 -3/1"}},
          {"1;2", {"lost"}},
          {"1;2x3", {}},
          {">3;1;<2", {"-5/255 -1/0 -3/1"}},
          {"1,2;3", {"lost"}}}},
        {"BISTATE tries OFF_STRING first",
         "BISTATE",
         "BISTATE",
         {{kwON_STRING, "\"O\""}, {kwOFF_STRING, "\"OFF\""}},
         {{"OFF", {"off"}}, {"ON", {"on"}}, {"X", {"lost"}}}},
        {"BIT MASK rotated by its parameters (33: by one)",
         "BISTATE",
         "BIT MASK",
         {{kwTYPE, "DECIMAL"}, {kwMASK, "1"}, {kwROTATE_PARAM, "CH, 33, 1"}},
         {{"2", {"off"}}, {"2147483648", {"on"}}, {"", {"lost"}}}},
        {"BIT MASK with a pattern, inverted",
         "BISTATE",
         "BIT MASK",
         {{kwTYPE, "BYTE"}, {kwWIDTH, "1"}, {kwMASK, "15, 5"}, {kwINVERT, "YES"}},
         {{"\x05", {"on"}}, {"\x04", {"off"}}}},
        {"PROCESSOR: a script computes the value; no result changes nothing",
         "DIGITAL",
         "PROCESSOR",
         {{kwPROGRAM, ""}, {kwCODE, "10 IF LEN(BUFFER$) < 4 THEN RESULT = LEN(BUFFER$)"}, {kwEND, ""}},
         {{"abc", {"3"}}, {"abcd", {}}, {"", {"0"}}}},
        {"PROCESSOR of a string object sees the object's name",
         "STRING",
         "PROCESSOR",
         {{kwLENGTH, "5"}, {kwPROGRAM, ""}, {kwCODE, "\"10 RESULT$ = LEFT$(TRIGGER$, 1) + \\\":\\\" + BUFFER$\""}, {kwEND, ""}},
         {{"x", {"«O:x»"}}}},
        {"SEARCH STRING in the first LENGTH bytes",
         "BISTATE",
         "SEARCH STRING",
         {{kwSEARCH_STRING, "\"AL\""}, {kwLENGTH, "4"}, {kwINVERT, "YES"}},
         {{"xALx", {"off"}}, {"xxxxAL", {"on"}}, {"xAL", {"lost"}}}},
    };
    // A failed ASSERT leaves check only, so the remaining cases still run.
    for (const kindCase& c : cases)
        check(c);
}

TEST_F(fieldProcessors, KeywordAnswers)
{
    // A repeated THRESHOLD or VALUE_MAP line is legal in itself, so a clash between two of them is
    // badValue, while a second BOTTOM, MASK or VALUE_OFFSET is givenTwice. Missing lines show only
    // at END, as incomplete, which is why those rows end with it. 1e999 is refused because it
    // overflows a double.
    struct row {
        const char* name;
        const char* type;
        const char* source;
        std::vector<line> lines; // the answer to the last one counts
        int result;
    } rows[] = {
        {"VALUE_MAP of a value mapped",
         "DIGITAL",
         "DIGITAL NUMBER",
         {{kwVALUE_MAP, "3, 7"}, {kwVALUE_MAP, "3, 8"}},
         setter::badValue},
        {"VALUE_MAP of one number", "DIGITAL", "DIGITAL NUMBER", {{kwVALUE_MAP, "3"}}, setter::badValue},
        {"signed encoding", "DIGITAL", "DIGITAL NUMBER", {{kwTYPE, "SIGNED BYTE"}}, setter::badValue},
        {"THRESHOLD listed twice", "DIGITAL", "THRESHOLDS", {{kwTHRESHOLD, "5, 2"}, {kwTHRESHOLD, "5, 1"}}, setter::badValue},
        {"THRESHOLD without its value", "DIGITAL", "THRESHOLDS", {{kwTHRESHOLD, "5"}}, setter::badValue},
        {"THRESHOLD of a negative value", "DIGITAL", "THRESHOLDS", {{kwTHRESHOLD, "5, -1"}}, setter::badValue},
        {"BOTTOM twice", "DIGITAL", "THRESHOLDS", {{kwBOTTOM, "7"}, {kwBOTTOM, "8"}}, setter::givenTwice},
        {"THRESHOLDS take no SEPARATOR", "DIGITAL", "THRESHOLDS", {{kwSEPARATOR, "\";\""}}, setter::unknown},
        {"VALUE_FACTOR not finite", "ANALOG", "ANALOG NUMBER", {{kwVALUE_FACTOR, "1e999"}}, setter::badValue},
        {"VALUE_OFFSET twice", "ANALOG", "ANALOG NUMBER", {{kwVALUE_OFFSET, "1"}, {kwVALUE_OFFSET, "2"}}, setter::givenTwice},
        {"MASK 0", "BISTATE", "BIT MASK", {{kwMASK, "0"}}, setter::badValue},
        {"MASK twice", "BISTATE", "BIT MASK", {{kwMASK, "1"}, {kwMASK, "2"}}, setter::givenTwice},
        {"BIT MASK takes no ROTATE_LEFT", "BISTATE", "BIT MASK", {{kwROTATE_LEFT, "1"}}, setter::unknown},
        {"ROTATE_PARAM of a parameter of another type",
         "BISTATE",
         "BIT MASK",
         {{kwPARAMETER, "S, STRING x"}, {kwROTATE_PARAM, "S, 0, 1"}},
         setter::badValue},
        {"LENGTH 0", "BISTATE", "SEARCH STRING", {{kwLENGTH, "0"}}, setter::badValue},
        {"PROGRAM with a name", "DIGITAL", "PROCESSOR", {{kwPROGRAM, "P"}}, setter::badValue},
        {"PROGRAM twice", "DIGITAL", "PROCESSOR", {{kwPROGRAM, ""}, {kwEND, ""}, {kwPROGRAM, ""}}, setter::givenTwice},
        {"PROCESSOR without PROGRAM",
         "DIGITAL",
         "PROCESSOR",
         {{kwDATA, "READ, BLK"}, {kwLENGTH, "2"}, {kwEND, ""}},
         setter::incomplete},
        {"ALLOW of two items", "STRING", "FILTER", {{kwALLOW, "\"A\", \"B\""}}, setter::badValue},
        {"FILTER without ALLOW", "STRING", "FILTER", {{kwDATA, "READ, BLK"}, {kwPATTERN, "@+"}, {kwEND, ""}}, setter::incomplete},
        {"STRING without PATTERN", "STRING", "STRING", {{kwDATA, "READ, BLK"}, {kwEND, ""}}, setter::incomplete},
        {"BISTATE without OFF_STRING",
         "BISTATE",
         "BISTATE",
         {{kwDATA, "READ, BLK"}, {kwON_STRING, "\"1\""}, {kwEND, ""}},
         setter::incomplete},
        {"without DATA", "BISTATE", "SEARCH STRING", {{kwSEARCH_STRING, "\"A\""}, {kwEND, ""}}, setter::incomplete},
        {"THRESHOLDS without BOTTOM",
         "DIGITAL",
         "THRESHOLDS",
         {{kwDATA, "READ, BLK"}, {kwTYPE, "BYTE"}, {kwTHRESHOLD, "5, 1"}, {kwEND, ""}},
         setter::incomplete},
    };
    for (const row& r : rows) {
        // A new driver for each row, so that every row can name its object O and a block left open
        // by one row can't affect the next.
        gdriver d;
        std::string objectLine = std::string("O, ") + r.type;
        ASSERT_EQ(setter::accepted, d.parseAttribute(kwOBJECT, gstr(objectLine.c_str()))) << r.name;
        g2serialObject* object = static_cast<g2serialObject*>(d.openChild);
        int result = setter::accepted;
        for (const line& l : r.lines) {
            // PARAMETER belongs to the object, not to its source, and has to be in place before
            // ROTATE_PARAM refers to it.
            if (l.first == kwPARAMETER) {
                result = object->setAttribute(l.first, gstr(l.second));
                continue;
            }
            // The source is made at the first line that is not a PARAMETER, and the row's later
            // lines go on with the same one.
            if (!object->source) {
                ASSERT_EQ(setter::accepted, object->setAttribute(kwSOURCE, gstr(r.source))) << r.name;
            }
            result = object->parseAttribute(l.first, gstr(l.second));
        }
        EXPECT_EQ(r.result, result) << r.name;
        // Rows leave their blocks unfinished, and this global count would otherwise carry over to
        // the next row.
        undefinedReferenceCount = 0;
    }
}

}
