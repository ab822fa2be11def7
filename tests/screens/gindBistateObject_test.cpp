// BISTATE_IND: a register drawn by the drawing of its mask, its error, its on state (with the
// blink drawing of an unacknowledged alarm) or its off state; its keywords, area, capabilities,
// refresh and record.
#include <gtest/gtest.h>

#include "base/fsocketError.h"
#include "network/gremoteStation.h"
#include "registers/gregisterBistateSupplement.h"
#include "screenFixture.h"
#include "screens/gblinkThread.h"
#include "screens/gdrawContext.h"
#include "screens/gindBistateObject.h"
#include "screens/gindicatorKinds.h"
#include "screens/gshapeBounded.h"
#include "support/recordingContext.h"
#include "support/stationTablesDoor.h"

namespace {
using strings = std::vector<std::string>;

// One complete state block for a TEXT indicator. The states differ only in their text, so the text
// drawn tells which state was chosen.
std::string textState(const char* keyword, const char* text)
{
    return std::string(keyword) + "\nTEXT \"" + text + "\"\nSTYLE COURIER, NORMAL, 10, LEFT, 00-00-00\nEND\n";
}

// One complete state block for an ellipse or rectangle. The width can vary because it decides how
// far a state reaches beyond the bounds.
std::string lineState(const char* keyword, int width)
{
    return std::string(keyword) + "\nLINE_STYLE SOLID, " + std::to_string(width) + ", 00-00-00\nFILL_STYLE EMPTY\nEND\n";
}

// Copies what the stream holds at the time of the call, so written data must be flushed first.
std::vector<uint8_t> bytesOf(const gmemoryStream& s) { return std::vector<uint8_t>(s.bytes(), s.bytes() + s.size()); }

class bistate : public screenTest {
protected:
    // blinkPhase is a global shared by all tests; without the reset, a test that ends in phase 1
    // would change what the next one draws.
    ~bistate() override { blinkPhase = 0; }

    // The lines must run up to the register's END, because anything short of a complete definition
    // fails here.
    gregister& registerOf(gdatabaseTableType& type, const char* name, const std::string& lines)
    {
        auto* reg = dynamic_cast<gregister*>(type.createObject(gstr(name)));
        EXPECT_EQ(setter::complete, feed(*reg, lines)) << name;
        return *reg;
    }
    // A TEXT bistate of register B with the given states, on a new screen.
    gindBistateObject& indicator(const std::string& states, const char* screenName = "Vue")
    {
        // The screen owns the indicator, so the returned reference is good only until the
        // station's tables are emptied. Several screens with different names can show the same
        // register B.
        gscreen& s =
            screen(screenName, "BOUNDS 0,0,200,100\nBISTATE_IND TEXT\nBOUNDS 10,10,60,20\nREGISTER B\n" + states + "END\nEND\n");
        return dynamic_cast<gindBistateObject&>(*s.indicators.at(0));
    }
};
}

TEST_F(bistate, Keywords)
{
    // A good row ends with the indicator's END and leaves the screen block open, so the answer
    // wanted is accepted, not complete.
    const std::string head = "BISTATE_IND ELLIPSE\nBOUNDS 0,0,9,9\n";
    struct row {
        const char* what;
        std::string lines;
        int answer;
    } rows[] = {
        {"complete", head + "REGISTER B\n" + lineState("ON_STATE", 1) + "END\n", setter::accepted},
        {"a register of any class", head + "REGISTER A\n" + lineState("OFF_STATE", 1) + "END\n", setter::accepted},
        {"no shape word", "BISTATE_IND\n", setter::badValue},
        {"a word that is no shape", "BISTATE_IND DIAL\n", setter::badValue},
        {"two shape words", "BISTATE_IND ELLIPSE TEXT\n", setter::badValue},
        {"an empty register name", head + "REGISTER \"\"\n", setter::badValue},
        {"a register given twice", head + "REGISTER B\nREGISTER B\n", setter::givenTwice},
        {"a state given twice", head + lineState("ON_STATE", 1) + "ON_STATE\n", setter::givenTwice},
        {"a state with a value", head + "OFF_STATE 1\n", setter::badValue},
        {"the shape's keyword twice", head + "BOUNDS 0,0,9,9\n", setter::givenTwice},
        {"no register", head + lineState("ON_STATE", 1) + "END\n", setter::incomplete},
        {"no state", head + "REGISTER B\nEND\n", setter::incomplete},
        {"a state without its fill", head + "REGISTER B\nON_STATE\nLINE_STYLE SOLID, 1, 00-00-00\nEND\n", setter::incomplete},
        {"a line without its style", "BISTATE_IND LINE\nPOINTS 0,0,9,9\nREGISTER B\nON_STATE\nEND\nEND\n", setter::incomplete},
    };
    for (const row& r : rows) {
        // A and B are made again for each row, since the tables are emptied at the end of it.
        alarmRegister("B");
        registerOf(analogRegisterType, "A", "END\n");
        EXPECT_EQ(r.answer, define("S", "BOUNDS 0,0,99,99\n" + r.lines)) << r.what;
        emptyStationTables();
    }
}

