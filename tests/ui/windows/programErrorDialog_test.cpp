// The program error report: the program listed with its tabs expanded and the error marked,
// the message above it, shown on the user-interface thread.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/programerror.h"
#include "ui/qt/screens.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "script/sclError.h"
#include "support/qt/modalRun.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/tempdir.h"
#include "ui/controls/ownerDrawListBox.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/programErrorDialog.h"
#include "ui/windows/programErrorReports.h"

namespace {
constexpr uint32_t idMessage = 1225;

// Takes the place of the sound output for as long as it lives, so no sound is played, and counts
// only the bells. The destructor puts back whatever was installed before, so objects of this kind
// must go in the reverse order of their making.
class countedBells : public gsoundOutput {
public:
    countedBells() : previous(gsoundOutput::install(this)) {}
    ~countedBells() override { gsoundOutput::install(previous); }
    bool playFile(const std::string&) override { return true; }
    void ringBell() override { ++bells; }
    void beep(uint32_t, uint32_t) override {}
    void pause(uint32_t) override {}
    int bells = 0;
    gsoundOutput* previous;
};

// What the report showed while it was up.
struct seen {
    // Counts the dialogs read, so a test can tell one report from none or from two. The -1 in the
    // fields below means that nothing was read, since 0 is a real line or column.
    int shown = 0;
    std::string message;
    std::vector<std::string> lines;
    int32_t markedLine = -1;
    int32_t markColumn = -1;
    int32_t topIndex = -1;
    int32_t visibleLines = 0;
};

// Copies what the dialog shows into s, because the dialog's contents are to be compared after it
// has closed. The count and the message are taken from whatever dialog comes up. The listing's
// fields are set only for a CProgramErrorDialog that has a listing; otherwise the marks keep their
// earlier values.
void read(gdialog& d, seen& s)
{
    ++s.shown;
    s.message = d.itemText(idMessage).c_str();
    s.lines.clear();
    if (auto* report = dynamic_cast<CProgramErrorDialog*>(&d); report && report->listing()) {
        COwnerDrawListBox* l = report->listing();
        for (int i = 0; i < l->entryCount(); ++i)
            s.lines.emplace_back(l->entryText(i).c_str());
        s.markedLine = l->markedLine();
        // The mark is kept in pixels, and dividing by the character width gives a column: with
        // characters 8 wide, a mark at 72 is column 9. A width of 0 gives -1 instead of a division
        // by zero.
        s.markColumn = l->characterWidth() ? l->markColumn() / l->characterWidth() : -1;
        s.topIndex = l->topIndex();
        // The division drops a line cut off at the bottom, so the tests below count a line as
        // visible only if it shows whole.
        s.visibleLines = l->clientHeight() / l->itemHeight();
    }
}

gdialog::modalHook reading(seen& s)
{
    // The hook keeps a reference to s, so s must be declared before the hookScope that holds it.
    // Command 1 ends the dialog with result 1; without it doModal would go on waiting for a user.
    return [&s](gdialog& d) {
        read(d, s);
        d.runCommand(1);
    };
}

// Runs a report of the text on this thread and returns what it showed.
seen report(const gstr& message, const std::string& text, int32_t position)
{
    seen s;
    hookScope hook(reading(s));
    CProgramErrorDialog dialog(message, gstr(text.data(), static_cast<int32_t>(text.size())), position);
    EXPECT_EQ(1, dialog.doModal());
    return s;
}
}

