// The new window dialogs on this computer's screens and on linked stations made in the test:
// the station chooser's order and choices, the screen list's texts, messages and colours, OK
// and a double click opening a screen, a link that comes back while the dialog shows, the
// main window's command, and pictures of dialogs 155 and 156 for review.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QListWidget>

#include "base/gwindowMessages.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gsignOnState.h"
#include "definition/gstationState.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationTable.h"
#include "network/gsignOn.h"
#include "network/guser.h"
#include "screens/gindObject.h"
#include "screens/gscreen.h"
#include "screens/gscreenWindows.h"
#include "support/listedScreens.h"
#include "support/keywordLines.h"
#include "support/qt/ownerDrawEntries.h"
#include "support/qt/pixelCount.h"
#include "support/stationLinkDoor.h"
#include "ui/controls/screenListBox.h"
#include "ui/controls/stationComboBox.h"
#include "ui/dialogs/newWindowDialog.h"
#include "ui/windows/newWindowCommand.h"
#include "ui/windows/registerDialogFixture.h"
#include "support/stationTablesDoor.h"

namespace {
constexpr uint32_t idOk = 1;

// Screens are shown nowhere: their names are written down.
class recordingPresenter : public gscreenPresenter {
public:
    void openDocument(gscreen& screen) override { opened.push_back(screen.name.c_str()); }
    // A screen asked for modally gives no result and is not recorded, so opened holds only
    // documents, in the order they were opened.
    gscreen* runModal(gscreen&) override { return nullptr; }
    std::vector<std::string> opened;
};

// The timer's tick, run by the test instead of waiting for it.
template <class dialogType>
struct ticking : dialogType {
    // The base class depends on the template parameter, so OnTimer is found only through this->.
    // The call is made at once, on the test's thread.
    void tick() { this->OnTimer(timerNewWindowRefresh); }
};

// A window that shows a screen, for the mark of screens shown already.
class standInWindow : public gscreenWindow {
public:
    // There is no real window behind it, so whatever asks for one gets noWindow and the drawing
    // calls do nothing.
    gwindowHandle handle() const override { return noWindow; }
    bool isDocumentView() const override { return true; }
    void activate() override {}
    void redraw(const grect*) override {}
    void setRedraw(bool) override {}
    gwindowHandle createControlButton(gwindowDefinition&, const grect&, bool) override { return noWindow; }
    void showControlButton(gwindowDefinition&, bool) override {}
    void destroyControlButtons() override {}
};

// Pixels of the screen picture's blue.
int blue(const QImage& image, const QRect& area)
{
    // Only the exact colour counts. Shades blended at the edges are left out, so the tests ask for
    // more than a few pixels, or for none.
    return countPixels(image, area, [](const QColor& c) { return c == QColor(0, 0, 255); });
}

using strings = std::vector<std::string>;

// Each test starts with a station open here and four screens, one of them kept out of menus, and
// with a presenter that records instead of opening. The station flag, the presenter and the tables
// are shared by the program and are put back in TearDown.
struct newWindowFixture : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        wasOpen = gstationIsOpen.load();
        gstationIsOpen = 1;
        // install() returns the presenter it replaces, which TearDown needs to put back.
        previousPresenter = gscreenPresenter::install(&presenter);
        // Entered in another order than the list shows them, so the sorting is really tested.
        // VANNES has no title and is listed by its name.
        pumps = &listedScreen("POMPES", "Pompes de relevage");
        listedScreen("CUVES", "cuves \xe0 eau");
        listedScreen("CACHE", "Cach\xe9", "NO");
        valves = &listedScreen("VANNES", nullptr);
    }
    void TearDown() override
    {
        // Events still posted run first, while the stations and screens they may concern exist.
        QCoreApplication::processEvents();
        endAllStations(remoteStationTable());
        // The recording presenter is a member of the fixture, so it has to be uninstalled before
        // the fixture is destroyed.
        gscreenPresenter::install(previousPresenter);
        emptyStationTables();
        gstationIsOpen = wasOpen;
        registryClose();
    }
    // A linked station in the console's table, its link up or down, with listed screens.
    gremoteStation& linked(const char* name, bool up, std::initializer_list<const char*> screenNames = {})
    {
        auto made = std::make_unique<gremoteStation>();
        // The plain pointer is kept because the owning one is handed to the table. The station
        // then belongs to the table, and the reference returned lasts until TearDown ends the
        // stations.
        gremoteStation* station = made.get();
        // Named before it is entered, since the table is searched by name.
        station->name = gstr(name);
        showStationLinked(*station, up);
        for (const char* s : screenNames)
            addRemoteScreen(*station, s);
        EXPECT_EQ(1, remoteStationTable().enter(made));
        return *station;
    }
    static gscreen& addRemoteScreen(gremoteStation& station, const char* name)
    {
        // Remote screens go into the station's own tables, not this computer's, and each is told
        // its station.
        gscreen* s = stationTables(station).screens.defineElement(gstr(name), stationTables(station).forwardReferences);
        s->setStation(&station);
        return *s;
    }
    static void choose(CStationComboBox& combo, const char* name)
    {
        for (int i = 0; i < combo.entryCount(); ++i)
            if (combo.entryText(i) == gstr(name)) {
                // Qt sends activated only for a choice by the user, not for setCurrentIndex(), so
                // the signal is sent by hand for the dialog to follow the choice.
                combo.setCurrentIndex(i);
                Q_EMIT combo.activated(i);
                return;
            }
        // Reached only if no entry has that name: the test is marked failed but goes on with the
        // station chosen before.
        ADD_FAILURE() << name << " not listed";
    }

    isolatedEnvironment env;
    scriptedAnswers answers;
    recordingPresenter presenter;
    gscreenPresenter* previousPresenter = nullptr;
    int32_t wasOpen = 0;
    gscreen* pumps = nullptr;
    gscreen* valves = nullptr;
};
}

