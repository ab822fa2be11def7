/*
 * Takes gscreen through its life: its block is fed as station text, a window is attached, alarms
 * are raised and acknowledged, indicators are drawn and programs started. The tests share the
 * station tables, the local operator's levels and one request queue, and queued redraws and
 * acknowledgements take effect only in runQueuedRequests(). Fakes record what would reach a
 * window, a drawing context or the operator, and the tests compare those records. Sign-on levels
 * must be set before the step they should allow.
 */
#include <gtest/gtest.h>

#include <map>

#include "definition/gdatabaseTableType.h"
#include "definition/gsignOnState.h"
#include "network/gremoteStation.h"
#include "registers/gregisterBistateSupplement.h"
#include "screenFixture.h"
#include "screens/gacknowledgeScreenRequest.h"
#include "screens/gblinkThread.h"
#include "screens/gdrawContext.h"
#include "screens/gscreenAlarmLists.h"
#include "screens/gscreenControls.h"
#include "script/sclThreadTask.h"
#include "station/gstationReader.h"
#include "stationobjects/gargumentList.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"
#include "support/recordingContext.h"
#include "support/scriptedAnswers.h"
#include "support/stationLinkDoor.h"
#include "support/waitUntil.h"

namespace {
using strings = std::vector<std::string>;

strings captions(const gscreen& s)
{
    strings out;
    for (const auto& c : s.controls)
        out.push_back(c->caption.c_str());
    return out;
}

// Builds a whole CONTROL block with the extra lines for its kind. The END it adds closes the
// control, so the caller still has to add the screen's own END.
std::string control(const char* kind, const char* caption, const char* bounds)
{
    std::string lines = std::string("CONTROL ") + kind + "\nCAPTION " + caption + "\nBOUNDS " + bounds + "\n";
    if (std::string(kind) == "SCREEN")
        lines += "SCREEN Autre\n";
    if (std::string(kind) == "PROGRAM")
        lines += "PROGRAM Marche\n";
    if (std::string(kind) == "NETWORK")
        lines += "STATION Nord\nSCREEN Autre\n";
    return lines + "END\n";
}
}

using gscreenBlock = screenTest;

// SHOW and LOCAL left out become NO, while IN_MENU keeps a third value, notGiven. GRID is accepted
// with and without numbers. The second screen gives values that differ from these defaults, so a
// default cannot pass for a parsed value.
TEST_F(gscreenBlock, DefaultsAtEnd)
{
    gscreen& s = screen("Vue", "TITLE Vue générale\nBOUNDS 10,20,300,200\nGRID 8, 8\nGRID\nEND\n");
    EXPECT_EQ("10,20,300,200", text(s.bounds));
    EXPECT_EQ(gyesNo::no, s.showAtOpen);
    EXPECT_EQ(gyesNo::no, s.local);
    EXPECT_EQ(gyesNo::notGiven, s.inMenu) << "not given stays so, and counts as YES";
    EXPECT_EQ(0, s.background.given);
    EXPECT_EQ(1, s.defined);

    gscreen& t = screen("Autre", "BOUNDS 0,0,1,1\nSHOW YES\nIN_MENU NO\nLOCAL YES\nBACKGROUND 10-20-3F\nEND\n");
    EXPECT_EQ(gyesNo::yes, t.showAtOpen);
    EXPECT_EQ(gyesNo::no, t.inMenu);
    EXPECT_EQ(gyesNo::yes, t.local);
    EXPECT_EQ(0x3F, t.background.blue);
}

// Rows ending in the screen's END test the whole block, from which complete and incomplete come;
// the others stop at the line to be refused.
TEST_F(gscreenBlock, RefusedLines)
{
    // Four times 2147483647, the largest int32_t, is the null rectangle and leaves room for a
    // second BOUNDS, while 2147483648 is one past the range and a bad value.
    struct row {
        const char* what;
        const char* lines;
        int answer;
    } rows[] = {
        {"no BOUNDS", "TITLE x\nEND\n", setter::incomplete},
        {"BOUNDS twice", "BOUNDS 0,0,1,1\nBOUNDS 0,0,1,1\n", setter::givenTwice},
        {"BOUNDS null counts as not given", "BOUNDS 2147483647,2147483647,2147483647,2147483647\nBOUNDS 0,0,1,1\nEND\n",
         setter::complete},
        {"BOUNDS malformed", "BOUNDS 0,0,1\n", setter::badValue},
        {"BOUNDS with trailing text", "BOUNDS 0,0,1,1 x\n", setter::badValue},
        {"BOUNDS with a fifth number", "BOUNDS 0,0,1,1,5\n", setter::badValue},
        {"BOUNDS overflowing", "BOUNDS 0,0,1,2147483648\n", setter::badValue},
        {"BACKGROUND twice", "BACKGROUND 00-00-00\nBACKGROUND 00-00-00\n", setter::givenTwice},
        {"BACKGROUND malformed", "BACKGROUND 00-00\n", setter::badValue},
        {"SHOW neither YES nor NO", "SHOW PEUT-ETRE\n", setter::badValue},
        {"IN_MENU twice", "IN_MENU NO\nIN_MENU YES\n", setter::givenTwice},
        {"GROUP with a value", "GROUP x\n", setter::badValue},
        {"END of a GROUP with a value", "GROUP\nEND x\n", setter::badValue},
        {"BOUNDS inside GROUP", "GROUP\nBOUNDS 0,0,1,1\n", setter::unknown},
        {"BACKGROUND inside GROUP", "GROUP\nBACKGROUND 00-00-00\n", setter::unknown},
        {"ACK_CONTROL inside GROUP", "GROUP\nACK_CONTROL P\n", setter::unknown},
        {"CONTROL inside GROUP", "GROUP\nCONTROL SCREEN\n", setter::unknown},
        {"CONTROL2 of another kind", "CONTROL2 BITMAP\n", setter::badValue},
        {"CONTROL without a kind", "CONTROL\n", setter::badValue},
        {"ACK_CONTROL twice", "ACK_CONTROL P\nACK_CONTROL Q\n", setter::givenTwice},
        {"ACK_CONTROL with two items", "ACK_CONTROL P, Q\n", setter::badValue},
        {"a nested program call without PROGRAM", "ACK_CONTROL \"\"\nEND\n", setter::incomplete},
        {"an indicator keyword with a value", "LABEL x\n", setter::badValue},
        {"USER_LEVEL is no screen keyword", "USER_LEVEL NONE\n", setter::unknown},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        gscreen* s = nullptr;
        EXPECT_EQ(r.answer, define("S", r.lines, &s));
        // The next row defines S again, so the screen and the names it referred to must go first.
        emptyStationTables();
        undefinedReferenceCount = 0;
    }
}

