// The value-text indicators: DIGITAL_IND, ANALOG_IND and STRING_IND, their layout, drawing and
// records.
#include <gtest/gtest.h>

#include "base/fsocketError.h"
#include "network/gremoteStation.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterStringSupplement.h"
#include "screenFixture.h"
#include "registers/gregisterTable.h"
#include "screens/gblinkThread.h"
#include "screens/gdrawContext.h"
#include "screens/gindAnalogValue.h"
#include "screens/gindDigitalValue.h"
#include "screens/gindStringValue.h"
#include "support/recordingContext.h"
#include "support/stationTablesDoor.h"

namespace {
using strings = std::vector<std::string>;

// The three styles differ only in alignment, which shows as the last digit of the flags in the
// expected texts: 0 for left, 1 for centre, 2 for right.
const std::string leftStyle = "COURIER, NORMAL, 10, LEFT, 00-00-00\n";
const std::string centreStyle = "COURIER, NORMAL, 10, CENTER, 00-00-00\n";
const std::string rightStyle = "COURIER, NORMAL, 10, RIGHT, 00-00-00\n";

class valueText : public screenTest {
protected:
    // Makes the three registers the tests share: D is in alarm at 1 and has a name for 2, A has
    // three elements, and S is a plain string register. They must exist before any indicator names
    // them in a REGISTER line.
    valueText()
    {
        define(digitalRegisterType, "D", "LEVEL ALARM\nALARM_VALUES 1\nVALUE_NAME 2, deux\nEND\n");
        define(analogRegisterType, "A", "ELEMENTS 3\nEND\n");
        define(stringRegisterType, "S", "END\n");
    }
    // blinkPhase is shared by the whole program, so a test that sets it to 1 must not leave it so
    // for the next one.
    ~valueText() override { blinkPhase = 0; }

    // Creates a register of the given type and feeds it its lines. ASSERT_EQ leaves the function
    // with a plain return, which is why this returns void; a failure ends this call only, not the
    // test.
    void define(gdatabaseTableType& type, const char* name, const char* lines)
    {
        auto* reg = dynamic_cast<gregister*>(type.createObject(gstr(name)));
        ASSERT_EQ(setter::complete, feed(*reg, lines)) << name;
    }
    // Looks the register up at each call. The result is used without a null check, so the name
    // must be one that the constructor defined.
    static gregister& reg(const char* name) { return *gregisterTable.findElement(gstr(name)); }
    static gregisterDigitalSupplement& digital() { return *reg("D").getDigitalSupplement(); }
    static gregisterAnalogSupplement& analog() { return *reg("A").getAnalogSupplement(); }
    static gregisterStringSupplement& textRegister() { return *reg("S").getStringSupplement(); }

    // The indicator of the lines (its keyword first) on a new screen.
    template <typename kind>
    kind& indicator(const std::string& lines)
    {
        // The counter gives every indicator a screen of its own. The lines must hold the
        // indicator's END, since the END added here closes the screen.
        gscreen* s = nullptr;
        EXPECT_EQ(setter::complete, define("Vue" + std::to_string(++screens), "BOUNDS 0,0,300,100\n" + lines + "END\n", &s));
        return dynamic_cast<kind&>(*s->indicators.at(0));
    }
    // Declaring any define in this class hides the ones of screenTest, so this one brings the
    // screen form back next to the register form.
    int define(const std::string& name, const std::string& lines, gscreen** made = nullptr)
    {
        return screenTest::define(name.c_str(), lines, made);
    }

