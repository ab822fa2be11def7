/*
 * Checks registers whose value is a text: which texts count as alarms, what a new text writes to
 * the journal and starts, and how a text travels to another station. The tests define a register
 * through text() and get its supplement, whose owner is the register that carries state and error.
 * One call of setValue() can clear the error, send the text, start the program, write the value
 * line and change the state, so the tests compare these results together.
 */
#include <gtest/gtest.h>

#include "base/gstrBytes.h"
#include "registerFixture.h"
#include "registers/gregisterStringSupplement.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"

namespace {
using strings = std::vector<std::string>;

// The trailing underscore keeps the fixture's name apart from the supplement class it tests.
class gregisterStringSupplement_ : public registerTest {
protected:
    gregisterStringSupplement& text(const char* name, const std::string& lines)
    {
        gregister* reg = nullptr;
        EXPECT_EQ(setter::complete, define(stringRegisterType, name, lines, &reg)) << name;
        return *reg->getStringSupplement();
    }
};

}

TEST_F(gregisterStringSupplement_, Keywords)
{
    // A bad or repeated line is refused where it stands, so those rows need no END. A missing or
    // useless line can only be known at END, which is why the incomplete rows close their blocks.
    struct row {
        const char* what;
        const char* lines;
        int answer;
    } rows[] = {
        {"patterns, repeated, in both forms", "LEVEL ALARM\nTRIGGER \"A+\"\nTRIGGER2 \"B{2}\"\nEND\n", setter::complete},
        {"a pattern that does not parse", "TRIGGER \"(A\"\n", setter::badValue},
        {"no pattern at level ALARM", "LEVEL ALARM\nEND\n", setter::incomplete},
        {"no pattern at level NONE", "END\n", setter::complete},
        {"a source kind of another register kind", "SOURCE TIMEOUT\n", setter::badValue},
        {"value log info with a value", "VALUE_LOG_INFO ALL\n", setter::badValue},
        {"value log info twice", "VALUE_LOG_INFO\nVALUES ALL\nEND\nVALUE_LOG_INFO\n", setter::givenTwice},
        {"values of another word", "VALUE_LOG_INFO\nVALUES INSIDE\n", setter::badValue},
        {"values INCLUDE without a pattern", "VALUE_LOG_INFO\nVALUES INCLUDE\n", setter::badValue},
        {"prefix twice", "VALUE_LOG_INFO\nPREFIX a\nPREFIX b\n", setter::givenTwice},
        {"a prefix that no mode writes", "VALUE_LOG_INFO\nPREFIX a\nEND\n", setter::incomplete},
        {"a suffix with NONE", "VALUE_LOG_INFO\nVALUES NONE\nSUFFIX a\nEND\n", setter::incomplete},
        {"a comma after ALL", "VALUE_LOG_INFO\nVALUES ALL,\n", setter::badValue},
    };
    for (const row& r : rows) {
        EXPECT_EQ(r.answer, define(stringRegisterType, "S", r.lines)) << r.what;
        emptyStationTables();
    }
}

TEST_F(gregisterStringSupplement_, TextsThatMatchAPatternWholeAreAlarms)
{
    // Repeated TRIGGER lines add up, and one match is enough. "AB" contains both patterns but
    // matches neither as a whole, so it is no alarm. The rows alternate between 1 and 0 so that
    // each has to change the state.
    gregisterStringSupplement& s = text("S", "LEVEL ALARM\nTRIGGER A\nTRIGGER B\nEND\n");
    struct row {
        const char* text;
        int32_t alarm;
    } rows[] = {{"B", 1}, {"AB", 0}, {"A", 1}, {"", 0}};
    for (const row& r : rows) {
        s.setValue(gstr(r.text), valueChange::fresh);
        EXPECT_EQ(r.alarm, s.owner.state) << r.text;
    }
}

