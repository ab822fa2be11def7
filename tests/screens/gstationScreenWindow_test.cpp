// NETWORK controls: a screen of a station named by STATION and SCREEN, opened from this
// computer's station or from a linked computer's, with the boxes that say why it cannot be.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <thread>

#include "network/gremoteStation.h"
#include "network/gremoteStationTable.h"
#include "screenFixture.h"
#include "screens/gstationScreenWindow.h"
#include "support/scriptedAnswers.h"
#include "support/stationLinkDoor.h"
#include "support/stationTablesDoor.h"

namespace {
using strings = std::vector<std::string>;

// Takes the presenter's place for its own lifetime and puts the previous one back at the end. It
// notes the name of each opened screen, with "lie " in front when the screen does not belong to
// this computer's station.
class openedScreens : public gscreenPresenter {
public:
    openedScreens() { previous = install(this); }
    ~openedScreens() override { install(previous); }
    void openDocument(gscreen& s) override
    {
        calls.push_back(std::string(s.station == localStation ? "" : "lie ") + s.name.c_str());
    }
    gscreen* runModal(gscreen&) override { return nullptr; }
    strings calls;
    gscreenPresenter* previous;
};

// Linked stations by name, each with the link state it reports; notes whether the station's
// lock was held when its state was asked.
class testDirectory : public gstationDirectory {
public:
    // Installed from here until destruction, so a test decides by its scope from which moment
    // linked stations can be found.
    testDirectory() { previous = install(this); }
    ~testDirectory() override { install(previous); }
    gremoteStationRef find(const gstr& name) override
    {
        auto it = stations.find(name.c_str());
        return it == stations.end() ? nullptr : it->second;
    }
    int32_t linkState(gremoteStation& station) override
    {
        // The lock is recursive: another thread tells whether this one holds it.
        std::thread probe([&] {
            // A timeout of 0 makes the attempt fail at once if another thread has the lock. If the
            // probe does get it, the same thread must release it again.
            lockHeld = !stationLockOf(station).lock(gtimeout(0));
            if (!lockHeld)
                stationLockOf(station).release();
        });
        // Joined before going on, because the probe works on this function's references and sets
        // lockHeld, which the test reads later.
        probe.join();
        // A station with no entry gets the map's default of 0, and with that state its screen is
        // opened.
        return states[&station];
    }
    std::map<std::string, gremoteStation*> stations;
    std::map<gremoteStation*, int32_t> states;
    bool lockHeld = false;
    gstationDirectory* previous;
};

class stationScreenWindow : public screenTest {
protected:
    // The NETWORK control of a new screen.
    gstationScreenWindow& control(const std::string& names)
    {
        // The running number gives each screen a new name, so one test can ask for several
        // controls.
        const std::string name = "Menu" + std::to_string(++made);
        // The names must bring their own line ends. The first END closes the control and the
        // second the screen.
        gscreen& s = screen(name.c_str(), "BOUNDS 0,0,100,100\nCONTROL NETWORK\nBOUNDS 0,0,10,10\n" + names + "END\nEND\n");
        // The cast to a reference throws if the control is of another class, so a wrong type
        // cannot pass unnoticed.
        return dynamic_cast<gstationScreenWindow&>(*s.controls.at(0));
    }
    // The texts of the message boxes shown so far, in order; an empty list means none was shown.
    strings boxes() const
    {
        strings out;
        for (const auto& q : answers.questions())
            out.push_back(q.text);
        return out;
    }
    scriptedAnswers answers;
    openedScreens opened;
    int made = 0;
};
}

TEST_F(stationScreenWindow, Keywords)
{
    // The screen itself is left open: its own END is missing, so a finished control is answered
    // with accepted, not with complete.
    const std::string head = "BOUNDS 0,0,100,100\nCONTROL NETWORK\nBOUNDS 0,0,10,10\n";
    struct row {
        const char* what;
        std::string lines;
        int answer;
    } rows[] = {
        {"both names", "STATION Nord\nSCREEN Vue\nEND\n", setter::accepted},
        {"only the station", "STATION Nord\nEND\n", setter::incomplete},
        {"only the screen", "SCREEN Vue\nEND\n", setter::incomplete},
        {"the station twice", "STATION Nord\nSTATION Sud\n", setter::givenTwice},
        {"the screen twice", "SCREEN Vue\nSCREEN Vue\n", setter::givenTwice},
        {"an empty station name", "STATION \"\"\n", setter::badValue},
        {"an empty screen name", "SCREEN \"\"\n", setter::badValue},
        {"two items", "STATION Nord, Sud\n", setter::badValue},
        {"the window definition's keywords", "CAPTION \"Réseau\"\nUSER_LEVEL OPERATOR\nSTATION N\nSCREEN V\nEND\n",
         setter::accepted},
    };
    for (const row& r : rows) {
        EXPECT_EQ(r.answer, define("S", head + r.lines)) << r.what;
        // Every row defines a screen of the same name, so the tables are emptied in between.
        emptyStationTables();
    }
}

