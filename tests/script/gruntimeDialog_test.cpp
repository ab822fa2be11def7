// A run-time dialog's description without a window: its layout in fixed units (X = 7, Y = 13,
// characters 6 pixels wide), its wire form, the descriptions it refuses, and an owner that holds
// the window after a button, then updates or closes it from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/gbyteStream.h"
#include "script/gruntimeDialog.h"
#include "script/sclDialogList.h"
#include "support/scriptedDialogs.h"
#include "support/waitUntil.h"

namespace {
constexpr int32_t x = 7;
constexpr int32_t y = 13;

// Answers from what the test set; counts what it was asked.
class ownedDialog : public gruntimeDialog {
public:
    int onInit() override { return initAnswer; }
    int32_t onButton(int32_t id) override
    {
        pressed.push_back(id);
        ++presses;
        return buttonAnswer;
    }
    void onAbort() override { ++aborts; }
    void onEnd() override { ++ends; }

    int initAnswer = 1;
    int32_t buttonAnswer = 0;
    std::vector<int32_t> pressed;
    std::atomic<int> presses{0};
    std::atomic<int> aborts{0};
    int ends = 0;
};

std::vector<std::string> buttonTexts(const gruntimeDialog& d)
{
    std::vector<std::string> texts;
    for (const auto& b : d.buttonList())
        texts.emplace_back(b.text.c_str());
    return texts;
}
}

TEST(gruntimeDialog, LayoutTakesTheNarrowestColumnsAndTheTallerOfTheTwo)
{
    scriptedDialogs user;
    {
        ownedDialog d;
        d.addItem(std::make_unique<sclDialogText>(gstr("a")));
        d.layOut(sclDialogMeasure());
        EXPECT_EQ(x * 110 / 4, d.itemWidth) << "an only item narrower than the least width";
        EXPECT_EQ(x * 50 / 4, d.buttonWidth);
        // No button given: OK (id 1, the default) then Annuler (the cancel button, id 0).
        ASSERT_EQ(2u, d.buttonList().size());
        EXPECT_EQ((std::vector<std::string>{"OK", "Annuler"}), buttonTexts(d));
        EXPECT_EQ(1, d.buttonList()[0].id);
        EXPECT_EQ(gruntimeDialog::normalButton, d.buttonList()[0].kind);
        EXPECT_EQ(0, d.buttonList()[1].id);
        EXPECT_EQ(gruntimeDialog::cancelButton, d.buttonList()[1].kind);
    }
    {
        ownedDialog d;
        d.addItem(std::make_unique<sclDialogText>(gstr("a")));
        ASSERT_EQ(1, d.addButton(gstr("Appliquer"), gruntimeDialog::normalButton));
        ASSERT_EQ(1, d.addButton(gstr("R_ecommencer tout"), gruntimeDialog::uncheckedButton));
        ASSERT_EQ(1, d.addButton(gstr("Fermer"), gruntimeDialog::cancelButton));
        d.layOut(sclDialogMeasure());
        const int32_t column = 3 * (y * 14 / 8) + 2 * (y * 3 / 8);
        ASSERT_LT(d.itemHeight, column);
        EXPECT_EQ(y * 14 / 8 + column, d.form.client.cy) << "the items are lower than the buttons";
        EXPECT_EQ((std::vector<std::string>{"Appliquer", "&Recommencer tout", "Fermer"}), buttonTexts(d));
        // The widest button: 16 characters of 6 pixels, with 9 units of margin.
        EXPECT_EQ(16 * 6 + x * 9 / 4, d.buttonWidth);
        EXPECT_EQ(x * 29 / 4 + d.itemWidth + d.buttonWidth, d.form.client.cx);
    }
}