// After the control's own END, two more close the groups and bring groupDepth from 2 back to 0,
// and the fourth closes the screen. CONTROL2 is taken inside a group, where a plain CONTROL is
// unknown.
TEST_F(gscreenBlock, GroupsNestAndLetControl2Through)
{
    gscreen& s =
        screen("Vue", "BOUNDS 0,0,100,100\nGROUP\nGROUP\n" +
                          std::string("CONTROL2 SCREEN\nCAPTION a\nBOUNDS 1,1,2,2\nSCREEN X\nEND\n") + "END\nEND\nEND\n");
    EXPECT_EQ(0, s.groupDepth);
    ASSERT_EQ(1u, s.controls.size());
    EXPECT_EQ(nullptr, s.controls[0]->boundIndicator) << "no indicator yet: unbound";
}

// The keys are y, then x, of the first corner as written: a has y 5, b is at 10,10, c at 50,10,
// and d1 and d2 are both at 10,30. The second corner of d2, 0,0, plays no part because the
// rectangle is not normalised for sorting.
TEST_F(gscreenBlock, ControlsSortByTheirFirstCornerYFirst)
{
    gscreen& s = screen("Vue", "BOUNDS 0,0,100,100\n" + control("SCREEN", "c", "50,10,60,20") +
                                   control("PROGRAM", "b", "10,10,20,20") + control("NETWORK", "a", "90,5,95,8") +
                                   control("SCREEN", "d1", "10,30,20,40") + control("SCREEN", "d2", "10,30,0,0") + "END\n");
    EXPECT_EQ((strings{"a", "b", "c", "d2", "d1"}), captions(s)) << "equal corners: reverse order of definition";
    auto* target = dynamic_cast<gscreenControlScreen*>(s.controls[2].get());
    ASSERT_NE(nullptr, target);
    EXPECT_EQ(0, target->target->defined) << "named before its block";
    EXPECT_EQ("10,30,0,0", text(s.controls[3]->bounds)) << "a control keeps its corner order";
    EXPECT_EQ(gyesNo::no, s.controls[0]->screenColour) << "SCREEN_COLOR not given is NO";
}

TEST_F(gscreenBlock, Control2BindsTheLastIndicator)
{
    gscreen* s = nullptr;
    // Without END the answer is accepted, not complete, and the block stays open, so indicators
    // can be appended before the controls are fed.
    ASSERT_EQ(setter::accepted, define("Vue", "BOUNDS 0,0,100,100\n", &s));
    gindObject& first = s->appendIndicator(std::make_unique<testIndicator>(*s, "un"));
    gindObject& last = s->appendIndicator(std::make_unique<testIndicator>(*s, "deux"));
    ASSERT_EQ(setter::complete,
              feed(*s, control("PROGRAM", "x", "0,0,1,1") + "CONTROL2 SCREEN\nBOUNDS 0,0,1,1\nSCREEN Y\nEND\nEND\n"));
    EXPECT_EQ(0, first.hasControl);
    EXPECT_EQ(1, last.hasControl);
    // Both controls start at 0,0, so the later CONTROL2 sorts to index 0 and the plain CONTROL to
    // index 1.
    ASSERT_EQ(2u, s->controls.size());
    EXPECT_EQ(nullptr, s->controls[1]->boundIndicator) << "CONTROL binds nothing";
    EXPECT_EQ(&last, s->controls[0]->boundIndicator);
}