// A tab at column c becomes 4 - c % 4 blanks. Position and mark both count from the start of the
// whole text, not of the line: in "abc\n\tX" position 5 is the X, and the mark is 4 characters up
// to the line feed plus 4 blanks, 8.
TEST(programErrorDialog, TabsExpandToEveryFourthColumnAndMoveTheMark)
{
    struct row {
        const char* name;
        const char* text;
        int32_t position;
        const char* shown;
        int32_t mark;
    };
    const row rows[] = {
        {"no tab: unchanged", "10 PRINT X\n20 END", 14, "10 PRINT X\n20 END", 14},
        {"a tab that starts a line is four blanks", "\tGOTO 9", 1, "    GOTO 9", 4},
        {"two characters and a tab: two blanks", "ab\tc", 3, "ab  c", 4},
        {"one character and a tab: three blanks", "a\tc", 2, "a   c", 4},
        {"a tab after the error leaves the mark", "ab\tc", 1, "ab  c", 1},
        {"a line feed restarts the columns", "abc\n\tX", 5, "abc\n    X", 8},
        {"blanks already inserted count as columns", "\t\tX", 2, "        X", 8},
        {"the error on the tab itself stays on its first blank", "a\tb", 1, "a   b", 1},
        {"a carriage return is a column like any other", "a\r\n\tb", 4, "a\r\n    b", 7},
        {"an empty program", "", 0, "", 0},
    };
    for (const row& r : rows) {
        // No row expects -1, so a mark that was never set fails the comparison.
        int32_t mark = -1;
        gstr shown = CProgramErrorDialog::expandTabs(gstr(r.text), r.position, mark);
        EXPECT_EQ(std::string(r.shown), shown.c_str()) << r.name;
        EXPECT_EQ(r.mark, mark) << r.name;
    }
    // The position comes back as it was given, though an empty text has no place 3: expandTabs
    // does not limit it. The last test of this file shows that the dialog's mark does stay within
    // the text.
    int32_t mark = -1;
    EXPECT_EQ(std::string(""), CProgramErrorDialog::expandTabs(gstr(), 3, mark).c_str()) << "a null program";
    EXPECT_EQ(3, mark);
}

// A program of 40 lines whose error stands on line 35, under a tab: the listing opens scrolled
// so that the red line shows, with the bar where the error is once the tabs are expanded.
TEST(programErrorDialog, AFortyLineProgramOpensScrolledToItsMarkedError)
{
    // Must be in place before the report is shown, since the bell rings during show.
    countedBells bell;
    std::string program;
    for (int line = 1; line <= 40; ++line) {
        const std::string number = std::to_string(line * 10);
        // Tested before the multiples of 5, because 35 is one of them and would otherwise get the
        // ordinary tabbed line.
        if (line == 35)
            program += number + "\tIF N > 9 THEN N = N / Z";
        else if (line % 5 == 0)
            program += number + "\tN = N + " + std::to_string(line) + "\t' ajoute la mesure " + std::to_string(line);
        else
            program += number + " PRINT \"Cuve " + std::to_string(line) + " : \"; N";
        program += "\n";
    }
    // Found in the text with its tabs still in it, which is how a report gives its position.
    const int32_t error = static_cast<int32_t>(program.find("/ Z"));
    seen s;
    hookScope hook([&](gdialog& d) {
        EXPECT_EQ("M.O.R.V.I.K.", d.qwidget()->windowTitle().toStdString());
        savePicture(d, "morvik-program-error.png");
        read(d, s);
        d.runCommand(1);
    });
    gstr message;
    message.appendFormat(gstr::loaded(59027), gstr("REMPLISSAGE"), scriptErrorText(sclError::divisionByZero));
    gprogramErrorReport report;
    report.message = std::string(message.c_str());
    report.programText = program;
    report.errorPosition = error;
    // Comes back only after the hook has ended the dialog, so s and the bell count can be read
    // straight away.
    programErrorWindows().show(report);
    ASSERT_EQ(1, s.shown);
    EXPECT_EQ(1, bell.bells) << "the stop beep";
    EXPECT_EQ("Il y a eu l'erreur suivante dans le programme SCL \xab\xa0REMPLISSAGE\xa0\xbb\xa0:\n\n\tDivision by zero",
              s.message);
    // Each of the 40 lines ends with a line feed, and what follows the last one counts as a line
    // of its own.
    ASSERT_EQ(41u, s.lines.size()) << "the last line feed opens an empty line";
    EXPECT_EQ("350 IF N > 9 THEN N = N / Z", s.lines[34]);
    // The first tab stands at column 2 and gives two blanks; the second stands at column 13, after
    // "N = N + 5", and gives three.
    EXPECT_EQ("50  N = N + 5   ' ajoute la mesure 5", s.lines[4]);
    EXPECT_EQ(34, s.markedLine);
    // The number 350 takes three columns, so its tab becomes one blank and the bar stands at
    // column 24.
    EXPECT_EQ(static_cast<int32_t>(std::string("350 IF N > 9 THEN N = N ").size()), s.markColumn);
    ASSERT_GT(s.visibleLines, 0);
    // If all the lines fitted, a listing that never scrolled would show the mark too, and the
    // checks below would prove nothing.
    EXPECT_LT(s.visibleLines, 35) << "the listing is shorter than the program";
    EXPECT_GT(s.topIndex, 0) << "scrolled";
    EXPECT_LE(s.topIndex, s.markedLine);
    EXPECT_LT(s.markedLine, s.topIndex + s.visibleLines) << "the marked line shows";
}

