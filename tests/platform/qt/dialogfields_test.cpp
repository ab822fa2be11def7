// The operator dialogs' access to a dialog's list boxes and edits: entries with their data at
// their sorted place, the selection, and an edit's modify flag.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

#include "platform/qt/dialog.h"
#include "platform/qt/dialogfields.h"
#include "support/qt/uiharness.h"

namespace {
// Two list boxes that differ in ctlSorted, an edit, and a button; the test finds the first three
// by their numbers 10, 11 and 20.
const gdialogTemplate fields{
    9101,
    "Champs",
    200,
    120,
    {
        {gcontrolKind::listBox, 10, "", 7, 7, 90, 60, ctlTabStop | ctlSorted},
        {gcontrolKind::listBox, 11, "", 100, 7, 90, 60, ctlTabStop},
        {gcontrolKind::edit, 20, "", 7, 80, 60, 12, ctlTabStop},
        {gcontrolKind::defaultPushButton, 1, "OK", 140, 100, 50, 14, ctlTabStop},
    },
};

std::vector<std::string> textsOf(const QWidget* list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < listEntryCount(list); ++i)
        texts.push_back(listEntryText(list, i).c_str());
    return texts;
}
}

TEST(dialogFields, SortedListsPlaceEntriesLetterCaseAsideAndKeepTheirData)
{
    gdialog dialog(fields);
    // The checks run inside the hook, while doModal has the dialog up; endDialog(1) at its end
    // gives doModal the 1 expected below. The hook is shared by later tests, so the earlier one is
    // put back.
    gdialog::modalHook previous = gdialog::setModalHook([](gdialog& d) {
        QWidget* sorted = d.item(10);
        // The elements' addresses serve as entry data: &data[i] goes in with names[i], which shows
        // whether data moved along with its text.
        int data[5] = {};
        const char* names[] = {"vanne", "Niveau", "alarme", "niveau", "Pompe"};
        for (int i = 0; i < 5; ++i)
            addListEntry(sorted, gstr(names[i]), &data[i]);
        EXPECT_EQ((std::vector<std::string>{"alarme", "Niveau", "niveau", "Pompe", "vanne"}), textsOf(sorted))
            << "an equal text goes after the earlier one";
        // Index 2 is "niveau", added fourth with &data[3], behind "Niveau".
        EXPECT_EQ(&data[3], listEntryData(sorted, 2));
        EXPECT_EQ(&data[0], listEntryData(sorted, 4));
        // One past the last entry, index 4, answers null.
        EXPECT_EQ(nullptr, listEntryData(sorted, 5));
        QWidget* plain = d.item(11);
        addListEntry(plain, gstr("b"), nullptr);
        addListEntry(plain, gstr("a"), nullptr);
        EXPECT_EQ((std::vector<std::string>{"b", "a"}), textsOf(plain)) << "an unsorted list appends";
        // Five additions have selected nothing.
        EXPECT_EQ(-1, selectedListEntry(sorted));
        selectListEntry(sorted, 3);
        EXPECT_EQ(3, selectedListEntry(sorted));
        EXPECT_EQ(-1, addListEntry(d.item(20), gstr("x"), nullptr)) << "no list there";

        QWidget* edit = d.item(20);
        EXPECT_FALSE(isEditModified(edit));
        edit->setFocus();
        // The keys arrive as input events, which QLineEdit counts as a change by the user, while
        // setText below clears its modified flag.
        QTest::keyClicks(edit, "12");
        EXPECT_TRUE(isEditModified(edit)) << "typing";
        qobject_cast<QLineEdit*>(edit)->setText("3");
        EXPECT_FALSE(isEditModified(edit)) << "the program's text";
        setEditModified(edit, true);
        EXPECT_TRUE(isEditModified(edit));
        selectWholeEditText(edit);
        // The selected text equals the whole content, so nothing was left out of the selection.
        EXPECT_EQ("3", qobject_cast<QLineEdit*>(edit)->selectedText().toStdString());
        d.endDialog(1);
    });
    EXPECT_EQ(1, dialog.doModal());
    gdialog::setModalHook(previous);
}