// A nested program call has its own END, which must come before the screen's. Both forms lead to
// the same program object for the name Acquit, although nothing defines that program here.
TEST_F(gscreenBlock, AcknowledgeProgramByNameOrAsABlock)
{
    gscreen& s = screen("Vue", "BOUNDS 0,0,1,1\nACK_CONTROL Acquit\nEND\n");
    ASSERT_NE(nullptr, s.acknowledgeProgram);
    EXPECT_EQ(1, undefinedReferenceCount) << "a forward reference to the program";
    gscreen& t = screen("Autre", "BOUNDS 0,0,1,1\nACK_CONTROL \"\"\nPROGRAM Acquit\nARGUMENT X$, \"a\"\nEND\nEND\n");
    ASSERT_NE(nullptr, t.acknowledgeProgram);
    EXPECT_EQ(1, t.acknowledgeProgram->arguments.count);
    EXPECT_EQ(s.acknowledgeProgram->program, t.acknowledgeProgram->program);
}

// The fault is placed on the second SCREEN line, the fourth of the file, so the name is checked
// when a block opens and not at its END.
TEST_F(gscreenBlock, ASecondBlockOfOneNameIsRefused)
{
    std::string path = env.dir().write("deux.stn", "SCREEN A\nBOUNDS 0,0,1,1\nEND\nSCREEN A\nBOUNDS 0,0,1,1\nEND\n");
    EXPECT_EQ(stationResult::alreadyDefined, readStationFile(gstr(path.c_str())));
    EXPECT_EQ(4, lastStationReadFault().line);
}

// ---- windows and changed areas ----

using gscreenWindows = screenTest;

// queueRedraw() only adds to the screen's list; running the requests turns the list into one post
// for the window and empties it. Screens without a window have their lists emptied too, or these
// would grow unread.
TEST_F(gscreenWindows, AreasReachTheWindowAsOneListPerScreenAfterEachRequest)
{
    gscreen& a = screen("A", "BOUNDS 100,50,400,300\nEND\n");
    gscreen& b = screen("B");
    auto& one = static_cast<testIndicator&>(
        a.appendIndicator(std::make_unique<testIndicator>(a, "un", nullptr, grectangle{130, 90, 110, 60})));
    auto& two = static_cast<testIndicator&>(a.appendIndicator(std::make_unique<testIndicator>(a, "deux")));
    auto& other = static_cast<testIndicator&>(b.appendIndicator(std::make_unique<testIndicator>(b, "trois")));
    recordingScreenWindow view(7);
    poster.addWindow(7);
    a.attachWindow(&view, 0, 0);

    one.queueRedraw(0);
    one.queueRedraw(0);
    two.queueRedraw(0);
    other.queueRedraw(0);
    runQueuedRequests();
    auto posted = postedAreas(7);
    ASSERT_EQ(1u, posted.size());
    ASSERT_EQ(3u, posted[0].size()) << "nothing merged";
    // 130,90,110,60 minus the screen's origin 100,50 is 30,40,10,10, and putting the corners in
    // order gives 10,10,30,40.
    EXPECT_EQ("10,10,30,40", text(posted[0][0])) << "normalised, in the window's coordinates";
    EXPECT_EQ("10,10,30,40", text(posted[0][1]));
    EXPECT_EQ("-100,-50,-91,-41", text(posted[0][2]));
    EXPECT_TRUE(b.changedAreas().empty()) << "a screen without a window drops its list";

    runQueuedRequests();
    EXPECT_EQ(1u, postedAreas(7).size()) << "nothing waited, nothing posted";
    a.detachWindow();
    one.queueRedraw(0);
    runQueuedRequests();
    EXPECT_EQ(1u, postedAreas(7).size());
    EXPECT_TRUE(a.changedAreas().empty());
}

// A control whose level is not reached still gets a button, but a hidden one, so a later sign-on
// needs only updateControlAccess() and no new buttons.
TEST_F(gscreenWindows, AttachMakesAButtonPerControlShownByItsRights)
{
    gscreen& s = screen("Vue", "BOUNDS 100,100,500,500\n" + control("SCREEN", "libre", "110,120,150,140") +
                                   "CONTROL SCREEN\nCAPTION chef\nBOUNDS 200,120,150,130\nUSER_LEVEL SUPERVISOR\nSCREEN X\nEND\n"
                                   "END\n");
    recordingScreenWindow view(3);
    s.attachWindow(&view, 5, 10);
    // For chef, 200,120,150,130 minus the origin 100,100 and the offset 5,10 is 95,10,45,20.
    // Ordered, that is 45,10,95,20, and adding one to the right and bottom edges makes them
    // exclusive: 45,10,96,21.
    EXPECT_EQ((strings{"button libre 5,10,46,31 shown", "button chef 45,10,96,21 hidden"}), view.calls);
    EXPECT_EQ(1003u, s.controls[0]->button.load());

    view.calls.clear();
    localSecurityLevels().userLevel = 3;
    s.updateControlAccess();
    // Redrawing is held off while the buttons change, then requested once for the whole screen:
    // 0,0,400,400 less the offset 5,10, with exclusive edges, is -5,-10,396,391.
    EXPECT_EQ((strings{"redraw off", "show libre 1", "show chef 1", "redraw on", "redraw -5,-10,396,391"}), view.calls);

    view.calls.clear();
    s.detachWindow();
    EXPECT_EQ((strings{"destroy buttons"}), view.calls);
    EXPECT_EQ(noWindow, s.controls[0]->button.load());
}