TEST(programErrorDialog, OddTextsAndPlacesStillShowWhereTheProgramStopped)
{
    seen none = report(gstr(), "10 END", 3);
    ASSERT_EQ(1, none.shown);
    EXPECT_EQ("", none.message) << "a null message leaves the static empty";

    // The first line takes 10 characters with its CR and line feed, so position 19 is column 9 of
    // the second, the division sign.
    seen crlf = report(gstr("m"), "10 A = 1\r\n20 B = 1 / 0\r\n30 END", 19);
    ASSERT_EQ(3u, crlf.lines.size());
    EXPECT_EQ("10 A = 1\r", crlf.lines[0]) << "the CR stays in its line";
    EXPECT_EQ("20 B = 1 / 0\r", crlf.lines[1]);
    EXPECT_EQ(1, crlf.markedLine);
    EXPECT_EQ(9, crlf.markColumn);

    struct row {
        const char* name;
        const char* text;
        int32_t position;
        int32_t line;
        int32_t column;
    };
    // Places outside the text are brought to its nearest end. With tabs the column is that of the
    // expanded line: "20", two blanks and "B = 2" end at column 9, where the line without a tab
    // ends at 8.
    const row rows[] = {
        {"past the end: the end of the last line", "10 A = 1\n20 B = 2", 500, 1, 8},
        {"past the end of a text with tabs", "10\tA = 1\n20\tB = 2", 500, 1, 9},
        {"at the very end", "10 A = 1\n20 B = 2", 17, 1, 8},
        {"before the start: the first line", "10 A = 1\n20 B = 2", -4, 0, 0},
        {"an empty program", "", 9, 0, 0},
    };
    for (const row& r : rows) {
        seen s = report(gstr("m"), r.text, r.position);
        EXPECT_EQ(r.line, s.markedLine) << r.name;
        EXPECT_EQ(r.column, s.markColumn) << r.name;
    }
}

// The listing of a long program is filled in one batch: the view takes its lines once, not
// once a line (whose layouts grew faster than the lines: minutes for a long program). How
// soon the report opens is measured by bench/programErrorReport.cpp.
TEST(programErrorDialog, AHundredThousandLineProgramIsListedInOneBatch)
{
    std::string program;
    program.reserve(100000 * 24);
    for (int line = 1; line <= 100000; ++line)
        program += std::to_string(line) + "\tN = N + " + std::to_string(line % 97) + "\n";
    // Adding 6 steps over the five digits and the tab to the N. The digits end at column 5, so the
    // tab gives three blanks and the mark lands on column 8.
    const int32_t error = static_cast<int32_t>(program.find("99999\t") + 6);
    const gstr text(program.data(), static_cast<int32_t>(program.size()));

    COwnerDrawListBox listing;
    int batches = 0, rows = 0;
    // Connected before setText, or the insertion would go uncounted. Both first and last are
    // inserted rows, hence the + 1.
    QObject::connect(listing.model(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        ++batches;
        rows += last - first + 1;
    });
    listing.setText(text, error);
    EXPECT_EQ(1, batches);
    EXPECT_EQ(100001, rows);

    seen s;
    hookScope hook(reading(s));
    CProgramErrorDialog dialog(gstr("m"), text, error);
    EXPECT_EQ(1, dialog.doModal());
    ASSERT_EQ(100001u, s.lines.size());
    EXPECT_EQ(99998, s.markedLine);
    EXPECT_EQ(8, s.markColumn) << "the tab became three blanks";
    EXPECT_LE(s.topIndex, s.markedLine);
    EXPECT_LT(s.markedLine, s.topIndex + s.visibleLines);
}
