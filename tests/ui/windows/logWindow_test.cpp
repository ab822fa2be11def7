/*
 * Drives the log window inside a real main frame and reads back its lines, scroll positions,
 * stored sizes and rendered pixels. Entries go in through postLogWindowText, or through the
 * journal or a polled station, and wait in the user-interface queue until events are processed; a
 * test therefore pumps events before it looks. A test that needs particular settings writes them
 * before make() builds the frame. The screen list, the journal's display and the registry are
 * shared by the whole process, so the fixture sets or clears them around each test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/gdateTime.h"
#include "base/gregistryKey.h"
#include "base/plog.h"
#include "platform/registry.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/deviceSimulator.h"
#include "support/exampleStation.h"
#include "support/qt/paintCounter.h"
#include "support/qt/uiharness.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "ui/qt/painter.h"
#include "ui/qt/qtlayer.h"
#include "ui/qt/screens.h"
#include "ui/windows/mainFrame.h"

namespace {
gregistryKey settings() { return gregistryKey::profileSection(gstr("Settings")); }

// An entry as the journal posts it: the date and time, " - ", the message.
gstr entry(const std::string& message)
{
    // The window cuts a line after as many characters as this sample date and " - " take, and
    // keeps the rest as the message. A date of another length would shift the cut and break the
    // comparisons by message.
    gstr text = dateTimeSampleText(0);
    text.append(" - ");
    text.append(message.c_str());
    return text;
}

// Returns a std::string so that EXPECT_EQ against a literal compares the characters and not two
// pointers.
std::string message(const CLogWindow& w, int32_t index) { return w.line(index).message.c_str(); }

// A shown main frame on one 1280 x 1024 screen, in a settings folder of its own.
struct logWindowFixture : ::testing::Test {
    // The members, env among them, are already built when this runs. Closing the registry drops
    // one that an earlier test left open before the frame or a setting uses it.
    void SetUp() override
    {
        registryClose();
        setScreensOverride(&screens);
    }
    void TearDown() override
    {
        // The frame goes first, while the screen list it was laid out on is still in force. The
        // override holds the address of a member of this fixture, so it must be cleared before the
        // fixture is destroyed.
        frame.reset();
        plog::setDisplay(nullptr);
        setScreensOverride(nullptr);
        registryClose();
    }
    // Kept out of SetUp so that a test can store settings such as "LogWindowSize" before the frame
    // exists.
    void make()
    {
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->LoadFrame());
        frame->restorePlacement();
        frame->RecalcLayout();
    }
    CLogWindow& window() { return frame->logWindow(); }
    // Posts the numbers first to last as messages and returns once the window has taken them all.
    // The tests can then read lines by index without waiting themselves.
    void post(int first, int last, int32_t kind = 0)
    {
        for (int i = first; i <= last; ++i)
            postLogWindowText(entry(std::to_string(i)), kind);
        // No event has run since the posting, so lineCount() is still the count before the batch.
        // With 10 lines and a capacity of 20, posting 51 and 52 gives min(20, 10 + 2) = 12; with a
        // full ring of 10 it stays 10.
        int32_t want = std::min(window().getCapacity(), window().lineCount() + (last - first + 1));
        // With the ring full the count does not move: the newest line tells that the batch came.
        const std::string newest = std::to_string(last);
        ASSERT_TRUE(processEventsUntil([&] {
            return window().lineCount() == want && gqtLayer::queuedCount() == 0 &&
                   message(window(), want - 1).substr(0, newest.size()) == newest;
        }));
    }

    isolatedEnvironment env;
    // setScreensOverride takes the address of this vector, so it has to stay in place for as long
    // as the override is set.
    std::vector<gscreenInfo> screens{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    std::unique_ptr<CMainFrame> frame;
};
}

TEST_F(logWindowFixture, TheRingKeepsTheNewestLinesOldestFirst)
{
    settings().writeInt("LogWindowSize", 3);
    make();
    ASSERT_EQ(3, window().getCapacity());
    // Five entries go into a ring of three: 1 and 2 are dropped, and indexes 0 to 2 hold 3, 4 and
    // 5.
    post(1, 5);
    ASSERT_EQ(3, window().lineCount());
    EXPECT_EQ("3", message(window(), 0));
    EXPECT_EQ("4", message(window(), 1));
    EXPECT_EQ("5", message(window(), 2));
    // The separator belongs to the date column, not to the message, so the expected text ends in "
    // - ".
    gstr date = dateTimeSampleText(0);
    date.append(" - ");
    EXPECT_EQ(std::string(date.c_str()), window().line(2).dateColumn.c_str());
}

// A size outside one to four hundred is refused and the default holds (its journal line is
// rangedSettings_test's; it is journaled here, not held for a later test's journal).
TEST_F(logWindowFixture, AStoredSizeOutsideOneToFourHundredKeepsTheDefault)
{
    testJournal journal;
    struct row {
        const char* name;
        int32_t stored; // 0x7fffffff: none
        int32_t used;
    };
    const row rows[] = {
        {"none", 0x7fffffff, 100}, {"nothing", 0, 100},    {"negative", -7, 100}, {"one", 1, 1},
        {"huge", 100000, 100},     {"the most", 400, 400},
    };
    for (const row& r : rows) {
        // The rows share one setting, so the row for no value has to delete it; merely skipping
        // the write would leave whatever was stored before.
        if (r.stored == 0x7fffffff)
            settings().deleteValue("LogWindowSize");
        else
            settings().writeInt("LogWindowSize", r.stored);
        EXPECT_EQ(r.used, logWindowSizeSetting()) << r.name;
    }
}

TEST_F(logWindowFixture, KindsOneFiveAndEightAreRedAndBold)
{
    // Runs one past each end of the kinds 0 to 13, so that both neighbours outside the range are
    // tried as well.
    for (int32_t kind = -1; kind <= 14; ++kind) {
        bool alarm = kind == 1 || kind == 5 || kind == 8;
        EXPECT_EQ(alarm, CLogWindow::kindIsBold(kind)) << kind;
        if (alarm) {
            // The mask keeps the three colour bytes, so a flag in the top byte would not upset the
            // comparison.
            EXPECT_EQ(rgbColour(255, 0, 0), CLogWindow::kindColour(kind) & 0xffffff) << kind;
        }
    }
    EXPECT_EQ(0u, CLogWindow::kindColour(4)) << "kind 4 keeps the window text colour";
    EXPECT_EQ(CLogWindow::kindColour(0), CLogWindow::kindColour(14)) << "kinds outside 0 to 13 show as kind 0";
    EXPECT_EQ(CLogWindow::kindColour(0), CLogWindow::kindColour(-1));

    make();
    postLogWindowText(entry("Alarme Défaut pompe"), 1);
    postLogWindowText(entry("Fin normale"), 4);
    ASSERT_TRUE(processEventsUntil([&] { return window().lineCount() == 2; }));
    QImage shown = renderWindow(window());
    // Counting starts to the right of the two-pixel margin and the date column, so that only the
    // pixels of the message count.
    int32_t h = window().lineHeight(), x = 2 + window().dateColumnWidth();
    grect first{x, 0, shown.width(), h}, second{x, h, shown.width(), 2 * h};
    // How many pixels have the exact colour depends on the font, hence a floor of ten and no exact
    // number. The zero for the second line is exact, since kind 4 must not draw in red at all.
    EXPECT_GT(countColour(shown, first, rgbColour(255, 0, 0)), 10);
    EXPECT_EQ(0, countColour(shown, second, rgbColour(255, 0, 0)));
    EXPECT_GT(countColour(shown, second, rgbColour(0, 0, 0)), 10);
}

TEST_F(logWindowFixture, ACapacityChangeKeepsTheNewestLinesThatFit)
{
    make();
    ASSERT_EQ(100, window().getCapacity());
    post(1, 50);
    window().setCapacity(10);
    ASSERT_EQ(10, window().lineCount());
    EXPECT_EQ("41", message(window(), 0));
    EXPECT_EQ("50", message(window(), 9));
    EXPECT_EQ(10, settings().readInt("LogWindowSize", 0));
    window().setCapacity(20);
    EXPECT_EQ(10, window().lineCount()) << "raising it keeps every line";
    EXPECT_EQ("41", message(window(), 0));
    EXPECT_EQ(20, settings().readInt("LogWindowSize", 0));
    // The ten kept lines and these two make twelve, so 52 stands at index 11 and nothing was
    // dropped.
    post(51, 52);
    EXPECT_EQ("52", message(window(), 11));
}

TEST_F(logWindowFixture, TheBarsSizesComeFromTheProfileScaledToTheScreen)
{
    make();
    EXPECT_EQ(120, frame->logBar().windowRect().height()) << "the first start docks it 120 pixels high";
    struct row {
        const char* name;
        int32_t docked, floatCx, floatCy, screenCx, screenCy;
        gsize dockedSize, floatingSize;
    };
    // Sizes saved on another screen are scaled by the ratio of the screens: 120 * 1024 / 768 = 160
    // docked, 300 * 1280 / 1024 = 375 and 180 * 1024 / 768 = 240 floating. Zero and negative sizes
    // give the defaults, and larger ones are cut to the screen. A docked value of 0x7fffffff means
    // that the row saves nothing.
    const row rows[] = {
        {"none saved", 0x7fffffff, 0, 0, 0, 0, {0, 120}, {300, 180}},
        {"saved at 1024 x 768", 120, 300, 180, 1024, 768, {0, 160}, {375, 240}},
        {"of no size", 0, 0, 0, 1280, 1024, {0, 120}, {300, 180}},
        {"negative", -40, -1, -1, 1280, 1024, {0, 120}, {300, 180}},
        {"beyond the screen", 5000, 9000, 9000, 1280, 1024, {0, 1024}, {1280, 1024}},
    };
    gregistryKey bar = gregistryKey::profileSection(gstr("Control Bars\\0000-Bar3"));
    gregistryKey summary = gregistryKey::profileSection(gstr("Control Bars\\0000-Summary"));
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Both sections are emptied for each row; otherwise a row that saves nothing would read
        // the sizes of the row before it.
        bar.deleteKey();
        summary.deleteKey();
        if (r.docked != 0x7fffffff) {
            bar.writeInt("DockedCY", r.docked);
            bar.writeInt("FloatCX", r.floatCx);
            bar.writeInt("FloatCY", r.floatCy);
            summary.writeInt("ScreenCX", r.screenCx);
            summary.writeInt("ScreenCY", r.screenCy);
        }
        frame->logBar().loadSizes();
        EXPECT_EQ(r.dockedSize.cy, frame->logBar().horzDockedSize.cy);
        EXPECT_EQ(r.floatingSize, frame->logBar().floatingSize);
    }
}

TEST_F(logWindowFixture, NothingIsShownWithoutARegisteredMainFrame)
{
    // No frame has been made yet, so the post must leave the queue as it was instead of holding
    // the entry for a later window.
    size_t before = gqtLayer::queuedCount();
    postLogWindowText(entry("avant"), 0);
    EXPECT_EQ(before, gqtLayer::queuedCount());
    make();
    post(1, 1);
    frame->shutDown();
    postLogWindowText(entry("après"), 0);
    // Gives an entry that was queued after shutDown() the time to arrive; checking at once would
    // pass even if it were on its way. The frame object still exists, so its window can be asked.
    processEventsFor(20);
    EXPECT_EQ(1, window().lineCount());
}

TEST_F(logWindowFixture, EachNewLineBringsTheViewToTheNewestLineAtTheLeftEdge)
{
    make();
    // Three hundred letters a line make the text wider than the window and thirty lines make it
    // higher, so both scroll bars appear.
    std::string wide(300, 'x');
    for (int i = 0; i < 30; ++i)
        postLogWindowText(entry(std::to_string(i) + wide), 0);
    ASSERT_TRUE(processEventsUntil([&] { return window().lineCount() == 30; }));
    ASSERT_TRUE(window().hasScrollBar(sbVert));
    ASSERT_TRUE(window().hasScrollBar(sbHorz));
    EXPECT_EQ(window().scrollLimit(sbVert), window().scrollPos(sbVert));
    // Moves away from the bottom and from the left edge. The asserts below make sure that the next
    // entry really has something to bring back.
    window().scrollBarAction(sbVert, sbPageUp);
    window().scrollBarAction(sbHorz, sbPageDown);
    ASSERT_LT(window().scrollPos(sbVert), window().scrollLimit(sbVert));
    ASSERT_GT(window().scrollPos(sbHorz), 0);
    post(30, 30);
    EXPECT_EQ(window().scrollLimit(sbVert), window().scrollPos(sbVert));
    EXPECT_EQ(0, window().scrollPos(sbHorz));

    // With the ring full the view stays on the newest line.
    window().setCapacity(10);
    // The count stays at ten here, so post() can tell the arrival only by the newest message.
    post(31, 35);
    EXPECT_EQ(window().scrollLimit(sbVert), window().scrollPos(sbVert));
    EXPECT_EQ("35", message(window(), 9).substr(0, 2));
}

TEST_F(logWindowFixture, TextsShorterThanTheDateAndUnknownKindsStillShow)
{
    make();
    // addLine puts the line in directly, past the queue, so no events have to run. The three
    // characters all fall in the date column, the message is empty, and the kinds 99 and -1 are
    // stored as 0.
    window().addLine(gstr("abc"), 99);
    window().addLine(gstr(""), -1);
    ASSERT_EQ(2, window().lineCount());
    EXPECT_EQ("abc", std::string(window().line(0).dateColumn.c_str()));
    EXPECT_EQ("", message(window(), 0));
    EXPECT_EQ(0, window().line(0).kind);
    EXPECT_EQ(0, window().line(1).kind);
    // Nothing is compared: painting an empty line and one without a message must simply come to an
    // end.
    renderWindow(window());
}

TEST_F(logWindowFixture, TheJournalsEntriesAppearInTheLogWindow)
{
    testJournal journal;
    make();
    // The literal is cut after \xe9 because a hex escape takes all hex digits that follow, and the
    // f and a of "faut" are two of them.
    plog::write(gstr("Alarme D\xe9"
                     "faut pompe"),
                plogKind::alarmEntered, plogWindow::shown, plogReach::local);
    plog::write(gstr("dans le fichier seulement"), plogKind::alarmLeft, plogWindow::hidden, plogReach::local);
    ASSERT_TRUE(processEventsUntil([&] { return window().lineCount() == 1; }));
    // The shown entry has arrived; this wait gives the hidden one time to appear if it had been
    // passed on by mistake.
    processEventsFor(10);
    ASSERT_EQ(1, window().lineCount()) << "an entry for the file only is not shown";
    EXPECT_EQ("Alarme D\xe9"
              "faut pompe",
              message(window(), 0));
    EXPECT_EQ(1, window().line(0).kind);
}

TEST_F(logWindowFixture, ThePollingOfTheExampleStationShowsLiveInTheLogBar)
{
    testJournal journal;
    deviceSimulator pump;
    pump.respond("S?\r", "S=04\r");
    pump.respond("N?\r", "N=50.0\r");
    pump.respond("T?\r", "T=En service\r");
    pump.respond("M?\r", "M=2\r");
    make();
    // The station file names the simulator's device, which is how the polling comes to ask the
    // questions answered above.
    const std::string path = journal.folder().write("pompe.stn", exampleStation(pump.devicePath()));
    auto lineOf = [&](const std::string& text) {
        for (int32_t i = 0; i < window().lineCount(); ++i)
            if (message(window(), i) == text)
                return i;
        return -1;
    };
    // The port polls on its own thread: the lines come while the user-interface thread waits.
    auto shownSoon = [&](const std::string& text) {
        // Up to 2000 rounds of 5 ms, so about ten seconds before it gives up. The result is then
        // -1, which the callers' comparison with 0 turns into a failure.
        for (int i = 0; i < 2000 && lineOf(text) < 0; ++i)
            processEventsFor(5);
        return lineOf(text);
    };

    ASSERT_EQ(stationResult::opened, openStationFile(gstr(path.c_str())));
    EXPECT_LE(0, shownSoon("Fichier de station " + path + " ouvert"));
    int32_t alarm = shownSoon("Alarme D\xe9"
                              "faut pompe");
    ASSERT_LE(0, alarm);
    EXPECT_EQ(1, window().line(alarm).kind) << "an alarm shows in red";
    closeStation();
    EXPECT_LE(0, shownSoon("Op\xe9rations termin\xe9"
                           "es, station ferm\xe9"
                           "e"));
}

TEST_F(logWindowFixture, AFloodOfEntriesIsShownWholeInOrderAtMostOnceAFrame)
{
    settings().writeInt("LogWindowSize", 400);
    make();
    paintCounter logPaints(window().qwidget()), barPaints(frame->logBar().qwidget());
    // Lets the first paints of the new frame finish; the counters are then set to zero so that
    // they count the flood alone.
    processEventsFor(50);
    logPaints.paints = barPaints.paints = 0;

    // Entries posted together wake the window once, whatever their number.
    const size_t queued = gqtLayer::queuedCount();
    for (int i = 1; i <= 1000; ++i)
        postLogWindowText(entry(std::to_string(i)), i % 2);
    EXPECT_EQ(queued + 1, gqtLayer::queuedCount());

    // Entries that keep coming from another thread while the window shows them.
    QElapsedTimer clock;
    clock.start();
    std::thread journal([] {
        for (int i = 1001; i <= 1300; ++i) {
            postLogWindowText(entry(std::to_string(i)), 0);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    const bool shown = processEventsUntil([&] { return window().lineCount() == 400 && message(window(), 399) == "1300"; });
    // Joined before the assert: a failed ASSERT_TRUE returns from the test, and destroying a
    // thread that is still joinable ends the whole program.
    journal.join();
    ASSERT_TRUE(shown);
    processEventsFor(40);
    // Frames of 16 ms, rounded up: 160 ms allow 160 / 16 + 1 = 11 frames, and the checks below
    // grant two paints more.
    const qint64 frames = clock.elapsed() / 16 + 1;
    EXPECT_LE(logPaints.paints, frames + 2) << "at most a paint a frame, in " << clock.elapsed() << " ms";
    EXPECT_LE(barPaints.paints, frames + 2) << "the bar beneath paints with the log window, no more often";
    // Of 1300 entries the last 400 remain, so index 0 holds 1300 - 400 + 1 = 901 and index 399
    // holds 1300. The first thousand carry the kind i % 2, which gives 901 kind 1 and 902 kind 0.
    for (int32_t k = 0; k < 400; ++k)
        ASSERT_EQ(std::to_string(901 + k), message(window(), k)) << k;
    EXPECT_EQ(1, window().line(0).kind) << "entry 901 kept its kind";
    EXPECT_EQ(0, window().line(1).kind);
    EXPECT_EQ(window().scrollLimit(sbVert), window().scrollPos(sbVert)) << "the newest line shows";
    // What a paint shows: the newest line at the bottom of the window.
    const QImage shot = renderWindow(window());
    const std::string png = std::string(::testing::TempDir()) + "logWindow-flood.png";
    shot.save(QString::fromStdString(png));
    std::printf("PNG: %s\n", png.c_str());
    const int32_t h = window().lineHeight();
    // Integer division finds the lower edge of the last whole line: a height of 100 with lines of
    // 15 gives 100 / 15 * 15 = 90.
    const int32_t bottom = window().clientRect().height() / h * h;
    EXPECT_GT(countOtherThan(shot, {2 + window().dateColumnWidth(), bottom - h, 200, bottom},
                             paletteColour(harnessPalette(), gsystemColour::window)),
              10);
}
