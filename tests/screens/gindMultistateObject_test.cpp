// MULTISTATE_IND: a digital register drawn by the drawing of its value, of its mask, of its
// error and of the blink phase of its alarm.
#include <gtest/gtest.h>

#include "base/fsocketError.h"
#include "network/gremoteStation.h"
#include "registers/gregisterDigitalSupplement.h"
#include "screenFixture.h"
#include "screens/gblinkThread.h"
#include "screens/gdrawContext.h"
#include "screens/gindMultistateObject.h"
#include "support/recordingContext.h"
#include "support/stationTablesDoor.h"

namespace {
using strings = std::vector<std::string>;

// The keyword may carry its value, as in "STATE 3". The block includes its own END, so calls can
// be joined one after the other.
std::string textState(const char* keyword, const char* text)
{
    return std::string(keyword) + "\nTEXT \"" + text + "\"\nSTYLE COURIER, NORMAL, 10, LEFT, 00-00-00\nEND\n";
}

class multistate : public screenTest {
protected:
    // blinkPhase outlives a test. Resetting it in the destructor also covers a test that ends
    // early while the phase is 1, which would otherwise change what later tests draw.
    ~multistate() override { blinkPhase = 0; }

    // The default lines make 9 the only alarm value. The supplement is returned because the tests
    // set values through it; the register itself is reached through its owner.
    gregisterDigitalSupplement& digitalRegister(const char* name, const char* lines = "LEVEL ALARM\nALARM_VALUES 9\nEND\n")
    {
        auto* reg = dynamic_cast<gregister*>(digitalRegisterType.createObject(gstr(name)));
        EXPECT_EQ(setter::complete, feed(*reg, lines));
        return *reg->getDigitalSupplement();
    }
    // A TEXT multistate of register D with the given states, on a new screen.
    gindMultistateObject& indicator(const std::string& states)
    {
        // Register D must exist by now, since the screen's lines name it. The states must not
        // close the indicator: both ENDs are added here.
        gscreen& s =
            screen("Vue", "BOUNDS 0,0,200,100\nMULTISTATE_IND TEXT\nBOUNDS 10,10,60,20\nREGISTER D\n" + states + "END\nEND\n");
        return dynamic_cast<gindMultistateObject&>(*s.indicators.at(0));
    }
};
}

TEST_F(multistate, Keywords)
{
    const std::string head = "MULTISTATE_IND TEXT\nBOUNDS 0,0,9,9\n";
    struct row {
        const char* what;
        std::string lines;
        int answer;
    } rows[] = {
        {"complete", head + "REGISTER D\n" + textState("STATE 3", "x") + "END\n", setter::accepted},
        {"a value given twice", head + textState("STATE 3", "x") + "STATE 3\n", setter::givenTwice},
        {"a negative value", head + "STATE -1\n", setter::badValue},
        {"a register of another kind", head + "REGISTER B\n", setter::badValue},
        {"a register given twice", head + "REGISTER D\nREGISTER D\n", setter::givenTwice},
        {"the masked state twice", head + textState("MASKED_STATE", "m") + "MASKED_STATE\n", setter::givenTwice},
        {"the error state with a value", head + "ERROR_STATE 1\n", setter::badValue},
        {"no value drawing", head + "REGISTER D\n" + textState("BLINK_STATE", "b") + "END\n", setter::incomplete},
        {"no register", head + textState("STATE 1", "x") + "END\n", setter::incomplete},
        {"no shape word", "MULTISTATE_IND\n", setter::badValue},
    };
    for (const row& r : rows) {
        digitalRegister("D");
        alarmRegister("B");
        EXPECT_EQ(r.answer, define("S", "BOUNDS 0,0,99,99\n" + r.lines)) << r.what;
        // Empties the tables after each row so that the next one can create D, B and the screen S
        // again under the same names.
        emptyStationTables();
    }
}

TEST_F(multistate, TheAreaIsTheUnionOfTheStates)
{
    digitalRegister("D");
    gscreen& s = screen("Vue", "BOUNDS 0,0,200,100\nMULTISTATE_IND RECTANGLE\nBOUNDS 30,40,10,20\nREGISTER D\n"
                               "STATE 1\nLINE_STYLE SOLID, 1, 00-00-00\nFILL_STYLE EMPTY\nEND\n"
                               "ERROR_STATE\nLINE_STYLE SOLID, 5, 00-00-00\nFILL_STYLE EMPTY\nEND\nEND\nEND\n");
    // The corners are given in reverse, 30,40,10,20, and are put in order first. The error state's
    // line of width 5 then reaches three pixels outwards: 10-3, 20-3, 30+3, 40+3. The area must
    // cover the widest state, or changing to a narrower one would leave traces on the screen.
    EXPECT_EQ("7,17,33,43", text(s.indicators.at(0)->bounds)) << "the error state's wide line reaches furthest";
}

