/*
 * Runs the console application inside the test process, with recorded windows, scripted answers to
 * its questions and settings and journal of its own. Most tests store settings, build a console
 * with make, start it with initInstance or run a single step of it, then look at the journal, the
 * settings and the global state. An observer collects the names of the steps as they run, which
 * shows their order and where a start-up stopped. Settings, security levels, users and flags
 * belong to the whole process, so a test that changes them puts them back at its end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/consoleApp.h"
#include "base/gregistryKey.h"
#include "base/gsettings.h"
#include "base/gsettingsStore.h"
#include "base/gsocketStream.h"
#include "base/gstationPath.h"
#include "base/plog.h"
#include "definition/gstationState.h"
#include "drivers/jserialPort.h"
#include "network/gnetworkSecurity.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationTable.h"
#include "network/gsignOn.h"
#include "network/guser.h"
#include "network/gstationCache.h"
#include "ui/qt/qtlayer.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "platform/registry.h"
#include "registers/gsoundEvents.h"
#include "screens/gstationScreenWindow.h"
#include "screens/gfontFamilies.h"
#include "definition/gsignOnState.h"
#include "ui/windows/mainFrame.h"
#include "recordingWindows.h"
#include "support/scriptedAnswers.h"
#include "support/stepOrder.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"
#include "support/lockedSettingsStore.h"

namespace {
// The order in which the start-up's services depend on each other. A step of the lists must
// bear one of these names; the lists hold them in this order, and only those whose service
// exists.
const std::vector<std::string> startOrder = {
    "singleInstance",
    "removeUnfinishedFiles",
    "quitOnTerminationSignals",
    "waitForSettingsStore",
    "registerLongFileExtensions",
    "seedRandomGenerator",
    "signalNetworkReady",
    "readHelpFilePath",
    "enableSplashWindow",
    "loadRecentStations",
    "registerScreenTemplate",
    "registerSoundEvents",
    "createPalette",
    "setFontFaces",
    "createPatternBrushes",
    "initDateTimeFormats",
    "readDialogFontMetrics",
    "readSettings",
    "startBlinkThread",
    "reservePaintingThreads",
    "loadRemoteHostAddresses",
    "createMainFrame",
    "openJournal",
    "startJournalWriter",
    "loadImageLibrarySetting",
    "openJournalPrinterPort",
    "loadUsers",
    "readSecurityLevels",
    "setUpBusPorts",
    "holdStationPrograms",
    "openCommandLineStation",
    "loadRemoteStations",
    "openNetworkWindowAtStart",
    "serveShellCommands",
    "startStationPrograms",
    "offerAdministratorPassword",
};
// The same for the way out. Signing off and closing the station both write to the journal, so
// closeJournal comes after them, and the claim to be the single instance is given up last.
const std::vector<std::string> exitOrder = {
    "stopShellCommands",
    "stopJournalKeepAlive",
    "destroyMainFrame",
    "stopBlinkThread",
    "endAllStations",
    "journalSignOnAtEnd",
    "closeStation",
    "closeAllBusPorts",
    "closeJournalPrinter",
    "closeJournal",
    "stopWatchingTerminationSignals",
    "releaseSingleInstance",
};

// One byte per accented letter, as the question's text holds them; the journal's line below is in
// UTF-8, with two bytes for each.
const char noJournalText[] = "Aucun fichier de journal n'a \xE9t\xE9 indiqu\xE9 pour M.O.R.V.I.K.";
// The literal is cut after an escape when the next letter is a hexadecimal digit: without the cut,
// the "e" of "es" would be read as part of \xA9. The labels further down are cut before "e", "b"
// and "f" for the same reason.
const char stationClosedLine[] = "Op\xC3\xA9rations termin\xC3\xA9"
                                 "es, station ferm\xC3\xA9"
                                 "e";

// Holds at most one console and ends it after the test, whether or not the test did so itself.
// Only a test that needs a second console at the same time builds it on its own.
class consoleApp : public ::testing::Test {
protected:
    consoleApp()
    {
        // Lets go of a store that an earlier test may have left open, so that the next access
        // opens the one in this test's environment.
        registryClose();
        // The console's link server listens on this address alone, never on every address.
        gregistryKey(gstr("Settings")).writeString(gstr("ListenAddress"), gstr("127.0.0.41"));
        registryClose();
        // The observer belongs to the class, not to one console: it also hears the steps of a
        // second console, and since it captures this fixture it must be taken away before the
        // fixture goes.
        CConsoleApp::observeSteps([this](const char* step, bool ok) {
            steps.emplace_back(step);
            if (!ok)
                failed = step;
        });
    }
    ~consoleApp() override
    {
        // Also reached when the test has called exitInstance already, or has built a console and
        // never started it, so the call has to bear both.
        if (app)
            app->exitInstance();
        // The console goes while the observer, the windows and the settings it may use are still
        // there.
        app.reset();
        CConsoleApp::observeSteps({});
        registryClose();
    }

    CConsoleApp& make(std::vector<std::string> arguments = {})
    {
        // Without this the new console would be built while the old one still exists, since the
        // assignment below destroys the old one only afterwards.
        app.reset();
        app = std::make_unique<CConsoleApp>(windows, std::move(arguments));
        return *app;
    }
    // With a journal file in the settings, openJournal has nothing to ask, so a start-up needs no
    // scripted answer.
    void setJournalFile() { settings.writeString(gstr("LogFile"), gstr(journal.path().c_str())); }
    std::string station(const char* name, const char* text = "BISTATE_REG Pompe\nEND\n")
    {
        return journal.folder().write(name, text);
    }
    // Runs the one step of the start-up (the others are shown elsewhere).
    bool runStartStep(const char* name)
    {
        // Runs the step without those before it, so it suits only steps that can work on a console
        // that has not started.
        for (const CConsoleApp::startStep& s : CConsoleApp::startSteps())
            if (std::string(s.name) == name)
                return s.run(*app);
        // A renamed step fails the test here instead of going untested.
        ADD_FAILURE() << "no step " << name;
        return false;
    }
    std::vector<std::string> observedSince(const char* first)
    {
        auto at = std::find(steps.begin(), steps.end(), first);
        return std::vector<std::string>(at, steps.end());
    }

    // Declared first, so it is made before the journal, the settings and the console, and
    // destroyed after them.
    isolatedEnvironment env;
    testJournal journal{false};
    scriptedAnswers answers;
    recordingWindows windows;
    gregistryKey settings{gstr("Settings")};
    std::unique_ptr<CConsoleApp> app;
    std::vector<std::string> steps;
    std::string failed;
};
}

TEST_F(consoleApp, StartUpAndExitRunTheirStepsInOrder)
{
    // First the declared lists are held against the order of dependence; then a real start and
    // exit are held against the declared lists, so a step skipped or run out of turn shows too.
    EXPECT_TRUE(isInOrder(namesOf(CConsoleApp::startSteps()), startOrder));
    EXPECT_TRUE(isInOrder(namesOf(CConsoleApp::exitSteps()), exitOrder));

    setJournalFile();
    ASSERT_TRUE(make().initInstance());
    EXPECT_EQ(namesOf(CConsoleApp::startSteps()), steps);
    EXPECT_TRUE(failed.empty()) << failed;
    // Emptied between the two halves, so that the exit's names are compared alone.
    steps.clear();
    app->exitInstance();
    EXPECT_EQ(namesOf(CConsoleApp::exitSteps()), steps);
    // The calls of the whole life of the console, in order: three from the start-up, one from the
    // exit. A window call made twice or at another moment breaks the equality.
    std::vector<std::string> windowCalls = {"createMainWindow", "openNetworkWindowAtStart", "offerAdministratorPassword",
                                            "destroyMainWindow"};
    EXPECT_EQ(windowCalls, windows.calls);
}

TEST(consoleSteps, TheBlinkThreadIsStoppedOnceOnTheWayOut)
{
    // The exit destroys the main frame, whose shut-down stops it; a second stop would hide
    // which of the two the order depends on.
    std::vector<std::string> ways = namesOf(CConsoleApp::exitSteps());
    std::vector<std::string> frame = namesOf(CMainFrame::shutDownSteps());
    ways.insert(ways.end(), frame.begin(), frame.end());
    // With the two lists joined, the name may stand in either one. A count of 0 would mean that
    // nobody stops the thread, 2 that both do.
    EXPECT_EQ(1, std::count(ways.begin(), ways.end(), "stopBlinkThread"));
}

TEST_F(consoleApp, WhatAKilledConsoleLeftHalfWrittenIsRemovedAtStart)
{
    const std::string config = registryConfigFolder();
    const std::string cache = cacheFolder();
    // A file stream creates no folders, so both must exist before the leftovers are written.
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(cache);
    // Files that must go stand beside near misses that must stay: the finished file of the same
    // name, a ".new" file in the cache folder that is not named like a cache file, and the ".new"
    // file of the settings store.
    struct leftover {
        std::string path;
        bool removed;
    } files[] = {
        {config + "/users.dat.new", true},
        {cache + "/127.0.0.3.morvik-cacheFile.new", true},
        {cache + "/10.1.2.3.morvik-cacheFile.new", true},
        {config + "/users.dat", false},
        {cache + "/127.0.0.3.morvik-cacheFile", false},
        {cache + "/notes.new", false},
        {config + "/settings.db.new", false},
    };
    for (const auto& f : files)
        std::ofstream(f.path) << "half";
    make();
    EXPECT_TRUE(runStartStep("removeUnfinishedFiles"));
    for (const auto& f : files)
        EXPECT_EQ(!f.removed, std::filesystem::exists(f.path)) << f.path;
}

TEST_F(consoleApp, AnEmptyStoreExplainsOnceThenRemembersTheJournalChosen)
{
    // Answers are used in the order given: the first closes the box that explains, the second is
    // the file picked in the chooser.
    answers.answer(messageAnswer::ok);
    answers.answerFile(journal.path());
    ASSERT_TRUE(make().initInstance());
    auto asked = answers.questions();
    ASSERT_EQ(2u, asked.size());
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the text begins with the explanation, whatever follows it.
    EXPECT_EQ(0u, asked[0].text.rfind(noJournalText, 0)) << asked[0].text;
    EXPECT_EQ("Choisir le fichier de journal", asked[1].text);
    // The choice is stored, which is what spares the next start both questions.
    EXPECT_STREQ(journal.path().c_str(), settings.readString(gstr("LogFile"), gstr()).c_str());
    EXPECT_TRUE(plog::isOpen());

    app->exitInstance();
    EXPECT_FALSE(plog::isOpen());
}

TEST_F(consoleApp, GivingUpTheJournalEndsTheStartUp)
{
    answers.answer(messageAnswer::ok);
    // An empty path stands for a chooser closed without a choice.
    answers.answerFile("");
    EXPECT_FALSE(make().initInstance());
    EXPECT_EQ("openJournal", failed);
    // The failed step is also the last one seen, so no later step ran without a journal.
    EXPECT_EQ("openJournal", steps.back());
    // The null default comes back only if the value does not exist: giving up must not even store
    // an empty name.
    EXPECT_TRUE(settings.readString(gstr("LogFile"), gstr()).isNull());
}

TEST_F(consoleApp, ALogFileThatCannotBeOpenedLeadsStraightToTheChooser)
{
    // A folder cannot be the journal.
    settings.writeString(gstr("LogFile"), gstr(journal.folder().path().c_str()));
    answers.answer(messageAnswer::cancel); // the file's own Retry/Cancel box
    answers.answerFile(journal.path());
    ASSERT_TRUE(make().initInstance());
    // The explanation is for settings that name no journal. Here one is named but cannot be
    // opened, so the operator goes from its own box to the chooser.
    for (const auto& q : answers.questions())
        EXPECT_EQ(std::string::npos, q.text.find(noJournalText)) << q.text;
    EXPECT_EQ("Choisir le fichier de journal", answers.questions().back().text);
    EXPECT_STREQ(journal.path().c_str(), settings.readString(gstr("LogFile"), gstr()).c_str());
}

TEST_F(consoleApp, SettingsTakeTheirDefaultsAndRefuseValuesOfAnotherType)
{
    // Takes the expected values in the order in which they are compared, from AllowConnect to
    // useGMT, the size limit in bytes.
    auto check = [](int32_t allowConnect, int32_t authentication, int32_t signOn, int32_t rts, int32_t allKinds,
                    uint32_t sizeLimit, bool sizeWarning, bool slow, bool gmt) {
        EXPECT_EQ(allowConnect, AllowConnect.load());
        EXPECT_EQ(authentication, ConnectAuthentication.load());
        EXPECT_EQ(signOn, AllowSignOn.load());
        EXPECT_EQ(rts, AllowRtsRequests.load());
        EXPECT_EQ(allKinds, AuthenticateAllKinds.load());
        EXPECT_EQ(sizeLimit, plog::getSizeLimit());
        EXPECT_EQ(sizeWarning, plog::getSizeWarning());
        EXPECT_EQ(slow, isSlowPolling());
        EXPECT_EQ(gmt, useGMT.load());
    };
    // Set against its default beforehand, so that the false expected below must come from
    // readSettings and not from what was there.
    useGMT = true;
    CConsoleApp::readSettings();
    check(1, 0, 1, 0, 1, 2048u * 1024u, false, false, false);

    gregistryKey security(gstr("Security"));
    security.writeInt(gstr("AllowConnect"), 0);
    // A missing value and an unreadable one differ: without the value the result above was 0,
    // while this text gives 1, so authentication is asked for.
    security.writeString(gstr("ConnectAuthentication"), gstr("1")); // a text where a number belongs
    security.writeInt(gstr("AllowSignOn"), 0);
    security.writeInt(gstr("AllowRtsRequests"), 1);
    security.writeInt(gstr("AuthenticateAllKinds"), 0);
    // Stored in units of 1024 bytes: 16 becomes a limit of 16384.
    settings.writeInt(gstr("LogFileSize"), 16);
    settings.writeInt(gstr("LogSizeWarning"), 1);
    settings.writeInt(gstr("SlowPolling"), 1);
    settings.writeBinary(gstr("UseGMT"), "\x01\x00\x00\x00", 4); // bytes, not a number
    CConsoleApp::readSettings();
    check(0, 1, 0, 1, 0, 16u * 1024u, true, true, false); // the switch it cannot read: its safe side
    // The same switch as a number is obeyed, which shows that the false before it came from the
    // type of the value.
    settings.writeInt(gstr("UseGMT"), 1);
    CConsoleApp::readSettings();
    EXPECT_TRUE(useGMT.load());

    // The variables outlive this test, so they are read once more from emptied settings to bring
    // the defaults back for the next one.
    security.deleteKey();
    settings.deleteKey();
    CConsoleApp::readSettings();
    setSlowPolling(false);
}

namespace {
// The one clock, moved a tenth of a second at each millisecond while the object lives: a
// start-up that waits on it passes its bound without the test waiting as long. The clock
// itself outlives the test: the console's threads (the blink's) may still hold it when the
// system's clock comes back.
class runningClock {
public:
    // The manual clock is in force before the thread that moves it starts, and the clock it
    // replaces is kept to be put back.
    runningClock() : clock(kept()), previous(gclock::install(&clock))
    {
        // Each turn adds 100 ms, so a bound of 30 s is passed after 300 turns, well under a second
        // if the sleeps keep near their length. The thread starts in the body, when the members it
        // reads are all initialised.
        mover = std::thread([this] {
            while (!stopping.load()) {
                clock.advance(100);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~runningClock()
    {
        stopping = true;
        // Joined before the members go: the thread reads stopping, and destroying a std::thread
        // that can still be joined ends the program.
        mover.join();
        gclock::install(previous);
    }

private:
    static gmanualClock& kept()
    {
        // Created at the first use and not deleted, so that even the end of the program does not
        // take it from a thread still reading it.
        static gmanualClock* const clock = new gmanualClock;
        return *clock;
    }

    gmanualClock& clock;
    gclock* previous;
    std::atomic<bool> stopping{false};
    std::thread mover;
};

uint32_t dotted(const char* text)
{
    uint32_t address = 0;
    parseAddress(text, address);
    return address;
}
}

// Started unattended while another program keeps its settings from every reader, the console
// says at once on the standard error stream why it waits, waits its bound on the one clock,
// then starts on the side of each setting that opens least, and says so: no question about a
// journal it could not read, the loopback address alone, every action closed, the journal
// beside the settings, a notice until it ends, and the remembered stations it cannot follow.
TEST_F(consoleApp, ASettingsStoreHeldPastTheBoundStartsTheConsoleClosedAndSaysSo)
{
    gregistryKey remembered(gstr("Remote Stations\\Usine"), registryHive::user);
    remembered.writeInt(gstr("n"), 1);
    // The eight digits are the address with its bytes in reverse: 01 47 00 7F read from the end is
    // 7F 00 47 01, or 127.0.71.1.
    remembered.writeString(gstr("0"), gstr("0147007F: poste-usine"));
    setJournalFile();
    // Closed before the lock is taken, so that the start-up has to open the store again and meets
    // the lock.
    registryClose();
    lockedSettingsStore locked(registryHiveFile(registryHive::machine));
    ASSERT_TRUE(locked.holding());
    // The wait is announced before the journal is open, so the standard error stream is the one
    // place where it can be seen.
    testing::internal::CaptureStderr();
    {
        // The block limits the fast clock to the start-up; the system's clock is back before
        // anything is checked.
        runningClock clock;
        ASSERT_TRUE(make().initInstance());
    }
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string held = "(un autre programme les tient)";
    // The position is kept, not just the fact that the text was found, because the check below
    // compares it with where the first unreadable setting is named.
    const size_t waits =
        said.find("morvik: Les réglages de " + registryHiveFile(registryHive::machine) + " ne peuvent pas être lus " + held +
                  "\u00a0: la console attend qu'ils le soient, au plus 30 s, avant de démarrer.\n");
    ASSERT_NE(std::string::npos, waits) << said;
    EXPECT_LT(waits, said.find("Le réglage ")) << "said before any setting is read: " << said;
    EXPECT_NE(std::string::npos, said.find("n'ont pas pu être lus " + held + "\u00a0: la console fonctionne sans eux")) << said;
    EXPECT_TRUE(answers.questions().empty()) << "nobody asked: " << answers.questions().front().text;

    EXPECT_EQ(dotted("127.0.0.1"), fsocket::getLocalAddress()) << "never every address";
    EXPECT_EQ(0, AllowConnect.load());
    EXPECT_EQ(closedLevel, localSecurityLevels().actionLevel(actionControl));
    EXPECT_EQ(closedLevel, localSecurityLevels().actionLevel(actionAcknowledge));
    // The settings name another journal, but that name cannot be read, so the console writes to a
    // file in the settings folder without asking.
    const std::string beside = registryConfigFolder() + "/journal.log";
    ASSERT_TRUE(plog::isOpen());
    gstr journalFile;
    plog::getFileName(journalFile);
    EXPECT_EQ(beside, journalFile.c_str());
    const std::string written = tempDir::read(beside);
    EXPECT_NE(std::string::npos, written.find("la console fonctionne sans eux")) << written;
    EXPECT_NE(std::string::npos, written.find("Settings\\ListenAddress n'a pas pu être lu")) << written;
    EXPECT_NE(std::string::npos, written.find("Settings\\LogFile n'a pas pu être lu")) << written;
    EXPECT_EQ(0, remoteStationTable().count());
    EXPECT_NE(std::string::npos, written.find("Remote Stations n'a pas pu être lu")) << "a follower's loss is said: " << written;
    EXPECT_FALSE(settingsStoreNotice().isEmpty());

    // Released before the exit, because the lines below read the store again.
    locked.release();
    app->exitInstance();
    app.reset();
    // The journal used for want of a better one must not replace the name the operator had chosen.
    EXPECT_STREQ(journal.path().c_str(), settings.readString(gstr("LogFile"), gstr()).c_str()) << "the journal's own kept";
    // What the closed start left in the process is undone: settings and levels are read again from
    // the store, now readable, and the wait is forgotten so that the next test starts afresh.
    CConsoleApp::readSettings();
    readSecurityLevels(localSecurityLevels());
    forgetSettingsStoreWait();
    remembered.deleteKey();
}

TEST_F(consoleApp, TheStoredActionLevelsAreInForceOnceStarted)
{
    gregistryKey security(gstr("Security"));
    // Only this level is stored, so the test also shows that one stored level leaves the others at
    // their defaults.
    security.writeInt(gstr("ControlLevel"), 4);
    setJournalFile();
    ASSERT_TRUE(make().initInstance());
    EXPECT_EQ(4, localSecurityLevels().actionLevel(actionControl));
    EXPECT_EQ(2, localSecurityLevels().actionLevel(actionAcknowledge)) << "the others at their defaults";

    // The level table outlives the console; without this second reading the 4 would still be in
    // force in the next test.
    security.deleteKey();
    readSecurityLevels(localSecurityLevels());
}

TEST_F(consoleApp, TheRememberedStationsAreFollowedFromStartUpToExitWithoutALink)
{
    const auto remoteKey = [](const char* name) {
        return gregistryKey(gstr((std::string("Remote Stations\\") + name).c_str()), registryHive::user);
    };
    remoteKey("Usine").writeInt(gstr("n"), 1);
    // Addresses no test listens on: 127.0.71.1 and 127.0.71.2.
    remoteKey("Usine").writeString(gstr("0"), gstr("0147007F: poste-usine"));
    remoteKey("Usine").writeInt(gstr("ConnectNow"), 1);
    // Announces two computers but gives only entry 0, so this station does not load. It must be
    // left out without stopping the start-up or costing the other station its place.
    remoteKey("Casse").writeInt(gstr("n"), 2);
    remoteKey("Casse").writeString(gstr("0"), gstr("0247007F: seul"));
    setJournalFile();
    ASSERT_TRUE(make().initInstance());

    EXPECT_EQ(1, remoteStationTable().count()) << "a station whose settings do not load is not followed";
    gstationDirectory* directory = gstationDirectory::current();
    ASSERT_NE(nullptr, directory) << "the station screen windows find the linked stations";
    {
        // Asked for in capitals although the key is "Usine": the case of a station's name does not
        // matter here.
        gremoteStationRef usine = directory->find(gstr("USINE"));
        ASSERT_NE(nullptr, usine.station);
        EXPECT_TRUE(usine.station->isRemembered());
        ASSERT_EQ(1, usine.station->computers().computerCount());
        EXPECT_EQ("poste-usine", std::string(usine.station->computers().computerNameList()[0].c_str()));
        // Its link thread tries an address nothing answers: the station stays down.
        EXPECT_EQ(gremoteStation::linkDown, directory->linkState(*usine.station));
        EXPECT_FALSE(usine.station->link().isConnected());
    }

    app->exitInstance();
    app.reset();
    EXPECT_EQ(0, remoteStationTable().count());
    EXPECT_EQ(nullptr, gstationDirectory::current());
    // Had the exit cleared this value as if the operator had closed the link, the next start would
    // no longer connect by itself.
    EXPECT_EQ(1, remoteKey("Usine").readInt(gstr("ConnectNow"), -1)) << "closing at exit forgets nothing";
    EXPECT_EQ(1, remoteKey("Usine").readInt(gstr("n"), -1));
}

TEST_F(consoleApp, TheHelpFileLiesInTheFolderTheSettingsName)
{
    gregistryKey key = gregistryKey::atPath(gstr("SOFTWARE\\MORVIK Communications inc."), registryHive::machine);
    struct helpCase {
        const char* name;
        std::string folder; // empty: a number in its place
        const char* expected;
    };
    // The last folder has 1 + 260 = 261 characters, one too many before the manual's name is even
    // added. It and the number both give an empty path, not a shortened or invented one.
    const helpCase cases[] = {
        {"a folder", "/usr/share/morvik", "/usr/share/morvik/manuel.html"},
        {"a number", "", ""},
        {"longer than 260 characters", "/" + std::string(260, 'd'), ""},
    };
    for (const helpCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.folder.empty())
            key.writeInt(gstr("Help File Path"), 7);
        else
            key.writeString(gstr("Help File Path"), gstr(c.folder.c_str()));
        // A new console for each case, so that the path found in the first one cannot be mistaken
        // for a result of the next.
        make();
        EXPECT_TRUE(runStartStep("readHelpFilePath"));
        EXPECT_STREQ(c.expected, app->helpFilePath().c_str());
    }
}

TEST_F(consoleApp, TheLongFileTypeTakesTheShortOnesOnlyWhenItHasNone)
{
    auto classes = [](const char* extension) {
        return gregistryKey::atPath(gstr((std::string("SOFTWARE\\Classes\\") + extension).c_str()), registryHive::machine);
    };
    classes(".stn").writeString(gstr(""), gstr("MorvikStation"));
    CConsoleApp::registerLongFileExtension(".stn", ".morvik-station");
    registryValue copied;
    // Read below the key class to see the type and the exact bytes: the 13 letters are stored with
    // their final null, 14 bytes in all. The length is given to std::string because it would
    // otherwise stop at the null.
    ASSERT_EQ(0, registryQueryValue(registryHive::machine, "SOFTWARE\\Classes\\.morvik-station", "", copied));
    EXPECT_EQ(registryString, copied.type);
    EXPECT_EQ(std::string("MorvikStation\0", 14), copied.data);

    // Known already: left as it is, even when the short one names another type.
    classes(".stn").writeString(gstr(""), gstr("AutreChose"));
    CConsoleApp::registerLongFileExtension(".stn", ".morvik-station");
    EXPECT_STREQ("MorvikStation", classes(".morvik-station").readString(gstr(""), gstr()).c_str());

    // A short extension without a type, or none at all, gives nothing.
    classes(".uil").writeString(gstr(""), gstr(""));
    CConsoleApp::registerLongFileExtension(".uil", ".morvik-images");
    CConsoleApp::registerLongFileExtension(".xyz", ".morvik-xyz");
    // Not even an empty key may be left behind, hence a check on the key and not on its value.
    EXPECT_FALSE(registryKeyExists(registryHive::machine, "SOFTWARE\\Classes\\.morvik-images"));
    EXPECT_FALSE(registryKeyExists(registryHive::machine, "SOFTWARE\\Classes\\.morvik-xyz"));
}

TEST_F(consoleApp, TheSoundEventsAreOfferedOnce)
{
    // The alarm's sound is taken from this setting and must appear below as the current sound of
    // the alarm event.
    gregistryKey().writeString(gstr("DefaultAlarmSound"), gstr("/usr/share/sounds/alarme.wav"));
    CConsoleApp::registerSoundEvents();
    auto user = [](const std::string& path) { return gregistryKey::atPath(gstr(path.c_str()), registryHive::user); };
    EXPECT_STREQ("M.O.R.V.I.K.", user("AppEvents\\Schemes\\Apps\\morvik").readString(gstr(""), gstr()).c_str());
    EXPECT_STREQ("Alarme", user("AppEvents\\EventLabels\\MORVIK_Alarm").readString(gstr(""), gstr()).c_str());
    EXPECT_STREQ("Branchement \xE0 distance rompu",
                 user("AppEvents\\EventLabels\\MORVIK_LoseConnection").readString(gstr(""), gstr()).c_str());
    EXPECT_TRUE(registryKeyExists(registryHive::user, "AppEvents\\Schemes\\Apps\\morvik\\MORVIK_TimeoutClear"));
    EXPECT_STREQ("/usr/share/sounds/alarme.wav",
                 user("AppEvents\\Schemes\\Apps\\morvik\\MORVIK_Alarm\\.current").readString(gstr(""), gstr()).c_str());

    // The operator's own choices stay.
    user("AppEvents\\EventLabels\\MORVIK_Alarm").deleteKey();
    // The label was deleted as an operator might do it; a second registration must not bring it
    // back.
    CConsoleApp::registerSoundEvents();
    EXPECT_FALSE(registryKeyExists(registryHive::user, "AppEvents\\EventLabels\\MORVIK_Alarm"));
}

TEST_F(consoleApp, SoundLabelsInAnEarlierVersionsWordsTakeTheJournalsWords)
{
    auto label = [](const char* event) {
        return gregistryKey::atPath(gstr((std::string("AppEvents\\EventLabels\\") + event).c_str()), registryHive::user);
    };
    CConsoleApp::registerSoundEvents();
    // Settings written by an earlier version, one label since changed by the user.
    label("MORVIK_Connect").writeString(gstr(""), gstr("Connexion \xE0 distance \xE9tablie"));
    // Of the four labels changed here, three hold stock wordings that the next registration
    // replaces. The one in the user's own words must come through untouched.
    label("MORVIK_Disconnect")
        .writeString(gstr(""), gstr("Connexion \xE0 distance termin\xE9"
                                    "e"));
    label("MORVIK_LoseConnection")
        .writeString(gstr(""), gstr("Ma ligne est tomb\xE9"
                                    "e"));
    label("MORVIK_Timeout")
        .writeString(gstr(""), gstr("D\xE9"
                                    "faut de communications sur port s\xE9rie"));
    // A sound chosen for an event whose label is about to be replaced: the renaming may touch the
    // label only.
    const gstr sound("/usr/share/sounds/branche.wav");
    gregistryKey::atPath(gstr("AppEvents\\Schemes\\Apps\\morvik\\MORVIK_Connect\\.current"), registryHive::user)
        .writeString(gstr(""), sound);
    CConsoleApp::registerSoundEvents();
    EXPECT_STREQ("Station \xE0 distance branch\xE9"
                 "e",
                 label("MORVIK_Connect").readString(gstr(""), gstr()).c_str());
    EXPECT_STREQ("Station \xE0 distance d\xE9"
                 "branch\xE9"
                 "e",
                 label("MORVIK_Disconnect").readString(gstr(""), gstr()).c_str());
    EXPECT_STREQ("Ma ligne est tomb\xE9"
                 "e",
                 label("MORVIK_LoseConnection").readString(gstr(""), gstr()).c_str());
    EXPECT_STREQ("D\xE9"
                 "faut de communication sur port s\xE9rie",
                 label("MORVIK_Timeout").readString(gstr(""), gstr()).c_str());
    EXPECT_STREQ(sound.c_str(),
                 gregistryKey::atPath(gstr("AppEvents\\Schemes\\Apps\\morvik\\MORVIK_Connect\\.current"), registryHive::user)
                     .readString(gstr(""), gstr())
                     .c_str());
}

TEST_F(consoleApp, TheCommandLinesStationOpensAndExitClosesItBeforeTheJournal)
{
    setJournalFile();
    std::string path = station("Nord.stn");
    ASSERT_TRUE(make({path}).initInstance());
    EXPECT_EQ(1, gstationIsOpen.load());
    EXPECT_STREQ(path.c_str(), gstationPath::get().c_str());
    // The station just opened stands at the head of the recent ones.
    EXPECT_STREQ(path.c_str(), app->stations().recentStations().at(0).c_str());

    app->exitInstance();
    EXPECT_EQ(0, gstationIsOpen.load());
    EXPECT_FALSE(plog::isOpen());
    // The close was journaled: the journal was still open.
    EXPECT_NE(std::string::npos, journal.lines().back().find(stationClosedLine)) << journal.lines().back();
}

// The next shift reads whoever was signed on leave with the console, before the station closes.
TEST_F(consoleApp, WhoeverIsSignedOnLeavesWithTheConsoleInTheJournal)
{
    setJournalFile();
    ASSERT_TRUE(make({station("Nord.stn")}).initInstance());
    guser* user = new guser(false);
    // One byte per accented letter here, while the journal is searched below for the name in
    // UTF-8: the text is converted on its way into the file.
    user->name = gstr("H\xE9l\xE8ne"); // the system's bytes
    user->level = 2;
    userTable().enter(user);
    {
        // Held for the sign-on only; the block ends before exitInstance, so the exit does not run
        // with the lock taken.
        gmutexLock hold(localSecurityLevels().signOnLock);
        ASSERT_TRUE(signOn(*user, nullptr, false, user->name));
    }
    app->exitInstance();
    std::vector<std::string> lines = journal.lines();
    ASSERT_GE(lines.size(), 2u);
    // The last line but one: signing off has to be journaled before the station's closing line,
    // which stays the last.
    EXPECT_NE(std::string::npos, lines[lines.size() - 2].find("Hélène sorti\u00a0: la console s'arrête"))
        << lines[lines.size() - 2];
    EXPECT_NE(std::string::npos, lines.back().find(stationClosedLine)) << lines.back();
    // The sign-on and the user table belong to the process and would otherwise still be there for
    // the next test.
    resetSignOn();
    userTable().clearAll();
}

// A start nobody may watch: no box holds it, the journal says why (so does the standard error
// stream, consoleProcess_test.cpp).
TEST_F(consoleApp, ACommandLineThatNamesNoStationIsJournaledAndTheConsoleRuns)
{
    setJournalFile();
    std::string path = station("Faux.stn", "PAS UNE STATION\n");
    // A station that is refused does not fail its step: the start-up goes on to its end and the
    // console runs with no station open.
    ASSERT_TRUE(make({path}).initInstance());
    EXPECT_EQ(0, gstationIsOpen.load());
    EXPECT_TRUE(answers.questions().empty());
    const std::vector<std::string> said = journal.messages();
    EXPECT_NE(said.end(), std::find(said.begin(), said.end(),
                                    "R Fichier de station " + path +
                                        " refusé, ligne 1\u00a0: mot de bloc inconnu en tête de bloc («\u00a0PAS\u00a0»)"));
}

TEST_F(consoleApp, ASecondStartHandsItsStationToTheFirstAndEnds)
{
    setJournalFile();
    ASSERT_TRUE(make().initInstance());
    std::string path = station("Sud.stn");

    // Started from the station's folder with a relative path: the first console has its own.
    recordingWindows secondWindows;
    // The folder is changed only while the second console lives. It is back before the first one
    // opens the station, so the first must have been given a full path and not just "Sud.stn".
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(journal.folder().path());
    {
        CConsoleApp second(secondWindows, {"Sud.stn"});
        // The observer is shared, so the first console's steps are cleared to leave only those of
        // the second.
        steps.clear();
        EXPECT_FALSE(second.initInstance());
        second.exitInstance();
    }
    std::filesystem::current_path(cwd);
    EXPECT_EQ("singleInstance", failed);
    std::vector<std::string> onlyTheClaim = {"singleInstance"};
    EXPECT_EQ(onlyTheClaim, steps); // and no exit step: it started nothing
    EXPECT_TRUE(secondWindows.calls.empty());

    guiThread& ui = guiThread::current();
    // The request reaches the first console some time after the second has ended, so the test
    // waits for its effect, ten seconds at most.
    ASSERT_TRUE(ui.waitUntil([] { return gstationIsOpen != 0; }, 10000));
    EXPECT_STREQ(path.c_str(), gstationPath::get().c_str());
    EXPECT_EQ(1, std::count(windows.calls.begin(), windows.calls.end(), "bringToFront"));

    // Without a station the first only comes forward.
    {
        CConsoleApp third(secondWindows, {});
        EXPECT_FALSE(third.initInstance());
        third.exitInstance();
    }
    // Waits for the second call in all: the first came with the station, this one from a start
    // that brought none.
    ASSERT_TRUE(ui.waitUntil([&] { return std::count(windows.calls.begin(), windows.calls.end(), "bringToFront") == 2; }, 10000));
    EXPECT_TRUE(answers.questions().empty());
    // Coming forward without a station must leave the open one as it is.
    EXPECT_STREQ(path.c_str(), gstationPath::get().c_str());
}

TEST_F(consoleApp, ATerminationSignalEndsTheLoopWithoutAQuestion)
{
    setJournalFile();
    ASSERT_TRUE(make({station("Nord.stn")}).initInstance());
    // The signal goes to the test process itself. It survives because the start-up has taken over
    // termination signals; their default action would end the whole test program.
    raise(SIGTERM);
    // The request to quit may come a little after the signal, so it is awaited before the event
    // loop is entered, which then has a reason to return.
    ASSERT_TRUE(waitUntil([&] { return app->quitRequested(); }));
    EXPECT_EQ(0, QCoreApplication::exec());
    app->exitInstance();
    // A station was open, yet nobody was asked about closing it: an unattended stop must not wait
    // for an answer.
    EXPECT_TRUE(answers.questions().empty());
    EXPECT_EQ(0, gstationIsOpen.load());
    EXPECT_NE(std::string::npos, journal.lines().back().find(stationClosedLine));
}

TEST_F(consoleApp, TheScreensPaletteAndFontFacesAreMadeAtStartUp)
{
    // The console is built but not started; the palette step and setFontFaces can each run alone.
    make();
    EXPECT_TRUE(runStartStep("createPalette"));
    EXPECT_EQ(buildConsolePalette(), app->palette());

    CConsoleApp::setFontFaces();
    auto face = [](const char* family) { return findFontFamily(gstr(family))->face; };
    // Two faces follow the fonts of the system the test runs on, so they are compared with what Qt
    // reports there; the other two are fixed names.
    EXPECT_EQ(QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toStdString(), face("MONOSPACE"));
    EXPECT_EQ(gqtLayer::defaultGuiFont().family().toStdString(), face("ALTERNATE"));
    EXPECT_EQ("Arial", face("HELVETICA"));
    EXPECT_EQ("Courier New", face("courier"));
}

TEST_F(consoleApp, AKeyThatTypesACharacterSilencesTheAlarm)
{
    make();
    // A plain widget that the console did not create: the watch on the keys covers the whole
    // application, not just the console's own windows.
    QWidget window;
    alarmSoundFlag = 1;
    QTest::keyClick(&window, Qt::Key_Shift);
    EXPECT_EQ(1, alarmSoundFlag.load()) << "a key that types nothing";
    // Return counts as a key that types a character, unlike Shift above.
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(0, alarmSoundFlag.load());

    // The watch lives as long as the console object, so after this the same kind of key must leave
    // the alarm sounding.
    app.reset();
    alarmSoundFlag = 1;
    QTest::keyClick(&window, Qt::Key_A);
    EXPECT_EQ(1, alarmSoundFlag.load()) << "no console, no watch";
    // The flag is global and is left silent for the tests that follow.
    alarmSoundFlag = 0;
}