TEST_F(bistate, EveryShapeIsTaken)
{
    alarmRegister("B");
    const std::string states = "REGISTER B\nON_STATE\nLINE_STYLE SOLID, 1, 00-00-00\nEND\nEND\n";
    // Shapes divide the work differently: LINE takes its style once, ahead of the states, SPLINE
    // takes one in each state, and BITMAP has a position and an image per state.
    struct row {
        const char* word;
        std::string lines;
    } rows[] = {
        {"ELLIPSE", "BOUNDS 0,0,9,9\nREGISTER B\n" + lineState("ON_STATE", 1) + "END\n"},
        {"RECTANGLE", "BOUNDS 0,0,9,9\nREGISTER B\n" + lineState("ON_STATE", 1) + "END\n"},
        {"LINE", "POINTS 0,0,9,9\nLINE_STYLE SOLID, 1, 00-00-00\nREGISTER B\nON_STATE\nEND\nEND\n"},
        {"SPLINE", "POINTS 0,0,5,0,9,9,9,5\n" + states},
        {"TEXT", "BOUNDS 0,0,9,9\nREGISTER B\n" + textState("ON_STATE", "x") + "END\n"},
        {"BITMAP", "POSITION 0,0\nREGISTER B\nON_STATE\nIMAGE Pompe\nEND\nEND\n"},
    };
    // Each screen is named after its shape word, so the definitions can stand side by side without
    // emptying the tables.
    for (const row& r : rows)
        EXPECT_EQ(setter::accepted, define(r.word, "BOUNDS 0,0,99,99\nBISTATE_IND " + std::string(r.word) + "\n" + r.lines))
            << r.word;
    registerOf(digitalRegisterType, "D", "END\n");
    // The three ENDs close the state, the indicator and the screen, which is why this one answers
    // complete.
    EXPECT_EQ(setter::complete, define("Multi", "BOUNDS 0,0,99,99\nMULTISTATE_IND LINE\nPOINTS 0,0,9,9\n"
                                                "LINE_STYLE SOLID, 1, 00-00-00\nREGISTER D\nSTATE 1\nEND\nEND\nEND\n"))
        << "the line draws MULTISTATE_IND too";
}

TEST_F(bistate, DrawsMaskThenErrorThenActiveThenOff)
{
    gregister& reg = alarmRegister("B");
    // All five states are given, so whichever one is drawn was chosen by the register's condition
    // and not for lack of another.
    gindBistateObject& i =
        indicator(textState("MASKED_STATE", "masque") + textState("ERROR_STATE", "erreur") + textState("OFF_STATE", "arret") +
                  textState("ON_STATE", "marche") + textState("BLINK_STATE", "clignote"));
    gregisterBistateSupplement& b = *reg.getBistateSupplement();
    // A register that has never received a value is drawn as in error, not as off.
    EXPECT_EQ(strings{"erreur"}, drawn(i)) << "no value yet";
    b.setState(0, 1, 0);
    EXPECT_EQ(strings{"arret"}, drawn(i));
    // Going active on an alarm register leaves it unacknowledged, which is what lets the blink
    // phase choose between the on and the blink drawing.
    b.setState(1, 1, 0);
    blinkPhase = 0;
    EXPECT_EQ(strings{"marche"}, drawn(i)) << "pending, blink phase 0";
    blinkPhase = 1;
    EXPECT_EQ(strings{"clignote"}, drawn(i)) << "pending, blink phase 1";
    reg.acknowledge();
    // blinkPhase is still 1 here, so it is the acknowledgement alone that brings back the steady
    // drawing.
    EXPECT_EQ(strings{"marche"}, drawn(i)) << "acknowledged: the on drawing in both phases";
    reg.setError(registerError::raised, registerNews::quiet);
    EXPECT_EQ(strings{"erreur"}, drawn(i));
    // The error is still raised at this point, so both conditions hold and the order of the choice
    // shows.
    reg.setOperatorMask(maskState::masked, registerNews::quiet);
    EXPECT_EQ(strings{"masque"}, drawn(i)) << "the mask comes before the error";
}