TEST_F(multistate, DrawingFollowsMaskErrorValueAndBlink)
{
    // The steps below share one register and build on each other, so their order matters. The
    // alarm is latching: leaving value 9 does not end it until it is acknowledged.
    gregisterDigitalSupplement& d = digitalRegister("D", "LEVEL LATCHING ALARM\nALARM_VALUES 9\nEND\n");
    gindMultistateObject& i =
        indicator(textState("STATE 1", "un") + textState("STATE 9", "neuf") + textState("MASKED_STATE", "masque") +
                  textState("ERROR_STATE", "erreur") + textState("BLINK_STATE", ""));
    gregister& reg = d.owner;
    EXPECT_EQ(strings{"erreur"}, drawn(i)) << "no value yet";
    d.setValue(1, valueChange::fresh);
    EXPECT_EQ(strings{"un"}, drawn(i));
    d.setValue(2, valueChange::fresh);
    EXPECT_TRUE(drawn(i).empty()) << "a value without a drawing";
    d.setValue(9, valueChange::fresh);
    blinkPhase = 0;
    EXPECT_EQ(strings{"neuf"}, drawn(i));
    blinkPhase = 1;
    EXPECT_EQ(strings{"neuf"}, drawn(i)) << "the empty blink text shows the value's";
    // Leaves the alarm value without an acknowledgement. The two phases now differ: phase 0 keeps
    // showing the drawing of 9, which raised the alarm, and phase 1 that of the current value, 1.
    d.setValue(1, valueChange::fresh);
    blinkPhase = 0;
    EXPECT_EQ(strings{"neuf"}, drawn(i)) << "latched until acknowledged: the alarm value's drawing";
    blinkPhase = 1;
    EXPECT_EQ(strings{"un"}, drawn(i)) << "and the blink drawing over the current value's";
    // The phase is still 1 here, so after the acknowledgement the current value's drawing shows in
    // the phase that used to belong to the blink.
    reg.acknowledge();
    EXPECT_EQ(strings{"un"}, drawn(i));
    reg.setError(registerError::raised, registerNews::quiet);
    EXPECT_EQ(strings{"erreur"}, drawn(i));
    // The error raised above is still in force, so this step shows which of the two wins.
    reg.setOperatorMask(maskState::masked, registerNews::quiet);
    EXPECT_EQ(strings{"masque"}, drawn(i)) << "the mask comes before the error";
}

TEST_F(multistate, WithoutTheOptionalDrawings)
{
    gregisterDigitalSupplement& d = digitalRegister("D");
    gindMultistateObject& i = indicator(textState("STATE 9", "neuf") + textState("STATE 1", "un"));
    d.setValue(9, valueChange::fresh);
    blinkPhase = 0;
    EXPECT_EQ(strings{"neuf"}, drawn(i));
    blinkPhase = 1;
    EXPECT_TRUE(drawn(i).empty()) << "an alarm without BLINK_STATE alternates with nothing";
    d.owner.setOperatorMask(maskState::masked, registerNews::quiet);
    // Back to the phase in which value 9 was drawn before, so that the empty drawing is due to the
    // mask and not to the blinking.
    blinkPhase = 0;
    EXPECT_TRUE(drawn(i).empty()) << "a masked register without MASKED_STATE draws nothing";
}

TEST_F(multistate, TheTitleIsPutInTheTexts)
{
    gregisterDigitalSupplement& d = digitalRegister("D", "TITLE Pompe\nEND\n");
    // TEXT and TEXT2 differ in the percent sign: TEXT leaves it as it is, TEXT2 replaces it with
    // the register's title. Value 0 has a drawing like any other; it does not mean "no value".
    gindMultistateObject& i =
        indicator(textState("STATE 1", "% !") + "STATE 0\nTEXT2 \"% ?\"\nSTYLE COURIER, NORMAL, 10, LEFT, 00-00-00\nEND\n");
    i.refresh();
    d.setValue(0, valueChange::fresh);
    EXPECT_EQ(strings{"Pompe ?"}, drawn(i)) << "TEXT2 puts the title in";
    d.setValue(1, valueChange::fresh);
    EXPECT_EQ(strings{"% !"}, drawn(i)) << "TEXT shows a percent sign as written";
}

