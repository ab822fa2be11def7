// The check list of the mask data and hardware dialogs: its order, its checks and who is told
// of a change, and its scroll extent.
#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <vector>

#include "support/qt/uiharness.h"
#include "ui/controls/widthListBox.h"

namespace {
// Reads the rows from top to bottom and copies their texts, so a whole list compares with one
// literal vector.
std::vector<std::string> textsOf(const CWidthListBox& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.entryCount(); ++i)
        texts.push_back(list.entryText(i).c_str());
    return texts;
}
}

TEST(widthListBox, SortedEntriesTakeTheirPlaceAndAppendedOnesGoLast)
{
    CWidthListBox list;
    list.setSorted(true);
    int a = 1, b = 2, c = 3, d = 4;
    list.addEntry(gstr("vanne"), &a, true);
    // The capital makes the order telling: by byte value "Pompe" would come before "niveau".
    list.addEntry(gstr("Pompe"), &b);
    list.addEntry(gstr("niveau"), &c);
    EXPECT_EQ((std::vector<std::string>{"niveau", "Pompe", "vanne"}), textsOf(list)) << "letter case aside";
    // "vanne" was added first and pushed down to row 2, and its data pointer and its check must
    // move with it.
    EXPECT_EQ(&a, list.entryData(2));
    EXPECT_TRUE(list.isChecked(2));
    EXPECT_FALSE(list.isChecked(0));
    // This text would sort first, so finding it in row 3 shows that an appended entry ignores the
    // sorting.
    list.appendEntry(gstr("alarme"), &d);
    EXPECT_EQ("alarme", std::string(list.entryText(3).c_str())) << "appended after the sorted ones";
    EXPECT_EQ(nullptr, list.entryData(7));
    EXPECT_FALSE(list.isChecked(-1));
}

TEST(widthListBox, OnlyTheUsersTogglesAreTold)
{
    CWidthListBox list;
    list.resize(200, 100);
    list.show();
    std::vector<int> told;
    // Set before the first entry, so that a call made while adding an entry already checked would
    // be caught too.
    list.onCheckChange = [&](int index) { told.push_back(index); };
    list.appendEntry(gstr("un"), nullptr);
    list.appendEntry(gstr("deux"), nullptr, true);
    // Both calls reverse the state the entry was added with, so the silence cannot come from a
    // check that was already right.
    list.setChecked(0, true);
    list.setChecked(1, false);
    EXPECT_TRUE(told.empty()) << "checks the program sets";
    list.setFocus();
    list.setCurrentRow(1);
    // Row 1 was unchecked just above, so the space bar checks it again.
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ((std::vector<int>{1}), told);
    EXPECT_TRUE(list.isChecked(1));
    list.removeAllEntries();
    EXPECT_EQ(0, list.entryCount());
    EXPECT_EQ((std::vector<int>{1}), told);
}

TEST(widthListBox, ExtentIsTheWidestTextAndTheCheckBoxRoom)
{
    CWidthListBox list;
    list.updateHorizontalExtent();
    EXPECT_EQ(15, list.horizontalExtent()) << "no entries";
    list.appendEntry(gstr("court"), nullptr);
    list.appendEntry(gstr("une ligne bien plus longue que les autres"), nullptr);
    list.updateHorizontalExtent();
    // The width depends on the font, so the list's own measure is used instead of a fixed number.
    const int32_t widest = list.textWidth(gstr("une ligne bien plus longue que les autres"));
    EXPECT_GT(widest, list.textWidth(gstr("court")));
    EXPECT_EQ(widest + 15, list.horizontalExtent());
}