namespace {
// Acts as the user interface while in scope. The destructor puts the former presenter back, so
// nested instances must end in reverse order of creation.
class recordingPresenter : public gscreenPresenter {
public:
    recordingPresenter() { previous = install(this); }
    ~recordingPresenter() override { install(previous); }
    void openDocument(gscreen& s) override { calls.push_back("open " + std::string(s.name.c_str())); }
    gscreen* runModal(gscreen& s) override
    {
        calls.push_back("modal " + std::string(s.name.c_str()));
        // An empty map answers null; once it has entries, at() throws for a name not among them,
        // so an unplanned dialog fails the test.
        return next.empty() ? nullptr : next.at(s.name.c_str());
    }
    strings calls;
    std::map<std::string, gscreen*> next;
    gscreenPresenter* previous;
};
}

// A screen in the menu opens as a document, while one with IN_MENU NO runs as a dialog whose
// answer is the next screen to show. The chain Cache1, Cache2, Menu stops at Menu, which show()
// returns. A screen that already has a window is only activated.
TEST_F(gscreenWindows, ShowOpensADocumentOrRunsDialogsUntilAScreenInTheMenu)
{
    gscreen& menu = screen("Menu");
    gscreen& hidden1 = screen("Cache1", "BOUNDS 0,0,1,1\nIN_MENU NO\nEND\n");
    gscreen& hidden2 = screen("Cache2", "BOUNDS 0,0,1,1\nIN_MENU NO\nEND\n");
    // Must come before the presenter below is constructed, since the null answer depends on none
    // being installed.
    EXPECT_EQ(nullptr, menu.show()) << "nobody presents screens without a user interface";
    recordingPresenter presenter;
    EXPECT_EQ(&menu, menu.show());
    presenter.next = {{"Cache1", &hidden2}, {"Cache2", &menu}};
    EXPECT_EQ(&menu, hidden1.show());
    EXPECT_EQ((strings{"open Menu", "modal Cache1", "modal Cache2", "open Menu"}), presenter.calls);

    recordingScreenWindow view(4);
    menu.attachWindow(&view, 0, 0);
    presenter.calls.clear();
    menu.show();
    EXPECT_TRUE(presenter.calls.empty());
    EXPECT_EQ((strings{"activate"}), view.calls);
    menu.detachWindow();
}

// ---- alarms ----

using gscreenAlarms = screenTest;

// The register's state reaches the screen through the indicator bound to it. Pending and active
// are separate: acknowledging ends the first, and with it the blinking and the listing, while
// hasAlarmState() stays 1 as long as the register is in alarm.
TEST_F(gscreenAlarms, ARegisterInAlarmListsItsScreenBlinksAndQueuesItsArea)
{
    gscreen& s = screen("Vue");
    gregister& reg = alarmRegister("Pompe");
    auto& ind = static_cast<testIndicator&>(s.appendIndicator(std::make_unique<testIndicator>(s, "p", &reg)));
    reg.getBistateSupplement()->setState(1, 0, 1);
    EXPECT_EQ(&s, currentAlarmScreen.load());
    EXPECT_EQ(&screensInAlarmInMenu(), s.alarmLink.owner) << "in the menu without SHOW";
    EXPECT_TRUE(hasBlinkingIndicators());
    EXPECT_FALSE(s.changedAreas().empty());
    EXPECT_EQ(1, s.hasAlarmState());
    EXPECT_EQ(1, s.canAcknowledge());

    // Acknowledged, the alarm keeps nothing pending: the screen leaves its list.
    reg.acknowledge();
    EXPECT_FALSE(hasBlinkingIndicators());
    EXPECT_EQ(nullptr, currentAlarmScreen.load());
    EXPECT_EQ(nullptr, s.alarmLink.owner);
    EXPECT_EQ(0, ind.isAlarmPending());
    EXPECT_EQ(1, s.hasAlarmState()) << "still active";
    EXPECT_EQ(0, s.canAcknowledge());
}