TEST_F(bistate, DrawsNothingWhenTheChosenStateIsAbsent)
{
    gregister& reg = alarmRegister("B");
    // Two indicators watch the same register with one state each, so every change of the register
    // is seen by one that has the drawing and one that lacks it. A missing drawing is never
    // replaced by another.
    gindBistateObject& offOnly = indicator(textState("OFF_STATE", "arret"), "Un");
    gindBistateObject& onOnly = indicator(textState("ON_STATE", "marche"), "Deux");
    gregisterBistateSupplement& b = *reg.getBistateSupplement();
    b.setState(0, 1, 0);
    EXPECT_EQ(strings{"arret"}, drawn(offOnly));
    EXPECT_TRUE(drawn(onOnly).empty()) << "inactive with only ON_STATE";
    b.setState(1, 1, 0);
    // In phase 1 a pending alarm asks for the blink drawing, which neither indicator has; the one
    // with ON_STATE therefore goes dark for that half of the blink.
    blinkPhase = 1;
    EXPECT_TRUE(drawn(offOnly).empty()) << "active, pending, without BLINK_STATE";
    EXPECT_TRUE(drawn(onOnly).empty()) << "blink phase 1 without BLINK_STATE draws nothing";
    blinkPhase = 0;
    EXPECT_EQ(strings{"marche"}, drawn(onOnly));
    reg.setOperatorMask(maskState::masked, registerNews::quiet);
    EXPECT_TRUE(drawn(offOnly).empty()) << "masked without MASKED_STATE, even with an OFF_STATE";
}

TEST_F(bistate, TheBoundsCoverEveryStateAndADrawIsTheShapesCalls)
{
    gregister& reg = alarmRegister("B");
    gscreen& s =
        screen("Vue", "BOUNDS 0,0,200,100\nBISTATE_IND RECTANGLE\nBOUNDS 30,40,10,20\nREGISTER B\n" + lineState("OFF_STATE", 1) +
                          lineState("MASKED_STATE", 9) + lineState("BLINK_STATE", 5) + "END\nEND\n");
    auto& i = dynamic_cast<gindBistateObject&>(*s.indicators.at(0));
    // The corners 30,40,10,20 normalise to 10,20,30,40, and the line of width 9 adds 5 on each
    // side. Redrawing relies on one area that covers whichever state is shown, so the widest line
    // decides.
    EXPECT_EQ("5,15,35,45", text(i.bounds)) << "the masked state's wide line, never drawn beside the others";

    // The inactive state selects the off drawing, with its line of width 1.
    reg.getBistateSupplement()->setState(0, 1, 0);
    recordingContext dc;
    {
        gdrawContext context(dc);
        i.draw(context);
    }
    // Leaves out the pen and brush calls and keeps only figures and texts, so that a second state
    // drawn by mistake would show up.
    strings shapes;
    for (const std::string& c : dc.calls)
        if (c.rfind("rectangle", 0) == 0 || c.rfind("ellipse", 0) == 0 || c.rfind("drawText", 0) == 0)
            shapes.push_back(c);
    // The figure follows the normalised corners, with the right and bottom edges one higher
    // because the device excludes them.
    EXPECT_EQ(strings{"rectangle 10,20,31,41"}, shapes) << "one figure, the off state's";
}