TEST_F(newWindowFixture, TheLocalDialogListsThisComputersMenuScreensAndOpensTheChosenOne)
{
    alarmOn(*valves).pending = 1;
    standInWindow shownAlready;
    valves->window.window = &shownAlready;
    ticking<CLocalNewWindowDialog> dialog;
    EXPECT_EQ(1, runModal(dialog, [&](gdialog& d) {
                  CScreenListBox& list = *dialog.screenList();
                  // The viewport is drawn rather than the whole list because visualItemRect()
                  // gives places in the viewport's coordinates.
                  const QImage drawn = renderWidget(list.viewport());
                  EXPECT_GT(blue(drawn, list.visualItemRect(list.item(2))), 20) << "VANNES has a window";
                  // The row of Pompes de relevage, which has no window, is the control: without a
                  // mark it holds no blue at all.
                  EXPECT_EQ(0, blue(drawn, list.visualItemRect(list.item(1))));
                  EXPECT_EQ(&list, d.item(CLocalNewWindowDialog::idScreenList)) << "found by its id";
                  EXPECT_EQ((strings{"cuves \xe0 eau", "Pompes de relevage", "VANNES"}), entries(list))
                      << "by title else name, without regard to case; CACHE is not in menus";
                  EXPECT_EQ(0, list.currentRow());
                  EXPECT_TRUE(enabled(d, idOk));
                  EXPECT_GT(reddishPixels(renderWidget(&list)), 10) << "VANNES in alarm";
                  savePicture(d, "morvik-new-window-156.png");
                  // Row 1 shows the title "Pompes de relevage", while the screen is opened under
                  // its name, POMPES.
                  list.setCurrentRow(1);
                  d.runCommand(idOk);
              }));
    valves->window.window = nullptr;
    EXPECT_EQ(strings{"POMPES"}, presenter.opened);
}

TEST_F(newWindowFixture, ADoubleClickOpensTheScreenAndEndsTheDialog)
{
    CLocalNewWindowDialog dialog;
    EXPECT_EQ(1, runModal(dialog, [&](gdialog&) {
                  CScreenListBox& list = *dialog.screenList();
                  // What the list says of a double click (the offscreen platform's clicks do not pair).
                  list.setCurrentRow(2);
                  // No runCommand() follows, so the result 1 comes from the double click alone.
                  Q_EMIT list.itemDoubleClicked(list.item(2));
              }));
    EXPECT_EQ(strings{"VANNES"}, presenter.opened);
}

TEST_F(newWindowFixture, AScreenThatGoesIntoAlarmTurnsRedAtTheNextRedraw)
{
    // The indicator exists from the start but nothing is pending yet, so the first drawing has to
    // show no red.
    alarmIndicator& fault = alarmOn(*pumps);
    ticking<CLocalNewWindowDialog> dialog;
    runModal(dialog, [&](gdialog&) {
        CScreenListBox& list = *dialog.screenList();
        // With no current row, neither drawing contains a selection, and the alarm is the only
        // difference between them.
        list.setCurrentRow(-1);
        EXPECT_EQ(0, reddishPixels(renderWidget(&list)));
        fault.pending = 1;
        // The new generation tells that the station's state has changed. The dialog takes it up at
        // its tick, which the test runs itself.
        advanceLocalStationGeneration();
        dialog.tick();
        EXPECT_GT(reddishPixels(renderWidget(&list)), 10);
        // The list still has its three screens: the redraw neither loses nor doubles an entry.
        EXPECT_EQ(3, list.entryCount());
    });
}

