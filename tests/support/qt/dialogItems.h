#pragma once
// A dialog's controls as a test reads and works them, as the operator would: by the dialog's
// item ids.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>

#include <cstdint>
#include <string>

#include "ui/qt/dialog.h"

// The dialog's edit of that id.
inline QLineEdit* lineEdit(gdialog& dialog, uint32_t id)
{
    auto* edit = qobject_cast<QLineEdit*>(dialog.item(id));
    EXPECT_NE(nullptr, edit) << id;
    return edit;
}
// The operator empties the edit and types the text, key by key (the edit's filter applies).
inline void typeInto(QLineEdit* edit, const char* utf8)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromUtf8(utf8));
}
// The operator pastes the text over the edit's (no filter applies).
inline void pasteInto(QLineEdit* edit, const char* utf8)
{
    edit->setFocus();
    edit->selectAll();
    edit->insert(QString::fromUtf8(utf8));
}
inline std::string shownText(gdialog& dialog, uint32_t id) { return lineEdit(dialog, id)->text().toStdString(); }
inline bool enabled(gdialog& dialog, uint32_t id) { return dialog.item(id) && dialog.item(id)->isEnabled(); }
// The operator clicks the push button.
inline void press(gdialog& dialog, uint32_t id) { qobject_cast<QPushButton*>(dialog.item(id))->click(); }