TEST_F(bistate, CapabilitiesFollowTheRegister)
{
    struct row {
        const char* what;
        gdatabaseTableType* type;
        const char* lines;
        int32_t bits;
    } rows[] = {
        {"maskable bistate", &bistateRegisterType, "END\n", capability::mask},
        {"not maskable", &bistateRegisterType, "MASK NO\nEND\n", 0},
        {"its delay may be set", &bistateRegisterType, "MASK NO\nSET_DELAY YES\nEND\n", capability::reactionDelay},
        {"analog calibration", &analogRegisterType, "MASK NO\nCALIBRATE YES\nEND\n", capability::calibrate},
        {"analog limits", &analogRegisterType, "MASK NO\nSET_LIMITS YES\nEND\n", capability::setLimits},
        {"settings kept", &bistateRegisterType, "MASK NO\nSET_TITLE YES\nEND\n", capability::configure},
        {"digital, all of its own", &digitalRegisterType, "SET_TITLE YES\nEND\n", capability::mask | capability::configure},
        {"hidden", &bistateRegisterType, "HIDDEN YES\nSET_DELAY YES\nEND\n", 0},
    };
    for (const row& r : rows) {
        gregister& reg = registerOf(*r.type, "B", r.lines);
        gindBistateObject& i = indicator(textState("ON_STATE", "x"));
        // Starts from a value that no row expects, so a call that leaves bits untouched is
        // noticed.
        int32_t bits = -1;
        gregister* found = i.getCapabilities(bits);
        EXPECT_EQ(r.bits, bits) << r.what;
        // A hidden register gives no capabilities at all, neither the default mask nor the
        // SET_DELAY it was given, and is not returned.
        EXPECT_EQ(isYes(reg.hidden) ? nullptr : &reg, found) << r.what;
        emptyStationTables();
    }
}

TEST_F(bistate, ARegisterWithoutAClassBecomesBistateWhenAsked)
{
    gindBistateObject& i = indicator(textState("ON_STATE", "x"));
    // Naming B in the indicator is enough to create the register; it simply has no class yet.
    ASSERT_NE(nullptr, i.reg);
    EXPECT_EQ(nullptr, i.reg->getClass()) << "named only";
    int32_t bits = 0;
    // Called for its side effect: asking for the capabilities settles an undefined register as a
    // bistate one.
    i.getCapabilities(bits);
    EXPECT_EQ(&bistateRegisterType, i.reg->getClass());
    // This counter is global, so it is put back to zero to keep the undefined B from counting in
    // later tests.
    undefinedReferenceCount = 0;
}

TEST_F(bistate, RefreshRedrawsOnlyWhenATextTakesTheTitle)
{
    registerOf(bistateRegisterType, "B", "TITLE Pompe\nLEVEL ALARM\nEND\n");
    gindBistateObject& plain = indicator(textState("ON_STATE", "% marche"), "Un");
    // The title cannot change this drawing, so a refresh must not queue any area for it.
    plain.refresh();
    EXPECT_TRUE(plain.owner.changedAreas().empty()) << "TEXT shows its percent sign as written";

    gindBistateObject& titled =
        indicator("ON_STATE\nTEXT2 \"% marche\"\nSTYLE COURIER, NORMAL, 10, LEFT, 00-00-00\nEND\n", "Deux");
    titled.refresh();
    EXPECT_EQ(1u, titled.owner.changedAreas().size());
    titled.reg->getBistateSupplement()->setState(1, 1, 0);
    // TEXT2 replaces the percent sign with the register's title, Pompe. The blink phase is 0 here,
    // so the on drawing is the one shown.
    EXPECT_EQ(strings{"Pompe marche"}, drawn(titled));
}

namespace {
// A shape whose states change their extent when their image is looked up again.
class pictureInfo : public gindObjectInfo {
public:
    // Counts the call and answers 1, the comma operator discarding the count. The answer reports a
    // change, so the indicator has its area worked out again.
    int reloadImage() override { return ++reloads, 1; }
    int reloads = 0;
};

class pictureShape : public gshape {
public:
    // Every info this shape meets is made here, which is what makes the static_cast in extent
    // valid.
    std::unique_ptr<gindObjectInfo> createInfo() const override { return std::make_unique<pictureInfo>(); }
    grectangle extent(const gindObjectInfo& info) const override
    {
        // One pixel wider and higher for each reload, so the area before and the area after can be
        // told apart.
        const int32_t grow = static_cast<const pictureInfo&>(info).reloads;
        return grectangle{10, 10, 20 + grow, 20 + grow};
    }
    void draw(gdrawContext&, const gindObjectInfo&, const gindObjectInfo*) const override {}
    // Takes no keyword of its own, so REGISTER and ON_STATE are left for the indicator to handle.
    int setAttribute(int32_t, const gstr&) override { return setter::unknown; }
    int isComplete() override { return 1; }
    void writeTo(gbyteStream&) const override {}
    void readFrom(gbyteStream&) override {}
};
}