TEST_F(newWindowFixture, TheStationChooserPutsThisComputerFirstAndSkipsEndedStations)
{
    // Entered out of order, with mixed case and a leading "!", which sorts before the letters.
    // Fini is ended at once and may appear in no row.
    linked("Alpha", true);
    linked("!Secours", false);
    linked("alpin", true);
    linked("Fini", true).markEnded();
    struct row {
        const char* what;
        // This computer is listed if a station is open here or if it is asked for, so the middle
        // row, with neither, is the only one without "(Locale)".
        int includeLocal;
        bool localOpen;
        strings listed;
    } rows[] = {
        {"a station open here", 0, true, {"(Locale)", "!Secours", "Alpha", "alpin"}},
        {"no station here, not asked for", 0, false, {"!Secours", "Alpha", "alpin"}},
        {"no station here, asked for", 1, false, {"(Locale)", "!Secours", "Alpha", "alpin"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        gstationIsOpen = r.localOpen ? 1 : 0;
        CStationComboBox combo;
        combo.fill(r.includeLocal, 0);
        EXPECT_EQ(r.listed, entries(combo));
        EXPECT_EQ(0, combo.selectedIndex());
        // The first entry is selected after each fill, so the selected station is this computer
        // where it is listed and !Secours otherwise.
        EXPECT_EQ(r.listed.front() == "(Locale)" ? localStation : remoteStationTable().find(gstr("!Secours")),
                  combo.getSelectedStation());
    }
    gremoteStation* alpha = remoteStationTable().find(gstr("Alpha"));
    {
        // The box has a block of its own so that it is destroyed before the last count. Each entry
        // holds a reference to its station, one here and none after.
        CStationComboBox combo;
        combo.fill(0, 0);
        EXPECT_EQ(1, alpha->useCount()) << "a reference per chooser entry";
    }
    EXPECT_EQ(0, alpha->useCount()) << "the references go with the box";
}

TEST_F(newWindowFixture, TheStationChooserOfSignOffsListsOnlyWhereThisConsoleIsSignedOn)
{
    // The level set on Nord's link makes this console signed on there; Sud is linked just as well
    // but has none.
    linked("Nord", true).signOn().levels().userLevel = userLevelOperator;
    linked("Sud", true);
    loadUsers(gmachineBinding());
    CStationComboBox combo;
    // This computer is asked for, yet with the second argument set it is listed only once somebody
    // has signed on here.
    combo.fill(1, 1);
    EXPECT_EQ(strings{"Nord"}, entries(combo)) << "nobody signed on here";
    ASSERT_EQ(localSignOnResult::signedOnDefault, signOnLocal(gstr(builtInUserName), builtInDefaultPassword()));
    // Filling the same box again replaces its entries: Nord is listed once, not twice.
    combo.fill(1, 1);
    EXPECT_EQ((strings{"(Locale)", "Nord"}), entries(combo));
    // TearDown does not undo the sign-on, so the level and the users are reset here for the tests
    // that follow.
    resetSignOn();
    localSecurityLevels().userLevel = userLevelNone;
    userTable().clearAll();
}

TEST_F(newWindowFixture, AStationDownOrWithoutScreensLeavesOnlyCancel)
{
    // Est has a screen, so its message can only be about the link. Ouest is the opposite case,
    // linked and without screens.
    gremoteStation& east = linked("Est", false, {"VUE"});
    linked("Ouest", true);
    gremoteStation& north = linked("Nord", true, {"CARTE", "SCHEMA"});
    north.findScreen(gstr("SCHEMA"))->title = gstr("Sch\xe9ma de principe");
    CNewWindowDialog dialog;
    EXPECT_EQ(2, runModal(dialog, [&](gdialog& d) {
                  CStationComboBox& combo = *dialog.stationCombo();
                  CScreenListBox& list = *dialog.screenList();
                  EXPECT_EQ(&combo, d.item(CNewWindowDialog::idStationCombo));
                  EXPECT_EQ((strings{"(Locale)", "Est", "Nord", "Ouest"}), entries(combo));
                  EXPECT_EQ(3, list.entryCount()) << "this computer's screens first";

                  choose(combo, "Est");
                  // The text is split because a hex escape takes in every hex digit after it:
                  // "\xe9e" in one piece would be a single escape, not an accented letter and an
                  // e.
                  EXPECT_EQ(strings{"Station non branch\xe9"
                                    "e"},
                            entries(list));
                  EXPECT_FALSE(list.isEnabled());
                  EXPECT_FALSE(enabled(d, idOk));
                  savePicture(d, "morvik-new-window-155-down.png");

                  choose(combo, "Ouest");
                  EXPECT_EQ(strings{"Station sans \xe9"
                                    "cran"},
                            entries(list));
                  EXPECT_FALSE(list.isEnabled());
                  EXPECT_FALSE(enabled(d, idOk));

                  choose(combo, "Nord");
                  // A title is shown where there is one and the name otherwise, as for this
                  // computer's screens.
                  EXPECT_EQ((strings{"CARTE", "Sch\xe9ma de principe"}), entries(list));
                  EXPECT_TRUE(enabled(d, idOk));
                  savePicture(d, "morvik-new-window-155.png");

                  // The link goes down between the fill and OK: nothing opens, the list says why.
                  showStationLinked(north, false);
                  // OK was enabled when the list was filled, so the link has to be looked at again
                  // here. The dialog stays open and its list turns into the message.
                  d.runCommand(idOk);
                  EXPECT_FALSE(d.ended());
                  EXPECT_EQ(strings{"Station non branch\xe9"
                                    "e"},
                            entries(list));
                  EXPECT_FALSE(enabled(d, idOk));
              }));
    EXPECT_TRUE(presenter.opened.empty());
    (void)east;
}

TEST_F(newWindowFixture, ALinkThatComesBackIsListedAgainAndOkMeanwhileOpensNothing)
{
    gremoteStation& north = linked("Nord", true, {"CARTE"});
    ticking<CNewWindowDialog> dialog;
    EXPECT_EQ(1, runModal(dialog, [&](gdialog& d) {
                  choose(*dialog.stationCombo(), "Nord");
                  CScreenListBox& list = *dialog.screenList();
                  // A failed ASSERT leaves only this function. The dialog then ends as cancelled,
                  // and the result expected outside reports it as well.
                  ASSERT_EQ(strings{"CARTE"}, entries(list));
                  // The link comes up again with another station image.
                  {
                      // The station's lock is held while its screens are replaced, and given up at
                      // the end of the block before the dialog looks at them again.
                      gmutexLock hold(stationLockOf(north));
                      stationTables(north).screens.deleteAllEntries();
                      addRemoteScreen(north, "PLAN");
                      north.noteLinkEstablished();
                  }
                  // CARTE is deleted and no tick has run, so the list has to paint without
                  // touching the screens it was filled from.
                  list.repaint();
                  // The selected entry belongs to the earlier image, so this OK opens nothing and
                  // only fills the list again.
                  d.runCommand(idOk);
                  EXPECT_FALSE(d.ended()) << "OK between the change and the tick";
                  EXPECT_EQ(strings{"PLAN"}, entries(list)) << "listed again at once";

                  {
                      // The same change once more, this time taken up by the tick instead of OK.
                      gmutexLock hold(stationLockOf(north));
                      stationTables(north).screens.deleteAllEntries();
                      addRemoteScreen(north, "RESEAU");
                      north.noteLinkEstablished();
                  }
                  dialog.tick();
                  EXPECT_EQ(strings{"RESEAU"}, entries(list)) << "the tick lists it again";
                  EXPECT_TRUE(enabled(d, idOk));
                  d.runCommand(idOk);
              }));
    // Only the last OK opened a screen; PLAN would be here too if the first had opened one.
    EXPECT_EQ(strings{"RESEAU"}, presenter.opened);
}

TEST_F(newWindowFixture, TheCommandTakesTheDialogWithAStationChoiceOnlyWithRemoteStations)
{
    gcommandTarget frame;
    bindNewWindowCommand(frame);
    // Asks the command for its state, then runs it, and returns whether it was enabled with the
    // number of the dialog shown. The number stays 0 if no dialog comes up.
    const auto state = [&] {
        gcommandUi ui;
        EXPECT_TRUE(frame.OnCmdMsg(idNewWindow, gcommandCode::update, &ui));
        uint32_t shown = 0;
        // The hook gets the dialog in place of the user, notes its template and cancels it. The
        // earlier hook is put back before returning, since this one refers to local variables.
        gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
            shown = d.dialogTemplate().id;
            d.runCommand(2);
        });
        frame.OnCmdMsg(idNewWindow, gcommandCode::run, nullptr);
        gdialog::setModalHook(previous);
        return std::make_pair(ui.enabled, shown);
    };
    // With a station here and none remote there is nothing to choose between, so the dialog
    // without a chooser comes up.
    EXPECT_EQ(std::make_pair(true, iddLocalNewWindow), state());
    gstationIsOpen = 0;
    EXPECT_FALSE(state().first) << "no station, no remote station";
    linked("Nord", false);
    // One remote station is enough for the dialog with the chooser, even with its link down and no
    // station open here.
    EXPECT_EQ(std::make_pair(true, iddNewWindow), state());
}