    // What one draw asks of the device context: every drawText, measuring ones included.
    static strings texts(gindObject& i, bool measuring = false)
    {
        // The context wrapper lives in an inner block, so it has finished with dc before the
        // recorded calls are read.
        recordingContext dc;
        {
            gdrawContext context(dc);
            i.draw(context);
        }
        strings out;
        for (const std::string& c : dc.calls) {
            if (c.rfind("drawText", 0) != 0)
                continue;
            // The flags are the last word of a call and are hexadecimal. Looking for the last
            // blank is needed because the quoted text may contain blanks too. The dtCalcRect bit
            // marks a call that only measures, as in 000C72 against 000872.
            const bool measure = (std::stoul(c.substr(c.rfind(' ') + 1), nullptr, 16) & dtCalcRect) != 0;
            // Returns either the drawn texts or the measuring ones, never a mix, and cuts off the
            // nine characters of "drawText " so that the expected strings start with the text.
            if (measure == measuring)
                out.push_back(c.substr(9));
        }
        return out;
    }

    int screens = 0;
};
}

TEST_F(valueText, Keywords)
{
    const std::string head = "STRING_IND\nREGISTER S\nBOUNDS 0,0,99,9\n";
    const std::string style = "ON_STYLE " + leftStyle;
    // The rows never close the screen, so a good indicator answers accepted and not complete. Rows
    // with a fault stop at the line that must be refused. The pairs such as PREFIX and PREFIX2, or
    // TEXT and TEXT2, count as one setting, so giving the second after the first is givenTwice.
    struct row {
        const char* what;
        // A string and not a pointer, as many rows are joined from head and style and would
        // otherwise point into a temporary.
        std::string lines;
        int answer;
    } rows[] = {
        {"complete", head + style + "END\n", setter::accepted},
        {"no style", head + "END\n", setter::incomplete},
        {"no register", "STRING_IND\n" + style + "END\n", setter::incomplete},
        {"a register of another class", "STRING_IND\nREGISTER D\n", setter::badValue},
        {"a register given twice", head + "REGISTER S\n", setter::givenTwice},
        {"bounds of three numbers", "STRING_IND\nBOUNDS 0,0,9\n", setter::badValue},
        {"a negative margin", head + "LEFT_MARGIN -5\n", setter::badValue},
        {"a margin given twice", head + "RIGHT_MARGIN 5\nRIGHT_MARGIN 5\n", setter::givenTwice},
        {"PREFIX2 after PREFIX", head + "PREFIX a\nPREFIX2 b\n", setter::givenTwice},
        {"SUFFIX after SUFFIX2", head + "SUFFIX2 a\nSUFFIX b\n", setter::givenTwice},
        {"a prefix of two items", head + "PREFIX a, b\n", setter::badValue},
        {"a masked state with a value", head + "MASKED_STATE x\n", setter::badValue},
        {"TEXT after TEXT2 in a state", head + "ERROR_STATE\nTEXT2 a\nTEXT b\n", setter::givenTwice},
        {"a state without its style", head + "ERROR_STATE\nTEXT a\nEND\n", setter::incomplete},
        {"a style given twice", head + style + style, setter::givenTwice},
        {"a style with a sixth item", head + "OFF_STYLE COURIER, NORMAL, 10, LEFT, 00-00-00, 1\n", setter::badValue},
        {"a value after the keyword", "STRING_IND x\n", setter::badValue},
        {"a digital base of 3", "DIGITAL_IND\nBASE 3\n", setter::badValue},
        {"a digital width of 0", "DIGITAL_IND\nWIDTH 0\n", setter::badValue},
        {"an analog value of another word", "ANALOG_IND\nREGISTER A, AVERAGE\n", setter::badValue},
        {"an analog factor beyond the doubles", "ANALOG_IND\nFACTOR 1e400\n", setter::badValue},
        {"a negative precision", "ANALOG_IND\nPRECISION -1\n", setter::badValue},
        {"an empty exponent text", "ANALOG_IND\nEXPONENT \"\"\n", setter::badValue},
        {"an exponent made larger", "ANALOG_IND\nEXPONENT E\nSIZE 2, 3\n", setter::badValue},
        {"an exponent width given twice", "ANALOG_IND\nEXPONENT E\nWIDTH 3\nWIDTH 2\n", setter::givenTwice},
    };
    // Each row has a screen name of its own, so what a refused row leaves behind cannot change the
    // answer to the next.
    for (const row& r : rows)
        EXPECT_EQ(r.answer, define("K" + std::to_string(++screens), "BOUNDS 0,0,99,99\n" + r.lines)) << r.what;
}

