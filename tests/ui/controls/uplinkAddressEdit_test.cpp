// The bus address edit: its two bases, what it reads, its steps, what typing lets through, and
// the base kept in the profile.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include "base/gregistryKey.h"
#include "ui/qt/dialog.h"
#include "ui/qt/qtlayer.h"
#include "platform/registry.h"
#include "support/tempdir.h"
#include "ui/controls/uplinkAddressEdit.h"

namespace {
constexpr uint32_t idEdit = 1164;

const gdialogTemplate& editTemplate()
{
    // Static, so the reference handed out stays valid for every dialog made from it.
    static const gdialogTemplate t{9001, "Adresse", 100, 30, {{gcontrolKind::edit, idEdit, "", 7, 7, 40, 12, ctlTabStop}}};
    return t;
}

gregistryKey profile() { return gregistryKey::profileSection(gstr("Settings")); }

struct addressEdit : ::testing::Test {
    addressEdit()
    {
        registryClose();
        // The dialog has to exist before the edit can attach to one of its items.
        dialog.createModeless();
        edit.subclassDlgItem(idEdit, dialog);
    }
    ~addressEdit() override
    {
        dialog.endDialog(2);
        // Lets what closing the dialog has queued run before the members go.
        QCoreApplication::processEvents();
        registryClose();
    }
    QLineEdit* field() { return qobject_cast<QLineEdit*>(dialog.item(idEdit)); }
    std::string text() { return field()->text().toStdString(); }
    // Sets the text directly, past the filter on typed characters, so a test can show text that
    // nobody could type.
    void show(const char* t) { field()->setText(QString::fromUtf8(t)); }

    isolatedEnvironment env;
    gdialog dialog{editTemplate()};
    CUplinkAddressEdit edit;
};
}

TEST_F(addressEdit, ShowsTheValueInEitherBaseAndRewritesItWhenTheBaseChanges)
{
    ASSERT_EQ(1, edit.isHexMode()) << "a profile without the value starts in hexadecimal";
    edit.setValue(65);
    EXPECT_EQ("41", text());
    edit.setValue(5);
    EXPECT_EQ("05", text()) << "two digits at least";
    show("30");
    // The text is read in the old base before it is written in the new one: hexadecimal 30 is 3 *
    // 16 = 48.
    edit.setHexMode(0);
    EXPECT_EQ("48", text());
    edit.setValue(65);
    EXPECT_EQ("65", text());
    edit.setHexMode(1);
    EXPECT_EQ("41", text());

    show("7G");
    // The base changes even though the text cannot be converted.
    edit.setHexMode(0);
    EXPECT_EQ("7G", text()) << "a text that is no number stays as it is";
    EXPECT_EQ(0, edit.isHexMode());
}

TEST_F(addressEdit, ReadsOnlyTheBareDigitsOfItsBase)
{
    // The value is set even when reading fails: it holds the digits up to the first bad character,
    // so "7G" gives 7 and "0x41" stops at the x with 0. Only an empty text leaves 999. Too many
    // digits count as read and give the largest 32-bit value.
    struct row {
        const char* name;
        int hex;
        const char* text;
        int read;
        uint32_t value; // 999: left as it was
    } rows[] = {
        {"hexadecimal", 1, "7E", 1, 126},
        {"lower-case digits", 1, "7e", 1, 126},
        {"decimal", 0, "126", 1, 126},
        {"a hexadecimal digit in decimal", 0, "7E", 0, 7},
        {"empty", 1, "", 0, 999},
        {"a C prefix", 1, "0x41", 0, 0},
        {"a leading blank", 1, " 41", 0, 0},
        {"a sign", 0, "+41", 0, 0},
        {"a digit out of the base", 1, "7G", 0, 7},
        {"a trailing blank", 0, "41 ", 0, 41},
        {"too long to hold", 1, "FFFFFFFFFFFF", 1, 0xFFFFFFFFu},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The base comes first: changed afterwards, it would rewrite the text, and "7E" would turn
        // into "126".
        edit.setHexMode(r.hex);
        show(r.text);
        uint32_t value = 999;
        EXPECT_EQ(r.read, edit.getValue(value));
        EXPECT_EQ(r.value, value);
    }
}

TEST_F(addressEdit, StepsStayWithinThePrintableCharacters)
{
    // Results stay within 32 to 126, hexadecimal 20 to 7E. From 0 a step down gives 32 rather than
    // wrapping round, and 1 - 5 = -4 gives 32 as well. 4000000000 does not fit a signed 32-bit
    // number and still comes down to 126.
    struct row {
        const char* name;
        int hex;
        const char* before;
        int32_t delta;
        const char* after;
    } rows[] = {
        {"up", 1, "41", 1, "42"},
        {"down", 0, "65", -1, "64"},
        {"up from the highest", 1, "7E", 1, "7E"},
        {"down from 0", 1, "0", -1, "20"},
        {"down from 0 in decimal", 0, "0", -1, "32"},
        {"a sum below 0", 0, "1", -5, "32"},
        {"from a text that is no number", 1, "7G", 1, "20"},
        {"from nothing", 1, "", -1, "20"},
        {"from far above", 0, "4000000000", 1, "126"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        edit.setHexMode(r.hex);
        show(r.before);
        edit.stepValue(r.delta);
        EXPECT_EQ(r.after, text());
    }
}

TEST_F(addressEdit, TypingLetsThroughTheDigitsOfTheBaseAndPastingIsNotFiltered)
{
    int beeps = 0;
    // The watcher captures a local by reference, so it is taken off again at the end.
    gqtLayer::watchBeeps([&] { ++beeps; });
    field()->setFocus();
    QTest::keyClicks(field(), "4aF");
    EXPECT_EQ("4aF", text()) << "hexadecimal digits of either case";
    EXPECT_EQ(0, beeps);
    QTest::keyClicks(field(), "g");
    EXPECT_EQ("4aF", text());
    EXPECT_EQ(1, beeps);
    edit.setHexMode(0);
    // The change of base has rewritten "4aF" as 1199, so the field is emptied before typing.
    field()->clear();
    // The a and the x are refused, two more beeps on top of the one for g.
    QTest::keyClicks(field(), "6a5x");
    EXPECT_EQ("65", text()) << "a letter in decimal is refused";
    EXPECT_EQ(3, beeps) << "once for each refused character";
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_EQ("6", text()) << "Backspace always works";
    // Inserted as a whole, as a paste would be: the G gets in and nothing beeps.
    field()->insert("7G");
    EXPECT_EQ("67G", text());
    EXPECT_EQ(3, beeps);
    gqtLayer::watchBeeps(nullptr);
}

TEST_F(addressEdit, TheBaseIsKeptInTheProfileWhenTheControlGoes)
{
    // The fixture's edit already exists, so making a control does not write the value.
    EXPECT_FALSE(profile().valueExists(gstr("UplinkAddressHex")));
    {
        // Never attached to a window: the base is kept even for a control that was only
        // constructed and destroyed.
        CUplinkAddressEdit decimal;
        decimal.setHexMode(0);
    }
    EXPECT_EQ(0, profile().readInt(gstr("UplinkAddressHex"), -1));
    CUplinkAddressEdit next;
    EXPECT_EQ(0, next.isHexMode());
    next.setHexMode(1);
}
