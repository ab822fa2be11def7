// The script error report: the program listed with its tabs expanded and the error marked,
// the message above it, shown on the user-interface thread at once or through the main frame.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>
#include <vector>

#include "platform/qt/screens.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "script/sclError.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/tempdir.h"
#include "ui/controls/ownerDrawListBox.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/messageRelay.h"
#include "ui/windows/scriptErrorDialog.h"

namespace {
constexpr uint32_t idMessage = 1225;

// Sets the modal hook for one scope. Leaving the scope clears the hook and does not put an earlier
// one back, so with two nested scopes none is installed once the inner one ends.
struct hookScope {
    explicit hookScope(gdialog::modalHook h) { gdialog::setModalHook(std::move(h)); }
    ~hookScope() { gdialog::setModalHook(nullptr); }
};

// Silent sound output that counts the rings asked for. It installs itself on construction and puts
// the earlier output back when destroyed, so it must outlive the calls it counts.
class countedBells : public gsoundOutput {
public:
    // bells is declared before previous, so the count is already zero when install() makes this
    // object reachable.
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
    int shown = 0;
    std::string message;
    std::vector<std::string> lines;
    int32_t markedLine = -1;
    int32_t markColumn = -1;
};

// Gives a hook that copies what the dialog shows into s and then closes it. The hook keeps a
// reference, so s has to live as long as the hook is installed.
gdialog::modalHook reading(seen& s)
{
    return [&s](gdialog& d) {
        ++s.shown;
        s.message = d.itemText(idMessage).c_str();
        if (auto* report = dynamic_cast<CScriptErrorDialog*>(&d); report && report->listing()) {
            COwnerDrawListBox* l = report->listing();
            for (int i = 0; i < l->entryCount(); ++i)
                s.lines.emplace_back(l->entryText(i).c_str());
            s.markedLine = l->markedLine();
            // The division turns the list box's column, a multiple of the character width, into a
            // character count; a width of zero would divide by zero and gives -1 instead.
            s.markColumn = l->characterWidth() ? l->markColumn() / l->characterWidth() : -1;
        }
        // OK comes last, since the texts above are read from the controls of the live dialog.
        d.runCommand(1);
    };
}
}

// A tab fills up to the next multiple of four columns. In "ab\tc" the tab stands at column 2 and
// becomes two blanks, so the error at offset 3 moves to offset 4.
TEST(scriptErrorDialog, TabsExpandToEveryFourthColumnAndMoveTheMark)
{
    struct row {
        const char* name;
        const char* text;
        // position and mark are offsets from the start of the whole text, line feeds included: in
        // "abc\n\tX" the X goes from 5 to 8.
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
        {"an empty program", "", 0, "", 0},
    };
    for (const row& r : rows) {
        int32_t mark = -1;
        gstr shown = CScriptErrorDialog::expandTabs(gstr(r.text), r.position, mark);
        EXPECT_EQ(std::string(r.shown), shown.c_str()) << r.name;
        EXPECT_EQ(r.mark, mark) << r.name;
    }
    int32_t mark = -1;
    EXPECT_EQ(std::string(""), CScriptErrorDialog::expandTabs(gstr(), 3, mark).c_str()) << "a null program";
    EXPECT_EQ(3, mark);
}

TEST(scriptErrorDialog, ShowsTheMessageAndTheListingMarkedAtTheError)
{
    countedBells bell;
    seen s;
    // The picture is taken before reading() runs, because reading() ends the dialog.
    hookScope hook([&](gdialog& d) {
        const std::string caption = d.qwidget()->windowTitle().toStdString();
        EXPECT_EQ("M.O.R.V.I.K.", caption);
        const QImage picture = renderWindow(d);
        const std::filesystem::path path = testOutputPath("morvik-script-error.png");
        EXPECT_TRUE(picture.save(QString::fromStdString(path.string())));
        std::cout << "script error report: " << path.string() << "\n";
        reading(s)(d);
    });
    const std::string program = "10 N = 0\n20 FOR I = 1 TO 10\n30\tN = N + I\n40 NEXT J\n50 PRINT N\n";
    const int32_t error = static_cast<int32_t>(program.find("J"));
    gstr message;
    // String 59027 is the format; it takes the program's name, then the error text.
    message.appendFormat(gstr::loaded(59027), gstr("SOMME"), gstr("NEXT without FOR"));
    gshowScriptError(message, gstr(program.c_str()), error, 0);
    // The hook has run by the time the call returns, because this is the user-interface thread, so
    // s can be read at once.
    ASSERT_EQ(1, s.shown);
    EXPECT_EQ(1, bell.bells) << "the stop beep";
    EXPECT_EQ("Il y a eu l'erreur suivante dans le programme SCL \xab SOMME \xbb :\n\n\tNEXT without FOR", s.message);
    ASSERT_EQ(6u, s.lines.size()) << "the last line feed opens an empty line";
    EXPECT_EQ("30  N = N + I", s.lines[2]);
    EXPECT_EQ(3, s.markedLine);
    EXPECT_EQ(8, s.markColumn);
}

TEST(scriptErrorDialog, TheFormattedMessageNamesTheProgramAndTheError)
{
    seen s;
    hookScope hook(reading(s));
    // Code 60001 must give script error text 1, and offset 7 is the A of the first line.
    gpostFormattedMessage(59027, gstr("CUVE"), 60000 + 1, gstr("10 DIM A[999999]"), 7, 0);
    ASSERT_EQ(1, s.shown);
    EXPECT_EQ(std::string("Il y a eu l'erreur suivante dans le programme SCL \xab CUVE \xbb :\n\n\t") +
                  scriptErrorText(1).c_str(),
              s.message);
    EXPECT_EQ(0, s.markedLine);
    EXPECT_EQ(7, s.markColumn);

    seen none;
    hookScope empty(reading(none));
    gshowScriptError(gstr(), gstr("10 END"), 99, 0);
    ASSERT_EQ(1, none.shown);
    EXPECT_EQ("", none.message) << "a null message leaves the text empty";
    EXPECT_EQ(-1, none.markedLine) << "a position past the end marks nothing";
}

// From a worker the report is made there and handed over; without a main frame it is dropped,
// and the frame runs it on its own thread, then frees it (LeakSanitizer watches both).
TEST(scriptErrorDialog, AWorkersReportIsDroppedWithoutAFrameAndRunByOne)
{
    registryClose();
    isolatedEnvironment env;
    std::vector<gscreenInfo> displays{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    // displays is given by address, so it must outlive the override, which is cleared at the end.
    setScreensOverride(&displays);
    seen s;
    hookScope hook(reading(s));
    // join() runs no events, so whatever the worker handed to this thread is still queued when
    // fromWorker() returns.
    auto fromWorker = [] {
        std::thread worker([] { gpostFormattedMessage(59027, gstr("P"), 60001, gstr("10 END"), 0, 1); });
        worker.join();
    };
    fromWorker();
    processEventsFor(20);
    EXPECT_EQ(0, s.shown) << "no frame: dropped";
    {
        CMainFrame frame;
        ASSERT_TRUE(frame.LoadFrame());
        fromWorker();
        EXPECT_EQ(0, s.shown) << "the worker does not wait for the user";
        QCoreApplication::processEvents();
        EXPECT_EQ(1, s.shown);
        EXPECT_NE(std::string::npos, s.message.find("P")) << s.message;
        // The frame object still exists here; it is the shutdown alone that must turn the next
        // report away.
        frame.shutDown();
        fromWorker();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(1, s.shown) << "posts after the shutdown are dropped";
    setScreensOverride(nullptr);
    registryClose();
}
