// The dialogs' number fields and wide list: the user's decimal separator in typing, reading and
// writing, what a pasted text gives, and the list's horizontal extent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <functional>

#include "platform/locale.h"
#include "ui/qt/dialog.h"
#include "support/qt/uiharness.h"
#include "support/separatorScope.h"
#include "ui/controls/extentListBox.h"
#include "ui/controls/integerEdit.h"
#include "ui/controls/numberEdit.h"

namespace {
// The ids 100, 101 and 102 are what fieldsDialog attaches its members to, so an id changed here
// must change there and in the last test. That test also relies on 100 being an edit, 102 being a
// list and 999 being absent. The list is narrow enough that one long entry overflows it.
const gdialogTemplate fields{
    9101,
    "Champs",
    200,
    120,
    {
        {gcontrolKind::edit, 100, "", 5, 5, 100, 12, ctlTabStop},
        {gcontrolKind::edit, 101, "", 5, 20, 100, 12, ctlTabStop},
        {gcontrolKind::listBox, 102, "", 5, 35, 80, 60, ctlTabStop | ctlSorted},
        {gcontrolKind::defaultPushButton, 1, "OK", 140, 100, 50, 14, ctlTabStop},
    },
};

// The three controls are members of the dialog object, not of its window. They can therefore still
// be called after doModal has returned, which the last test does.
class fieldsDialog : public gdialog {
public:
    fieldsDialog() : gdialog(fields) {}
    bool OnInitDialog() override
    {
        // The chain stops at the first control that cannot be attached, so attached is true only
        // when all three are. The result is kept for the hook in withFields to assert.
        attached = number.subclassDlgItem(100, *this) && integer.subclassDlgItem(101, *this) && list.subclassDlgItem(102, *this);
        return true;
    }
    CNumberEdit number;
    CIntegerEdit integer;
    CExtentListBox list;
    bool attached = false;
};

// Runs the dialog and hands it to the check while it is shown.
void withFields(const std::function<void(fieldsDialog&)>& check)
{
    fieldsDialog d;
    // The hook has to be set before doModal, which returns only once the dialog has ended. The
    // cast holds because d is the only dialog run while this hook is set.
    gdialog::setModalHook([&](gdialog& shown) {
        auto& f = static_cast<fieldsDialog&>(shown);
        ASSERT_TRUE(f.attached);
        check(f);
        shown.endDialog(1);
    });
    d.doModal();
    // The hook refers to check by reference, so it must not stay set after this function returns.
    gdialog::setModalHook(nullptr);
}

// Works for both edit classes, as each offers edit(). The cast gives null if the widget behind the
// control is not a QLineEdit.
template <class Control>
QLineEdit* lineEdit(const Control& c)
{
    return qobject_cast<QLineEdit*>(c.edit());
}

QListWidget* listOf(const CExtentListBox& c) { return qobject_cast<QListWidget*>(c.list()); }

struct typedCase {
    const char* name;
    const char* separator;
    const char* typed;
    const char* shown;
};
}

// The filter looks at single characters, not at whether they form a number: "-2,5E+3e" passes in
// full although its last "e" has no exponent. From "1 a2x" the blank, the "a" and the "x" are
// dropped, which leaves "12".
TEST(numberEdit, TypingKeepsOnlyWhatANumberHolds)
{
    // Both decimal marks are taken, whatever the separator in force.
    const typedCase cases[] = {
        {"comma: the point is taken", ",", "1.5", "1.5"},
        {"comma: the comma is taken", ",", "1,5", "1,5"},
        {"point: the comma is taken", ".", "1,5", "1,5"},
        {"signs and exponents pass", ",", "-2,5E+3e", "-2,5E+3e"},
        {"letters and blanks are dropped", ",", "1 a2x", "12"},
        {"a two-character separator: only its first", ",,", "3,,4", "3,,4"},
    };
    for (const typedCase& c : cases) {
        // Built before the dialog and alive to the end of the pass, so the separator covers the
        // creation of the fields as well as the typing.
        separatorScope locale(c.separator);
        withFields([&](fieldsDialog& f) {
            QTest::keyClicks(lineEdit(f.number), QString::fromUtf8(c.typed));
            EXPECT_EQ(QString::fromUtf8(c.shown), lineEdit(f.number)->text()) << c.name;
        });
    }
}

TEST(numberEdit, WritesTenDigitsInTheUsersConventionAndReadsThemBack)
{
    // Ten significant digits are kept and trailing zeros dropped: 123456789012 rounds to
    // 1.234567890E+11 and shows as "1,23456789E+11". Negative zero loses its sign, and a
    // two-character separator is written whole.
    struct writeCase {
        const char* separator;
        double value;
        const char* shown;
    } cases[] = {
        {",", 0.1, "0,1"},    {".", 0.1, "0.1"},
        {",", 0.5, "0,5"},    {",", -0.0, "0"},
        {",", 1e20, "1E+20"}, {",", 1.0 / 3, "0,3333333333"},
        {",,", 2.5, "2,,5"},  {",", 123456789012.0, "1,23456789E+11"},
    };
    for (const writeCase& c : cases) {
        separatorScope locale(c.separator);
        withFields([&](fieldsDialog& f) {
            f.number.setValue(c.value);
            EXPECT_EQ(QString::fromUtf8(c.shown), lineEdit(f.number)->text()) << c.value;
            double back = 0;
            EXPECT_TRUE(f.number.getValue(back)) << c.shown;
            // Rounding to ten digits changes a value by at most 5 parts in 10^10, within this
            // relative tolerance. 123456789012 comes back as 123456789000, which is 12 off where
            // about 123 is allowed. For zero the tolerance is 0, so it must come back exactly.
            EXPECT_NEAR(c.value, back, std::fabs(c.value) * 1e-9) << c.shown;
        });
    }
    // 0.5 is exact both in binary and in one decimal digit, so here equality can be asked for
    // instead of a tolerance.
    for (const char* separator : {",", ".", ",,"}) {
        separatorScope locale(separator);
        withFields([&](fieldsDialog& f) {
            f.number.setValue(0.5);
            double back = 0;
            EXPECT_TRUE(f.number.getValue(back));
            EXPECT_EQ(0.5, back) << separator;
        });
    }
}