TEST_F(stationScreenWindow, IsNotSentToLinkedComputers)
{
    gstationScreenWindow& c = control("STATION Nord\nSCREEN Vue\n");
    EXPECT_EQ(0, c.isTransmitted());
    gmemoryStream out;
    c.writeTo(out);
    out.flush();
    // Writing the control must add nothing at all, not even a type or a length.
    EXPECT_EQ(0u, out.size());
}

TEST_F(stationScreenWindow, OpensAScreenOfThisComputersStationByItsFileName)
{
    screen("Vue");
    // The station's name is the file name without folder and ending; the fixture sets the path.
    EXPECT_EQ("Nord", std::string(gstationScreenWindow::localStationName().c_str())) << "of /srv/Nord.stn";
    testDirectory directory;
    gremoteStation same;
    // A linked station of the same name is entered as well, to show that the search does not get
    // as far as the directory.
    directory.stations["NORD"] = &same;
    control("STATION NORD\nSCREEN Vue\n").run();
    EXPECT_EQ(strings{"Vue"}, opened.calls) << "this computer's station, in any letter case, before a linked one";
    EXPECT_TRUE(boxes().empty());
}

TEST_F(stationScreenWindow, AnUnknownStationOrScreenIsSaid)
{
    // One answer is queued for each of the three boxes before the controls run.
    answers.answer(messageAnswer::ok);
    answers.answer(messageAnswer::ok);
    answers.answer(messageAnswer::ok);
    control("STATION Sud\nSCREEN Vue\n").run();
    control("STATION Nord\nSCREEN Rien\n").run();
    // Installed only now: the two controls above ran without this directory. Est is found through
    // it but has no screen of that name.
    testDirectory directory;
    gremoteStation linked;
    directory.stations["Est"] = &linked;
    control("STATION Est\nSCREEN Rien\n").run();
    // The literals are split after \xE9 because the c that follows is a hexadecimal digit and
    // would be taken into the escape.
    EXPECT_EQ((strings{"La station Sud n'existe pas.",
                       "La station Nord ne contient pas d'\xE9"
                       "cran Rien.",
                       "La station Est ne contient pas d'\xE9"
                       "cran Rien."}),
              boxes());
    EXPECT_TRUE(opened.calls.empty());
}

TEST_F(stationScreenWindow, ALinkedStationsScreenOpensUnderItsLockWhileTheLinkIsUp)
{
    testDirectory directory;
    gremoteStation linked;
    directory.stations["Est"] = &linked;
    gscreen* remoteScreen = stationTables(linked).screens.defineElement(gstr("Vue"), stationTables(linked).forwardReferences);
    // The screen has to know its station; by this the presenter tells a linked screen from a local
    // one.
    remoteScreen->setStation(&linked);
    gstationScreenWindow& c = control("STATION Est\nSCREEN Vue\n");
    c.run();
    EXPECT_EQ(strings{"lie Vue"}, opened.calls);
    EXPECT_TRUE(directory.lockHeld);
    EXPECT_EQ(0, linked.useCount()) << "the station is held only while the control opens it";
    // The screen points to the station, so it is deleted while the local station object still
    // exists.
    stationTables(linked).screens.deleteAllEntries();
}

TEST_F(stationScreenWindow, TheConsolesRemoteStationsAreFoundAndALinkDownIsSaid)
{
    // The program's own directory is used here instead of the test's, so stations come from the
    // remote station table.
    installRemoteStationDirectory();
    auto made = std::make_unique<gremoteStation>();
    // The plain pointer is kept for use after the station has been entered in the table. The local
    // name hides the fixture's counter, which control goes on using.
    gremoteStation* est = made.get();
    est->name = gstr("Est");
    stationTables(*est).screens.defineElement(gstr("Vue"), stationTables(*est).forwardReferences)->setStation(est);
    ASSERT_EQ(1, remoteStationTable().enter(made));

    // Remembered at start-up, its link not up yet.
    answers.answer(messageAnswer::ok);
    // The station is found in any letter case, but the box repeats the name as the control gives
    // it: est, not Est.
    gstationScreenWindow& c = control("STATION est\nSCREEN Vue\n");
    c.run();
    EXPECT_TRUE(opened.calls.empty());
    EXPECT_EQ(strings{"La connexion \xE0 la station est est en d\xE9"
                      "faut."},
              boxes());
    // The station is let go on the refused path too.
    EXPECT_EQ(0, est->useCount());

    showStationLinked(*est, true);
    // The same control is run again with nothing reset: station and link state are looked up at
    // each run.
    c.run();
    EXPECT_EQ(strings{"lie Vue"}, opened.calls) << "once the link is up";

    endAllStations(remoteStationTable());
    answers.answer(messageAnswer::ok);
    c.run();
    // The list has not grown since the run before, so nothing was opened.
    EXPECT_EQ(strings{"lie Vue"}, opened.calls);
    EXPECT_EQ("La station est n'existe pas.", boxes().back()) << "closed at shut-down";
    // The directory outlives the test unless it is removed here.
    uninstallRemoteStationDirectory();
    EXPECT_EQ(nullptr, gstationDirectory::current());
}
