/*
 * Checks how access levels are read from settings, named by words, looked up and streamed. A
 * gsecurityLevels record holds the user's level and one level per action. A guserLevel holds a
 * fixed level or an action, and takes an action's number from the record passed to it at the time
 * of asking, so it follows later changes to that record.
 */
#include <gtest/gtest.h>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/gregistryKey.h"
#include "platform/registry.h"
#include "screens/gsecurityLevels.h"
#include "screens/guserLevel.h"
#include "support/tempdir.h"

TEST(gsecurityLevels, SettingsWithTheirDefaults)
{
    isolatedEnvironment env;
    registryClose();
    gsecurityLevels record(1);
    gregistryKey security(gstr("Security"));
    ASSERT_TRUE(security.writeInt(gstr("MaskLevel"), 1));
    ASSERT_TRUE(security.writeString(gstr("CalibrateLevel"), gstr("4")));  // not a number: ignored
    ASSERT_TRUE(security.writeInt(gstr("UplinkPortLevel"), 7));             // never clamped
    readSecurityLevels(record);
    EXPECT_EQ(1, record.actionLevel(actionMask));
    EXPECT_EQ(3, record.actionLevel(actionCalibrate));
    EXPECT_EQ(7, record.actionLevel(actionUplinkPort));
    EXPECT_EQ(2, record.actionLevel(actionAcknowledge));
    EXPECT_EQ(4, record.actionLevel(actionSetName));
    EXPECT_TRUE(record.allows(actionMask)) << "level 1 with nobody signed on";
    EXPECT_FALSE(record.allows(actionAcknowledge));

    // Read back into a second record, so the 1 must have passed through the stored settings.
    record.levels[actionSetLimits] = 1;
    ASSERT_TRUE(writeSecurityLevels(record));
    gsecurityLevels again;
    readSecurityLevels(again);
    EXPECT_EQ(1, again.actionLevel(actionSetLimits));
    EXPECT_EQ(3, again.actionLevel(actionCalibrate));
    EXPECT_EQ(0, again.userLevel.load()) << "a remote station's record starts with nobody";
    registryClose();
}

// The answers are 0 for accepted, 3 for a bad value and 4 for a second value on the same object.
// Kinds 1 to 4 are fixed levels and 5 means that actionIndex applies; a refused word leaves both
// at 0.
TEST(guserLevel, Words)
{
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
    EXPECT_EQ(4, twice.parse(gstr("OPERATOR")));
}

// A fixed kind is its own required level, so 3 needs 3 and an unset 0 needs nothing. Only an
// action consults the record.
TEST(guserLevel, RequiredLevelsAndTheirRecord)
{
    gsecurityLevels record;
    record.levels[actionSetResponseTime] = 1;
    guserLevel delay;
    ASSERT_EQ(0, delay.parse(gstr("SET DELAY")));
    EXPECT_EQ(1, delay.requiredLevel(record));
    guserLevel none;
    EXPECT_EQ(0, none.requiredLevel(record));
    none.kind = 3;
    EXPECT_EQ(3, none.requiredLevel(record));
}

// An action takes two bytes, kind 5 and its index, and a fixed level one, hence 3 in all. The
// index must be checked before kind is stored, or a refused read would leave the object half
// changed.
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
    ASSERT_EQ(3u, out.size());
    guserLevel back, second;
    back.readFrom(out);
    second.readFrom(out);
    EXPECT_EQ(5, back.kind);
    EXPECT_EQ(actionMask, back.actionIndex);
    EXPECT_EQ(2, second.kind);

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