// The walk goes through the SHOW YES list, then the menu list, then the hidden one, from newest to
// oldest within a list. getNextScreenInAlarm() returns the current screen and then moves on, so
// the first call gives Shown2 and the fifth, after the wrap, gives it again.
TEST_F(gscreenAlarms, NextScreenRotatesOverTheThreeLists)
{
    gscreen& shown1 = screen("Shown1", "BOUNDS 0,0,1,1\nSHOW YES\nEND\n");
    gscreen& shown2 = screen("Shown2", "BOUNDS 0,0,1,1\nSHOW YES\nEND\n");
    gscreen& menu = screen("Menu");
    gscreen& hidden = screen("Hidden", "BOUNDS 0,0,1,1\nSHOW YES\nIN_MENU NO\nEND\n");
    for (gscreen* s : {&hidden, &menu, &shown1, &shown2})
        s->setAlarm(1);
    EXPECT_EQ(&screensInAlarmHidden(), hidden.alarmLink.owner) << "IN_MENU NO, whatever SHOW says";
    EXPECT_EQ(&shown2, currentAlarmScreen.load()) << "the newest screen of the first list";
    shown2.setAlarm(1);
    EXPECT_EQ(&shown2, currentAlarmScreen.load()) << "already the newest: nothing changes";

    strings seen;
    for (int i = 0; i < 5; ++i)
        seen.push_back(getNextScreenInAlarm()->name.c_str());
    EXPECT_EQ((strings{"Shown2", "Shown1", "Menu", "Hidden", "Shown2"}), seen);

    // Filtered by station: none of another station's screens.
    gremoteStation elsewhere;
    EXPECT_EQ(nullptr, getNextScreenInAlarm(&elsewhere));
    hidden.setStation(&elsewhere);
    EXPECT_EQ(&hidden, getNextScreenInAlarm(&elsewhere));
    // The filter decides which screen is returned, not where the walk stands afterwards: after
    // hidden, the last one, it wraps to Shown2 of the local station.
    EXPECT_EQ(&shown2, currentAlarmScreen.load());

    for (gscreen* s : {&hidden, &menu, &shown1})
        s->setAlarm(0);
    EXPECT_EQ(&shown2, getNextScreenInAlarm());
    EXPECT_EQ(&shown2, getNextScreenInAlarm()) << "alone: returned on every call";
    shown2.setAlarm(0);
    EXPECT_FALSE(hasScreenInAlarm());
    EXPECT_EQ(nullptr, getNextScreenInAlarm());
    // elsewhere is destroyed when the test returns, so the screen must not be left pointing at it.
    hidden.setStation(localStation);
}

// Clearing the screen's own alarm does not unlist it while an indicator answers pending. Emptying
// the tables deletes the screen, which must then leave the list, or currentAlarmScreen would
// dangle.
TEST_F(gscreenAlarms, APendingIndicatorKeepsTheScreenListedAndADeletedScreenLeaves)
{
    gscreen& s = screen("Vue");
    gregister& reg = alarmRegister("Pompe");
    s.appendIndicator(std::make_unique<testIndicator>(s, "p", &reg));
    reg.getBistateSupplement()->setState(1, 0, 1);
    s.setAlarm(0);
    EXPECT_EQ(&s, currentAlarmScreen.load()) << "its indicator still answers pending";
    emptyStationTables();
    EXPECT_EQ(nullptr, currentAlarmScreen.load());
    EXPECT_FALSE(hasBlinkingIndicators());
}

// acknowledgeAlarms() checks the level and then queues, so the register changes only when the
// request runs. For a remote station's screen the level comes from that station's sign-on, and the
// request is written to its link instead.
TEST_F(gscreenAlarms, F4AcknowledgesOnTheRequestThreadAboveTheAcknowledgeLevel)
{
    gscreen& s = screen("Vue");
    gregister& reg = alarmRegister("Pompe");
    s.appendIndicator(std::make_unique<testIndicator>(s, "p", &reg));
    reg.getBistateSupplement()->setState(1, 0, 1);

    s.acknowledgeAlarms(); // level 1, AcknowledgeLevel 2
    runQueuedRequests();
    EXPECT_EQ(0, reg.acknowledged);

    // A linked computer's screen is acknowledged there, through its link, never here: request
    // 23 and the screen's name, only while the link is up and the remote sign-on allows it.
    gremoteStation remote;
    gmemoryStream link;
    s.setStation(&remote);
    remote.signOn().levels().userLevel = 4;
    s.acknowledgeAlarms();
    EXPECT_EQ(0u, link.size()) << "the link is down";
    // Brings the link up over the memory stream. Level 0 still writes nothing and level 4 does, so
    // both the link and the level are needed.
    stationLinkDoor door(remote, link);
    remote.signOn().levels().userLevel = 0;
    s.acknowledgeAlarms();
    EXPECT_EQ(0u, link.size()) << "below the remote ACKNOWLEDGE level";
    remote.signOn().levels().userLevel = 4;
    s.acknowledgeAlarms();
    runQueuedRequests();
    EXPECT_EQ(0, reg.acknowledged);
    // The name is written by gstr itself, so the test fixes the order, request number then name,
    // and leaves the string's encoding to gstr.
    gmemoryStream expected;
    expected.writeByte(23);
    gstr("Vue").writeTo(expected);
    expected.flush();
    EXPECT_EQ(std::vector<uint8_t>(expected.bytes(), expected.bytes() + expected.size()),
              std::vector<uint8_t>(link.bytes(), link.bytes() + link.size()));
    door.close();
    s.setStation(localStation);

    // The journal names the operator signed on here.
    localSecurityLevels().userLevel = 2;
    localSecurityLevels().userName = gstr("Jean");
    s.acknowledgeAlarms();
    EXPECT_EQ(0, reg.acknowledged) << "queued, not run here";
    runQueuedRequests();
    EXPECT_EQ(1, reg.acknowledged);
    const std::vector<std::string> lines = journal.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().ends_with(" - Alarme Pompe acquittée par Jean")) << lines.back();
    localSecurityLevels().clear();
}

