/*
 * Writes screens as network records for a given peer version, reads records into a remote station,
 * and compares bytes and objects. The expected bytes are put together by hand with appendInt and
 * appendString, so the layout is stated apart from the code that writes it. A written record opens
 * with a zero byte and the screen's name, while received() is given what follows the name; the
 * round trips therefore cut that head off before reading and again before comparing. Two version
 * steps matter: text margins appear at 512, and the program number changes form at 514.
 */
#include <gtest/gtest.h>

#include "base/fsocketError.h"
#include "network/gremoteStation.h"
#include "remoteScreenFixture.h"
#include "screens/gscreenControls.h"
#include "definition/gsignOnState.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"
#include "support/stationTablesDoor.h"

namespace {
using bytes = std::vector<uint8_t>;

// Most significant byte first. The cast to unsigned comes before the shift, so negative values
// give their two's complement bytes.
void appendInt(bytes& b, int32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
}

// The header holds the length twice: plain in the low 16 bits and xored with 0x5555 in the high
// ones. "Vue" has n = 3 and gets 0x55560003. The length must fit in 16 bits, or it would spill
// into the upper half.
void appendString(bytes& b, const std::string& s)
{
    const auto n = static_cast<uint32_t>(s.size());
    appendInt(b, static_cast<int32_t>(((n ^ 0x5555) << 16) | n));
    b.insert(b.end(), s.begin(), s.end());
}

using screenRecord = remoteScreenTest;
}

TEST_F(screenRecord, AScreenWithoutIndicatorsOrControls)
{
    gscreen& s = screen("Vue", "TITLE Nord\nBOUNDS 1,2,3,4\nBACKGROUND 0A-0B-0C\nSHOW YES\nEND\n");
    bytes expected = {0};
    appendString(expected, "Vue");
    appendString(expected, "Nord");
    for (int32_t v : {1, 2, 3, 4})
        appendInt(expected, v);
    for (uint8_t b : {1, 0x0A, 0x0B, 0x0C, 1, 1, 0, 0}) // colour, show, in menu, the two ends
        expected.push_back(b);
    EXPECT_EQ(expected, written(s));

    // A local screen is not shared with other stations: it gives no bytes at all, not even an
    // empty record, and adds nothing to the item count.
    gscreen& local = screen("Locale", "BOUNDS 0,0,1,1\nLOCAL YES\nEND\n");
    EXPECT_TRUE(written(local).empty());
    EXPECT_EQ(0, local.countTransmittedItems());
}

TEST_F(screenRecord, ReadingBuildsTheScreenAndKeepsTheControlsInRecordOrder)
{
    // Starts at the title, because the leading zero byte and the name are not part of what
    // received() takes.
    bytes record;
    appendString(record, "Titre");
    for (int32_t v : {10, 20, 300, 200})
        appendInt(record, v);
    for (uint8_t b : {0, 7, 0, 0}) // no colour, SHOW byte 7 reads as 1, IN_MENU 0, no indicators
        record.push_back(b);
    // A SCREEN control leading to a screen that comes later, then a PROGRAM control.
    record.push_back(1);
    for (int32_t v : {50, 50, 60, 60})
        appendInt(record, v);
    appendString(record, "Aller");
    for (uint8_t b : {1, 5, 1}) // screen colour, USER_LEVEL CONTROL
        record.push_back(b);
    appendString(record, "Suite");
    // Tag 3 opens a PROGRAM control, as tag 1 opened the SCREEN control; a 0 in this place ends
    // the list. This control has smaller coordinates than the first and must still come second,
    // since reading does not sort.
    record.push_back(3);
    for (int32_t v : {0, 0, 5, 5})
        appendInt(record, v);
    appendString(record, "Go");
    // No screen colour and user level kind 0, which has no index byte after it, so the program
    // number follows at once.
    for (uint8_t b : {0, 0})
        record.push_back(b);
    appendInt(record, 42);
    // The flag byte that opens the program to everybody; the isAllowed check at the end rests on
    // it.
    record.push_back(1);
    record.push_back(0);

    gscreen& s = received(record);
    EXPECT_STREQ("Titre", s.title.c_str());
    EXPECT_EQ(gyesNo::yes, s.showAtOpen);
    EXPECT_EQ(gyesNo::no, s.inMenu);
    EXPECT_EQ(gyesNo::no, s.local);
    ASSERT_EQ(2u, s.controls.size());
    auto* go = dynamic_cast<gscreenControlScreen*>(s.controls[0].get());
    ASSERT_NE(nullptr, go);
    // The control already has a target object under the right name although no record for "Suite"
    // has arrived; the table counts it as a forward reference until then.
    EXPECT_STREQ("Suite", go->target->name.c_str());
    EXPECT_EQ(1, stationTables(remote).forwardReferences) << "a screen that has not come yet";
    EXPECT_EQ(actionControl, go->userLevel.actionIndex);
    auto* program = dynamic_cast<gremoteProgramControl*>(s.controls[1].get());
    ASSERT_NE(nullptr, program);
    EXPECT_EQ(42, program->programNumber);
    EXPECT_TRUE(program->isAllowed(remote.signOn().levels())) << "its program lets everybody use it";
}

