/*
 * Drives the opening and closing of a station, both of which run as lists of named steps, and
 * checks their order, their results and what they leave behind. The fixture writes a small station
 * file and registers an observer that notes each step's name and result, so a test can compare
 * what ran with the lists themselves. Opening reads the file first, and only a successful read
 * reaches the read checks and the open steps. Closing undoes this, and every test ends with a
 * close, the removal of the observer and a check that no station or request queue remains. Some
 * tests refuse threads, hold the queue's worker or run a made-up step list to see how a sequence
 * goes on after a step that did not succeed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/gfile.h"
#include "base/grequest.h"
#include "base/gstationPath.h"
#include "base/gthreadBudget.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gstationAlarms.h"
#include "definition/gstationFeatures.h"
#include "definition/gstationState.h"
#include "drivers/jserialPortTable.h"
#include "platform/thread.h"
#include "registers/ggrandSummaryList.h"
#include "screens/gscreenTable.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/drainRequests.h"
#include "support/testRequests.h"
#include "support/stepOrder.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {

// The order in which the services depend on each other. A step of the lists must bear one of
// these names; the lists hold them in this order, and only those whose service exists.
const std::vector<std::string> openOrder = {
    "computeStamp",
    "markStationOpen",
    "armLogPortGate",
    "journalStationOpened",
    "redrawRegisterIndicators",
    "startRequestQueue",
    "resetBookkeeping",
    "holdProgramStarts",
    "initialiseAllDevices",
    "queueStationStartRequest",
    "resolveRegisterLinks",
    "startPortThreads",
    "allowHostProbes",
    "startPrograms",
    "startScheduler",
    "startTimerService",
    "startLinkServer",
    "markBusPortsUsedByStation",
    "queueStationAlarmRequest",
    "startRemoteValueConnections",
    "releaseProgramStarts",
    "showScreens",
};
// The model's destruction runs its own steps inside the close's destroyStationModel.
const std::vector<std::string> closeOrder = {
    "closeRegisterDialogs",
    "endTasks",
    "releaseBusPortsFromStation",
    "stopLinkServer",
    "stopHostProbes",
    "stopTimerService",
    "stopScheduler",
    "closeScreenWindows",
    "closePortWindows",
    "stopAllPorts",
    "releaseRegisterLinks",
    "stopBistateDelayTimer",
    "stopRequestQueue",
    "stopServerSessions",
    "markStationClosed",
    "stopRemoteValueConnections",
    "flushRequestQueue",
    "emptyStationTables",
    "forgetRegisterSettingFailures",
    "forgetDeviceSettingFailures",
    "forgetParameterStoreFailures",
    "forgetStoredValueFailures",
    "emptyImageLibrary",
    "clearStationFeatures",
    "destroyStationModel",
    "clearStationPath",
    "journalStationClosed",
};
// These run after the last block of the file has been read and before the first open step; a read
// that fails earlier reaches neither of them.
const std::vector<std::string> readCheckOrder = {"prepareAllPorts", "releaseImageDefinitions"};

// Turns each call from the station into a word, so a test can compare the whole sequence of calls
// and notice an extra one as well as a missing one.
class recordingSummary : public ggrandSummary {
public:
    void setSummaryState(int32_t on) override { calls.push_back(on ? "on" : "off"); }
    void acknowledgeSummary() override { calls.push_back("acknowledge"); }
    std::vector<std::string> calls;
};

// A journal line without its kind, date and time.
std::string textOf(const std::string& line) { return line.substr(line.find(" - ") + 3); }

// The steps and results vectors run in parallel: the observer appends to both for each step, and
// resultOf uses a position in one as an index into the other. A test that reopens a station and
// then asks for a result must clear both.
class stationSequence : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The observer captures this, so it must not outlive the fixture; TearDown replaces it
        // with an empty one after the last close.
        observeStationSteps([this](const char* step, gstepResult result) {
            steps.emplace_back(step);
            results.push_back(result);
            // Arming the refusal from inside the observer places it between two steps. Armed
            // before the opening, it would hit the request queue's thread, which starts earlier
            // than the port threads.
            if (refuseThreadAfter == step) {
                failNextThreadStarts(1);
                // Cleared so that the refusal is armed once, even if the same step is reported
                // again.
                refuseThreadAfter.clear();
            }
        });
        // One screen and one analog register are enough for a complete station; the tests count
        // the single screen to see whether the model exists.
        path = journal.folder().write("Nord.stn", "SCREEN Main\nTITLE Nord\nBOUNDS 0,0,640,480\nEND\nANALOG_REG Niveau\nEND\n");
    }
    void TearDown() override
    {
        // A test that stops early may leave the queue's worker held in a gateRequest, and
        // closeStation waits for that worker. Opening the gate first keeps the teardown from
        // hanging.
        gate.set();
        // Harmless when the test has already closed its station: a close without an open station
        // runs no step.
        closeStation();
        observeStationSteps({});
        EXPECT_FALSE(isRequestQueueRunning());
        EXPECT_EQ(0, gstationIsOpen.load());
    }

    int open() { return openStationFile(gstr(path.c_str())); }

    // Gives the result of the first step with this name. A name that was not observed fails the
    // test and yields failed, so the caller's own comparison still has a value to work with.
    gstepResult resultOf(const char* step) const
    {
        auto at = std::find(steps.begin(), steps.end(), step);
        EXPECT_NE(steps.end(), at) << step;
        return at == steps.end() ? gstepResult::failed : results[at - steps.begin()];
    }

    // The stamp is expected to be zero both after a close and after a read that failed, so a zero
    // stamp goes with having no open station.
    static bool stampIsZero()
    {
        return std::all_of(gstationStamp, gstationStamp + gfile::stampSize, [](uint8_t b) { return b == 0; });
    }

    testJournal journal;
    std::string path;
    std::vector<std::string> steps;
    std::vector<gstepResult> results;
    // The step after which the system refuses the next thread.
    std::string refuseThreadAfter;
    gevent gate{true, false};
    // Atomic because the request sets it on the queue's worker thread while the test polls it from
    // its own.
    std::atomic<bool> entered{false};
};

TEST_F(stationSequence, ListsFollowTheDependencyOrderAndRunWhole)
{
    EXPECT_TRUE(isInOrder(namesOf(stationOpenSteps()), openOrder));
    EXPECT_TRUE(isInOrder(namesOf(stationReadChecks()), readCheckOrder));

    std::vector<std::string> close;
    // The observer is told of a step once its result is known, so the steps run inside
    // destroyStationModel are reported before destroyStationModel itself. The expected list
    // therefore takes them in just ahead of that name.
    for (const gstationCloseStep& s : stationCloseSteps()) {
        if (std::string(s.name) == "destroyStationModel")
            for (const std::string& d : namesOf(stationDestroySteps()))
                close.push_back(d);
        close.emplace_back(s.name);
    }
    EXPECT_TRUE(isInOrder(close, closeOrder));

    ASSERT_EQ(stationResult::opened, open());
    // Equality with the whole list, not only a check of order, shows that an undisturbed opening
    // reports each step exactly once, read checks first.
    std::vector<std::string> expected = namesOf(stationReadChecks());
    for (const std::string& s : namesOf(stationOpenSteps()))
        expected.push_back(s);
    EXPECT_EQ(expected, steps);
    steps.clear();
    closeStation();
    EXPECT_EQ(close, steps);
}

TEST_F(stationSequence, OpenAndCloseKeepTheStationState)
{
    // The counter is compared relative to this value because other tests in the same process also
    // move it. An opening adds one and a close adds one, hence counter + 2 at the end.
    const int32_t counter = getStationChangeCounter();
    ASSERT_EQ(stationResult::opened, open());

    EXPECT_EQ(1, gstationIsOpen.load());
    EXPECT_EQ(counter + 1, getStationChangeCounter());
    EXPECT_TRUE(isRequestQueueRunning());
    // Settings of the station's objects are found under the file's name.
    EXPECT_STREQ(path.c_str(), gstationPath::get().c_str());
    EXPECT_STREQ("Nord.stn", gstationPath::fileName().c_str());
    // The stamp is computed again from the file on disk, independently of the opening, and must
    // match the one the station keeps.
    gfile file;
    ASSERT_TRUE(file.open(gfileName(path.c_str()), gfile::modeRead, 1, 0));
    uint8_t stamp[gfile::stampSize];
    ASSERT_TRUE(file.computeStamp(stamp));
    EXPECT_EQ(0, std::memcmp(stamp, gstationStamp, sizeof stamp));
    EXPECT_EQ("Fichier de station " + path + " ouvert", textOf(journal.lines().back()));
    EXPECT_EQ(1, screenTable.countEntries());

    // These are set by hand so that the close has something to clear; the small station file would
    // leave the alarm counts at zero and the checks below would prove little.
    gstationHasSerialPorts = gstationHasCalibratable = gstationHasConfigurable = 1;
    gstationAlarmCount = 3;
    gstationUnacknowledgedCount = 1;
    closeStation();

    EXPECT_EQ(0, gstationIsOpen.load());
    EXPECT_EQ(counter + 2, getStationChangeCounter());
    EXPECT_FALSE(isRequestQueueRunning());
    EXPECT_FALSE(isRequestQueueStopping());
    EXPECT_TRUE(gstationPath::get().isEmpty());
    EXPECT_TRUE(stampIsZero());
    EXPECT_EQ(0, gstationAlarmCount);
    EXPECT_EQ(0, gstationUnacknowledgedCount);
    for (int32_t flag : {gstationHasSerialPorts, gstationHasDrivers, gstationHasMaskable, gstationHasCalibratable,
                         gstationHasLimits, gstationHasDelays, gstationHasConfigurable})
        EXPECT_EQ(0, flag);
    // Walks the tables of all block types instead of naming some, so a block type added later is
    // covered without a change here.
    jhashIterator it(blockTypeTable());
    gdatabaseTableType* type = nullptr;
    while (it.get(type))
        EXPECT_EQ(0, type->table.countEntries()) << type->name.c_str();
    EXPECT_EQ("Opérations terminées, station fermée", textOf(journal.lines().back()));

    // A second close finds no station.
    steps.clear();
    closeStation();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(counter + 2, getStationChangeCounter());
}

TEST_F(stationSequence, FailedReadStartsNothingAndLeavesQueuedRequestsForTheNextStation)
{
    // Queued while no request-queue thread runs, so it can only wait. The vector is declared first
    // because the request writes its note into it when it is run or cancelled.
    std::vector<std::string> notes;
    (new noteRequest(notes, "waiting"))->queue(grequestWait::senderGoesOn);
    const int32_t counter = getStationChangeCounter();
    // The screen block is closed by its END, so the last TITLE stands where a block word is
    // expected. The read thus fails after a complete block has already been read.
    journal.folder().write("Nord.stn", "SCREEN Main\nTITLE Nord\nBOUNDS 0,0,640,480\nEND\nTITLE\n");
    ASSERT_EQ(stationResult::notABlockWord, open());
    EXPECT_TRUE(steps.empty()); // not even the checks after the last block
    EXPECT_EQ(0, gstationIsOpen.load());
    EXPECT_EQ(counter, getStationChangeCounter());
    EXPECT_TRUE(stampIsZero());
    EXPECT_FALSE(isRequestQueueRunning());
    for (const std::string& line : journal.lines())
        EXPECT_EQ(std::string::npos, line.find("ouvert")) << line;

    // No request queue was started, so the model may be destroyed directly. The empty notes show
    // that this neither ran nor cancelled the waiting request.
    EXPECT_TRUE(destroyStationModel());
    EXPECT_EQ(0, screenTable.countEntries());
    EXPECT_TRUE(notes.empty());

    journal.folder().write("Nord.stn", "SCREEN Main\nBOUNDS 0,0,640,480\nEND\n");
    // This opening starts the queue's worker, which finds the request left from before the failed
    // read and runs it.
    ASSERT_EQ(stationResult::opened, open());
    drainRequests();
    EXPECT_EQ(std::vector<std::string>{"run waiting"}, notes);
}

TEST_F(stationSequence, StationAlarmRequestOnlyWhenGrandSummariesFollowTheStation)
{
    ASSERT_EQ(stationResult::opened, open());
    EXPECT_EQ(gstepResult::nothingToDo, resultOf("queueStationAlarmRequest"));
    closeStation();

    recordingSummary summary;
    summary.joinGrandSummaries();
    // Both vectors are emptied, since resultOf takes the first match and would otherwise return
    // the result of the earlier opening.
    steps.clear();
    results.clear();
    ASSERT_EQ(stationResult::opened, open());
    EXPECT_EQ(gstepResult::done, resultOf("queueStationAlarmRequest"));
    // The step only queues the request; the summary is called when the worker runs it, so the
    // queue must be drained before the calls are compared.
    drainRequests();
    EXPECT_EQ(std::vector<std::string>{"off"}, summary.calls);
}

TEST_F(stationSequence, CloseRunsNoQueuedRequestAndTellsWaitingSendersAtOnce)
{
    ASSERT_EQ(stationResult::opened, open());
    std::vector<std::string> notes;
    (new gateRequest(gate, entered))->queue(grequestWait::senderGoesOn);
    // Once the worker is inside the gate request it can take nothing else, so the two requests
    // queued next are sure to be still waiting when the close begins.
    ASSERT_TRUE(waitUntil([&] { return entered.load(); }));
    (new noteRequest(notes, "queued"))->queue(grequestWait::senderGoesOn);
    auto* waited = new noteRequest(notes, "waited");
    // Starts as queued, which differs from the expected notRun, so the value checked below must
    // have come from the sender's call.
    std::atomic<grequestResult> result{grequestResult::queued};
    std::thread sender([&] { result = waited->queue(grequestWait::senderWaits); });
    // A zero timeout polls without blocking. The test goes on once the completion no longer reads
    // as signalled, its sign that the sender has queued the request and is waiting on it.
    ASSERT_TRUE(waitUntil([&] { return !waited->completion.wait(gtimeout(0)); }));

    // The close runs on its own thread because it blocks until the worker is free, and the worker
    // is freed only by the gate.set() further down. Called here directly, it would never return.
    std::thread closer([] { closeStation(); });
    // The worker is still busy and the close waits for it, but the sender already knows.
    sender.join();
    EXPECT_EQ(grequestResult::notRun, result.load());
    // Still open, because markStationClosed comes after stopRequestQueue in the close, and that
    // step is held up by the busy worker.
    EXPECT_EQ(1, gstationIsOpen.load());
    gate.set();
    closer.join();

    EXPECT_EQ(0, gstationIsOpen.load());
    // The request with a waiting sender is cancelled first although it was queued second, and
    // neither note says run.
    EXPECT_EQ((std::vector<std::string>{"cancel waited", "cancel queued"}), notes);
    EXPECT_EQ("Opérations terminées, station fermée", textOf(journal.lines().back()));
}

// A thread the system refuses is told once, in the operator's words, with what is lost.
TEST_F(stationSequence, AStepThatFailsIsJournaledAndTheStationStaysUsable)
{
    // The request queue's thread is the first one an opening starts, so refusing a single start
    // hits startRequestQueue and leaves later threads alone.
    failNextThreadStarts(1);
    ASSERT_EQ(stationResult::opened, open());
    EXPECT_EQ(gstepResult::refused, resultOf("startRequestQueue"));
    EXPECT_EQ(1, gstationIsOpen.load());
    std::vector<std::string> lines = journal.lines();
    const std::string refused = "Le système refuse un nouveau fil d'exécution\u00a0: la station ouverte ne traite ni les "
                                "réponses de ses appareils ni les commandes\u00a0; fermez-la, puis ouvrez-la de nouveau.";
    // Counted rather than searched for, so that a message journaled twice also fails the test.
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return textOf(l) == refused; }));
    // A refused step has already told the operator why; the general line written for a failed step
    // must not follow it.
    EXPECT_EQ(lines.end(), std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                  return l.find("startRequestQueue failed") != std::string::npos;
              }));
    closeStation();
    EXPECT_EQ(0, gstationIsOpen.load());
    EXPECT_EQ(0, screenTable.countEntries());
    EXPECT_EQ("Opérations terminées, station fermée", textOf(journal.lines().back()));
}

// A port that gets no thread, for the places the station's bound keeps for programs or the
// system's refusal, is journaled by name, the first ten of an opening, then how many others; the
// others poll, and the station stays usable.
TEST_F(stationSequence, APortWithoutAThreadIsJournaledByName)
{
    // Writes a station of one driver, one mask and count ports named L1, L2 and so on, each
    // polling the driver. The text is rebuilt under the same file name, so a row replaces the
    // station of the row before.
    auto stationOfPorts = [&](int count) {
        std::string text = "DRIVER POMPE\n    COMMAND ETAT, \"S?\\r\", ETAT\n    RESPONSE ETAT, ETAT\nEND\n"
                           "MASK ETAT\n    PREFIX \"ST=\"\n    PATTERN \"$$\"\n    TIMEOUT 1\n    BUFFER_SIZE 32\nEND\n";
        for (int i = 1; i <= count; ++i) {
            const std::string port = "L" + std::to_string(i);
            text += "PORT " + port + "\n    DEVICE_PATH \"" + journal.folder().file(port) +
                    "\"\n    SETTINGS 9600,8,NONE,1\n    LINE_TERM CR\n    DEVICE POMPE\n    END\n    POLLING_SEQUENCE\n"
                    "        POLL POMPE, ETAT\n    END\nEND\n";
        }
        return journal.folder().write("Lignes.stn", text.c_str());
    };
    struct shortage {
        const char* what;
        int ports;
        int32_t bound;
        bool refused;          // the system refuses the first port's thread
        std::string journaled; // after a port's name
        int named;
        const char* others; // the line that counts the others, if any
    };
    // The first row has 8 places less 6 kept for programs, so 2 of 3 ports poll and 1 is named. In
    // the third, 7 less 6 lets 1 of 13 ports poll: of the other 12, ten are named and the last
    // line counts 2. In the second the bound is ample, and the one refused start costs one port.
    const shortage rows[] = {
        {"the places kept for programs", 3, 8, false,
         " n'est pas interrog\u00e9\u00a0: les programmes et les ports de la station ont d\u00e9j\u00e0 2 des 8 fils "
         "d'ex\u00e9cution que permet le r\u00e9glage Settings\\StationThreads, et le reste est gard\u00e9 pour les "
         "programmes SCL.",
         1, nullptr},
        {"the system", 3, 256, true, " n'est pas interrog\u00e9 tant que la station reste ouverte.", 1, nullptr},
        {"the places kept, many ports", 13, 7, false, " n'est pas interrog\u00e9\u00a0: les programmes et les ports", 10,
         "Ports de la station non interrog\u00e9s en plus de ceux-l\u00e0, faute de fil d'ex\u00e9cution\u00a0: 2."},
    };
    // The budget is shared by the whole process, so its bound is put back after the rows.
    const int32_t before = gthreadBudget::station().bound();
    for (const shortage& r : rows) {
        SCOPED_TRACE(r.what);
        path = stationOfPorts(r.ports);
        gthreadBudget::station().setBound(r.bound);
        // The journal keeps growing from row to row; only the lines from this position on belong
        // to the present opening.
        const size_t said = journal.lines().size();
        // The port threads are the next to start.
        if (r.refused)
            refuseThreadAfter = "resolveRegisterLinks";
        ASSERT_EQ(stationResult::opened, open());
        EXPECT_EQ(gstepResult::refused, resultOf("startPortThreads"));
        // Six kinds of program keep a place each.
        EXPECT_EQ(r.refused ? r.ports - 1 : r.bound - 6, portThreadCounter());
        std::vector<std::string> lines = journal.lines();
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(said));
        std::vector<std::string> unpolled;
        // Two wordings are sought: one appears in the line of each named port, the other in the
        // closing line that counts the rest.
        for (const std::string& l : lines)
            if (l.find("n'est pas interrog") != std::string::npos || l.find("non interrog") != std::string::npos)
                unpolled.push_back(l);
        ASSERT_EQ(static_cast<size_t>(r.named + (r.others ? 1 : 0)), unpolled.size()) << journal.text();
        for (int i = 0; i < r.named; ++i) {
            EXPECT_EQ("R", unpolled[i].substr(0, 1));
            EXPECT_NE(std::string::npos, unpolled[i].find(r.journaled)) << unpolled[i];
        }
        if (r.others) {
            EXPECT_EQ(r.others, textOf(unpolled.back()));
        }
        EXPECT_EQ(lines.end(), std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                      return l.find("startPortThreads failed") != std::string::npos;
                  }));
        closeStation();
        // A close must give back the places of its port threads, or the next row would start with
        // fewer than its bound allows.
        EXPECT_EQ(0, gthreadBudget::station().held());
    }
    gthreadBudget::station().setBound(before);
}

TEST_F(stationSequence, AStopThatOutlivesItsBoundIsWaitedForBeforeTheNextStep)
{
    // Static because the lambdas below capture nothing and so can reach only a variable of static
    // storage. It survives a repeated run of the test, hence the clear.
    static std::vector<std::string> calls;
    calls.clear();
    // The third member is called only after a step answers overran. The second step fails and has
    // none, which shows that a failure is journaled and passed over, not waited for.
    const gstationCloseStep close[] = {
        {"stopAllPorts",
         [] {
             calls.push_back("stop");
             return gstepResult::overran;
         },
         [] { calls.push_back("wait for the rest"); }},
        {"stopServerSessions",
         [] {
             calls.push_back("sessions");
             return gstepResult::failed;
         },
         nullptr},
        {"destroyStationModel",
         [] {
             calls.push_back("destroy");
             return gstepResult::done;
         },
         nullptr},
    };
    runStationSteps("station close", close);
    EXPECT_EQ((std::vector<std::string>{"stop", "wait for the rest", "sessions", "destroy"}), calls);
    std::vector<std::string> lines = journal.lines();
    ASSERT_LE(2u, lines.size());
    EXPECT_EQ("station close: stopAllPorts outlived its bound; waiting for it to end", textOf(lines[lines.size() - 2]));
    EXPECT_EQ("station close: stopServerSessions failed; the sequence goes on without it", textOf(lines.back()));
    EXPECT_EQ((std::vector<std::string>{"stopAllPorts", "stopServerSessions", "destroyStationModel"}), steps);
}

// A program busy in a loop hears the close at its next statement: the close goes on at once
// instead of waiting ten seconds to force it, and journals nothing of it.
TEST_F(stationSequence, ABusyProgramEndsWithTheClose)
{
    path = journal.folder().write("Boucle.stn", "PROGRAM Boucle\n"
                                                "    EXEC_AT_STARTUP YES\n"
                                                "    CODE \"10 LOG \\\"en marche\\\"\"\n"
                                                "    CODE \"20 N = N + 1 : GOTO 20\"\n"
                                                "END\n");
    ASSERT_EQ(stationResult::opened, open());
    // The close must meet a program that is already running; its log line, written just before the
    // loop, is the sign of that.
    ASSERT_TRUE(waitUntil([&] {
        std::vector<std::string> lines = journal.lines();
        return !lines.empty() && textOf(lines.back()) == "en marche";
    }));
    closeStation();
    EXPECT_EQ(gstepResult::done, resultOf("endTasks"));
    EXPECT_EQ("Opérations terminées, station fermée", textOf(journal.lines().back()));
}

// The bounded waits of the close tell the operator, in French, what they wait for.
TEST_F(stationSequence, CloseStepsThatMayOverrunSayWhyInFrench)
{
    for (const gstationCloseStep& step : stationCloseSteps()) {
        // A step without a finish part has nothing left to wait for, so it needs no text for the
        // operator.
        if (!step.finish)
            continue;
        ASSERT_NE(0, step.overrunText) << step.name;
        // The 23 is the length of the expected beginning, so whatever follows in the text is free.
        EXPECT_EQ(0, std::strncmp(gstr::loaded(step.overrunText).c_str(), "Fermeture de la station", 23)) << step.name;
    }
}

TEST_F(stationSequence, ModelIsNotDestroyedUnderTheRequestQueue)
{
    ASSERT_EQ(stationResult::opened, open());
    // While the worker runs, requests could still use the model's objects. The call therefore
    // declines, leaves the screen in place and journals the reason.
    EXPECT_FALSE(destroyStationModel());
    EXPECT_EQ(1, screenTable.countEntries());
    EXPECT_NE(std::string::npos, journal.lines().back().find("the request-queue thread still runs"));
}

}