TEST_F(bistate, ReloadedImagesQueueTheOldAreaAndTheNew)
{
    alarmRegister("B");
    gscreen& s = screen("Vue", "BOUNDS 5,5,200,100\nEND\n");
    // Built by hand, since no shape word of the definition language leads to pictureShape.
    auto made = std::make_unique<gindBistateObject>(s, std::make_unique<pictureShape>());
    ASSERT_EQ(setter::accepted, feed(*made, "REGISTER B\nON_STATE\nEND\n"));
    made->setDefaults();
    // Ownership passes to the screen; the reference keeps access to the indicator after made has
    // been emptied.
    gindBistateObject& i = static_cast<gindBistateObject&>(s.appendIndicator(std::move(made)));
    EXPECT_EQ("10,10,20,20", text(i.bounds));
    s.reloadImages();
    std::vector<grectangle> areas = s.changedAreas();
    // The old area must be queued as well as the new one, or a picture that shrank or moved would
    // leave remains. Subtracting the screen's corner 5,5 turns 10,10,20,20 into 5,5,15,15, and the
    // grown extent into 5,5,16,16.
    ASSERT_EQ(2u, areas.size());
    EXPECT_EQ("5,5,15,15", text(areas[0])) << "the old area, in window coordinates";
    EXPECT_EQ("5,5,16,16", text(areas[1])) << "the new one";
}

TEST_F(bistate, RecordRoundTripsForEveryPeerVersion)
{
    gregister& reg = alarmRegister("B");
    // Only the off and blink states are given, so the record also has to carry which drawings are
    // absent.
    gscreen& s = screen("Vue", "BOUNDS 0,0,200,100\nBISTATE_IND SPLINE\nPOINTS 0,0,5,0,9,9,9,5\nREGISTER B\n"
                               "OFF_STATE\nLINE_STYLE SOLID, 1, 00-00-00\nEND\n"
                               "BLINK_STATE\nLINE_STYLE DASHED, 2, FF-00-00\nEND\nUSER_LEVEL MASK\nEND\nEND\n");
    auto& i = dynamic_cast<gindBistateObject&>(*s.indicators.at(0));
    for (int32_t version : {510, 511, 512, 599, 600}) {
        gmemoryStream out;
        // The version has to be set before anything is written, because the writer takes the
        // layout from the stream.
        out.version = version;
        i.transmitState(out);
        out.flush();
        const std::vector<uint8_t> record = bytesOf(out);
        ASSERT_GT(record.size(), 2u) << version;
        EXPECT_EQ(gindBistateObject::recordTag, record[0]);
        EXPECT_EQ(2, record[1]) << "the SPLINE shape";

        gremoteStation remote;
        gscreen* copyScreen = stationTables(remote).screens.defineElement(gstr("Recu"), stationTables(remote).forwardReferences);
        // The copy must belong to the remote station before it receives anything, so that register
        // names are looked up there and not in the local station.
        copyScreen->setStation(&remote);
        const gindicatorKind* kind = findIndicatorTag(record[0]);
        ASSERT_NE(nullptr, kind);
        // The first byte chooses the kind of indicator and the second its shape. Both are used up
        // here, which is why the stream below starts at offset 2.
        auto copy = kind->create(*copyScreen, createShapeForType(record[1]));
        gmemoryStream in;
        in.version = version;
        in.setBytes(record.data() + 2, record.size() - 2);
        copy->receiveState(in);
        EXPECT_EQ(in.size(), in.readPosition()) << version << ": the whole record read";
        auto& back = dynamic_cast<gindBistateObject&>(*copy);
        gregister* mirror = remote.findRegister(gstr("B"));
        ASSERT_NE(nullptr, mirror) << "a missing register is made in the receiving station";
        EXPECT_EQ(mirror, back.reg);
        // Exactly one link back from the register: receiving must attach the indicator, and must
        // do so once.
        EXPECT_EQ(1u, mirror->indicators.size());
        EXPECT_NE(nullptr, back.drawings[gindBistateObject::offDrawing]);
        EXPECT_EQ(nullptr, back.drawings[gindBistateObject::onDrawing]);
        EXPECT_EQ(text(i.bounds), text(back.bounds));

        gmemoryStream again;
        again.version = version;
        back.transmitState(again);
        again.flush();
        // Sending the copy on must give the same bytes, so nothing was lost or altered for this
        // version.
        EXPECT_EQ(record, bytesOf(again)) << version;
        // The indicator goes first, because it is attached to the mirror register and belongs to
        // the copied screen, both of which are deleted next.
        copy.reset();
        stationTables(remote).registers.deleteAllEntries();
        stationTables(remote).screens.deleteAllEntries();
    }

    // Set after the round trips, on the same indicator that was sent until now, so only this flag
    // can stop the record.
    reg.local = gyesNo::yes;
    gmemoryStream local;
    i.transmitState(local);
    local.flush();
    // Not even the tag may be written, or the reader would take the following bytes for an
    // indicator.
    EXPECT_EQ(0u, local.size()) << "a LOCAL register's indicator is not sent";
    EXPECT_EQ(0, i.isTransmitted());
}

