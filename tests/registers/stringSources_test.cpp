/*
 * Checks where a string register gets its text: a field of a driver's reply, a reply field passed
 * through patterns, or the text of a station object. Each test builds its register from
 * configuration lines through define(), then feeds it in one of two ways. reply() applies raw
 * bytes to the commands of one shared response, which reaches every register the test has put on
 * it. deliver() writes to the leaf that bound() returned, so bound() has to run first. The
 * register's text, error and mask are read straight afterwards.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "stationobjects/g2serialObject.h"
#include "definition/gkeywordTokens.h"
#include "drivers/gportTable.h"
#include "drivers/gtextDevice.h"
#include "drivers/jserialPort.h"
#include "driverRegisterTest.h"
#include "registerFixture.h"
#include "registers/gdriverObjectFilterSource.h"
#include "registers/gregisterLiteralSource.h"
#include "registers/gregisterStringSource.h"
#include "registers/gregisterStringSupplement.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2deviceDataObject.h"
#include "stationobjects/g2driverTable.h"
#include "stationobjects/gdriver.h"
#include "drivers/gdriverResponse.h"
#include "support/textOrNull.h"

namespace {
using line = std::pair<int32_t, const char*>;

// String registers fed by the replies of NORD/POMPE and by the objects of a G2DRIVER DRV run
// by device P1/D1: a string TEXT and a digital COUNT.
class stringSources : public driverRegisterTest {
protected:
    stringSources()
    {
        // Both objects are entered before a test names them. COUNT is there to be refused: a
        // string source bound to a digital object answers incomplete.
        object("TEXT", "STRING");
        object("COUNT", "DIGITAL");
    }
    static gdriverResponse& response()
    {
        return *gportTable.findElement(gstr("NORD"))->devices.findElement(gstr("POMPE"))->responses.findElement(gstr("T"));
    }
    static void reply(const std::string& bytes)
    {
        // The length is passed explicitly, so a zero byte inside the reply does not cut it short.
        response().applyToCommands(gstr(bytes.data(), static_cast<int32_t>(bytes.size())));
    }
    gregisterStringSupplement& text(const std::string& lines)
    {
        gregister* made = nullptr;
        // LEVEL NONE is put in front, so the caller's lines start at SOURCE and must carry the END
        // of the source block as well as the END of the register.
        EXPECT_EQ(setter::complete, define(stringRegisterType, "S", "LEVEL NONE\n" + lines, &made)) << lines;
        return *made->getStringSupplement();
    }
    // Register S on the object TEXT, started; the object's leaf.
    g2serialObjectParameterValueTreeLeaf& bound(const char* kind, const char* allow)
    {
        // Three ENDs: the first closes the object binding, the second the source, the third the
        // register.
        s = &text(std::string("SOURCE ") + kind + "\n" + allow + "DEVICE P1, D1\nDRIVER DRV\nOBJECT TEXT\nEND\nEND\nEND\n");
        // The data object is started before deliveredLeaf is read, because the checks below need
        // that pointer to be set.
        enterDataObject(device(), gstr("TEXT")).start();
        gdeviceObjectBinding* binding = dynamic_cast<gdeviceObjectBinding*>(s->source.get());
        EXPECT_NE(nullptr, binding);
        EXPECT_NE(nullptr, binding->deliveredLeaf);
        return *binding->deliveredLeaf;
    }
    void deliver(g2serialObjectParameterValueTreeLeaf& leaf, const char* value)
    {
        // The text goes in through the driver's own data object, with the leaf's state and key, so
        // the register learns of it from the object and is not written directly.
        driver->dataObjects.findElement(gstr("TEXT"))->setString(*leaf.state, leaf.key, gstr(value));
    }

    // Set by bound() and null until then; tests that build their register with text() keep their
    // own reference.
    gregisterStringSupplement* s = nullptr;
};
} // namespace

TEST_F(stringSources, LiteralGivesTheFieldsBytesAndAMissingFieldTheNullText)
{
    gregisterStringSupplement& t = text("SOURCE LITERAL\nKEY \"T=\"\nRESPONSE NORD, POMPE, T\nEND\nEND\n");
    // 14 bytes: 2 for the key "T=", 10 for "En service", then a zero byte and 0x01. Without the
    // key 12 remain, and the zero byte must not end the text.
    reply(std::string("T=En service\0\x01", 14));
    EXPECT_EQ(std::string("En service\0\x01", 12), textOrNull(t.getText())) << "the bytes as they are";
    EXPECT_EQ(0, t.owner.error);
    // The key "T=" is absent here. A LITERAL source takes that as a null text without error,
    // whereas the same reply puts a FILTER register in error.
    reply("X=1");
    EXPECT_TRUE(t.getText().isNull()) << "no field: the null text";
    EXPECT_EQ(0, t.owner.error);
    // No reply at all is not a reply without text: the register is in error, and its text
    // (the alarm it may raise) is neither changed nor journaled.
    reply("T=Maintenance requise");
    response().finishCommands();
    EXPECT_EQ(1, t.owner.error);
    EXPECT_EQ("Maintenance requise", textOrNull(t.getText()));
    reply("T=Maintenance requise");
    EXPECT_EQ(0, t.owner.error) << "the next reply clears the error";
    response().firstListener()->setResponseActivity(1);
    EXPECT_EQ(1, t.owner.autoMasked) << "a response no longer polled masks the register";
}

TEST_F(stringSources, FilterTakesATextThatOnePatternMatchesWhole)
{
    gregisterStringSupplement& t = text(
        "SOURCE FILTER\nKEY \"T=\"\nALLOW \"En .*\"\nALLOW2 \"M{2}\"\nALLOW \"Maint.*\"\nRESPONSE NORD, POMPE, T\nEND\nEND\n");
    gregister& reg = t.owner;
    // The rows run in order on one register. An ignored reply leaves the text of the row before,
    // so "T=Arrêt" still expects "En service"; moving a row changes what its neighbours must
    // expect.
    struct row {
        const char* reply;
        const char* text; // the register's text afterwards
        int32_t error;
    } rows[] = {
        {"T=En service", "En service", 0},
        {"T=Arrêt", "En service", 0},       // matches none: ignored, neither error nor missing
        {"T=xEn service", "En service", 0}, // a match must begin at the first byte
        {"T=MM", "MM", 0},                  // ALLOW2: "{" a repeat count
        {"T=MMM", "MM", 0},                 // and the match must end at the last
        {"T=Maintenance requise", "Maintenance requise", 0},
        {"X=1", "Maintenance requise", 1}, // no field: the register is in error
        {"T=En service", "En service", 0},
    };
    for (const row& r : rows) {
        reply(r.reply);
        EXPECT_EQ(r.text, textOrNull(t.getText())) << r.reply;
        EXPECT_EQ(r.error, reg.error) << r.reply;
    }

    // Two patterns match "Maintenance requise" (the last tried first): one text, one journal
    // line, one run of what follows a change.
    gregisterStringSupplement& logged = *[this] {
        // A second register beside S on the same response. Both take the next reply, but only L
        // has a VALUE_LOG_INFO block, so only L is expected to write to the journal.
        gregister* made = nullptr;
        EXPECT_EQ(setter::complete,
                  define(stringRegisterType, "L",
                         "SOURCE FILTER\nKEY \"T=\"\nALLOW \"Maint.*\"\nALLOW \".*requise\"\nRESPONSE NORD, POMPE, T\nEND\n"
                         "VALUE_LOG_INFO\nVALUES ALL\nPREFIX \"^1 : \"\nEND\nEND\n",
                         &made));
        return made->getStringSupplement();
    }();
    // The journal's length just before the reply; only lines added after it are compared, whatever
    // earlier steps wrote.
    const size_t before = journalLines().size();
    reply("T=Maintenance requise");
    EXPECT_EQ("Maintenance requise", textOrNull(logged.getText()));
    const std::vector<std::string> all = journalLines();
    // The prefix "^1 : " comes out as "L : ", the register's name taking the place of ^1.
    EXPECT_EQ((std::vector<std::string>{"0 L : Maintenance requise"}),
              std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()));
}

TEST_F(stringSources, DataObjectSourcesFollowTheObjectsText)
{
    g2serialObjectParameterValueTreeLeaf& leaf = bound("STRING", "");
    deliver(leaf, "Marche");
    EXPECT_EQ("Marche", textOrNull(s->getText()));
    leaf.state->setFlag(g2serialObjectSourceData::noValue, true);
    // Setting the flag only changes the leaf's state. The source has to be told through
    // valueChanged() before the register reads it again.
    dynamic_cast<g2leafObserver*>(s->source.get())->valueChanged();
    EXPECT_TRUE(s->getText().isNull()) << "an object in error gives the null text";
    leaf.state->setFlag(g2serialObjectSourceData::noValue, false);

    gregister& reg = s->owner;
    leaf.autoMaskRegisterSources(1);
    EXPECT_EQ(1, reg.autoMasked) << "the object's automatic mask is the register's";
    leaf.autoMaskRegisterSources(0);
    EXPECT_EQ(0, reg.autoMasked);
    leaf.notifyRefresh(leaf.key);
    EXPECT_EQ(1, reg.error) << "a lost value";
}

TEST_F(stringSources, G2dFilterTakesAllowedTextsAndTheNullTextOfAnObjectInError)
{
    g2serialObjectParameterValueTreeLeaf& leaf = bound("G2D FILTER", "ALLOW \"A{2}\"\nALLOW \"B.*\"\n");
    // Order matters here too: "AAA" is not matched whole by "A{2}", so the text of the row before,
    // "Bravo", stays. In this kind of source plain ALLOW reads "{" as a repeat count, and ALLOW2
    // is an unknown keyword.
    struct row {
        const char* delivered;
        const char* text;
    } rows[] = {
        {"AA", "AA"}, // "{" a repeat count
        {"C", "AA"},  // allowed by none: ignored
        {"Bravo", "Bravo"},
        {"AAA", "Bravo"},
    };
    for (const row& r : rows) {
        deliver(leaf, r.delivered);
        EXPECT_EQ(r.text, textOrNull(s->getText())) << r.delivered;
    }
    leaf.state->setFlag(g2serialObjectSourceData::autoMask, true);
    // The null text matches neither "A{2}" nor "B.*", yet it must get through: the patterns judge
    // delivered texts, not the object's error.
    dynamic_cast<g2leafObserver*>(s->source.get())->valueChanged();
    EXPECT_TRUE(s->getText().isNull()) << "an object in error: the null text, whatever the patterns";
}

TEST_F(stringSources, Keywords)
{
    // Ends right after OBJECT, so that each row adds the object's name and as many ENDs as it
    // needs.
    const std::string binding = "DEVICE P1, D1\nDRIVER DRV\nOBJECT ";
    // Each row stops at the line whose answer is checked. A missing keyword shows only at the END
    // of the source block, while a bad or repeated one is answered on its own line.
    struct row {
        const char* what;
        std::string lines;
        int answer; // to the last line
    } rows[] = {
        {"LITERAL without RESPONSE", "SOURCE LITERAL\nKEY \"T=\"\nEND\n", setter::incomplete},
        {"FILTER without ALLOW", "SOURCE FILTER\nRESPONSE NORD, POMPE, T\nEND\n", setter::incomplete},
        {"FILTER without RESPONSE", "SOURCE FILTER\nALLOW \"A.*\"\nEND\n", setter::incomplete},
        {"FILTER with a bad ALLOW", "SOURCE FILTER\nALLOW \"(A\"\n", setter::badValue},
        {"FILTER with a bad ALLOW2", "SOURCE FILTER\nALLOW2 \"A{\"\n", setter::badValue},
        {"FILTER with an ALLOW of two items", "SOURCE FILTER\nALLOW A, B\n", setter::badValue},
        {"G2D FILTER given ALLOW2", "SOURCE G2D FILTER\nALLOW2 \"A\"\n", setter::unknown},
        {"G2D FILTER without ALLOW", "SOURCE G2D FILTER\n" + binding + "TEXT\nEND\nEND\n", setter::incomplete},
        {"G2D FILTER on a digital object", "SOURCE G2D FILTER\nALLOW A\n" + binding + "COUNT\nEND\nEND\n", setter::incomplete},
        {"STRING on a digital object", "SOURCE STRING\n" + binding + "COUNT\nEND\nEND\n", setter::incomplete},
        {"STRING on a string object", "SOURCE STRING\n" + binding + "TEXT\nEND\nEND\nEND\n", setter::complete},
        {"a second SOURCE", "SOURCE LITERAL\nRESPONSE NORD, POMPE, T\nEND\nSOURCE LITERAL\n", setter::givenTwice},
    };
    int n = 0;
    for (const row& r : rows) {
        // A new name for each row, K1, K2 and so on, so that no row meets the register an earlier
        // one left half defined.
        const std::string name = "K" + std::to_string(++n);
        EXPECT_EQ(r.answer, define(stringRegisterType, name.c_str(), "LEVEL NONE\n" + r.lines)) << r.what;
    }
}