// The request is queued directly, without acknowledgeAlarms() and its level check, and the journal
// names the operator passed to it. One request serves both indicators in the order they were
// appended, which is also the order of the journal lines.
TEST_F(gscreenAlarms, ALinkedComputersAcknowledgeRunsOnTheRequestThreadForEveryIndicator)
{
    gscreen& s = screen("Vue");
    gregister& first = alarmRegister("Pompe");
    gregister& second = alarmRegister("Vanne");
    s.appendIndicator(std::make_unique<testIndicator>(s, "p", &first));
    s.appendIndicator(std::make_unique<testIndicator>(s, "v", &second));
    first.getBistateSupplement()->setState(1, 0, 1);
    second.getBistateSupplement()->setState(1, 0, 1);

    (new gacknowledgeScreenRequest(s, gstr("Jean (poste-a)")))->queue(grequestWait::senderGoesOn);
    EXPECT_EQ(0, first.acknowledged) << "queued, not run here";
    runQueuedRequests();
    EXPECT_EQ(1, first.acknowledged);
    EXPECT_EQ(1, second.acknowledged);
    const std::vector<std::string> lines = journal.lines();
    ASSERT_LE(2u, lines.size());
    EXPECT_TRUE(lines[lines.size() - 2].ends_with(" - Alarme Pompe acquittée par Jean (poste-a)")) << lines[lines.size() - 2];
    EXPECT_TRUE(lines.back().ends_with(" - Alarme Vanne acquittée par Jean (poste-a)")) << lines.back();
}

// ---- drawing and operator actions ----

using gscreenDrawing = screenTest;

// An indicator is drawn once the user's level reaches the one required: 0 if not given, 1 for
// NONE, 3 for SUPERVISOR, and for an action word such as CONTROL the level the record assigns to
// it. The record is that of the screen's station, so local levels do not count for a remote
// screen.
TEST_F(gscreenDrawing, UserLevelsDecideWhatIsDrawn)
{
    gscreen& s = screen("Vue");
    struct row {
        const char* name;
        const char* userLevel; // empty: not given
    } rows[] = {{"libre", ""}, {"aucun", "NONE"}, {"chef", "SUPERVISOR"}, {"controle", "CONTROL"}, {"titre", "SET TITLE"}};
    for (const row& r : rows) {
        gindObject& i = s.appendIndicator(std::make_unique<testIndicator>(s, r.name));
        if (*r.userLevel) {
            ASSERT_EQ(setter::accepted, feed(i, std::string("USER_LEVEL ") + r.userLevel + "\n"));
        }
    }
    auto drawn = [&] {
        recordingContext dc;
        gdrawContext context(dc);
        s.drawIndicators(context);
        strings names;
        // The name starts at index 10, after drawText, a space and the opening quote, and runs to
        // the next quote.
        for (const std::string& c : dc.calls)
            names.push_back(c.substr(10, c.find('"', 10) - 10));
        return names;
    };
    localSecurityLevels().userLevel = 0;
    EXPECT_EQ((strings{"libre"}), drawn());
    localSecurityLevels().userLevel = 1;
    EXPECT_EQ((strings{"libre", "aucun"}), drawn());
    localSecurityLevels().userLevel = 2;
    EXPECT_EQ((strings{"libre", "aucun", "controle"}), drawn()) << "ControlLevel 2";
    localSecurityLevels().levels[actionControl] = 3;
    EXPECT_EQ((strings{"libre", "aucun"}), drawn());
    localSecurityLevels().userLevel = 4;
    EXPECT_EQ((strings{"libre", "aucun", "chef", "controle", "titre"}), drawn());

    // A remote screen answers to its station's record.
    gremoteStation remote;
    s.setStation(&remote);
    EXPECT_EQ((strings{"libre"}), drawn());
    remote.signOn().levels().userLevel = 2;
    // controle is drawn at level 2 again, because raising the CONTROL level to 3 changed only the
    // local record.
    EXPECT_EQ((strings{"libre", "aucun", "controle"}), drawn());
    s.setStation(localStation);
}

// a is skipped as not visible and b as lying outside the region 0,0,10,10. The optional second
// argument starts the drawing after that indicator, and c is the last.
TEST_F(gscreenDrawing, HiddenOrOutsideThePaintedAreaIsNotDrawn)
{
    gscreen& s = screen("Vue");
    auto& a =
        static_cast<testIndicator&>(s.appendIndicator(std::make_unique<testIndicator>(s, "a", nullptr, grectangle{0, 0, 9, 9})));
    s.appendIndicator(std::make_unique<testIndicator>(s, "b", nullptr, grectangle{50, 50, 60, 60}));
    gindObject& c = s.appendIndicator(std::make_unique<testIndicator>(s, "c", nullptr, grectangle{0, 0, 9, 9}));
    a.visible = 0;
    recordingContext dc;
    gregion area({0, 0, 10, 10});
    gdrawContext context(dc, &area);
    s.drawIndicators(context);
    ASSERT_EQ(1u, dc.calls.size());
    EXPECT_EQ(0u, dc.calls[0].find("drawText \"c\""));
    dc.calls.clear();
    s.drawIndicators(context, &c);
    EXPECT_TRUE(dc.calls.empty()) << "nothing after the last";
}

