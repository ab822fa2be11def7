// How template dialogs and message boxes look and answer the keyboard on a French desktop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/messagebox.h"
#include "ui/qt/dialog.h"
#include "ui/qt/qtlayer.h"
#include "support/qt/modalRun.h"
#include "support/qt/uiharness.h"

namespace {
// Places and sizes are in dialog units. The order matters, because a text's shortcut goes to the
// control listed after it. Fields 120 and 121 have the same size and differ in being read-only, so
// their pictures can be compared.
const gdialogTemplate form{
    9101,
    "Fiche",
    200,
    140,
    {
        {gcontrolKind::staticText, 10, "&Nom :", 7, 7, 40, 8},
        {gcontrolKind::edit, 100, "Dupont", 50, 5, 100, 12, ctlTabStop},
        {gcontrolKind::staticText, 11, "&Port :", 7, 22, 40, 8},
        {gcontrolKind::comboBox, 110, "", 50, 20, 100, 60, ctlTabStop},
        {gcontrolKind::edit, 120, "lecture seule", 50, 40, 100, 12, ctlTabStop | ctlReadOnly},
        {gcontrolKind::edit, 121, "modifiable", 50, 56, 100, 12, ctlTabStop},
        {gcontrolKind::staticText, 12, "&Fin", 7, 100, 40, 8},
        {gcontrolKind::defaultPushButton, 1, "OK", 140, 120, 50, 14, ctlTabStop},
        {gcontrolKind::pushButton, 2, "Annuler", 80, 120, 50, 14, ctlTabStop},
    },
};

// Runs the form modally with the hook given; the hook sees the dialog shown.
int64_t runForm(gdialog::modalHook hook)
{
    gdialog d(form);
    // The hook must be in place before doModal starts, since that call does not return until the
    // dialog has ended.
    hookScope scope(std::move(hook));
    return d.doModal();
}
}

TEST(dialogLook, AComboBoxHasItsNaturalHeightAndItsListTheTemplatesHeight)
{
    runForm([](gdialog& d) {
        auto* combo = qobject_cast<QComboBox*>(d.item(110));
        ASSERT_NE(nullptr, combo);
        // The template's 60 units are not the height of the closed box, which keeps the height its
        // style asks for.
        EXPECT_EQ(combo->sizeHint().height(), combo->height());
        // Nothing below it is covered: the next field starts below the box.
        EXPECT_LE(combo->geometry().bottom(), d.item(120)->geometry().top());
        // The 60 units cover box and list together. If they map to 120 pixels with a box of 24 and
        // a font height of 16, 96 pixels remain and at least 6 rows must be visible.
        int listPixels = gqtLayer::mapDialogRect({0, 0, 0, 60}).height() - combo->height();
        EXPECT_GE(combo->maxVisibleItems(), listPixels / combo->fontMetrics().height());
        EXPECT_GE(combo->maxVisibleItems(), 3);
    });
}

TEST(dialogLook, TheDefaultButtonIsMarkedAndFollowsSetDefaultId)
{
    runForm([](gdialog& d) {
        auto* ok = qobject_cast<QPushButton*>(d.item(1));
        auto* cancel = qobject_cast<QPushButton*>(d.item(2));
        EXPECT_TRUE(ok->isDefault());
        EXPECT_FALSE(cancel->isDefault());
        d.setDefaultId(2);
        EXPECT_FALSE(ok->isDefault());
        EXPECT_TRUE(cancel->isDefault());
        // The default goes back to OK before Enter is pressed, so that key does not answer with
        // button 2.
        d.setDefaultId(1);
        QTest::keyClick(d.item(100), Qt::Key_Return);
    });
    // A fresh dialog shows that Enter in a plain field gives the template's default button, whose
    // id is the result.
    EXPECT_EQ(1, runForm([](gdialog& d) { QTest::keyClick(d.item(121), Qt::Key_Return); }));
}

TEST(dialogLook, AStaticTextsShortcutFocusesTheNextControl)
{
    runForm([](gdialog& d) {
        QWidget* dialog = d.item(100)->window();
        dialog->activateWindow();
        // focusWidget() reports a widget of the active window, so the dialog has to be active
        // before focus can be checked.
        QApplication::setActiveWindow(dialog);
        // Focus starts on a field neither shortcut leads to, so each move can be seen.
        d.item(121)->setFocus();
        QTest::keyClick(dialog, Qt::Key_N, Qt::AltModifier);
        EXPECT_EQ(d.item(100), QApplication::focusWidget());
        QTest::keyClick(dialog, Qt::Key_P, Qt::AltModifier);
        EXPECT_EQ(d.item(110), QApplication::focusWidget());
        // Texts read back without their "&"; a text with nothing after it to focus shows none.
        EXPECT_EQ(gstr("Nom :"), d.itemText(10));
        // The label itself keeps the "&", which Qt needs to draw and answer the shortcut.
        EXPECT_EQ(QStringLiteral("&Nom :"), qobject_cast<QLabel*>(d.item(10))->text());
        // Text 12 is followed by the OK button in the template, so that button becomes its buddy.
        EXPECT_EQ(d.item(1), qobject_cast<QLabel*>(d.item(12))->buddy());
    });
}

TEST(dialogLook, AReadOnlyFieldHasTheDialogsFaceBehindItsText)
{
    runForm([](gdialog& d) {
        QImage readOnly = renderWidget(d.item(120));
        QImage editable = renderWidget(d.item(121));
        // Four pixels from the right edge at mid-height, the point lies past the short text and
        // inside the border, so it shows the background: a field 150 pixels wide is read at x =
        // 146.
        QPoint inside(readOnly.width() - 4, readOnly.height() / 2);
        EXPECT_NE(editable.pixelColor(inside), readOnly.pixelColor(inside));
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), readOnly.pixelColor(inside));
    });
}

TEST(dialogLook, MessageBoxButtonsReadInFrench)
{
    QStringList texts;
    // showMessage blocks until it is answered, so the reading and the click are queued first and
    // run inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                // The texts are collected in this fixed order, so the comparison does not depend
                // on how the style arranges the buttons.
                for (auto b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                    texts << box->button(b)->text().remove(u'&');
                // The texts are read before the click, because the click closes the box and lets
                // showMessage return.
                box->button(QMessageBox::Cancel)->click();
            }
    });
    messageAnswer a = showMessage("Enregistrer les modifications ?", messageStyle::yesNoCancel);
    EXPECT_EQ(messageAnswer::cancel, a);
    EXPECT_EQ((QStringList{QStringLiteral("Oui"), QStringLiteral("Non"), QStringLiteral("Annuler")}), texts);
}