TEST_F(valueText, MarginsLayOutTheBoxes)
{
    // The boxes include their last pixel, so 0 to 99 is 100 wide. A left margin of 10 takes 0 to 9
    // and the value starts at 10; a right margin of 20 takes 80 to 99. A margin of 0 gives a null
    // box, and a right margin of 100 leaves the value an empty box that ends at -1.
    struct row {
        const char* margins;
        const char* left;
        const char* value;
        const char* right;
    } rows[] = {
        {"", "null", "0,10,99,20", "null"},
        {"LEFT_MARGIN 10\n", "0,10,9,20", "10,10,99,20", "null"},
        {"RIGHT_MARGIN 20\n", "null", "0,10,79,20", "80,10,99,20"},
        {"LEFT_MARGIN 0\nRIGHT_MARGIN 100\n", "null", "0,10,-1,20", "0,10,99,20"},
    };
    for (const row& r : rows) {
        // BOUNDS is written with its corners reversed and must be sorted before the margins are
        // taken off, or left and right would change sides.
        auto& i = indicator<gindStringValue>("STRING_IND\nREGISTER S\nBOUNDS 99,20,0,10\n" + std::string(r.margins) +
                                             "ON_STYLE " + leftStyle + "END\n");
        EXPECT_EQ(r.left, text(i.leftRect)) << r.margins;
        EXPECT_EQ(r.value, text(i.textRect)) << r.margins;
        EXPECT_EQ(r.right, text(i.rightRect)) << r.margins;
    }
}

TEST_F(valueText, PrefixValueAndSuffixInTheirBoxes)
{
    textRegister().setValue(gstr("abc"), valueChange::fresh);
    // PREFIX keeps its percent sign, while the one in SUFFIX2 becomes the title. No title was
    // given to the register, so its name S stands there.
    const std::string texts2 = "PREFIX \"50 % \"\nSUFFIX2 \" (%)\"\nOFF_STYLE " + leftStyle + "END\n";
    auto& whole = indicator<gindStringValue>("STRING_IND\nREGISTER S\nBOUNDS 0,0,99,9\n" + texts2);
    EXPECT_EQ(strings{"\"50 % abc (S)\" 0,0,100,10 000850"}, texts(whole))
        << "without margins one text; PREFIX shows its percent sign, SUFFIX2 the title";

    auto& apart = indicator<gindStringValue>("STRING_IND\nREGISTER S\nBOUNDS 0,0,99,9\nLEFT_MARGIN 30\n"
                                             "RIGHT_MARGIN 20\n" +
                                             texts2);
    // The order is prefix, suffix, then value. Boxes 0 to 29, 80 to 99 and 30 to 79 are drawn with
    // their right edge one further: 30, 100 and 80. Only the prefix does not keep the left
    // alignment of the style, so that it ends against the value.
    EXPECT_EQ((strings{"\"50 % \" 0,0,30,10 000852", "\" (S)\" 80,0,100,10 000850", "\"abc\" 30,0,80,10 000850"}), texts(apart))
        << "the prefix right-aligned in the left margin, the suffix left-aligned in the right one";
}