TEST(integerEdit, TypingKeepsDigitsAndPastedTextReadsAsFarAsItsDigits)
{
    withFields([](fieldsDialog& f) {
        QTest::keyClicks(lineEdit(f.integer), "1a2-3 .");
        EXPECT_EQ(QString("123"), lineEdit(f.integer)->text());
        // Backspace arrives as a key press too, and the digit filter must let it through.
        QTest::keyClick(lineEdit(f.integer), Qt::Key_Backspace);
        EXPECT_EQ(QString("12"), lineEdit(f.integer)->text());
    });
    // whole is what getValue returns, value what it stores. The two are independent: "12abc"
    // returns false but stores 12, while "4294967296" returns true and stores the largest value,
    // 4294967295.
    struct readCase {
        const char* name;
        const char* text;
        bool whole;
        uint32_t value;
        uint32_t orZero;
    } cases[] = {
        {"digits", "42", true, 42, 42},
        {"text after the digits", "12abc", false, 12, 12},
        {"empty", "", false, 0, 0},
        {"no digits", "abc", false, 0, 0},
        {"the largest", "4294967295", true, 4294967295u, 4294967295u},
        {"one above the largest", "4294967296", true, 4294967295u, 4294967295u},
        {"far above the largest", "99999999999999999999999", true, 4294967295u, 4294967295u},
        {"leading blanks and plus", "  +7", true, 7, 7},
        {"negative", "-1", false, 0, 0},
        {"minus zero", "-0", true, 0, 0},
    };
    for (const readCase& c : cases) {
        withFields([&](fieldsDialog& f) {
            // setText sends no key presses, so text that typing would have filtered reaches the
            // field, as it does when pasted.
            lineEdit(f.integer)->setText(c.text);
            // No row expects 99, so a getValue that left its argument untouched on failure would
            // be noticed.
            uint32_t value = 99;
            EXPECT_EQ(c.whole, f.integer.getValue(value)) << c.name;
            EXPECT_EQ(c.value, value) << c.name;
            EXPECT_EQ(c.orZero, f.integer.getValueOrZero()) << c.name;
        });
    }
    withFields([](fieldsDialog& f) {
        // The largest unsigned value would show as -1 if it were written as a signed number.
        f.integer.setValue(4294967295u);
        EXPECT_EQ(QString("4294967295"), lineEdit(f.integer)->text());
    });
}

TEST(extentListBox, TheExtentIsTheWidestEntryPlusFour)
{
    withFields([](fieldsDialog& f) {
        f.list.updateHorizontalExtent();
        EXPECT_EQ(4, f.list.horizontalExtent()) << "an empty list";
        const QString wide = QString::fromUtf8("Température de l'échangeur principal (sortie)");
        listOf(f.list)->addItem("Niveau");
        listOf(f.list)->addItem(wide);
        f.list.updateHorizontalExtent();
        // Measured with the list's own font; another font would give another width.
        const int widest = QFontMetrics(listOf(f.list)->font()).horizontalAdvance(wide);
        EXPECT_EQ(widest + 4, f.list.horizontalExtent());
        EXPECT_GT(f.list.horizontalExtent(), listOf(f.list)->viewport()->width());
        // Qt lays the list's items out later, from the event loop, so the scroll bar's range is
        // read only after events have run.
        QApplication::processEvents();
        EXPECT_GT(listOf(f.list)->horizontalScrollBar()->maximum(), 0) << "the wide entry scrolls";
        listOf(f.list)->clear();
        f.list.updateHorizontalExtent();
        EXPECT_EQ(4, f.list.horizontalExtent());
    });
}

TEST(numberControls, AttachOnlyToTheirOwnKindOfControl)
{
    withFields([](fieldsDialog& f) {
        // A control attached to nothing yet, so the refusals below come from the kind of control
        // or the missing id.
        CNumberEdit other;
        EXPECT_FALSE(other.subclassDlgItem(102, f)) << "a list is no edit";
        EXPECT_FALSE(other.subclassDlgItem(999, f)) << "no such control";
        CExtentListBox list;
        EXPECT_FALSE(list.subclassDlgItem(100, f));
        CIntegerEdit integer;
        EXPECT_FALSE(integer.subclassDlgItem(102, f));
    });
    // Once the window has gone, the controls hold nothing.
    fieldsDialog d;
    gdialog::setModalHook([](gdialog& shown) {
        static_cast<fieldsDialog&>(shown).number.setValue(3);
        shown.endDialog(1);
    });
    d.doModal();
    gdialog::setModalHook(nullptr);
    // Starts at -1 to show that a failed read still stores 0, and that the 3 set while the window
    // existed is not remembered.
    double value = -1;
    EXPECT_FALSE(d.number.getValue(value));
    EXPECT_EQ(0, value);
    EXPECT_EQ(0u, d.integer.getValueOrZero());
    // Nothing is compared here: the call only has to return without a window to measure.
    d.list.updateHorizontalExtent();
}