// Bits are combined with OR per register, so q ends up with mask and configure from two
// indicators. The result stays in s.capabilities until the next call on a local screen, which
// replaces it.
TEST_F(gscreenDrawing, CapabilitiesUnderAPointMergePerRegisterInFirstMetOrder)
{
    gscreen& s = screen("Vue");
    gregister& p = alarmRegister("P");
    gregister& q = alarmRegister("Q");
    auto add = [&](gregister* reg, int32_t bits, grectangle area) {
        auto& i = static_cast<testIndicator&>(s.appendIndicator(std::make_unique<testIndicator>(s, "i", reg, area)));
        i.capabilityBits = bits;
    };
    // The point 10,10 is on the far edge of the first area and on a corner of the second, whose
    // corners are reversed; both are hit. The area from 11,11 misses by one, so setLimits does not
    // appear.
    add(&q, capability::mask, {0, 0, 10, 10});
    add(&p, capability::calibrate, {10, 10, 0, 0});
    add(&q, capability::configure, {5, 5, 20, 20});
    add(&p, 0, {0, 0, 10, 10});
    add(&p, capability::setLimits, {11, 11, 20, 20});
    s.collectCapabilitiesAt(10, 10);
    ASSERT_EQ(2u, s.capabilities.size());
    EXPECT_EQ(&q, s.capabilities[0].first);
    EXPECT_EQ(capability::mask | capability::configure, s.capabilities[0].second);
    EXPECT_EQ(&p, s.capabilities[1].first);
    EXPECT_EQ(capability::calibrate, s.capabilities[1].second);

    gremoteStation remote;
    s.setStation(&remote);
    // Nothing lies at 30,30, so a local call would empty the result; the two entries left show
    // that the remote call did not touch it.
    s.collectCapabilitiesAt(30, 30);
    EXPECT_EQ(2u, s.capabilities.size()) << "a remote screen keeps the previous result";
    s.setStation(localStation);
    s.collectCapabilitiesAt(30, 30);
    EXPECT_TRUE(s.capabilities.empty());
}

// With faces, the unbound libre is filled first, beneath the indicators, and the bound lie right
// after its indicator un. Buttons follow the sorted order instead, lie at y 1 before libre at y
// 20. chef is missing from both, as the operator is below ADMINISTRATOR.
TEST_F(gscreenDrawing, ControlFacesAndButtonsComeInScreenOrder)
{
    gscreen* s = nullptr;
    ASSERT_EQ(setter::accepted, define("Vue", "BOUNDS 0,0,100,100\nBACKGROUND 11-22-33\n", &s));
    s->appendIndicator(std::make_unique<testIndicator>(*s, "un"));
    ASSERT_EQ(setter::accepted, feed(*s, "CONTROL2 SCREEN\nCAPTION lie\nBOUNDS 1,1,5,5\nSCREEN_COLOR YES\nSCREEN X\nEND\n"));
    s->appendIndicator(std::make_unique<testIndicator>(*s, "deux"));
    ASSERT_EQ(setter::complete,
              feed(*s, "CONTROL SCREEN\nCAPTION libre\nBOUNDS 20,20,30,25\nSCREEN X\nEND\n"
                       "CONTROL SCREEN\nCAPTION chef\nBOUNDS 0,40,5,45\nUSER_LEVEL ADMINISTRATOR\nSCREEN X\nEND\nEND\n"));
    // Keeps the calls starting with either word and cuts them at the second space, which leaves
    // the word and its first argument without colours.
    auto drawn = [](const strings& calls, const char* first, const char* second) {
        strings out;
        for (const std::string& c : calls)
            if (c.rfind(first, 0) == 0 || c.rfind(second, 0) == 0)
                out.push_back(c.substr(0, c.find(' ', c.find(' ') + 1)));
        return out;
    };
    recordingContext faces;
    {
        gdrawContext context(faces);
        s->drawWithControlFaces(context);
    }
    EXPECT_EQ((strings{"fillRect 20,20,31,26", "drawText \"un\"", "fillRect 1,1,6,6", "drawText \"deux\""}),
              drawn(faces.calls, "fillRect", "drawText"));
    // The pairs of BACKGROUND 11-22-33 appear in reverse as the last six digits, 332211. The
    // lambda above drops colours, so the full call is searched for.
    EXPECT_NE(faces.calls.end(), std::find(faces.calls.begin(), faces.calls.end(), "fillRect 1,1,6,6 2332211"))
        << "a bound face with SCREEN_COLOR in the screen's background";
    recordingContext buttons;
    {
        gdrawContext context(buttons);
        s->drawControlButtons(context);
    }
    EXPECT_EQ((strings{"drawFrameControl 1,1,6,6", "drawFrameControl 20,20,31,26"}),
              drawn(buttons.calls, "drawFrameControl", "drawFrameControl"))
        << "the allowed controls only";
}

// ---- programs ----