TEST_F(valueText, MaskedAndErrorTextsReplaceTheValue)
{
    textRegister().setValue(gstr("abc"), valueChange::fresh);
    // The masked text is right-aligned and the error text left-aligned, so the flags show which of
    // the two styles was used.
    auto& with = indicator<gindStringValue>("STRING_IND\nREGISTER S\nBOUNDS 0,0,99,9\nLEFT_MARGIN 10\n"
                                            "PREFIX p\nON_STYLE " +
                                            leftStyle + "OFF_STYLE " + leftStyle + "MASKED_STATE\nTEXT2 \"% masqué\"\nSTYLE " +
                                            rightStyle +
                                            "END\n"
                                            "ERROR_STATE\nTEXT erreur\nSTYLE " +
                                            leftStyle + "END\nEND\n");
    auto& without = indicator<gindStringValue>("STRING_IND\nREGISTER S\nBOUNDS 0,0,99,9\nOFF_STYLE " + leftStyle + "END\n");
    with.refresh();
    // The value "abc" is still in the register; the error alone must keep it, and the prefix, from
    // being drawn.
    reg("S").setError(registerError::raised, registerNews::quiet);
    EXPECT_EQ(strings{"\"erreur\" 10,0,100,10 000850"}, texts(with)) << "in the value's box, not the margins";
    EXPECT_EQ(strings{"\"???\" 0,0,100,10 000850"}, texts(without))
        << "no error text: a mark in its style, never a blank that passes for an empty value";
    // The error is left raised on purpose: with both conditions present the test can tell which
    // one goes first.
    reg("S").setOperatorMask(maskState::masked, registerNews::quiet);
    // Right-aligned (852) by the masked state's own style, and still in the value's box, which
    // starts at 10 after the left margin.
    EXPECT_EQ(strings{"\"S masqu\xc3\xa9\" 10,0,100,10 000852"}, texts(with)) << "the mask before the error";
    EXPECT_TRUE(texts(without).empty()) << "no masked text: nothing at all";
}

TEST_F(valueText, TheStyleFollowsTheRegister)
{
    // Each style has its own alignment, so the last digit of the flags names the style: 0 for OFF,
    // 2 for ON and 1 for BLINK.
    auto& i = indicator<gindDigitalValue>("DIGITAL_IND\nREGISTER D\nBOUNDS 0,0,99,9\nOFF_STYLE " + leftStyle + "ON_STYLE " +
                                          rightStyle + "BLINK_STYLE " + centreStyle + "END\n");
    digital().setValue(0, valueChange::fresh);
    EXPECT_EQ(strings{"\"0\" 0,0,100,10 000850"}, texts(i));
    // 1 is the alarm value of D. The new alarm is not acknowledged, so the style now depends on
    // blinkPhase: the blink style in phase 1, the on style in phase 0.
    digital().setValue(1, valueChange::fresh);
    blinkPhase = 1;
    EXPECT_EQ(strings{"\"1\" 0,0,100,10 000851"}, texts(i)) << "an unacknowledged alarm blinks";
    blinkPhase = 0;
    EXPECT_EQ(strings{"\"1\" 0,0,100,10 000852"}, texts(i));
    reg("D").acknowledge();
    // The same phase that gave the blink style before the acknowledgement must now leave the on
    // style in place.
    blinkPhase = 1;
    EXPECT_EQ(strings{"\"1\" 0,0,100,10 000852"}, texts(i)) << "acknowledged: on";

    // The register still holds its acknowledged alarm, so the on style is asked for. The off style
    // must not stand in for it.
    auto& offOnly = indicator<gindDigitalValue>("DIGITAL_IND\nREGISTER D\nBOUNDS 0,0,99,9\nOFF_STYLE " + leftStyle + "END\n");
    EXPECT_TRUE(texts(offOnly).empty()) << "no style for the state: nothing";
}