TEST(gruntimeDialog, MnemonicsAreRewrittenForTheControls)
{
    struct {
        const char* text;
        const char* converted;
    } cases[] = {
        {"&Fichier", "&&Fichier"},
        {"Ouvri_r", "Ouvr&ir"},
        {"O_K", "&OK"},
        {"_Début", "_Début"}, // an underline that begins the text marks nothing
        {"A && B", "A &&&& B"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.converted, convertMnemonics(gstr(c.text)).c_str()) << c.text;
}

TEST(gruntimeDialog, TheWireFormIsTitleItemsZeroButtonsAndANullText)
{
    ownedDialog d;
    d.title = gstr("T");
    d.addItem(std::make_unique<sclDialogText>(gstr("a")));
    d.addItem(std::make_unique<sclDialogCheckBox>(gstr("b")));
    d.addButton(gstr("Go"), gruntimeDialog::normalButton);
    d.addButton(gstr("X"), gruntimeDialog::cancelButton);
    gmemoryStream stream;
    d.writeTo(stream);
    stream.flush();
    // A text's header, most significant byte first: the length ^ 0x5555, then the length.
    const std::vector<unsigned char> expected = {
        0x55, 0x54, 0x00, 0x01, 'T',              // title
        0x01, 0x55, 0x54, 0x00, 0x01, 'a',        // text item
        0x04, 0x55, 0x54, 0x00, 0x01, 'b',        // check box
        0x00,                                     // end of the items
        0x55, 0x57, 0x00, 0x02, 'G',  'o',  0x00, // button, kind 0
        0x55, 0x54, 0x00, 0x01, 'X',  0x02,       // cancel button, kind 2
        0xFF, 0xFF, 0xFF, 0xFF,                   // no more buttons
    };
    EXPECT_EQ(expected, std::vector<unsigned char>(stream.bytes(), stream.bytes() + stream.size()));
}

TEST(gruntimeDialog, OddDescriptionsAreRefusedOrLaidOutWithoutHarm)
{
    scriptedDialogs user;
    {
        ownedDialog d;
        ASSERT_EQ(1, d.addButton(gstr("Non"), gruntimeDialog::cancelButton));
        EXPECT_EQ(0, d.addButton(gstr("Annuler"), gruntimeDialog::cancelButton)) << "a second cancel button";
        EXPECT_EQ((std::vector<std::string>{"Non"}), buttonTexts(d));
        // No items and no title: the least width, the buttons' height, an empty caption.
        d.layOut(sclDialogMeasure());
        EXPECT_EQ(x * 110 / 4, d.itemWidth);
        EXPECT_EQ(0, d.itemHeight);
        EXPECT_EQ("", d.form.title);
        EXPECT_EQ(y * 14 / 8 + y * 14 / 8, d.form.client.cy);
    }
    {
        ownedDialog d;
        d.addItem(std::make_unique<sclDialogRadioGroup>()); // no options
        auto edit = std::make_unique<sclDialogEdit>();
        edit->kind = sclDialogEdit::integerEdit;
        edit->minimum = std::numeric_limits<double>::quiet_NaN();
        edit->maximum = std::numeric_limits<double>::infinity();
        d.addItem(std::move(edit));
        auto other = std::make_unique<sclDialogEdit>();
        other->kind = sclDialogEdit::integerEdit;
        other->minimum = -std::numeric_limits<double>::infinity();
        other->maximum = std::numeric_limits<double>::quiet_NaN();
        d.addItem(std::move(other));
        d.layOut(sclDialogMeasure());
        for (const gdialogControl& c : d.form.controls)
            EXPECT_NE(gdialogRole::radioButton, c.role) << "a group without options shows none";
        const gdialogControl* arrows = d.form.find(256 + 4);
        ASSERT_NE(nullptr, arrows);
        EXPECT_EQ(0, arrows->low) << "no number: no limit";
        EXPECT_EQ(32767, arrows->high);
        arrows = d.form.find(2 * 256 + 4);
        ASSERT_NE(nullptr, arrows);
        EXPECT_EQ(-32767, arrows->low);
        EXPECT_EQ(0, arrows->high);
    }
}

// The owner answers a button with holdOpen: the window stays held (no update) until the owner,
// on another thread, updates it; close then ends the run with -1.
TEST(gruntimeDialog, AHeldWindowWaitsForTheOwnersUpdateOrClose)
{
    scriptedDialogs user;
    std::atomic<bool> updated{false};
    user.then([](scriptedDialogs& u) { u.press(1); });
    user.then([&](scriptedDialogs&) { updated = true; });
    ownedDialog d;
    d.buttonAnswer = gruntimeDialog::holdOpen;
    d.addItem(std::make_unique<sclDialogText>(gstr("Patientez")));
    d.layOut(sclDialogMeasure());
    d.close(); // not shown yet: asks nothing of the run to come
    d.update();
    std::atomic<int32_t> result{1000};
    std::thread owner([&] { result = d.show(nullptr); });
    // The owner's update means something only once its run has taken the press.
    ASSERT_TRUE(waitUntil([&] { return d.presses.load() == 1; }));
    d.update();
    ASSERT_TRUE(waitUntil([&] { return updated.load(); }));
    EXPECT_EQ(1000, result.load()) << "an update leaves it open";
    d.close();
    owner.join();
    ASSERT_EQ(1u, d.pressed.size());
    EXPECT_EQ(1, d.pressed[0]);
    EXPECT_EQ(1u, user.updates.size()) << "held: no update until the owner's";
    EXPECT_EQ(-1, result.load());
    EXPECT_EQ(1, user.closes);
    EXPECT_EQ(1, d.ends);
    EXPECT_EQ(0, d.aborts.load());
}

TEST(gruntimeDialog, AnOnInitOfZeroEndsItWithMinusTwoBeforeItShows)
{
    scriptedDialogs user;
    ownedDialog d;
    d.initAnswer = 0;
    d.layOut(sclDialogMeasure());
    EXPECT_EQ(-2, d.show(nullptr));
    EXPECT_EQ(0, user.shownCount.load());
    EXPECT_EQ(1, d.ends);
}
