// The dialogs' list boxes and edits: entries with their data at their sorted place, the
// selection, and an edit's modify flag.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

#include "ui/qt/dialog.h"
#include "ui/qt/fieldcontrols.h"
#include "support/qt/uiharness.h"

namespace {
// The two lists have the same size and differ in ctlSorted, so a different order of entries comes
// from that flag. The edit, item 20, also serves as a control that holds no list.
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
    for (int i = 0; i < listCount(list); ++i)
        texts.push_back(listText(list, i).c_str());
    return texts;
}
}

TEST(fieldControls, SortedListsPlaceEntriesLetterCaseAsideAndKeepTheirData)
{
    gdialog dialog(fields);
    // The checks run inside the hook, while the dialog and its controls exist; endDialog(1) there
    // makes doModal return 1. The earlier hook is kept and put back at the end.
    gdialog::modalHook previous = gdialog::setModalHook([](gdialog& d) {
        QWidget* sorted = d.item(10);
        // The addresses serve as five distinct data pointers; the values behind them are not read.
        int data[5] = {};
        const char* names[] = {"vanne", "Niveau", "alarme", "niveau", "Pompe"};
        for (int i = 0; i < 5; ++i)
            listAdd(sorted, gstr(names[i]), &data[i]);
        EXPECT_EQ((std::vector<std::string>{"alarme", "Niveau", "niveau", "Pompe", "vanne"}), textsOf(sorted))
            << "an equal text goes after the earlier one";
        // "niveau" was added fourth with &data[3] and sorts to row 2, so its data moved with its
        // text. Rows 0 to 4 are filled, and row 5 answers null.
        EXPECT_EQ(&data[3], listData(sorted, 2));
        EXPECT_EQ(&data[0], listData(sorted, 4));
        EXPECT_EQ(nullptr, listData(sorted, 5));
        // In the user's collation: for a French operator an accented letter sorts with its letter.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        // Emptied after the locale changes, so all four entries are placed under the French
        // collation. By byte value \xC9 would come after the Z of "Zone".
        listClear(sorted);
        for (const char* name : {"Zone", "\xC9t\xE9", "abc", "Eau"})
            listAdd(sorted, gstr(name), nullptr);
        EXPECT_EQ((std::vector<std::string>{"abc", "Eau", "\xC9t\xE9", "Zone"}), textsOf(sorted));
        QLocale::setDefault(QLocale::system());
        QWidget* plain = d.item(11);
        listAdd(plain, gstr("b"), nullptr);
        listAdd(plain, gstr("a"), nullptr);
        EXPECT_EQ((std::vector<std::string>{"b", "a"}), textsOf(plain)) << "an unsorted list appends";
        EXPECT_EQ(-1, listCurrent(sorted));
        listSetCurrent(sorted, 3);
        EXPECT_EQ(3, listCurrent(sorted));
        EXPECT_EQ(-1, listAdd(d.item(20), gstr("x"), nullptr)) << "no list there";

        QWidget* edit = d.item(20);
        EXPECT_FALSE(isEditModified(edit));
        edit->setFocus();
        QTest::keyClicks(edit, "12");
        EXPECT_TRUE(isEditModified(edit)) << "typing";
        // setText clears the flag that typing raised, while setEditModified raises it without
        // touching the text, still "3" below.
        qobject_cast<QLineEdit*>(edit)->setText("3");
        EXPECT_FALSE(isEditModified(edit)) << "the program's text";
        setEditModified(edit, true);
        EXPECT_TRUE(isEditModified(edit));
        selectEditText(edit);
        EXPECT_EQ("3", qobject_cast<QLineEdit*>(edit)->selectedText().toStdString());
        d.endDialog(1);
    });
    EXPECT_EQ(1, dialog.doModal());
    gdialog::setModalHook(previous);
}
