/*
 * Covers the levels that decide who may do which action, and the record of who is signed on.
 * Levels come from the Security settings into gsignOnState's levels, where allows compares them
 * with userLevel and guserLevel::requiredLevel looks them up by action index. Both types also have
 * a stream form: the sign-on record's layout depends on the stream's version, and a reader that
 * meets a bad field throws fsocketError and leaves its object as it was.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/gregistryKey.h"
#include "base/gsettings.h"
#include "definition/gsignOnState.h"
#include "platform/registry.h"
#include "screens/guserLevel.h"
#include "support/tempdir.h"
#include "support/testJournal.h"

// A stored level is the level in force, whatever its number: 5 and above close the action to
// everyone, the built-in administrator included; only what is no number takes the default.
TEST(gsignOnState, SettingsAsStored)
{
    isolatedEnvironment env;
    // Closed after the isolated environment is in place, so that the writes below open the
    // registry anew; the close at the end keeps these settings from the next test.
    registryClose();
    testJournal journal;
    // The argument 1 makes a record whose user level is 1 with nobody signed on; with 0, or no
    // argument, it is 0.
    gsignOnState record(1);
    gregistryKey security(gstr("Security"));
    ASSERT_TRUE(security.writeInt(gstr("MaskLevel"), 1));
    ASSERT_TRUE(security.writeString(gstr("CalibrateLevel"), gstr("2"))); // not a number
    ASSERT_TRUE(security.writeInt(gstr("UplinkPortLevel"), 7));
    ASSERT_TRUE(security.writeInt(gstr("AcknowledgeLevel"), 5));
    ASSERT_TRUE(security.writeInt(gstr("ControlLevel"), -5));
    ASSERT_TRUE(security.writeBinary(gstr("SetLimitsLevel"), "\x01", 1));
    readSecurityLevels(record);
    EXPECT_EQ(1, record.actionLevel(actionMask));
    // The stored text "2" is not converted: the action gets its default of 3. The binary value for
    // SetLimits ends the same way.
    EXPECT_EQ(3, record.actionLevel(actionCalibrate));
    EXPECT_EQ(7, record.actionLevel(actionUplinkPort));
    EXPECT_EQ(5, record.actionLevel(actionAcknowledge));
    EXPECT_EQ(-5, record.actionLevel(actionControl));
    EXPECT_EQ(3, record.actionLevel(actionSetLimits));
    // Diagnostics and SetName were never stored, so they show their defaults and add nothing to
    // the journal.
    EXPECT_EQ(2, record.actionLevel(actionDiagnostics));
    EXPECT_EQ(4, record.actionLevel(actionSetName));
    EXPECT_EQ(2u, journal.lines().size()) << "each level that is no number named once";
    readSecurityLevels(record);
    EXPECT_EQ(2u, journal.lines().size()) << "and not again";
    EXPECT_TRUE(record.allows(actionMask)) << "level 1 with nobody signed on";
    EXPECT_TRUE(record.allows(actionControl)) << "below 1: as 1";
    // A plain comparison of user against level would let user 99 through to level 7. Levels from 5
    // up are closed whatever the user's number, while level 4 of SetName still opens to all three.
    for (int32_t user : {int32_t{userLevelAdministrator}, closedLevel, 99}) {
        record.userLevel = user;
        EXPECT_FALSE(record.allows(actionAcknowledge)) << "level " << user;
        EXPECT_FALSE(record.allows(actionUplinkPort)) << "level " << user;
        EXPECT_FALSE(levelReaches(user, record.actionLevel(actionUplinkPort))) << "a bus port's level " << user;
        EXPECT_TRUE(record.allows(actionSetName)) << "level " << user;
    }
    record.userLevel = 1;

    // Changes a single level in memory, then writes the record and reads it into a fresh one.
    // Calibrate comes back as 3, so the text that was no number has been replaced by the level in
    // force.
    record.levels[actionSetLimits] = 1;
    ASSERT_TRUE(writeSecurityLevels(record));
    gsignOnState again;
    readSecurityLevels(again);
    EXPECT_EQ(1, again.actionLevel(actionSetLimits));
    EXPECT_EQ(3, again.actionLevel(actionCalibrate)) << "written back as it was in force";
    EXPECT_EQ(7, again.actionLevel(actionUplinkPort));
    EXPECT_EQ(0, again.userLevel.load()) << "a remote station's record starts with nobody";
    registryClose();
}

TEST(guserLevel, Words)
{
    // An answer of 0 is accepted, 3 a bad value and, below, 4 a second word. Kind 5 stands for an
    // action, and only then does index carry a meaning. A refused word leaves both at 0. Words are
    // matched as written in the table: "SET DELAY" is known, "SET_DELAY" is not.
    struct row {
        const char* value;
        int answer;
        int32_t kind;
        int32_t index;
    } rows[] = {
        {"NONE", 0, 1, 0},
        {"ADMINISTRATOR", 0, 4, 0},
        {"ACKNOWLEDGE", 0, 5, actionAcknowledge},
        {"PORT DIAGNOSTICS", 0, 5, actionDiagnostics},
        {"SET DELAY", 0, 5, actionSetResponseTime},
        {"SET TITLE", 0, 5, actionSetName},
        {"OFF", 3, 0, 0},
        {"SET_DELAY", 3, 0, 0},
        {"NONE, OPERATOR", 3, 0, 0},
        {"", 3, 0, 0},
    };
    for (const row& r : rows) {
        guserLevel level;
        EXPECT_EQ(r.answer, level.parse(gstr(r.value))) << r.value;
        EXPECT_EQ(r.kind, level.kind) << r.value;
        EXPECT_EQ(r.index, level.actionIndex) << r.value;
    }
    guserLevel twice;
    ASSERT_EQ(0, twice.parse(gstr("OPERATOR")));
    // Even the same word again is refused.
    EXPECT_EQ(4, twice.parse(gstr("OPERATOR")));
}

TEST(guserLevel, RequiredLevelsAndTheirRecord)
{
    gsignOnState record;
    record.levels[actionSetResponseTime] = 1;
    guserLevel delay;
    ASSERT_EQ(0, delay.parse(gstr("SET DELAY")));
    // An action's level is looked up in the record at the time of the call, so a changed setting
    // takes effect at once. A level given directly, like the 3 below, is its own answer, and an
    // unset one requires 0.
    EXPECT_EQ(1, delay.requiredLevel(record));
    guserLevel none;
    EXPECT_EQ(0, none.requiredLevel(record));
    none.kind = 3;
    EXPECT_EQ(3, none.requiredLevel(record));
}

TEST(guserLevel, StreamFormRefusesAnActionOutsideTheRecord)
{
    gmemoryStream out;
    guserLevel mask;
    ASSERT_EQ(0, mask.parse(gstr("MASK")));
    mask.writeTo(out);
    guserLevel plain;
    plain.kind = 2;
    plain.writeTo(out);
    out.flush();
    // The length depends on the kind: an action takes two bytes, the kind 5 and its index, and
    // kind 2 takes one, 3 in all. The reader has to look at the kind first to know whether an
    // index follows.
    ASSERT_EQ(3u, out.size());
    guserLevel back, second;
    back.readFrom(out);
    second.readFrom(out);
    EXPECT_EQ(5, back.kind);
    EXPECT_EQ(actionMask, back.actionIndex);
    EXPECT_EQ(2, second.kind);

    // An index from the stream later selects an entry of levels, so one outside the array must be
    // stopped here. The kind has been read by then but may be stored only once the index has
    // passed, which is why kept still holds 2.
    for (uint8_t index : {uint8_t{9}, uint8_t{0xFF}}) {
        gmemoryStream bad;
        const uint8_t bytes[] = {5, index};
        bad.setBytes(bytes, 2);
        guserLevel kept;
        kept.kind = 2;
        EXPECT_THROW(kept.readFrom(bad), fsocketError) << int{index};
        EXPECT_EQ(2, kept.kind) << "nothing stored";
    }
}

namespace {

// The month comes first, as the row "month 13" below shows, so this is 4 March 2026.
gdateTime endsAt() { return gdateTime(3, 4, 2026, 5, 6, 7, 0); }

TEST(signOnRecord, LinkFormCarriesThePlaceFrom517AndTwoLevels)
{
    // 516 is the last version without the place and 517 the first with it. Writer and reader must
    // go by the same version, or the fields after the name would be read from the wrong bytes.
    for (int32_t version : {516, 517, 601}) {
        SCOPED_TRACE(version);
        gsignOnState sent(1);
        // The last argument false signs on and true signs off. The 3 given here is what the peer
        // receives as its userLevel.
        sent.setFromSession(gstr("Marie"), gstr("COM3"), 3, endsAt(), false);
        sent.levels[actionAcknowledge] = 3;
        sent.levels[actionControl] = 4;
        gmemoryStream link;
        link.version = version;
        sent.writeTo(link);
        link.flush();

        gsignOnState got(0);
        // Planted in the receiver so that a reader that overwrote more than its two levels would
        // be caught.
        got.levels[actionMask] = 1;
        got.readFrom(link);
        EXPECT_STREQ(got.userName.c_str(), "Marie");
        EXPECT_EQ(got.place.isNull(), version < 517);
        if (version >= 517) {
            EXPECT_STREQ(got.place.c_str(), "COM3");
        }
        EXPECT_EQ(got.userLevel.load(), 3);
        EXPECT_EQ(got.levels[actionAcknowledge].load(), 3);
        EXPECT_EQ(got.levels[actionControl].load(), 4);
        EXPECT_EQ(got.levels[actionMask].load(), 1) << "only two levels are copied";
        EXPECT_EQ(got.levels[actionDiagnostics].load(), gsignOnState::defaultLevels[actionDiagnostics]);
        EXPECT_EQ(got.signOffTime, endsAt());
        // The sign-off moment is kept twice, as a date and in seconds; reading has to set both or
        // they drift apart.
        EXPECT_DOUBLE_EQ(got.signOffSeconds, endsAt().toSeconds());
    }
}

// A level outside what the link's byte carries goes as its nearest: one that closes the action
// stays closed at the peer, which refuses a record with a level past the first closed one.
TEST(signOnRecord, LinkFormCarriesAClosedLevelAsClosed)
{
    gsignOnState sent(1);
    // Cut down to a byte, 300 would turn into 44 and -1 into 255, both past the closed level and
    // so refused by the reader. Clamping sends closedLevel and 0 instead, and the record stays
    // readable.
    sent.levels[actionAcknowledge] = 300;
    sent.levels[actionControl] = -1;
    gmemoryStream link;
    link.version = 601;
    sent.writeTo(link);
    link.flush();
    gsignOnState got(0);
    ASSERT_NO_THROW(got.readFrom(link));
    EXPECT_EQ(closedLevel, got.levels[actionAcknowledge].load());
    EXPECT_EQ(0, got.levels[actionControl].load());
    got.userLevel = userLevelAdministrator;
    EXPECT_FALSE(got.allows(actionAcknowledge));
    EXPECT_TRUE(got.allows(actionControl));
}

TEST(signOnRecord, ClearAndSigningOff)
{
    gsignOnState local(1), remote(0);
    for (gsignOnState* r : {&local, &remote}) {
        // Fills the fields first, so that clear has something to undo.
        r->setFromSession(gstr("Marie"), gstr("COM3"), 3, endsAt(), false);
        r->userLevel = 3;
        r->clear();
        EXPECT_TRUE(r->userName.isNull());
        EXPECT_TRUE(r->place.isNull());
        EXPECT_EQ(r->signOffTime, gdateTime::invalid);
        EXPECT_EQ(r->signOffSeconds, -HUGE_VAL);
    }
    // clear goes back to the level the record was constructed with, 1 or 0, not to a common value.
    EXPECT_EQ(local.userLevel.load(), 1);
    EXPECT_EQ(remote.userLevel.load(), 0);

    // The level 3 and the end time are passed along but not kept when signing off: the level
    // becomes 0 and the time invalid.
    local.setFromSession(gstr("Marie"), gstr("COM3"), 3, endsAt(), true);
    EXPECT_STREQ(local.userName.c_str(), "Marie") << "signing off keeps the name and the place";
    EXPECT_STREQ(local.place.c_str(), "COM3");
    EXPECT_EQ(local.signedOnLevel, 0);
    EXPECT_EQ(local.signOffTime, gdateTime::invalid);
}

TEST(signOnRecord, ShortFormAndDamagedRecords)
{
    gmemoryStream shortForm;
    gstr("Marie").writeTo(shortForm);
    gstr("COM3").writeTo(shortForm);
    shortForm.flush();
    gsignOnState r(0);
    // Gives the record a level and an end time beforehand. The short form holds only name and
    // place, and reading it must drop both so that they are not taken for the new name's.
    r.setFromSession(gstr("X"), gstr(), 4, endsAt(), false);
    r.readNameOnly(shortForm);
    EXPECT_STREQ(r.userName.c_str(), "Marie");
    EXPECT_STREQ(r.place.c_str(), "COM3");
    EXPECT_EQ(r.userLevel.load(), 0);
    EXPECT_EQ(r.signOffTime, gdateTime::invalid);

    // Builds the link form by hand in its field order: name, place, three level bytes, end time.
    // Only the first level byte varies; the other two stay at a valid 2.
    auto record = [](uint8_t level, gdateTime ends, bool badName) {
        gmemoryStream s;
        if (badName)
            s.writeUInt32(0x12345678); // a length whose check half does not match
        else
            gstr("Marie").writeTo(s);
        gstr().writeTo(s);
        s.writeByte(level);
        s.writeByte(2);
        s.writeByte(2);
        ends.writeTo(s);
        s.flush();
        return std::vector<uint8_t>(s.bytes(), s.bytes() + s.size());
    };
    // Each row damages one field and leaves the others valid, so a refusal can only come from that
    // field.
    struct row {
        const char* what;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"a damaged name", record(2, endsAt(), true)},
        {"level 5", record(5, endsAt(), false)},
        {"level 255", record(255, endsAt(), false)},
        {"month 13", record(2, gdateTime(13, 1, 2026, 0, 0, 0, 0), false)},
        {"half a date", record(2, gdateTime(-1, 1, 2026, 0, 0, 0, 0), false)},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.what);
        gmemoryStream in;
        in.setBytes(rw.bytes.data(), rw.bytes.size());
        gsignOnState got(0);
        // The end time is the last field, and the rows with a bad date still expect no user name.
        // readFrom must therefore hold back what it has read until the whole record has passed. A
        // record that is accepted is reported without stopping the other rows.
        try {
            got.readFrom(in);
            ADD_FAILURE() << "accepted";
        } catch (fsocketError e) {
            EXPECT_EQ(e, fsocketError::badData);
        }
        EXPECT_TRUE(got.userName.isNull()) << "nothing taken";
    }
}

}