TEST_F(valueText, TheExponentFormDrawsThreeParts)
{
    // MAXIMUM picks 12345 out of the three values. It is 1.2345 times ten to the 4, so two
    // decimals give "1,23E" with the exponent "+4".
    analog().setValues({12345, 0, 0}, {0, 0, 0}, valueChange::fresh);
    // The context measures 6 for each character: 30, 12 and 12 for the three parts, 54 together.
    // Left-aligned they start at 0, 30 and 42. Right-aligned they are counted back from 200: 188,
    // then 176. Centred, the row starts at (200 - 54) / 2 = 73, so the first part ends at 103 and
    // the second at 115.
    struct row {
        // A reference is enough here, as the style strings live at namespace level for the whole
        // run.
        const std::string& style;
        strings parts;
    } rows[] = {
        {leftStyle, {"\"1,23E\" 0,0,30,20 000870", "\"+4\" 30,-3,42,20 000870", "\" m\" 42,0,200,20 000870"}},
        {rightStyle, {"\"1,23E\" 0,0,176,20 000872", "\"+4\" 176,-3,188,20 000872", "\" m\" 188,0,200,20 000872"}},
        {centreStyle, {"\"1,23E\" 0,0,103,20 000872", "\"+4\" 103,-3,115,20 000870", "\" m\" 115,0,200,20 000870"}},
    };
    for (const row& r : rows) {
        // Both styles are the same, so the drawing does not depend on which state the value puts
        // the register in.
        auto& i = indicator<gindAnalogValue>("ANALOG_IND\nREGISTER A, MAXIMUM\nBOUNDS 0,0,199,19\nPRECISION 2\n"
                                             "SUFFIX2 \" m\"\nEXPONENT E\nSIZE -2, 3\nEND\nON_STYLE " +
                                             r.style + "OFF_STYLE " + r.style + "END\n");
        EXPECT_EQ(r.parts, texts(i)) << r.style;
        // The exponent is raised by 3 and starts at -3, above the BOUNDS given. If the area did
        // not reach up there, a redraw would miss the top of the exponent.
        EXPECT_EQ("0,-3,199,19", text(i.bounds)) << "the area takes the raise in";
        // The box of the value itself stays as written; only the area to redraw grows.
        EXPECT_EQ("0,0,199,19", text(i.textRect));
    }
}

TEST_F(valueText, RightAlignmentMeasuresANegativePowerAsPositive)
{
    // The value is 1.2345 times ten to the -4, so one decimal gives "1,2E" and "-4".
    analog().setValues({0.00012345, 0, 0}, {0, 0, 0}, valueChange::fresh);
    auto& right = indicator<gindAnalogValue>("ANALOG_IND\nREGISTER A, MAXIMUM\nBOUNDS 0,0,199,19\nPRECISION 1\n"
                                             "EXPONENT E\nEND\nOFF_STYLE " +
                                             rightStyle + "END\n");
    const strings measured = texts(right, true);
    // Measuring every power with a plus sign gives both signs the same width, so the number does
    // not shift when its power changes sign. The flags are those of the drawing, 872, plus 400 for
    // measuring only.
    EXPECT_EQ("\"+4\" 0,0,100,100 000C72", measured.at(0)) << "measured with a plus sign";
    // The exponent is the second part drawn. It is 12 wide and ends at the box's edge, so it
    // starts at 200 - 12 = 188.
    EXPECT_EQ("\"-4\" 188,0,200,20 000872", texts(right).at(1)) << "drawn with its minus sign";

    auto& left = indicator<gindAnalogValue>("ANALOG_IND\nREGISTER A, MAXIMUM\nBOUNDS 0,0,199,19\nPRECISION 1\n"
                                            "EXPONENT E\nEND\nOFF_STYLE " +
                                            leftStyle + "END\n");
    // From the left, the end of the first part fixes where the exponent starts, and no suffix
    // follows whose place would need the exponent's width.
    EXPECT_EQ(strings{"\"1,2E\" 0,0,100,100 000C70"}, texts(left, true)) << "left: only the first part is measured";
}