TEST_F(screenRecord, MalformedRecordsAreRefused)
{
    // A well-formed start up to the show and menu bytes, so the refusal has to come from the bytes
    // that a row adds, beginning at the indicator tags.
    bytes head;
    appendString(head, "T");
    for (int32_t v : {0, 0, 1, 1})
        appendInt(head, v);
    for (uint8_t b : {0, 1, 1})
        head.push_back(b);
    // End of indicators, a SCREEN control: bounds, a null caption, screen colour, kind 5, index 9.
    bytes badIndex = {0, 1};
    badIndex.resize(badIndex.size() + 16, 0);
    // Kind 5 is accepted with index 1 in the reading test above; here its index 9 is out of range
    // and must be refused, not used for a lookup.
    for (uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF, 0, 5, 9})
        badIndex.push_back(b);
    // In the rows that begin with 0, that byte closes the indicators and the next one is read as a
    // control tag. "cut short" ends just where that tag is due.
    struct row {
        const char* what;
        bytes rest;
    } rows[] = {
        {"indicator tag 17", {17}},
        {"an unknown shape type", {8, 9}},
        {"an indicator kind this console cannot read", {13}},
        {"control tag 2", {0, 2}},
        {"cut short", {0}},
        {"a control's action index outside the record", badIndex},
    };
    for (const row& r : rows) {
        bytes record = head;
        record.insert(record.end(), r.rest.begin(), r.rest.end());
        EXPECT_THROW(received(record), fsocketError) << r.what;
    }
}

TEST_F(screenRecord, WhatCountsForTheStationImage)
{
    // Locale is defined after the control that names it, so whether that control counts can only
    // be settled when counting, not while the definition is read. The NETWORK control does not
    // count either.
    gscreen& s = screen("Vue", "BOUNDS 0,0,100,100\n"
                               "CONTROL NETWORK\nBOUNDS 0,0,1,1\nSTATION Nord\nSCREEN Autre\nEND\n"
                               "CONTROL SCREEN\nBOUNDS 0,0,1,1\nSCREEN Locale\nEND\n"
                               "CONTROL SCREEN\nBOUNDS 0,0,1,1\nSCREEN Autre\nEND\nEND\n");
    screen("Locale", "BOUNDS 0,0,1,1\nLOCAL YES\nEND\n");
    screen("Autre");
    s.appendIndicator(std::make_unique<testIndicator>(s, "i"));
    EXPECT_EQ(2, s.countTransmittedItems()) << "the indicator and the control that leads somewhere shared";
}