TEST_F(gregisterStringSupplement_, NewTextsAndTheirLines)
{
    programTable.crossReferenceElement(gstr("Texte"), undefinedReferenceCount)->defined = 1;
    gregisterStringSupplement& s =
        text("S", "TITLE Message\nLEVEL STATUS\nTRIGGER \"ALARM.*\"\nVALUE_CONTROL\nPROGRAM Texte\nEND\n"
                  "VALUE_LOG_INFO\nVALUES EXCLUDE, \"OK\"\nPREFIX \"^1 : \"\nSUFFIX .\nEND\nEND\n");
    gregister& reg = s.owner;
    s.setValue(gstr("ALARM 3"), valueChange::fresh);
    EXPECT_EQ(0, reg.error);
    EXPECT_EQ((strings{"link 6 S", "task Texte for S"}), calls.calls);
    s.setValue(gstr("ALARM 3"), valueChange::fresh);
    s.setValue(gstr("OK"), valueChange::fresh);
    // The first text writes its value line and then the line for the new state. The last text,
    // "OK", writes no value line, but it does not match ALARM.* and so still ends the state.
    EXPECT_EQ((strings{"0 Message : ALARM 3.", "0 Signalisation Message apparue", "0 Signalisation Message disparue"}),
              journalLines())
        << "the same text twice journals once; OK is excluded";

    // Raised quietly, and the calls are cleared after it, so only the repeated text can account
    // for the entries that follow.
    reg.setError(registerError::raised, registerNews::quiet);
    calls.calls.clear();
    s.setValue(gstr("OK"), valueChange::fresh);
    EXPECT_EQ((strings{"link 6 S", "task Texte for S"}), calls.calls) << "after an error the same text is news";
    EXPECT_EQ("OK", bytesOf(s.getText()));

    gstr line;
    // Starts with a value that is not the expected one, so the check below proves that
    // getValueLogText() sets the kind itself.
    plogKind kind = static_cast<plogKind>(-1);
    s.setValue(gstr("ALARM 9"), valueChange::fresh);
    s.getValueLogText(line, kind);
    EXPECT_EQ("Message : ALARM 9.", bytesOf(line));
    EXPECT_EQ(plogKind::ordinary, kind);
}

TEST_F(gregisterStringSupplement_, ValueLogLinesOfEachMode)
{
    // Only the text ALARM matches the trigger, so RUN stands for the off state. The blocks give no
    // LEVEL, so the change of state adds no line and the lists hold value lines alone.
    struct row {
        const char* what;
        const char* block;
        const char* text;
        std::vector<std::string> lines;
    } rows[] = {
        {"ALL with the name in the prefix", "VALUES ALL\nPREFIX \"^1 = \"\n", "RUN", {"0 PUMP = RUN"}},
        {"ON_STATE and a text that is no alarm", "VALUES ON_STATE\n", "RUN", {}},
        {"ON_STATE and an alarm", "VALUES ON_STATE\nSUFFIX \" (^1)\"\n", "ALARM", {"0 ALARM (PUMP)"}},
        {"OFF_STATE and an alarm", "VALUES OFF_STATE\n", "ALARM", {}},
        {"INCLUDE a matching text", "VALUES INCLUDE, \"R.*\"\n", "RUN", {"0 RUN"}},
        {"INCLUDE a text matched only in part", "VALUES INCLUDE, \"R\"\n", "RUN", {}},
        {"EXCLUDE a matching text", "VALUES EXCLUDE, \"R.*\"\n", "RUN", {}},
        {"NONE", "VALUES NONE\n", "RUN", {}},
    };
    for (const row& r : rows) {
        gregisterStringSupplement& s = text("PUMP", std::string("TRIGGER ALARM\nVALUE_LOG_INFO\n") + r.block + "END\nEND\n");
        const size_t before = journalLines().size();
        s.setValue(gstr(r.text), valueChange::fresh);
        const std::vector<std::string> all = journalLines();
        EXPECT_EQ(r.lines, std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end())) << r.what;
        emptyStationTables();
    }
}

TEST_F(gregisterStringSupplement_, LinkAndRemoteForms)
{
    gregisterStringSupplement& s = text("S", "END\n");
    s.setValue(gstr("abc"), valueChange::fresh);
    gmemoryStream out;
    s.writeImage(out);
    s.writeLinkValue(out);
    out.flush();
    const std::vector<uint8_t> written(out.bytes(), out.bytes() + out.size());
    // The first byte belongs to the image and the rest to the link value, which is why the readers
    // below start one byte later.
    EXPECT_EQ((std::vector<uint8_t>{3, 0x55, 0x56, 0, 3, 'a', 'b', 'c'}), written);

    gregisterStringSupplement& mirror = text("M", "END\n");
    gmemoryStream in;
    in.setBytes(written.data() + 1, written.size() - 1);
    mirror.readLinkValue(in);
    EXPECT_EQ("abc", bytesOf(mirror.getText()));
    EXPECT_EQ(1, mirror.owner.error) << "a mirror's text is not a state change";

    gmemoryStream remote;
    remote.setBytes(written.data() + 1, written.size() - 1);
    // The request is only queued here, and release() gives up the pointer to it. The call after it
    // executes the request on this thread and clears the error.
    mirror.readRemoteValue(remote).release()->queue(grequestWait::senderGoesOn);
    runQueuedRequests();
    EXPECT_EQ(0, mirror.owner.error) << "a remote value is applied through a request";
}