TEST_F(valueText, DigitalValuesAsNamesOrDigits)
{
    auto& names = indicator<gindDigitalValue>("DIGITAL_IND\nREGISTER D\nBOUNDS 0,0,99,9\nOFF_STYLE " + leftStyle + "END\n");
    // With names switched off, base 16 and width 4 apply: 2 becomes 0002 and 255 becomes 00FF. The
    // width fills up with zeros on the left.
    auto& digits = indicator<gindDigitalValue>("DIGITAL_IND\nREGISTER D\nBOUNDS 0,0,99,9\nUSE_VALUE_NAMES NO\n"
                                               "BASE 16\nWIDTH 4\nOFF_STYLE " +
                                               leftStyle + "END\n");
    digital().setValue(2, valueChange::fresh);
    EXPECT_EQ(strings{"\"deux\" 0,0,100,10 000850"}, texts(names));
    EXPECT_EQ(strings{"\"0002\" 0,0,100,10 000850"}, texts(digits));
    digital().setValue(255, valueChange::fresh);
    // This indicator gives no BASE, so the digits it falls back to are decimal.
    EXPECT_EQ(strings{"\"255\" 0,0,100,10 000850"}, texts(names)) << "a value without a name: its digits";
    EXPECT_EQ(strings{"\"00FF\" 0,0,100,10 000850"}, texts(digits));
}

TEST_F(valueText, AnalogValues)
{
    // Without MINIMUM or MAXIMUM the last element is shown, and the factor goes before the offset:
    // 3 * 2 - 1 = 5. A status of 1 puts ">" before the number and -1 puts "<", both after the
    // prefix. Of equal values the first counts, with its own status: in 4, 1, 1 the first 1 has
    // status 1 and gives ">1", where the second would give "<1".
    struct row {
        const char* what;
        const char* lines;
        std::vector<double> values;
        std::vector<int8_t> statuses;
        const char* shown;
    } rows[] = {
        {"scaled", "FACTOR 2\nOFFSET -1\n", {1, 2, 3}, {0, 0, 0}, "5"},
        {"with a plus sign", "PRECISION 2\nPLUS_SIGN YES\n", {0, 0, 0.5}, {0, 0, 0}, "+0,50"},
        {"without", "PRECISION 2\nPLUS_SIGN NO\n", {0, 0, 0.5}, {0, 0, 0}, "0,50"},
        {"over range", "PREFIX x\n", {0, 0, 7}, {0, 0, 1}, "x>7"},
        {"under range", "", {0, 0, 7}, {0, 0, -1}, "<7"},
        {"the first smallest", "", {4, 1, 1}, {0, 1, -1}, ">1"},
        {"the first largest", "", {9, 1, 9}, {1, 0, 0}, ">9"},
    };
    for (const row& r : rows) {
        // The row's description also steers the test: "first" asks for a choosing REGISTER line,
        // and "smallest" makes it MINIMUM instead of MAXIMUM. Rewording a row can therefore change
        // what it tests.
        const bool chooses = std::string(r.what).find("first") != std::string::npos;
        const std::string registerLine =
            std::string("REGISTER A") +
            (chooses ? (std::string(r.what).find("smallest") != std::string::npos ? ", MINIMUM\n" : ", MAXIMUM\n") : "\n");
        auto& i = indicator<gindAnalogValue>("ANALOG_IND\n" + registerLine + "BOUNDS 0,0,99,9\n" + r.lines + "OFF_STYLE " +
                                             leftStyle + "END\n");
        // The values are set after the indicator was made, so the drawing has to take them from
        // the register at that moment.
        analog().setValues(r.values, r.statuses, valueChange::fresh);
        EXPECT_EQ(strings{"\"" + std::string(r.shown) + "\" 0,0,100,10 000850"}, texts(i)) << r.what;
    }

    // From here on the register's own settings count: its 3 decimals win over PRECISION 1, and its
    // units follow the indicator's suffix. The 9 is the last value of the last row above, which is
    // still in the register.
    reg("A").keepSettings = gyesNo::yes;
    analog().decimals = 3;
    analog().units = " bar";
    auto& user = indicator<gindAnalogValue>("ANALOG_IND\nREGISTER A\nBOUNDS 0,0,99,9\nPRECISION 1\nSUFFIX2 !\n"
                                            "OFF_STYLE " +
                                            leftStyle + "END\n");
    EXPECT_EQ(strings{"\"9,000! bar\" 0,0,100,10 000850"}, texts(user)) << "the register's decimals and units";
    // The value is still there and the indicator has a style for it, so the mask alone must be
    // what stops the drawing.
    reg("A").setOperatorMask(maskState::masked, registerNews::quiet);
    EXPECT_TRUE(texts(user).empty()) << "masked without a masked text: nothing, not the value";
}