TEST_F(screenRecord, RecordsRoundTripForEveryPeerVersion)
{
    // The indicators below refer to the registers D, A and S by name, so these are made and
    // completed first.
    for (auto* type : {&digitalRegisterType, &analogRegisterType, &stringRegisterType}) {
        auto* reg = dynamic_cast<gregister*>(type->createObject(gstr(type == &digitalRegisterType  ? "D"
                                                                     : type == &analogRegisterType ? "A"
                                                                                                   : "S")));
        ASSERT_EQ(setter::complete, feed(*reg, "END\n"));
    }
    // Ends with a newline and starts with STYLE, so that ON_, OFF_ or BLINK_ put in front of it
    // makes another keyword line.
    const std::string style = "STYLE COURIER, BOLD, 10, RIGHT, 00-00-00\n";
    // Seven indicators, counting the three shapes, and two controls; the counts checked after
    // reading depend on this text.
    gscreen& s = screen(
        "Vue",
        "BOUNDS 0,0,200,100\nTITLE \"Vue générale\"\n"
        "DIGITAL_IND\nREGISTER D\nBOUNDS 0,50,60,60\nLEFT_MARGIN 10\nBASE 16\nWIDTH 4\n"
        "USE_VALUE_NAMES NO\nON_" +
            style +
            "END\n"
            "ANALOG_IND\nREGISTER A, MAXIMUM\nBOUNDS 0,60,60,70\nPREFIX \"T \"\nRIGHT_MARGIN 12\n"
            "FACTOR 2\nPRECISION 1\nEXPONENT E\nSIZE -2, 3\nEND\nOFF_" +
            style + "MASKED_STATE\nTEXT \"masqué\"\n" + style +
            "END\nEND\n"
            "STRING_IND\nREGISTER S\nBOUNDS 0,70,60,80\nSUFFIX2 \" !\"\nBLINK_" +
            style +
            "END\n"
            "MULTISTATE_IND TEXT\nREGISTER D\nBOUNDS 70,50,90,60\nSTATE 1\nTEXT un\n" +
            style + "END\nERROR_STATE\nTEXT2 \"%\"\n" + style +
            "END\nEND\n"
            "RECTANGLE\nBOUNDS 1,1,50,20\nLINE_STYLE DOTTED, 2, 10-20-30\nFILL_STYLE PATTERN, 20, 00-00-00, FF-FF-FF\nEND\n"
            "ELLIPSE\nBOUNDS 60,1,90,20\nLINE_STYLE SOLID, 1, 00-00-00\nFILL_STYLE COLOR PATTERN, 2\n"
            "USER_LEVEL SET LIMITS\nEND\n"
            "TEXT\nBOUNDS 0,30,100,40\nTEXT \"50 %\"\nSTYLE \"SANS SERIF\", BOLD, 9, CENTER, 00-00-00\nEND\n"
            "CONTROL SCREEN\nBOUNDS 0,80,40,95\nCAPTION Suite\nSCREEN Autre\nEND\n"
            "CONTROL PROGRAM\nBOUNDS 50,80,90,95\nCAPTION Go\nPROGRAM Go\nEND\nEND\n");
    screen("Autre");
    // 512 adds eight bytes to each of the three register texts, digital, analog and string: 3 * 8
    // = 24 in all.
    EXPECT_EQ(written(s, 511).size() + 3 * 8, written(s, 512).size()) << "the margins of the three value texts";
    // Up to 513 the number is a string, 4 header bytes plus 4 of content; from 514 it is a bare
    // 4-byte integer, so the record shrinks by 4.
    EXPECT_EQ(written(s, 513).size() - 4, written(s, 514).size()) << "the program number as an integer, not a string";
    // 510 has neither change, 513 has the margins but still the number string, and 599 and 600
    // have both. Writer and reader must be given the same version, or the fields would no longer
    // line up.
    for (int32_t version : {510, 513, 599, 600}) {
        SCOPED_TRACE(version);
        bytes out = written(s, version);
        ASSERT_EQ(0, out[0]);
        // The zero byte, the 4-byte string header and the three letters of "Vue".
        const size_t afterName = 1 + 4 + 3;
        gscreen& copy = received(bytes(out.begin() + afterName, out.end()), version);
        EXPECT_EQ(7u, copy.indicators.size());
        EXPECT_EQ(2u, copy.controls.size());
        bytes again = written(copy, version);
        const size_t afterCopyName = 1 + 4 + 4; // "Recu"
        // The copy bears another name, one letter longer, so whole records would differ; only what
        // follows the names is compared.
        EXPECT_EQ(bytes(out.begin() + afterName, out.end()), bytes(again.begin() + afterCopyName, again.end()));
    }
}

TEST_F(screenRecord, ProgramControlsCarryTheirNumberByVersion)
{
    gscreen& s = screen("Vue");
    // A local screen would write nothing, and there would be no tail to look at.
    s.local = gyesNo::no;
    auto control = std::make_unique<gremoteProgramControl>(s);
    control->bounds = {0, 0, 10, 10};
    // Four different bytes, so that any change of byte order shows, two of them above 0x7F to
    // catch sign extension.
    control->programNumber = 0x0102A0B0;
    control->openToAll = 1;
    s.controls.push_back(std::move(control));
    for (int32_t version : {513, 514}) {
        bytes out = written(s, version);
        // The control's tail: its number, then the flag byte, then the end of the controls.
        bytes tail(out.end() - (version < 514 ? 10 : 6), out.end());
        // The string form holds the number least significant byte first, B0 A0 02 01, after the
        // header 0x55510004 for length 4. The integer form is most significant byte first.
        bytes expected =
            version < 514 ? bytes{0x55, 0x51, 0x00, 0x04, 0xB0, 0xA0, 0x02, 0x01, 1, 0} : bytes{0x01, 0x02, 0xA0, 0xB0, 1, 0};
        EXPECT_EQ(expected, tail) << version;
        const size_t afterName = 1 + 4 + 3;
        gscreen& copy = received(bytes(out.begin() + afterName, out.end()), version);
        auto* back = dynamic_cast<gremoteProgramControl*>(copy.controls.at(0).get());
        ASSERT_NE(nullptr, back);
        EXPECT_EQ(0x0102A0B0, back->programNumber) << version;
    }

    // An older peer's number string must hold exactly four bytes.
    bytes out = written(s, 513);
    const size_t afterName = 1 + 4 + 3;
    // Drops the ten bytes of number string, flag and end, then puts them back with a string of
    // three bytes, so the length is the only thing wrong.
    bytes shortNumber(out.begin() + afterName, out.end() - 10);
    appendString(shortNumber, "abc");
    for (uint8_t b : {1, 0})
        shortNumber.push_back(b);
    EXPECT_THROW(received(shortNumber, 513), fsocketError);
}

