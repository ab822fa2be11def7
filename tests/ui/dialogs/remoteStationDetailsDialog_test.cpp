// "Détails de station à distance": a station's link as the dialog shows it, from a new station
// trying its first computer through the transfer and the link to its second computer to the
// end of the station: the arrow, the computers' colours, the state line and the bar. Statuses
// that show the same leave every control unpainted; the timer follows the station; a link
// writer keeping the station's lock does not hold the window up, nor the look. Each state is
// drawn for review.
#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/textcodec.h"
#include "support/qt/modalRun.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/remoteStationEntries.h"
#include "ui/controls/computerListBox.h"
#include "ui/dialogs/remoteStationDetailsDialog.h"
#include "support/stationTablesDoor.h"

namespace {
using dialog = CRemoteStationDetailsDialog;
using kind = CComputerListBox::textKind;

// The cast is unchecked, so it holds only while the callback is given a
// CRemoteStationDetailsDialog, the dialog each test here passes to runModal.
CRemoteStationDetailsDialog& of(gdialog& d) { return static_cast<CRemoteStationDetailsDialog&>(d); }

// The control's text is in code page 1252, while the accented literals of this file are UTF-8, so
// it is converted before any comparison.
std::string stateLine(gdialog& d) { return cp1252ToUtf8(d.itemText(dialog::idStateText).c_str()); }

bool barVisible(gdialog& d) { return d.item(dialog::idProgress)->isVisible(); }

// The rows fill this by position, so the order of the fields matters: {-1, 1, 40, 12, false} is no
// linked computer, entry 1 being tried, 12 of 40 received, station running.
struct linkStatus {
    int32_t connected, tried, total, received;
    bool ended;
};

// Sets the ended flag both ways, because the tests put one station through many statuses and an
// ended row must not leak into the next one.
void setStatus(gremoteStation& station, const linkStatus& s)
{
    showLinkProgress(station, s.connected, s.tried, s.total, s.received);
    if (s.ended)
        station.markEnded();
    else
        station.markRunning();
}

// Paint events of the watched widgets.
struct paintCounter : QObject {
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget, which still paints; the filter only looks.
        return false;
    }
    // One total for all the watched widgets; the test sets it back to 0 before each change it
    // measures.
    int paints = 0;
};

const char notLinked[] = "Débranchée. Remettez à zéro pour rebrancher.";

// The stations are a member of the fixture, so they outlive the dialog, which is a local of the
// test body and is destroyed first.
struct remoteStationDetails : ::testing::Test {
    gremoteStation* threeComputers()
    {
        // The third name is left empty here and set below, since it has an accent: "è" takes two
        // bytes in this source and one in code page 1252.
        gremoteStation* station = stations.add("Nord", remoteStationEntries::down, {"premier.est", "second.est", ""});
        // Names are held in the system's code page.
        station->computers().setComputerName(2, gstr(utf8ToCp1252("troisième.est").c_str()));
        return station;
    }
    remoteStationEntries stations;
};
}

TEST_F(remoteStationDetails, EachStateOfTheLinkShowsItsComputerLineAndBar)
{
    gremoteStation* station = threeComputers();
    const struct row {
        const char* name;
        linkStatus status;
        // Expected to follow the computer tried, then the linked one. The ended row expects none,
        // though its status still says computer 1 is linked.
        int arrow; // -1: none
        // One entry per computer, three in each row because the loop indexes 0 to 2. Computers
        // before the one tried have failed; the one tried still waits and becomes current only
        // once linked. An ended station puts them all back to waiting.
        std::vector<kind> kinds;
        const char* line;
        bool bar;
        // Compared only when bar is true, so the zeros of the linked and ended rows check nothing.
        // A total of -1 or 0 with nothing received gives 0 of 100, while a total of -1 with 7
        // received gives position 7 and range 0.
        uint32_t position, range;
        // Null for a state that is not drawn to a picture.
        const char* picture;
    } rows[] = {
        {"a new station tries its first computer, its size unknown",
         {-1, 0, -1, 0, false},
         0,
         {kind::waiting, kind::waiting, kind::waiting},
         "Connexion...",
         true,
         0,
         100,
         nullptr},
        {"the second computer tried, the station's size not known yet",
         {-1, 1, 0, 0, false},
         1,
         {kind::failed, kind::waiting, kind::waiting},
         "Connexion...",
         true,
         0,
         100,
         "morvik-remote-station-details-connecting.png"},
        {"the second computer sends the station",
         {-1, 1, 40, 12, false},
         1,
         {kind::failed, kind::waiting, kind::waiting},
         "Transfert de données...",
         true,
         12,
         40,
         "morvik-remote-station-details-transfer.png"},
        {"a computer that gives no count: the objects received, counted",
         {-1, 1, -1, 7, false},
         1,
         {kind::failed, kind::waiting, kind::waiting},
         "Transfert de données...",
         true,
         7,
         0,
         "morvik-remote-station-details-uncounted.png"},
        {"linked to the second computer",
         {1, 1, 40, 40, false},
         1,
         {kind::failed, kind::current, kind::waiting},
         "Branchée",
         false,
         0,
         0,
         "morvik-remote-station-details-linked.png"},
        {"the station ended",
         {1, 1, 0, 0, true},
         -1,
         {kind::waiting, kind::waiting, kind::waiting},
         notLinked,
         false,
         0,
         0,
         "morvik-remote-station-details-ended.png"},
    };
    // Set before the dialog is built, so that it opens on the state of the first row; the loop
    // then sets that state once more.
    setStatus(*station, rows[0].status);
    CRemoteStationDetailsDialog shown(station);
    runModal(shown, [&](gdialog& d) {
        CComputerListBox& list = *of(d).computers();
        ASSERT_EQ(3, list.entryCount());
        EXPECT_EQ("troisième.est", cp1252ToUtf8(list.entryText(2).c_str()));
        for (const row& r : rows) {
            SCOPED_TRACE(r.name);
            setStatus(*station, r.status);
            // Called directly, so the checks below need not wait for the dialog's timer.
            of(d).refresh();
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(i == r.arrow, list.hasArrow(i)) << i;
                EXPECT_EQ(r.kinds[static_cast<size_t>(i)], list.textKindOf(i, false)) << i;
            }
            EXPECT_EQ(r.line, stateLine(d));
            EXPECT_EQ(r.bar, barVisible(d));
            if (r.bar) {
                EXPECT_EQ(r.position, of(d).progressBar().pos());
                EXPECT_EQ(r.range, of(d).progressBar().range());
            }
            if (r.picture) {
                // Lets the pending paints run, so that the picture holds this row's state and not
                // the previous one.
                processEventsFor(20);
                savePicture(d, r.picture);
            }
        }
    });
}