TEST_F(valueText, StringValuesKeepTheLastShownText)
{
    auto& i = indicator<gindStringValue>("STRING_IND\nREGISTER S\nBOUNDS 0,0,99,9\nOFF_STYLE " + leftStyle + "END\n");
    textRegister().setValue(gstr("un"), valueChange::fresh);
    EXPECT_EQ(strings{"\"un\" 0,0,100,10 000850"}, texts(i));
    // A null text is not a value to show. The indicator has to remember "un" itself, since the
    // register no longer holds it.
    textRegister().setValue(gstr(), valueChange::fresh);
    EXPECT_EQ(strings{"\"un\" 0,0,100,10 000850"}, texts(i)) << "no text: the one before";
    textRegister().setValue(gstr("deux"), valueChange::fresh);
    EXPECT_EQ(strings{"\"deux\" 0,0,100,10 000850"}, texts(i));
    // A program's text of a megabyte: the box draws what a person reads of it.
    textRegister().setValue(gstr(std::string(1u << 20, 'z').c_str()), valueChange::fresh);
    // The box shows the first 4096 characters and then says how much was cut: 1048576 - 4096 =
    // 1044480 bytes.
    EXPECT_EQ(strings{"\"" + std::string(4096, 'z') + " \x85 [texte coup\xE9, 1044480 octets]\" 0,0,100,10 000850"}, texts(i));
}

TEST_F(valueText, RecordFieldsByPeerVersion)
{
    auto& i = indicator<gindDigitalValue>("DIGITAL_IND\nREGISTER D\nBOUNDS 0,0,99,9\nPREFIX2 \"% %%\"\nLEFT_MARGIN 10\n"
                                          "BASE 8\nWIDTH 3\nUSE_VALUE_NAMES NO\nOFF_STYLE " +
                                          leftStyle + "END\n");
    // Writes the same indicator for a given peer version and returns the record's size, so that
    // two neighbouring versions show what a field adds.
    auto sizeAt = [&](int32_t version) {
        gmemoryStream out;
        out.version = version;
        i.transmitState(out);
        out.flush();
        return out.size();
    };
    // The two margins are four bytes each and are sent from version 512 on. An older peer would
    // take them for the fields that follow.
    EXPECT_EQ(sizeAt(512), sizeAt(511) + 8) << "the margins";
    EXPECT_EQ(sizeAt(600), sizeAt(599) + 1) << "USE_VALUE_NAMES";

    gremoteStation remote;
    gscreen* s = stationTables(remote).screens.defineElement(gstr("Recu"), stationTables(remote).forwardReferences);
    s->setStation(&remote);
    // One version before each change of the fields and one after them all: finished texts at 510,
    // patterns without margins at 511, everything at 600.
    for (int32_t version : {510, 511, 600}) {
        gmemoryStream out;
        out.version = version;
        i.transmitState(out);
        out.flush();
        ASSERT_EQ(gindDigitalValue::recordTag, out.bytes()[0]);
        auto copy = std::make_unique<gindDigitalValue>(*s);
        gmemoryStream in;
        in.version = version;
        // The first byte, the tag checked above, is skipped because receiveState expects the
        // stream to stand after it.
        in.setBytes(out.bytes() + 1, out.size() - 1);
        copy->receiveState(in);
        // A 510 peer is sent "D %", the finished text. The copy keeps it as a pattern with its
        // percent sign doubled, "D %%", so that it is shown unchanged and the sign is not replaced
        // by a title.
        EXPECT_STREQ(version == 510 ? "D %%" : "% %%", copy->prefix.c_str())
            << version << ": an old peer's text is shown as it came";
        // A field the peer's version does not carry keeps its default: no margin here, and value
        // names in use below.
        EXPECT_EQ(version >= 512 ? 10 : 0, copy->leftMargin) << version;
        EXPECT_EQ(8, copy->base);
        EXPECT_EQ(version >= 600 ? gyesNo::no : gyesNo::yes, copy->useValueNames) << version;
    }

    gmemoryStream bad;
    i.transmitState(bad);
    bad.flush();
    std::vector<uint8_t> wrongBase(bad.bytes() + 1, bad.bytes() + bad.size());
    // The record ends with nine bytes: four of base, four of width and one for the value names.
    // The base is written high byte first, so its low byte, 8 here, is the fourth of them.
    wrongBase[wrongBase.size() - 9 + 3] = 7; // BASE 7
    auto copy = std::make_unique<gindDigitalValue>(*s);
    gmemoryStream in;
    in.setBytes(wrongBase.data(), wrongBase.size());
    EXPECT_THROW(copy->receiveState(in), fsocketError);
    // The indicator copies refer to this screen and the screen to the remote station, so the
    // screen goes first, while the station still exists.
    stationTables(remote).screens.deleteAllEntries();
}