namespace {
// The task bookkeeping is static and outlives a test, and after endTasks() no task may start,
// hence the reset in the constructor. The destructor ends the tasks while the member user, which
// answers their questions, still exists.
class screenPrograms : public screenTest {
protected:
    screenPrograms() { sclThreadTask::resetBookkeeping(); }
    ~screenPrograms() override
    {
        sclThreadTask::endTasks();
        sclThreadTask::queryQuit(1);
    }
    // Makes a runnable program without a station file. defined is set by hand because a program
    // that is only named does not start. One string may hold several program lines.
    void program(const char* name, const char* line)
    {
        gprogramDefinition* p = programTable.crossReferenceElement(gstr(name), undefinedReferenceCount);
        p->appendLine(gstr(line));
        p->defined = 1;
    }
    static bool settled() { return sclThreadTask::runningTaskCount().waitForZero(gtimeout(10000)); }
    scriptedAnswers user;
};
}

// Starting the program takes the same level as acknowledging. PRINT puts its text to the operator,
// so an answer is supplied beforehand and the recorded question proves that the program ran.
TEST_F(screenPrograms, AcknowledgingStartsTheAcknowledgeProgram)
{
    program("Acquit", "10 PRINT \"acquittement\"");
    gscreen& s = screen("Vue", "BOUNDS 0,0,1,1\nACK_CONTROL Acquit\nEND\n");
    EXPECT_EQ(1, s.canAcknowledge()) << "a program to run is enough";
    s.acknowledgeAlarms();
    EXPECT_TRUE(settled());
    EXPECT_TRUE(user.questions().empty()) << "below the acknowledge level nothing starts";

    localSecurityLevels().userLevel = 2;
    user.answer(messageAnswer::ok);
    s.acknowledgeAlarms();
    ASSERT_TRUE(settled());
    ASSERT_EQ(1u, user.questions().size());
    EXPECT_EQ(0u, user.questions()[0].text.find("acquittement"));

    gremoteStation remote;
    remote.signOn().levels().userLevel = 4;
    s.setStation(&remote);
    s.acknowledgeAlarms();
    ASSERT_TRUE(settled());
    EXPECT_EQ(1u, user.questions().size()) << "a linked computer's screen runs its program there";
    s.setStation(localStation);
}

// The control is busy from the press until its task ends, and a press in between is ignored. The
// button is invalidated at both changes, which gives the counts 1 and 2.
TEST_F(screenPrograms, PressingAProgramControlRunsItsProgramOnceAtATime)
{
    // N starts at 0 and only grows, so the loop goes on until the task is ended from outside, and
    // the second press meets a running program.
    program("Marche", "PRINT \"en marche\"\nN = 0\nWHILE N >= 0 DO\nN = N + 1\nENDDO");
    gscreen& s = screen("Vue", "BOUNDS 0,0,100,100\nCONTROL PROGRAM\nBOUNDS 1,1,20,10\nPROGRAM Marche\nEND\nEND\n");
    auto& control = dynamic_cast<gscreenControlProgram&>(*s.controls[0]);
    EXPECT_FALSE(control.isAllowed(*s.levels)) << "below the CONTROL level";
    localSecurityLevels().userLevel = 2;
    EXPECT_TRUE(control.isAllowed(*s.levels));
    recordingScreenWindow view(7);
    s.attachWindow(&view, 0, 0);
    const gwindowHandle button = control.button.load();

    user.answer(messageAnswer::ok);
    control.press();
    EXPECT_TRUE(control.isBusy());
    EXPECT_EQ(1u, poster.invalidated(button));
    // press() does not wait for the program, so the test waits for its question before going on.
    ASSERT_TRUE(waitUntil([&] { return user.questions().size() == 1; })) << "the program runs";
    control.press();
    EXPECT_EQ(1, sclThreadTask::runningTaskCount()) << "a running control takes no second press";

    EXPECT_EQ(1, sclThreadTask::endTasks()) << "the busy program ends with the close";
    EXPECT_FALSE(control.isBusy()) << "released when the task ended";
    EXPECT_EQ(2u, poster.invalidated(button));

    // The start is refused after endTasks(), and the control must then drop its busy state, or it
    // would stay blocked with no task left to release it.
    control.press();
    EXPECT_FALSE(control.isBusy()) << "no task may start";
    EXPECT_EQ(0, sclThreadTask::runningTaskCount());
    s.detachWindow();
}

// start() only launches the task, so settled() must come before the recorded questions are read. A
// program known by reference alone leaves the task count at 0.
TEST_F(screenPrograms, AStationProgramStartsWithoutArgumentsAndWithoutWaiting)
{
    program("Seul", "10 PRINT \"lancé\"");
    user.answer(messageAnswer::ok);
    programTable.findElement(gstr("Seul"))->start(threadHolder::startUpProgram);
    ASSERT_TRUE(settled());
    ASSERT_EQ(1u, user.questions().size());
    EXPECT_EQ(0u, user.questions()[0].text.find("lanc"));

    programTable.crossReferenceElement(gstr("Jamais"), undefinedReferenceCount)->start(threadHolder::startUpProgram);
    EXPECT_EQ(0, sclThreadTask::runningTaskCount()) << "a program only named starts nothing";
}