TEST_F(multistate, RecordsRoundTripAndRepeatedValuesAreRefused)
{
    digitalRegister("D");
    gindMultistateObject& i = indicator(textState("STATE 2", "deux") + textState("STATE 1", "un") +
                                        textState("ERROR_STATE", "erreur") + "USER_LEVEL OPERATOR\n");
    gmemoryStream out;
    i.transmitState(out);
    out.flush();
    const std::vector<uint8_t> record(out.bytes(), out.bytes() + out.size());
    ASSERT_EQ(8, record.at(0));
    ASSERT_EQ(4, record.at(1)) << "the TEXT shape's type";

    gremoteStation remote;
    gscreen* s = stationTables(remote).screens.defineElement(gstr("Recu"), stationTables(remote).forwardReferences);
    s->setStation(&remote);
    // The shape must exist before the record is read, because the constructor takes it. That is
    // why the caller reads the tag and the type byte, and receiveState starts at the third byte.
    auto copy = std::make_unique<gindMultistateObject>(*s, createShapeForType(record.at(1)));
    gmemoryStream in;
    in.setBytes(record.data() + 2, record.size() - 2);
    copy->receiveState(in);
    EXPECT_EQ(2u, copy->states.size());
    EXPECT_NE(nullptr, copy->error);
    EXPECT_EQ(nullptr, copy->masked);
    // The viewing station had no register D; receiving the record created it and gave it the
    // digital class.
    gregister* mirror = remote.findRegister(gstr("D"));
    ASSERT_NE(nullptr, mirror);
    EXPECT_EQ(&digitalRegisterType, mirror->getClass());
    gmemoryStream again;
    copy->transmitState(again);
    again.flush();
    // Byte for byte, so a drawing lost, added or put in another order on the way would show here.
    EXPECT_EQ(record, std::vector<uint8_t>(again.bytes(), again.bytes() + again.size()));

    // The record with a second drawing for value 1 before its end.
    std::vector<uint8_t> twice(record.begin() + 2, record.end() - 1);
    const std::vector<uint8_t> entries = [&] {
        // One entry of the list: a byte of 1 to announce it, the value as 32 bits, the drawing,
        // then the 0 that ends the list.
        gmemoryStream one;
        one.writeByte(1);
        one.writeUInt32(1);
        i.states.at(1)->writeTo(one);
        one.writeByte(0);
        one.flush();
        return std::vector<uint8_t>(one.bytes(), one.bytes() + one.size());
    }();
    twice.insert(twice.end(), entries.begin(), entries.end());
    auto repeated = std::make_unique<gindMultistateObject>(*s, createShapeForType(4));
    gmemoryStream badIn;
    badIn.setBytes(twice.data(), twice.size());
    EXPECT_THROW(repeated->receiveState(badIn), fsocketError);

    gregister* other = stationTables(remote).registers.crossReferenceElement(gstr("B"), stationTables(remote).forwardReferences);
    // B has to be known as a bistate register before the changed record is read, so that its name
    // leads to a register of the wrong class.
    other->setClass(&bistateRegisterType);
    std::vector<uint8_t> wrongKind(record.begin() + 2, record.end());
    // The register name "D" is the only "D" after the bounds and level: make it "B".
    for (size_t k = 0; k + 5 < wrongKind.size(); ++k)
        if (wrongKind[k] == 0x55 && wrongKind[k + 1] == 0x54 && wrongKind[k + 2] == 0 && wrongKind[k + 3] == 1 &&
            wrongKind[k + 4] == 'D') {
            // One letter replaces one letter, so the fields after it keep their places. Were the
            // pattern not found, the record would stay as it was and the EXPECT_THROW below would
            // fail.
            wrongKind[k + 4] = 'B';
            break;
        }
    auto wrong = std::make_unique<gindMultistateObject>(*s, createShapeForType(4));
    gmemoryStream wrongIn;
    wrongIn.setBytes(wrongKind.data(), wrongKind.size());
    EXPECT_THROW(wrong->receiveState(wrongIn), fsocketError) << "a register that is not digital";
    stationTables(remote).screens.deleteAllEntries();
}
