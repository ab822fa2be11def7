// "Brancher à autre ordinateur" on a fake name service: what OK hands back for names and
// dotted addresses with and without a reverse name, the texts refused with message 140
// (nothing remembered, the dialog kept), a silent service given up after the bound while the
// window stays responsive, Cancel during a look-up, the station name remembered with a picked
// computer, OK following the text from its first edit, and the remembered list (at most
// twenty, the computer just used first, never twice).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gregistryKey.h"
#include "platform/registry.h"
#include "support/fakeResolver.h"
#include "support/qt/dialogItems.h"
#include "support/qt/modalRun.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/scriptedAnswers.h"
#include "support/tempdir.h"
#include "ui/controls/remoteComputerCombo.h"
#include "ui/dialogs/connectComputerDialog.h"

namespace {
constexpr uint32_t idComputer = CConnectComputerDialog::idComputer;
// These are both the commands sent to the dialog and the results it ends with: 1 when OK succeeds,
// 2 when it is cancelled.
constexpr uint32_t idOk = 1;
constexpr uint32_t idCancel = 2;

// The accents are single bytes because the text is compared as it is with the one the question
// carries.
const char notFound[] = "L'ordinateur d\xe9sign\xe9 n'a pas pu \xeatre trouv\xe9. Veuillez v\xe9rifier que vous avez entr\xe9 "
                        "correctement le nom de l'ordinateur.";

// Valid because each run in these tests is given a CConnectComputerDialog.
CConnectComputerDialog& of(gdialog& d) { return static_cast<CConnectComputerDialog&>(d); }

QComboBox* box(gdialog& d)
{
    // Gives null if the item is not a combo box, and the check then reports it by name.
    auto* combo = qobject_cast<QComboBox*>(d.item(idComputer));
    EXPECT_NE(nullptr, combo);
    return combo;
}

// The operator empties the text and types, key by key.
void type(gdialog& d, const char* text)
{
    QLineEdit* edit = box(d)->lineEdit();
    edit->setFocus();
    // Emptied by a key press, because Qt reports keys as the user's edits but not a text set by
    // the program. On an edit already empty the key changes nothing, so typing "" leaves the
    // dialog as it opened.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

// The operator picks a line of the list.
void pick(gdialog& d, int line)
{
    box(d)->setCurrentIndex(line);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is sent here by
    // hand.
    Q_EMIT box(d)->activated(line);
}

// Takes the section's name from the combo itself, so the tests read and write the same place as
// the dialog.
gregistryKey remembered() { return gregistryKey::profileSection(gstr(CRemoteComputerCombo::section)); }

// Writes the list as the combo expects it: the count under "n", then the lines under "000", "001"
// and so on. A line is the computer, followed by a line break and its station name if it has one.
void remember(const std::vector<std::string>& lines)
{
    remembered().writeInt(gstr("n"), static_cast<int32_t>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d", static_cast<int>(i));
        remembered().writeString(gstr(name), gstr(lines[i].c_str()));
    }
}

// The remembered lines as the profile holds them.
std::vector<std::string> rememberedLines()
{
    std::vector<std::string> lines;
    const int32_t n = remembered().readInt(gstr("n"), 0);
    for (int32_t i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d", static_cast<int>(i));
        lines.emplace_back(remembered().readString(gstr(name), gstr("<none>")).c_str());
    }
    return lines;
}

// The steady clock does not jump when the system's time is set, so a measured wait stays true.
int64_t millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

struct connectComputerDialog : ::testing::Test {
    connectComputerDialog()
    {
        // The members are built before this body runs, so the isolated environment is already in
        // place when the registry is closed.
        registryClose();
        names.host("alpha.east", {"10.0.0.7"});
        names.forwardOnly("beta", {"10.0.0.8"});
        names.host("gamma", {"10.0.0.10", "10.0.0.11"});
        names.reverseOnly("10.0.0.11", "other.name");
    }
    ~connectComputerDialog() override
    {
        // Look-ups left hanging are let go first, and the events they may have queued are served
        // while the fake service and the environment still exist.
        names.release();
        QCoreApplication::processEvents();
        registryClose();
    }

    isolatedEnvironment env;
    scriptedAnswers answers;
    fakeResolver names;
};
}

TEST_F(connectComputerDialog, WhatOkHandsBack)
{
    // name and address are what the dialog must hand back, and numeric says that the name is only
    // the dotted address. beta shows the two apart: it resolves forward, but with no reverse name
    // it comes back as 10.0.0.8.
    struct row {
        const char* what;
        const char* typed;
        const char* name;
        const char* address;
        bool numeric;
    } rows[] = {
        {"a name known both ways", "alpha.east", "alpha.east", "10.0.0.7", false},
        {"a name typed in capitals: the service's spelling", "ALPHA.East", "alpha.east", "10.0.0.7", false},
        {"a dotted address with a reverse name", "10.0.0.7", "alpha.east", "10.0.0.7", false},
        {"a dotted address without one", "10.0.0.9", "10.0.0.9", "10.0.0.9", true},
        {"a name whose address has no reverse name", "beta", "10.0.0.8", "10.0.0.8", true},
        {"a name of two addresses: the first", "gamma", "gamma", "10.0.0.10", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        CConnectComputerDialog dialog;
        const int64_t result = runModal(dialog, [&](gdialog& d) {
            type(d, r.typed);
            d.runCommand(idOk);
        });
        ASSERT_EQ(1, result);
        EXPECT_EQ(std::string(r.name), dialog.computerName().c_str());
        // The dialog object outlives its window, so its results are read after the run.
        EXPECT_EQ(fakeResolver::address(r.address), dialog.address());
        EXPECT_EQ(r.numeric, dialog.isNumericName());
        EXPECT_EQ("", std::string(dialog.stationName().c_str())) << "typed, so no station name";
        ASSERT_FALSE(rememberedLines().empty());
        // The list keeps the operator's spelling: ALPHA.East is remembered so, although the name
        // handed back is alpha.east.
        EXPECT_EQ(std::string(r.typed), rememberedLines().front()) << "remembered as typed, first";
    }
    EXPECT_TRUE(answers.questions().empty());
}

TEST_F(connectComputerDialog, TextsRefusedWithMessage140)
{
    // One known line is there beforehand, so a refused text that was added, or that took its
    // place, would show.
    remember({"alpha.east\nUsine Est"});
    struct row {
        const char* what;
        const char* typed;
        bool asked; // whether the name service hears of it
    } rows[] = {
        {"empty", "", false},
        {"a part above 255", "256.1.1.1", false},
        {"a trailing dot", "alpha.east.", false},
        {"a dotted address with a trailing dot", "10.0.0.7.", false},
        {"IPv6 text", "::1", false},
        {"spaces", "alpha east", false},
        {"a name the service does not know", "delta.east", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        answers.answer(messageAnswer::ok);
        // Questions pile up over the rows, so each row counts from where the one before it
        // stopped.
        const size_t asked = names.questions().size();
        const size_t shown = answers.questions().size();
        CConnectComputerDialog dialog;
        const int64_t result = runModal(dialog, [&](gdialog& d) {
            type(d, r.typed);
            d.runCommand(idOk);
            EXPECT_FALSE(d.ended()) << "the dialog stays";
            EXPECT_TRUE(enabled(d, idComputer));
            EXPECT_EQ(QString::fromUtf8(r.typed), box(d)->currentText()) << "the text stays to be corrected";
        });
        // OK did not end the dialog, so the run closes with the result of a cancel.
        EXPECT_EQ(2, result);
        ASSERT_EQ(shown + 1, answers.questions().size());
        EXPECT_EQ(notFound, answers.questions().back().text);
        // Only delta.east has the form of a name worth asking for; the other texts are refused
        // before the service is reached.
        EXPECT_EQ(r.asked ? asked + 1 : asked, names.questions().size());
        EXPECT_EQ(std::vector<std::string>{"alpha.east\nUsine Est"}, rememberedLines()) << "nothing remembered";
    }
}

TEST_F(connectComputerDialog, ASilentServiceIsGivenUpWhileTheWindowStaysResponsive)
{
    names.host("slow.east", {"10.0.0.5"});
    // The name has an address, but its forward look-up stays silent; for mute.east below it is the
    // reverse look-up of the address that does.
    names.hangName("slow.east");
    names.host("mute.east", {"10.0.0.6"});
    names.hangAddress("10.0.0.6");

    // The forward look-up times out: 140 after the bound, the window serving events meanwhile.
    answers.answer(messageAnswer::ok);
    CConnectComputerDialog forward;
    forward.setLookUpBound(300);
    bool servedWhileWaiting = false;
    int64_t waited = 0;
    runModal(forward, [&](gdialog& d) {
        type(d, "slow.east");
        // Set before OK because that command returns only when the look-up is over. The timer can
        // fire during the wait only if events are still served, and 50 ms falls well within the
        // bound of 300.
        QTimer::singleShot(50, [&] {
            servedWhileWaiting = of(d).isLookingUp();
            EXPECT_FALSE(enabled(d, idOk)) << "no second OK meanwhile";
            EXPECT_FALSE(enabled(d, idComputer)) << "the text resolved is the text remembered";
            EXPECT_TRUE(enabled(d, idCancel));
            savePicture(d, "connectComputerDialog-lookingUp.png");
        });
        const auto start = std::chrono::steady_clock::now();
        d.runCommand(idOk);
        waited = millisecondsSince(start);
        EXPECT_FALSE(d.ended());
        EXPECT_FALSE(of(d).isLookingUp());
        EXPECT_TRUE(enabled(d, idOk));
        EXPECT_TRUE(enabled(d, idComputer));
    });
    EXPECT_TRUE(servedWhileWaiting);
    // Only a lower limit is checked, since a busy machine may take longer.
    EXPECT_GE(waited, 300) << "given up at its bound: the name service never answers";
    ASSERT_EQ(1u, answers.questions().size());
    EXPECT_EQ(notFound, answers.questions().back().text);

    // The reverse look-up times out: the address found, known by its dotted form.
    CConnectComputerDialog reverse;
    reverse.setLookUpBound(200);
    EXPECT_EQ(1, runModal(reverse, [&](gdialog& d) {
                  type(d, "mute.east");
                  d.runCommand(idOk);
              }));
    EXPECT_EQ("10.0.0.6", std::string(reverse.computerName().c_str()));
    EXPECT_TRUE(reverse.isNumericName());
    // Still the one question of the first part: a silent reverse look-up is no failure, and OK
    // succeeds with the dotted address as the name.
    EXPECT_EQ(1u, answers.questions().size());
}

TEST_F(connectComputerDialog, CancelGivesTheLookUpUpAtOnce)
{
    names.host("slow.east", {"10.0.0.5"});
    names.hangName("slow.east");
    // A look-up bound beyond the test's own: only the Cancel can end the wait.
    CConnectComputerDialog dialog;
    // Ten minutes, in milliseconds.
    dialog.setLookUpBound(600000);
    const int64_t result = runModal(dialog, [&](gdialog& d) {
        type(d, "slow.east");
        // Scheduled before OK for the same reason as above: the command holds this function until
        // the look-up ends.
        QTimer::singleShot(50, [&] { d.runCommand(idCancel); });
        d.runCommand(idOk);
    });
    EXPECT_EQ(2, result);
    EXPECT_TRUE(answers.questions().empty()) << "no message for a look-up given up";
    EXPECT_TRUE(rememberedLines().empty());
}

TEST_F(connectComputerDialog, TheStationNameComesWithAPickedComputerAndGoesWithAnEdit)
{
    // The second computer has no reverse name in the fake service, so it is handed back as numeric
    // even though it was picked with a station name.
    remember({"alpha.east\nUsine Est", "10.0.0.9\nPompes"});

    CConnectComputerDialog picked;
    EXPECT_EQ(1, runModal(picked, [&](gdialog& d) {
                  EXPECT_EQ("", box(d)->currentText().toStdString()) << "opens with nothing picked";
                  pick(d, 1);
                  d.runCommand(idOk);
              }));
    EXPECT_EQ("Pompes", std::string(picked.stationName().c_str()));
    EXPECT_TRUE(picked.isNumericName());
    // The picked line moves to the front with its station name, and the other one slides to second
    // place.
    EXPECT_EQ((std::vector<std::string>{"10.0.0.9\nPompes", "alpha.east\nUsine Est"}), rememberedLines());

    CConnectComputerDialog edited;
    EXPECT_EQ(1, runModal(edited, [&](gdialog& d) {
                  pick(d, 1); // alpha.east, now second
                  EXPECT_EQ("Usine Est", std::string(of(d).stationName().c_str()));
                  // End drops any selection, so Backspace takes off a single character, and that
                  // small an edit is enough to clear the station name.
                  QTest::keyClick(box(d)->lineEdit(), Qt::Key_End);
                  QTest::keyClick(box(d)->lineEdit(), Qt::Key_Backspace);
                  EXPECT_EQ("", std::string(of(d).stationName().c_str())) << "cleared by the edit";
                  type(d, "beta");
                  d.runCommand(idOk);
              }));
    EXPECT_EQ("", std::string(edited.stationName().c_str()));
    // Two lines and not three: beta replaces the line of alpha.east that it was edited from.
    EXPECT_EQ((std::vector<std::string>{"beta", "10.0.0.9\nPompes"}), rememberedLines())
        << "the picked line took the edited text";
}

TEST_F(connectComputerDialog, OkStartsEnabledAndFollowsTheTextFromItsFirstEdit)
{
    CConnectComputerDialog dialog;
    runModal(dialog, [&](gdialog& d) {
        EXPECT_EQ("", box(d)->currentText().toStdString());
        EXPECT_TRUE(enabled(d, idOk)) << "enabled before any edit, even with no text";
        QLineEdit* edit = box(d)->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, "a");
        EXPECT_TRUE(enabled(d, idOk));
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Emptying the text by hand disables OK, although the same empty text left it enabled at
        // the opening.
        EXPECT_FALSE(enabled(d, idOk));
        QTest::keyClicks(edit, "b");
        EXPECT_TRUE(enabled(d, idOk));
    });
}

TEST_F(connectComputerDialog, TheRememberedListKeepsTwentyTheLastUsedFirst)
{
    std::vector<std::string> twenty;
    for (int i = 0; i < CRemoteComputerCombo::mostComputers; ++i)
        twenty.push_back("10.0.1." + std::to_string(i));
    // The fourth line alone has a station name, to be followed through the steps as the line
    // moves.
    twenty[3] += "\nChaudi\xe8re";
    remember(twenty);

    struct step {
        const char* what;
        int pickLine;      // -1: typed
        const char* typed; // when not picked
        std::string first; // the profile's first line afterwards
        std::string gone;  // a line no longer remembered ("": none)
    } steps[] = {
        {"a new computer pushes the oldest out", -1, "alpha.east", "alpha.east", "10.0.1.19"},
        {"a picked computer moves first with its station name", 4, nullptr, "10.0.1.3\nChaudi\xe8re", ""},
        {"a computer typed as remembered moves rather than repeats, as typed", -1, "ALPHA.EAST", "ALPHA.EAST", "alpha.east"},
        {"and keeps its station name", -1, "10.0.1.3", "10.0.1.3\nChaudi\xe8re", ""},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.what);
        CConnectComputerDialog dialog;
        ASSERT_EQ(1, runModal(dialog, [&](gdialog& d) {
                      if (s.pickLine >= 0)
                          pick(d, s.pickLine);
                      else
                          type(d, s.typed);
                      d.runCommand(idOk);
                  }));
        const std::vector<std::string> lines = rememberedLines();
        // The list starts full, so a new computer must push one out and a known one must only
        // move.
        ASSERT_EQ(static_cast<size_t>(CRemoteComputerCombo::mostComputers), lines.size());
        EXPECT_EQ(s.first, lines.front());
        if (!s.gone.empty()) {
            EXPECT_EQ(lines.end(), std::find(lines.begin(), lines.end(), s.gone));
        }
        // Sorting a copy brings equal lines side by side, where adjacent_find sees them, and
        // leaves the order checked above alone.
        std::vector<std::string> sorted = lines;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end())) << "no computer twice";
    }
}

TEST_F(connectComputerDialog, Picture)
{
    remember({"alpha.east\nUsine Est", "10.0.0.9\nPompes", "beta"});
    CConnectComputerDialog dialog;
    runModal(dialog, [&](gdialog& d) {
        type(d, "alpha.east");
        // Lets the pending repaints happen before the picture is taken.
        QCoreApplication::processEvents();
        savePicture(d, "connectComputerDialog.png");
    });
}