TEST_F(screenRecord, LocalProgramControlsTravelWithTheirEntryNumberAndTheirProgramsFlag)
{
    // Both programs are put into the table by hand and marked as defined; they differ only in
    // showAlways, from which the controls take their flag.
    for (auto [name, showAlways] : {std::pair<const char*, gyesNo>{"Marche", gyesNo::yes}, {"Arret", gyesNo::no}}) {
        gprogramDefinition* p = programTable.crossReferenceElement(gstr(name), undefinedReferenceCount);
        p->defined = 1;
        p->showAlways = showAlways;
    }
    gscreen& s = screen("Vue", "BOUNDS 0,0,100,100\n"
                               "CONTROL PROGRAM\nBOUNDS 0,50,10,60\nCAPTION Marche\nPROGRAM Marche\nEND\n"
                               "CONTROL PROGRAM\nBOUNDS 0,10,10,20\nCAPTION Arret\nPROGRAM Arret\nEND\nEND\n");
    // Marche comes first in the text, yet Arret is at index 0: the definition reader sorts its
    // controls. Entry numbers are given out before that, so Marche keeps 0 and Arret 1.
    auto& arret = dynamic_cast<gscreenControlProgram&>(*s.controls.at(0));
    auto& marche = dynamic_cast<gscreenControlProgram&>(*s.controls.at(1));
    EXPECT_EQ(0, marche.entry.number) << "numbered as made, not as sorted";
    EXPECT_EQ(1, arret.entry.number);
    // The lookup returns the entry inside the control itself, not a copy, so an entry is only good
    // while its control lives.
    EXPECT_EQ(&marche.entry, screenProgramEntries().findNumbered(0));
    EXPECT_EQ(2, s.countTransmittedItems());

    // Level 1 is below the CONTROL level: only SHOW_ALWAYS opens a control to it.
    EXPECT_TRUE(marche.isAllowed(*s.levels));
    EXPECT_FALSE(arret.isAllowed(*s.levels));

    for (int32_t version : {513, 514}) {
        SCOPED_TRACE(version);
        bytes out = written(s, version);
        // The record ends with Marche's number and flag byte, then the end of the controls.
        bytes tail(out.end() - (version < 514 ? 10 : 6), out.end());
        const bytes expected = version < 514 ? bytes{0x55, 0x51, 0x00, 0x04, 0, 0, 0, 0, 1, 0} : bytes{0, 0, 0, 0, 1, 0};
        EXPECT_EQ(expected, tail);
        const size_t afterName = 1 + 4 + 3;
        gscreen& copy = received(bytes(out.begin() + afterName, out.end()), version);
        ASSERT_EQ(2u, copy.controls.size());
        auto* first = dynamic_cast<gremoteProgramControl*>(copy.controls[0].get());
        auto* second = dynamic_cast<gremoteProgramControl*>(copy.controls[1].get());
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        // Controls travel in sorted order, Arret before Marche, and carry their entry numbers with
        // them; position and number therefore differ, and a peer has to name a program by its
        // number.
        EXPECT_EQ(1, first->programNumber);
        EXPECT_EQ(0, first->openToAll);
        EXPECT_EQ(0, second->programNumber);
        EXPECT_EQ(1, second->openToAll);
        // The remote side knows the programs only by number, so the flag byte alone decides here:
        // 1 lets this sign-on through and 0 does not.
        EXPECT_TRUE(second->isAllowed(remote.signOn().levels()));
        EXPECT_FALSE(first->isAllowed(remote.signOn().levels()));
        bytes again = written(copy, version);
        EXPECT_EQ(bytes(out.begin() + afterName, out.end()), bytes(again.begin() + 1 + 4 + 4, again.end()))
            << "a received screen passes its controls on unchanged";
    }

    // Destroys the controls, and their entries leave the list with them. arret and marche must not
    // be used from here on.
    emptyStationTables();
    EXPECT_EQ(nullptr, screenProgramEntries().newest) << "the station's controls are gone";
    gscreen& next = screen("Suivante", "BOUNDS 0,0,1,1\nCONTROL PROGRAM\nBOUNDS 0,0,1,1\nPROGRAM P\nEND\nEND\n");
    EXPECT_EQ(0, dynamic_cast<gscreenControlProgram&>(*next.controls.at(0)).entry.number) << "the next station counts from 0";
}