TEST_F(remoteStationDetails, ItOpensOnTheStatusAndTheTimerFollowsTheStation)
{
    gremoteStation* station = threeComputers();
    // Running, but with neither a linked computer nor one being tried: the dialog words this the
    // same way as an ended station.
    setStatus(*station, {-1, -1, 0, 0, false});
    CRemoteStationDetailsDialog shown(station);
    runModal(shown, [&](gdialog& d) {
        EXPECT_EQ(notLinked, stateLine(d)) << "a station neither linked nor connecting";
        EXPECT_FALSE(barVisible(d));
        EXPECT_EQ(-1, of(d).computers()->currentIndex());
        processEventsFor(20);
        savePicture(d, "morvik-remote-station-details-idle.png");

        setStatus(*station, {2, -1, 0, 0, false});
        // Nothing calls refresh() in this test, so only the dialog's own timer can bring the new
        // state to the screen.
        EXPECT_TRUE(processEventsUntil([&] { return stateLine(d) == "Branchée"; })) << "the next tick shows the link";
        EXPECT_TRUE(of(d).computers()->hasArrow(2));
        EXPECT_EQ(1, of(d).computers()->isConnected());
    });
}

TEST_F(remoteStationDetails, StatusesThatShowTheSameCauseNoRedraw)
{
    gremoteStation* station = threeComputers();
    const struct row {
        const char* name;
        // The status drawn first, then the one it changes to. In the second row the computer
        // tried, the total and the count all move, yet computer 1 stays linked and nothing on
        // screen depends on them.
        linkStatus from, to;
        bool redrawn;
    } rows[] = {
        {"the same transfer", {-1, 1, 40, 12, false}, {-1, 1, 40, 12, false}, false},
        {"linked to the same computer, its counts moving", {1, -1, 0, 0, false}, {1, 0, 40, 3, false}, false},
        {"the transfer goes on", {-1, 1, 40, 12, false}, {-1, 1, 40, 13, false}, true},
        {"linked to another computer", {0, -1, 0, 0, false}, {1, -1, 0, 0, false}, true},
        {"the link lost", {1, -1, 0, 0, false}, {-1, -1, 0, 0, false}, true},
    };
    CRemoteStationDetailsDialog shown(station);
    runModal(shown, [&](gdialog& d) {
        paintCounter counter;
        // The list is watched through its viewport, the widget a Qt scroll area paints its
        // contents on; a filter on the list itself would miss them.
        for (QWidget* w : {of(d).computers()->viewport(), d.item(dialog::idStateText), d.item(dialog::idProgress)})
            w->installEventFilter(&counter);
        for (const row& r : rows) {
            SCOPED_TRACE(r.name);
            setStatus(*station, r.from);
            of(d).refresh();
            // The first status must be fully painted before the counter is cleared, or its late
            // paints would be counted against the change.
            processEventsFor(30);
            counter.paints = 0;
            setStatus(*station, r.to);
            // Three looks at one status: only the first may find something new, so a row that
            // shows the same must stay at 0 paints through all of them.
            for (int i = 0; i < 3; ++i)
                of(d).refresh();
            // The timer's looks too.
            processEventsFor(250);
            // Only whether anything was painted is compared, since Qt may merge several updates
            // into one paint event.
            EXPECT_EQ(r.redrawn, counter.paints > 0) << counter.paints << " paints";
        }
    });
}

TEST_F(remoteStationDetails, ALockKeptByTheLinkDoesNotHoldTheLookUp)
{
    gremoteStation* station = threeComputers();
    setStatus(*station, {-1, -1, 0, 0, false});
    CRemoteStationDetailsDialog shown(station);
    runModal(shown, [&](gdialog& d) {
        // The two flags order the threads: held tells the test that the lock is taken and the link
        // is up, release tells the writer it may let go.
        std::atomic<bool> held{false}, release{false};
        std::thread writer([&] {
            // Kept until the thread's function returns, so the lock stays taken during the whole
            // wait below.
            gmutexLock hold(stationLockOf(*station));
            station->markLinkUp(0);
            held = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        // Without this wait the look could come before the writer has the lock, and the test would
        // prove nothing.
        while (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A look that waited for the lock would never come back, because release is set only after
        // it.
        of(d).refresh();
        // An EXPECT, not an ASSERT: leaving here early would destroy a thread not yet joined,
        // which ends the program.
        EXPECT_EQ("Branchée", stateLine(d)) << "the link read while the writer still holds the lock";
        // Must come before join(), or the writer would loop for ever and join() with it.
        release = true;
        writer.join();
    });
}