TEST_F(valueText, WidthsAndDecimalsFromAPeerDrawBoundedTexts)
{
    auto& digits = indicator<gindDigitalValue>("DIGITAL_IND\nREGISTER D\nBOUNDS 0,0,99,9\nUSE_VALUE_NAMES NO\nOFF_STYLE " +
                                               leftStyle + "END\n");
    auto& number = indicator<gindAnalogValue>("ANALOG_IND\nREGISTER A, MAXIMUM\nBOUNDS 0,0,99,9\nEXPONENT E\nEND\n"
                                              "OFF_STYLE " +
                                              leftStyle + "END\n");
    // The fields are set directly, past the checks of the keywords, to make records with the
    // largest numbers a peer can send.
    digits.width = INT32_MAX;
    number.decimals = INT32_MAX;
    number.exponent->width = INT32_MAX;

    gremoteStation remote;
    gscreen* s = stationTables(remote).screens.defineElement(gstr("Recu"), stationTables(remote).forwardReferences);
    s->setStation(&remote);
    // Both indicators go through the same steps by way of their base class; only the making of the
    // copy depends on the class.
    for (gindValueText* sent : std::initializer_list<gindValueText*>{&digits, &number}) {
        gmemoryStream out;
        sent->transmitState(out);
        out.flush();
        // The tag is cut off below and not used to choose the class, so the copy's class is picked
        // here to match the sender.
        std::unique_ptr<gindValueText> copy;
        if (sent == &digits)
            copy = std::make_unique<gindDigitalValue>(*s);
        else
            copy = std::make_unique<gindAnalogValue>(*s);
        gmemoryStream in;
        in.setBytes(out.bytes() + 1, out.size() - 1);
        copy->receiveState(in);
        // The mirrors take their values as the link would bring them.
        if (gregister* d = remote.findRegister(gstr("D")))
            d->getDigitalSupplement()->setValue(7, valueChange::fresh);
        // The copy reads the remote station's registers and not the local ones. Each lookup is
        // checked, since a record brings along only the register it names.
        if (gregister* a = remote.findRegister(gstr("A")))
            a->getAnalogSupplement()->setValues({1.5}, {0}, valueChange::fresh);
        const strings drawn = texts(*copy);
        // Without this check a copy that draws nothing would pass, because the loop below would
        // have no text to look at.
        ASSERT_FALSE(drawn.empty());
        // A width of 2147483647 taken at its word would ask for a text of that many characters;
        // what is drawn has to stay below 1000.
        for (const std::string& t : drawn)
            EXPECT_GT(1000u, t.size()) << t.substr(0, 40);
    }
    stationTables(remote).screens.deleteAllEntries();
}
