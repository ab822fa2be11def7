// The status bar's user pane: its text for each kind of sign-on, the count-down on a manual
// clock in a real main frame, and a record held by a worker.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>
#include <thread>

#include "base/gdateTime.h"
#include "definition/gsignOnState.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "ui/qt/screens.h"
#include "platform/registry.h"
#include "support/qt/uiharness.h"
#include "support/tempdir.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/signOnPane.h"

namespace {
// 1 January 2026, noon, universal.
const gdateTime noon(1, 1, 2026, 12, 0, 0, 0);

// A record signed on by name from place, ending `left` seconds after noon; no end when
// left is NAN.
void signOn(gsignOnState& r, const char* name, const char* place, double left)
{
    r.userName = name ? gstr(name) : gstr();
    r.place = place ? gstr(place) : gstr();
    if (std::isnan(left)) {
        // "No end" is set in both fields, which have to agree: an invalid time and minus infinity
        // in seconds.
        r.signOffTime = gdateTime::invalid;
        r.signOffSeconds = -HUGE_VAL;
    } else {
        r.signOffSeconds = noon.toSeconds() + left;
        r.signOffTime.setFromSeconds(r.signOffSeconds);
    }
}
}

TEST(signOnPane, ShowsTheNameWithTheTimeLeftOrWhereTheSignOnCameFrom)
{
    struct row {
        const char* name;
        const char* user;
        const char* place;
        // Seconds from noon to the end of the sign-on; NAN for a sign-on without an end.
        double left;
        bool signedOn;
        std::string text;
    };
    // 3725 s is 1 h, 2 min and 5 s, shown as 1:02:05. 59.2 s is rounded up to 60 and gives
    // 0:01:00, so a count appears until the end is really reached; then only the name is left.
    const row rows[] = {
        {"nobody: sized for Personne, not shown", nullptr, nullptr, 3725, false, "Personne"},
        {"3725 s left", "Marie", nullptr, 3725, true, "Marie (1:02:05)"},
        {"part of a second rounds up", "Marie", nullptr, 59.2, true, "Marie (0:01:00)"},
        {"ten hours and more", "Marie", "COM2", 36000, true, "Marie (10:00:00)"},
        {"the end reached: the name alone", "Marie", nullptr, 0, true, "Marie"},
        {"past the end: the name alone", "Marie", nullptr, -5, true, "Marie"},
        {"no end, no place", "Luc", nullptr, NAN, true, "Luc (\xe0 distance)"},
        {"no end, signed on through a place", "Luc", "POSTE-2", NAN, true, "Luc (POSTE-2)"},
    };
    for (const row& r : rows) {
        gsignOnState record(1);
        signOn(record, r.user, r.place, r.left);
        // The time and the separator are passed in, so the expected texts depend on neither the
        // clock nor the locale.
        const signOnPaneText pane = signOnPaneTextOf(record, noon.toSeconds(), gstr(":"));
        EXPECT_FALSE(pane.busy) << r.name;
        EXPECT_EQ(r.signedOn, pane.signedOn) << r.name;
        EXPECT_EQ(r.text, pane.text.c_str()) << r.name;
    }
}

TEST(signOnPane, ARecordAWorkerHoldsLeavesThePaneEmptyThisTime)
{
    gsignOnState record(1);
    signOn(record, "Marie", nullptr, 60);
    gevent held(true), done(true);
    std::thread worker([&] {
        // The lock is taken before held is set, so once the main thread sees held, the record is
        // surely locked.
        gmutexLock hold(record.signOnLock);
        held.set();
        done.wait(gtimeout(5000));
    });
    ASSERT_TRUE(held.wait(gtimeout(5000)));
    // A call that waited for the lock would come back only when the worker's five seconds ran out,
    // and then with a text, not as busy.
    const signOnPaneText pane = signOnPaneTextOf(record, noon.toSeconds(), gstr(":"));
    done.set();
    worker.join();
    EXPECT_TRUE(pane.busy);
    EXPECT_FALSE(pane.signedOn);
    EXPECT_TRUE(pane.text.isNull() || pane.text.length == 0);
    // With the worker gone the same call gives the text: nothing of the busy answer stays behind.
    EXPECT_EQ("Marie (0:01:00)", std::string(signOnPaneTextOf(record, noon.toSeconds(), gstr(":")).text.c_str()));
}

TEST(signOnPane, TheMainFramesPaneCountsDownEachSecond)
{
    isolatedEnvironment env;
    registryClose();
    std::vector<gscreenInfo> displays{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    setScreensOverride(&displays);
    gmanualClock clock;
    clock.wall = secondsToFileTime(noon.toSeconds());
    // Installed before the frame is made and put back after the inner block has destroyed it, so
    // the frame lives entirely on the manual clock.
    gclock* previous = gclock::install(&clock);
    {
        CMainFrame frame;
        ASSERT_TRUE(frame.LoadFrame());
        gstatusBar& status = frame.statusBar();
        const gstr separator(userLocale().timeSeparator.c_str());
        // The frame's pane uses the user's own time separator, so the expected texts are built
        // with it.
        const std::string sep = separator.c_str();
        const int user = status.commandToIndex(idIndicatorUser);

        status.updatePanes();
        EXPECT_FALSE(status.paneShowsText(user));
        EXPECT_EQ(status.textWidth("Personne"), status.paneWidth(user));

        signOn(localSecurityLevels(), "Marie", nullptr, 3725);
        status.updatePanes();
        EXPECT_TRUE(status.paneShowsText(user));
        EXPECT_EQ("Marie (1" + sep + "02" + sep + "05)", std::string(status.paneText(user).c_str()));
        EXPECT_EQ(status.textWidth(status.paneText(user)), status.paneWidth(user));
        clock.advance(1000);
        status.updatePanes();
        EXPECT_EQ("Marie (1" + sep + "02" + sep + "04)", std::string(status.paneText(user).c_str()));
        // advance() takes milliseconds: with the second above this makes 3725 s, exactly the end.
        clock.advance(3724 * 1000);
        status.updatePanes();
        EXPECT_EQ("Marie", std::string(status.paneText(user).c_str()));

        // The record is shared by the process, so Marie is signed off again for the tests that
        // follow.
        signOn(localSecurityLevels(), nullptr, nullptr, NAN);
    }
    gclock::install(previous);
    setScreensOverride(nullptr);
    registryClose();
}