TEST_F(bistate, MalformedRecordsAreRefusedAndLeaveNoIndicatorOnTheRegister)
{
    alarmRegister("B");
    gscreen& s = screen("Vue", "BOUNDS 0,0,200,100\nBISTATE_IND ELLIPSE\nBOUNDS 0,0,9,9\nREGISTER B\n" +
                                   lineState("ON_STATE", 1) + lineState("OFF_STATE", 2) + "END\nEND\n");
    gmemoryStream out;
    s.transmitState(out);
    out.flush();
    const std::vector<uint8_t> record = bytesOf(out);
    // Where the screen's own fields end and the indicator's record starts.
    gmemoryStream head;
    head.writeByte(0);
    s.name.writeTo(head);
    // receiveState begins at the title, because the leading byte and the name are read before the
    // screen is known.
    const size_t titleAt = head.size();
    s.title.writeTo(head);
    s.bounds.writeTo(head);
    s.background.writeTo(head);
    head.writeByte(0);
    head.writeByte(0);
    head.flush();
    const size_t tagAt = head.size();
    // Confirms the measured offset before the record is patched; a wrong offset would damage some
    // other field and the refusals would prove nothing.
    ASSERT_EQ(gindBistateObject::recordTag, record.at(tagAt));
    ASSERT_EQ(gshapeEllipse::type, record.at(tagAt + 1));

    // Takes the bytes by value and sets up a new remote station each time, so no case sees what an
    // earlier one left behind.
    auto refused = [&](std::vector<uint8_t> bytes, const char* what) {
        gremoteStation remote;
        gscreen* copy = stationTables(remote).screens.defineElement(gstr("Vue"), stationTables(remote).forwardReferences);
        copy->setStation(&remote);
        gmemoryStream in;
        in.setBytes(bytes.data() + titleAt, bytes.size() - titleAt);
        try {
            copy->receiveState(in);
            // Reached only if receiveState returned normally, that is, if the damaged record was
            // accepted.
            ADD_FAILURE() << what << ": taken";
        } catch (fsocketError e) {
            EXPECT_TRUE(e == fsocketError::badData || e == fsocketError::endOfFile) << what;
        }
        // The mirror may not exist, if reading stopped before the register's name. If it does
        // exist, it must no longer point to the indicator that was dropped when the exception left
        // the reader.
        if (gregister* mirror = remote.findRegister(gstr("B"))) {
            EXPECT_TRUE(mirror->indicators.empty()) << what << ": the register reaches a half-read indicator";
        }
        stationTables(remote).screens.deleteAllEntries();
        stationTables(remote).registers.deleteAllEntries();
    };
    for (uint8_t type : {0, 3, 7, 255}) {
        std::vector<uint8_t> bytes = record;
        // Only the shape byte changes and the rest remains a valid ellipse record, so the refusal
        // comes from the type.
        bytes[tagAt + 1] = type;
        refused(bytes, ("shape type " + std::to_string(type)).c_str());
    }
    {
        // The ellipse's states read as a TEXT shape's.
        std::vector<uint8_t> bytes = record;
        bytes[tagAt + 1] = 4;
        refused(bytes, "states of another shape's kind");
    }
    // The two end bytes go as well as the cut, so 5 or 11 bytes are missing in all.
    for (size_t cut : {size_t{3}, size_t{9}}) {
        // Ends inside the last state, before the two lists' end bytes.
        std::vector<uint8_t> bytes(record.begin(), record.end() - 2 - static_cast<std::ptrdiff_t>(cut));
        refused(bytes, "a truncated state");
    }
}
