// The sign-on, sign-off and verification dialogs on a real main frame, driven by control id:
// the OK button and the Enter key, refusals and what they leave, the service's delay, a linked
// computer as a scripted peer on a loopback socket (its bytes, its answer through WM_USER+15,
// its link lost while the dialog waits), and the verification's exchange with a link thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/gsocketStream.h"
#include "base/gregistryKey.h"
#include "base/gsettingsStore.h"
#include "definition/gsignOnState.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationTable.h"
#include "network/gnetworkSecurity.h"
#include "network/gsignOn.h"
#include "network/gsignOnGuard.h"
#include "network/guser.h"
#include "platform/clock.h"
#include "ui/qt/qtext.h"
#include "ui/qt/screens.h"
#include "platform/registry.h"
#include "platform/socket.h"
#include "platform/textcodec.h"
#include "resources/stringIds.h"
#include "support/linkWire.h"
#include "support/lockedSettingsStore.h"
#include "support/loopbackLink.h"
#include "support/qt/dialogItems.h"
#include "support/qt/modalRun.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/scriptedAnswers.h"
#include "support/stationLinkDoor.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "ui/dialogs/administratorPasswordDialog.h"
#include "ui/dialogs/newPasswordDialog.h"
#include "ui/dialogs/signOffDialog.h"
#include "ui/dialogs/signOnDialog.h"
#include "ui/dialogs/stationSignOnDialog.h"
#include "ui/dialogs/userVerificationDialog.h"
#include "ui/windows/levelGate.h"
#include "ui/windows/mainFrame.h"

namespace {
using bytes = std::vector<uint8_t>;
// The station combo has the same id in the station sign-on and the sign-off dialogs, so choose and
// listed work on either; CSignOnDialog is driven without it.
constexpr uint32_t idName = CSignOnFields::idName, idPassword = CSignOnFields::idPassword, idSignOn = CSignOnFields::idSignOn,
                   idStation = 1060;
constexpr uint32_t peerAddress = 0x7F000003; // host order
constexpr uint32_t ownAddress = 0x7F000002;

// Kept in UTF-8 like every literal here, and compared with boxTexts, which converts the boxes'
// Windows-1252 text first.
const char refusedText[] = "Le nom d'usager et le mot de passe ne sont pas valides.";
const char notConnectedText[] =
    "La station n'est pas branchée à un ordinateur à distance. Veuillez attendre qu'une connexion soit établie "
    "avant d'essayer de nouveau.";

// A gstr holds Windows-1252, so an accented literal has to pass through here: the é of "Opérateur"
// is two bytes in this source and one in the account's name.
gstr cp(const char* utf8) { return gstr(utf8ToCp1252(utf8).c_str()); }

// A linked computer: a station in the console's table whose link is connected to a socket
// on another loopback address, the peer's end read by the test.
struct scriptedPeer {
    // The version decides how the console signs on at this peer: the tests use 510 for the
    // clear-text request and 511 or more for the one that waits for an answer.
    scriptedPeer(const char* name, int32_t version)
    {
        auto made = std::make_unique<gremoteStation>();
        // The plain pointer is taken while made still owns the station, because enter is handed
        // that owner. The tests go on using the station through it while the table has it.
        station = made.get();
        station->name = gstr(name);
        door = std::make_unique<stationLinkDoor>(*station, peerAddress, ownAddress);
        peer = door->takePeer();
        // Set before the station enters the table, so that no dialog can list the peer without its
        // version.
        station->link().version = version;
        EXPECT_EQ(1, remoteStationTable().enter(made));
    }
    ~scriptedPeer()
    {
        // The door was built on *station and has to go before it. What the table gives back is
        // held in back until the end of this body, after the link is closed.
        door.reset();
        auto back = remoteStationTable().remove(station);
    }
    // Everything the console wrote, once its end of the link is shut down.
    bytes heard()
    {
        // The shutdown gives readToEnd an end to reach. It also finishes the link, so a test calls
        // heard last for a peer, after everything that should or should not have been written.
        shutAfterWritten(*station);
        return readToEnd(*peer);
    }
    // Cuts the link while the station stays in the table, which is how a test gets a listed
    // station that is not connected.
    void dropLink() { door->close(); }

    gremoteStation* station = nullptr;
    std::unique_ptr<stationLinkDoor> door;
    std::unique_ptr<fsocketStream> peer;
};

// Each test gets its own environment, two known accounts, nobody signed on and a loaded main
// frame. The static helpers act on whichever dialog they are handed, so they serve both runModal
// and the modal hooks.
struct signOnDialogs : ::testing::Test {
    void SetUp() override
    {
        // Closed here and again in TearDown, so that no registry left open passes from one test's
        // environment to the next.
        registryClose();
        setScreensOverride(&displays);
        loadUsers(gmachineBinding());
        // Both accounts have level 4, an administrator's, and the password "secret". The built-in
        // administrator is not one of them: it comes with loadUsers and still has its default
        // password.
        for (const char* user : {"Admin", "Opérateur"}) {
            guser* u = new guser(false);
            u->name = cp(user);
            u->level = 4;
            u->setPassword(gstr("secret"));
            // The table is handed the plain pointer and nothing in the test deletes it; TearDown
            // empties the table.
            userTable().enter(u);
        }
        AllowSignOn = 1;
        frame = std::make_unique<CMainFrame>();
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so the tests use frame
        // without checking it.
        ASSERT_TRUE(frame->LoadFrame());
    }
    void TearDown() override
    {
        // The frame goes first, while the sign-on, the accounts and the screens it was loaded with
        // are still there.
        frame.reset();
        resetSignOn();
        userTable().clearAll();
        setScreensOverride(nullptr);
        registryClose();
    }

    // The dialog active from the start: the focus tests depend on it.
    static int64_t runModal(gdialog& dialog, const std::function<void(gdialog&)>& act)
    {
        // The :: is needed, since this member hides the free function of the same name. The value
        // is the dialog's result; a dialog that act leaves open comes back as 2, which the refusal
        // tests rely on.
        return ::runModal(dialog, act, modalStart::active);
    }
    // Null when the id is missing or is not a line edit. The callers use the result unchecked, so
    // a wrong id crashes the test rather than failing an expectation.
    static QLineEdit* edit(gdialog& d, uint32_t id) { return qobject_cast<QLineEdit*>(d.item(id)); }
    // Replaces what the field holds instead of adding to it, so type(d, id, "") is the way to
    // empty a field.
    static void type(gdialog& d, uint32_t id, const QString& text)
    {
        QLineEdit* e = edit(d, id);
        e->setFocus();
        e->selectAll();
        // With the whole text selected one Backspace removes it; in an empty field it does
        // nothing.
        QTest::keyClick(e, Qt::Key_Backspace);
        // A long text is pasted: typed key by key it would only slow the test down. QTest
        // types printable ASCII only.
        bool ascii = true;
        // One character outside the range is enough to have the whole text inserted: "secret" is
        // typed key by key, "sécrèt€" goes in at once because of its é (233).
        for (QChar c : text)
            ascii = ascii && c.unicode() >= 32 && c.unicode() < 128;
        // The 10,000 character name takes this branch for its length alone, although each of its
        // characters could be typed.
        if (text.size() > 100 || !ascii)
            e->insert(text);
        else
            QTest::keyClicks(e, text);
    }
    static void fill(gdialog& d, const QString& name, const QString& password)
    {
        // The name goes first, so the focus ends in the password field, where an operator would
        // have it before pressing OK.
        type(d, idName, name);
        type(d, idPassword, password);
    }
    // A click on a disabled button does nothing in Qt, so a test can press OK during a delay to
    // show that no second request starts.
    static void press(gdialog& d, uint32_t id) { QTest::mouseClick(d.item(id), Qt::LeftButton); }
    static void choose(gdialog& d, const char* utf8)
    {
        // A name that is not in the list gives index -1, which leaves the combo without a
        // selection instead of failing here.
        auto* combo = qobject_cast<QComboBox*>(d.item(idStation));
        combo->setCurrentIndex(combo->findText(QString::fromUtf8(utf8)));
    }
    // The names in the order shown. The order matters for sign-off, where the first entry is the
    // one a plain OK acts on.
    static std::vector<std::string> listed(gdialog& d)
    {
        std::vector<std::string> names;
        auto* combo = qobject_cast<QComboBox*>(d.item(idStation));
        for (int i = 0; i < combo->count(); ++i)
            names.push_back(combo->itemText(i).toStdString());
        return names;
    }
    // Every box since the fixture was built, oldest first. The list grows over the rows of a test,
    // so a row looks at back() or compares the count with one taken before.
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& q : answers.questions())
            texts.push_back(cp1252ToUtf8(q.text));
        return texts;
    }

    // Declared first, so it is built before the other members and destroyed after them; they live
    // wholly inside the isolated environment.
    isolatedEnvironment env;
    testJournal journal;
    // Each box a test expects needs its answer queued before the action that opens it, because the
    // box comes up inside that action.
    scriptedAnswers answers;
    // A member and not a local of SetUp, because setScreensOverride is given its address and uses
    // it until TearDown takes it back.
    std::vector<gscreenInfo> displays{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    std::unique_ptr<CMainFrame> frame;
};
}

// ---- the fields, OK and Enter ----

TEST_F(signOnDialogs, OkWaitsForBothFieldsAndEnterMovesFromTheNameToOk)
{
    // Both ways out of a half-filled dialog are tried: OK follows the two fields in either order,
    // and Enter in the name goes to the password instead of signing on.
    CSignOnDialog dialog;
    EXPECT_EQ(1, runModal(dialog, [&](gdialog& d) {
                  EXPECT_FALSE(enabled(d, idSignOn)) << "empty at first";
                  type(d, idName, "Admin");
                  EXPECT_FALSE(enabled(d, idSignOn)) << "the name alone";
                  type(d, idPassword, "secret");
                  EXPECT_TRUE(enabled(d, idSignOn));
                  // Emptying the name again shows that OK depends on both fields together and not
                  // on the password having been typed last.
                  type(d, idName, "");
                  EXPECT_FALSE(enabled(d, idSignOn)) << "the password alone";
                  savePicture(d, "morvik-sign-on-162.png");

                  type(d, idName, "Admin");
                  // Both fields are filled and OK is enabled at this point, so Enter could have
                  // signed on; it still has to move to the password.
                  QTest::keyClick(edit(d, idName), Qt::Key_Return);
                  EXPECT_TRUE(edit(d, idPassword)->hasFocus()) << "Enter in the name moves on";
                  EXPECT_FALSE(d.ended());
                  EXPECT_FALSE(isSignedOn());
                  // Enter in the last field acts as OK: the dialog ends with 1 and the sign-on is
                  // in force when runModal returns.
                  QTest::keyClick(edit(d, idPassword), Qt::Key_Return);
              }));
    EXPECT_TRUE(isSignedOn());
    EXPECT_EQ("Admin", std::string(signedOnName().c_str()));
    EXPECT_TRUE(answers.questions().empty());
}

// The built-in administrator's name, the longest an operator meets first, shows whole in the
// name field of both sign-on dialogs, whatever the desktop's font size.
TEST_F(signOnDialogs, TheAdministratorsNameShowsWholeInTheNameField)
{
    const QString name = toQString(gstr(builtInUserName));
    // The dialogs are built inside the callback, so that each is laid out under the font size
    // being tried.
    atEachDesktopFontSize([&](int) {
        CSignOnDialog here;
        runModal(here, [&](gdialog& d) {
            EXPECT_TRUE(showsWhole(edit(d, idName), name)) << "Entrer";
            // Ended as cancelled, since only the layout is of interest; no sign-on is tried and no
            // box needs an answer.
            d.endDialog(2);
        });
        CStationSignOnDialog station;
        runModal(station, [&](gdialog& d) {
            EXPECT_TRUE(showsWhole(edit(d, idName), name)) << "Entrer, station";
            d.endDialog(2);
        });
    });
}

// A wrong password is not left for the next try, here or in the station dialog.
TEST_F(signOnDialogs, ARefusalEmptiesThePasswordAndSelectsTheName)
{
    // Five different reasons for a refusal that must look alike to the operator: same box, same
    // state of the fields. Each row runs once in the plain dialog and once in the station dialog.
    const struct {
        const char* what;
        QString name;
        QString password;
    } rows[] = {
        {"a wrong password", "Admin", "faux"},
        {"an unknown name", "Personne", "secret"},
        {"a name of blanks", "   ", "secret"},
        {"a name of 10,000 characters", QString(10000, QChar('n')), "secret"},
        {"a password outside ASCII", "Admin", QString::fromUtf8("sécrèt€")},
    };
    scriptedPeer peer("Nord", 511); // the station dialog needs a remote station
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        answers.answer(messageAnswer::ok);
        // Used by both dialogs, so the two are held to the same rule. It leaves the dialog open,
        // hence the result 2 for each.
        const auto refused = [&](gdialog& d) {
            fill(d, row.name, row.password);
            press(d, idSignOn);
            EXPECT_FALSE(d.ended());
            EXPECT_EQ("", edit(d, idPassword)->text().toStdString()) << "the password emptied";
            // The selected text equals what was entered, so the three blanks are not trimmed and
            // the 10,000 characters are not cut.
            EXPECT_EQ(row.name, edit(d, idName)->selectedText()) << "the name selected";
            EXPECT_TRUE(edit(d, idName)->hasFocus());
            // Follows from the emptied password: OK needs both fields, so the same wrong pair
            // cannot be sent again by a second click.
            EXPECT_FALSE(enabled(d, idSignOn));
        };
        CSignOnDialog here;
        EXPECT_EQ(2, runModal(here, refused));
        answers.answer(messageAnswer::ok);
        CStationSignOnDialog station;
        EXPECT_EQ(2, runModal(station, [&](gdialog& d) {
                      EXPECT_EQ((std::vector<std::string>{"(Locale)", "Nord"}), listed(d));
                      // With "(Locale)" chosen the pair is checked against this console's
                      // accounts, although the dialog also lists a linked station.
                      choose(d, "(Locale)");
                      refused(d);
                  }));
        EXPECT_FALSE(isSignedOn());
        resetSignOn(); // every origin starts again: no delay builds up over the rows
    }
    // Five rows in two dialogs make ten boxes with one text, so the box does not tell an unknown
    // name from a wrong password.
    EXPECT_EQ(std::vector<std::string>(10, refusedText), boxTexts());
    EXPECT_TRUE(peer.heard().empty()) << "nothing went to the linked computer";
}

TEST_F(signOnDialogs, TheDelayAfterRepeatedRefusalsKeepsOkDisabledAndTheDialogResponsive)
{
    // Installed before the dialog opens. Time then moves on only by advance, so the test neither
    // waits for the real delay nor depends on the machine's speed.
    gmanualClock clock;
    gclock* previous = gclock::install(&clock);
    CSignOnDialog dialog;
    runModal(dialog, [&](gdialog& d) {
        // Each refusal empties the password: it is typed again for each try.
        for (int i = 0; i < gsignOnGuard::freeRefusals; ++i) {
            fill(d, "Admin", "faux");
            answers.answer(messageAnswer::ok);
            press(d, idSignOn);
        }
        // In a lambda a failed ASSERT returns from the lambda alone: runModal still ends the
        // dialog and the previous clock is put back below.
        ASSERT_EQ(size_t(gsignOnGuard::freeRefusals), answers.questions().size()) << "answered at once";
        fill(d, "Admin", "faux");
        answers.answer(messageAnswer::ok);
        // Shows that the timer ran while press was still busy. If the refusal blocked the thread,
        // the checks inside would be skipped without a word and looked would stay false.
        bool looked = false;
        // Runs inside the delayed refusal, which handles events while it waits.
        QTimer::singleShot(0, [&] {
            looked = true;
            EXPECT_FALSE(enabled(d, idSignOn)) << "OK disabled for the delay";
            // Enter and a click are both tried during the wait. Either could start a second
            // request, which the count of boxes after press would show.
            QTest::keyClick(edit(d, idPassword), Qt::Key_Return);
            press(d, idSignOn);
            // Another account's name does not open a way round the delay of the request already
            // under way.
            type(d, idName, "Opérateur");
            EXPECT_FALSE(enabled(d, idSignOn)) << "a change of the fields does not enable it";
            EXPECT_EQ(size_t(gsignOnGuard::freeRefusals), answers.questions().size()) << "still waiting";
            // Ends the wait. Nothing else moves this clock, so without this line the press that
            // started the refusal would not come back.
            clock.advance(gsignOnGuard::firstDelay);
        });
        press(d, idSignOn);
        EXPECT_TRUE(looked);
        EXPECT_EQ(size_t(gsignOnGuard::freeRefusals + 1), answers.questions().size()) << "one request";
        // The refusal emptied the password but kept a name, so the password alone is enough to
        // enable OK.
        type(d, idPassword, "faux");
        EXPECT_TRUE(enabled(d, idSignOn)) << "enabled again once the delay passed";
    });
    gclock::install(previous);
    size_t refusals = 0;
    // Each comparison adds 0 or 1, so this counts lines. The delayed try is in the journal once,
    // like the immediate ones, and the keys pressed during the delay left no line.
    for (const std::string& line : journal.lines())
        refusals += line.find("Refus d'entrée") != std::string::npos;
    EXPECT_EQ(size_t(gsignOnGuard::freeRefusals + 1), refusals);
}

// ---- a linked computer ----

TEST_F(signOnDialogs, APeerBelow511IsToldTheRequestOnlyWhenClearTextIsAllowed)
{
    // The peer has version 510, just below the limit. The same operator actions run twice and the
    // setting alone decides between sending and refusing.
    const struct {
        const char* what;
        int32_t allowClearText;
        int64_t result;
        const char* box;
        bool sent;
    } rows[] = {
        {"allowed: sent, and the dialog ends at once", 1, 1, "La demande d'entrée a été envoyée à Nord.", true},
        {"not allowed: nothing sent, the dialog says why", 0, 2,
         "Nord ne prend le mot de passe qu'en clair et les réglages de sécurité de cet ordinateur ne le permettent "
         "pas (AllowClearTextSignOn)\u00a0: rien n'a été envoyé.",
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Written before the dialog is built, and again in each row, so the second row does not
        // inherit the permission of the first.
        gregistryKey(gstr("Security")).writeInt(gstr("AllowClearTextSignOn"), row.allowClearText);
        scriptedPeer peer("Nord", 510);
        answers.answer(messageAnswer::ok);
        // The boxes of earlier rows stay in answers, so a row expects exactly one more than this.
        const size_t asked = answers.questions().size();
        CStationSignOnDialog dialog;
        EXPECT_EQ(row.result, runModal(dialog, [&](gdialog& d) {
                      choose(d, "Nord");
                      fill(d, "Admin", "secret");
                      press(d, idSignOn);
                      EXPECT_EQ(nullptr, frame->waitingSignOnDialog) << "an old peer is not waited for";
                  }));
        ASSERT_EQ(asked + 1, answers.questions().size());
        EXPECT_EQ(row.box, boxTexts().back());
        // The whole request, so that anything extra fails too: the byte 19, then the name and the
        // password, each in the form wire gives it. The password is readable in it, which is why
        // the setting guards it.
        const bytes request = [] {
            bytes b = {19};
            for (const char* s : {"Admin", "secret"}) {
                bytes w = wire(s);
                b.insert(b.end(), w.begin(), w.end());
            }
            return b;
        }();
        // An empty list in the second row means that not even the first byte went out before the
        // setting was looked at.
        EXPECT_EQ(row.sent ? request : bytes{}, peer.heard());
    }
    EXPECT_FALSE(isSignedOn()) << "nobody signed on here";
}

// The three ways a wait can end. The dialog sends its request and stays open; the answer reaches
// it through the main frame, which knows it by waitingSignOnDialog.
TEST_F(signOnDialogs, From511TheDialogWaitsForTheAnswerOfTheMainFrame)
{
    const struct {
        const char* what;
        int answer; // -1: the link drops instead
        int64_t result;
        bool stillWaiting;
    } rows[] = {
        {"accepted", 1, 1, false},
        {"refused", 0, 2, false},
        {"the link drops", -1, 2, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        scriptedPeer peer("Nord", 601);
        CStationSignOnDialog dialog;
        EXPECT_EQ(row.result, runModal(dialog, [&](gdialog& d) {
                      choose(d, "Nord");
                      // The accents matter for the last check of the row, which compares the kept
                      // session key byte for byte.
                      fill(d, "Admin", QString::fromUtf8("sécrèt"));
                      press(d, idSignOn);
                      EXPECT_TRUE(dialog.isWaiting());
                      EXPECT_FALSE(d.isEnabled()) << "disabled while it waits";
                      // overrideCursor is null when no cursor is set; the fallback turns that case
                      // into a failed expectation instead of a crash.
                      EXPECT_EQ(Qt::WaitCursor,
                                QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor);
                      // The frame has to know the dialog by now, since an answer that is posted to
                      // the frame is passed on through this pointer.
                      EXPECT_EQ(&dialog, frame->waitingSignOnDialog);
                      if (row.answer == 1)
                          savePicture(d, "morvik-station-sign-on-163-waiting.png");
                      if (row.answer >= 0) {
                          // Posted, not handled on the spot: the dialog hears of it when the loop
                          // below lets events through.
                          postToMainWindow(msgSignOnAnswer, static_cast<uint64_t>(row.answer));
                      } else {
                          // A lost link shows a box, which an answer of 0 or 1 does not, so this
                          // is queued in this branch alone and before the link is cut.
                          answers.answer(messageAnswer::ok);
                          peer.dropLink();
                      }
                      // Up to 400 turns of 5 ms, about two seconds, and it stops as soon as the
                      // wait is over. A dialog that keeps waiting fails the next line instead of
                      // hanging the test.
                      for (int i = 0; i < 400 && dialog.isWaiting(); ++i)
                          processEventsFor(5);
                      EXPECT_FALSE(dialog.isWaiting());
                      EXPECT_EQ(nullptr, frame->waitingSignOnDialog);
                      // An accepted sign-on ends the dialog, so the state of its fields is looked
                      // at in the other two rows.
                      if (row.answer != 1) {
                          EXPECT_TRUE(d.isEnabled());
                          // The cursor override belongs to the whole application; one left behind
                          // would outlast the dialog.
                          EXPECT_EQ(nullptr, QApplication::overrideCursor());
                          EXPECT_EQ("", edit(d, idPassword)->text().toStdString()) << "the fields reset";
                          EXPECT_EQ("Admin", edit(d, idName)->selectedText().toStdString());
                          // An answer after the wait stopped changes nothing.
                          postToMainWindow(msgSignOnAnswer, 1);
                          // Time for the late answer to arrive, so that finding the dialog still
                          // open means it was ignored and not merely unhandled.
                          processEventsFor(20);
                          EXPECT_FALSE(d.ended());
                      }
                  }));
        if (row.answer < 0) {
            EXPECT_EQ(notConnectedText, boxTexts().back());
        }
        // The byte 55 and the name make up the whole request. Comparing the complete stream is
        // what proves that the password is not in it.
        bytes request = {55};
        bytes name = wire("Admin");
        request.insert(request.end(), name.begin(), name.end());
        EXPECT_EQ(request, peer.heard()) << "the name goes out, the password stays the session key";
        // The key is the password in Windows-1252, kept with the station, and it is still there
        // after a refusal or a lost link.
        EXPECT_EQ(cp("sécrèt").c_str(), std::string(peer.station->signOn().pendingSessionKey().c_str()));
    }
}

TEST_F(signOnDialogs, AStationThatIsNotConnectedShows109AndGivesTheFieldsBack)
{
    const struct {
        const char* what;
        // A plain function pointer, which lambdas without captures convert to, so that a row can
        // be recognised below by comparing pointers.
        void (*lose)(scriptedPeer&);
    } rows[] = {
        {"its link is down", [](scriptedPeer& p) { p.dropLink(); }},
        {"it ended after the list was filled", [](scriptedPeer& p) { p.station->markEnded(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        scriptedPeer peer("Nord", 601);
        answers.answer(messageAnswer::ok);
        const size_t asked = answers.questions().size();
        CStationSignOnDialog dialog;
        EXPECT_EQ(2, runModal(dialog, [&](gdialog& d) {
                      choose(d, "Nord");
                      fill(d, "Admin", "secret");
                      // The station is lost after it was chosen and the fields were filled, so the
                      // dialog cannot rely on what it saw when it filled its list: the check has
                      // to be made at the press.
                      row.lose(peer);
                      press(d, idSignOn);
                      // The request failed before any wait began, so the dialog must not be left
                      // disabled for an answer that cannot come.
                      EXPECT_FALSE(dialog.isWaiting());
                      EXPECT_EQ("", edit(d, idPassword)->text().toStdString());
                      if (row.lose == rows[0].lose)
                          savePicture(d, "morvik-station-sign-on-163.png");
                  }));
        ASSERT_EQ(asked + 1, answers.questions().size());
        EXPECT_EQ(notConnectedText, boxTexts().back());
        EXPECT_TRUE(peer.heard().empty());
    }
}

// ---- sign-off ----

TEST_F(signOnDialogs, SignOffListsOnlyWhereThisConsoleIsSignedOn)
{
    scriptedPeer nord("Nord", 601);
    scriptedPeer sud("Sud", 601);
    {
        // Two stations are linked, yet the list is empty: a link alone does not put a station in
        // it, and with nothing to choose OK stays disabled.
        CSignOffDialog dialog;
        runModal(dialog, [&](gdialog& d) {
            EXPECT_TRUE(listed(d).empty()) << "nobody signed on anywhere";
            EXPECT_FALSE(enabled(d, 1));
            savePicture(d, "morvik-sign-off-208-empty.png");
        });
    }
    ASSERT_EQ(localSignOnResult::signedOn, signOnLocal(gstr("Admin"), gstr("secret")));
    // A level other than 0 is what marks this console as signed on at a station. Nord stays at 0
    // and so stays out of the list.
    sud.station->signOn().levels().userLevel = 3;
    CSignOffDialog dialog;
    EXPECT_EQ(1, runModal(dialog, [&](gdialog& d) {
                  EXPECT_EQ((std::vector<std::string>{"(Locale)", "Sud"}), listed(d));
                  EXPECT_TRUE(enabled(d, 1));
                  savePicture(d, "morvik-sign-off-208.png");
                  press(d, 1);
              }));
    EXPECT_FALSE(isSignedOn()) << "(Locale) first, signed off here";
    // One OK signs off one entry: Sud was listed as well and got no byte.
    EXPECT_TRUE(sud.heard().empty());
}

TEST_F(signOnDialogs, SigningOffALinkedStationWritesTheOneByteAndANotConnectedOneStays)
{
    scriptedPeer sud("Sud", 601);
    sud.station->signOn().levels().userLevel = 3;
    CSignOffDialog dialog;
    // Nobody is signed on at the console itself, so Sud is the only entry and a plain OK acts on
    // it.
    EXPECT_EQ(1, runModal(dialog, [&](gdialog& d) { press(d, 1); }));
    EXPECT_EQ(bytes{linkCode::signOff}, sud.heard());

    scriptedPeer est("Est", 601);
    est.station->signOn().levels().userLevel = 3;
    // The link goes but the level stays, so Est is still listed although the sign-off cannot be
    // sent to it.
    est.dropLink();
    // Takes Sud out of the list. With its level left at 3 it would be listed next to Est, and OK
    // might act on the wrong one.
    sud.station->signOn().levels().userLevel = 0;
    answers.answer(messageAnswer::ok);
    CSignOffDialog stays;
    EXPECT_EQ(2, runModal(stays, [&](gdialog& d) {
                  press(d, 1);
                  // The dialog stays open after the box; the 2 that runModal returns comes from
                  // closing it afterwards.
                  EXPECT_FALSE(d.ended()) << "nothing was signed off";
              }));
    EXPECT_EQ(std::vector<std::string>{notConnectedText}, boxTexts());
    EXPECT_TRUE(est.heard().empty());
}

// ---- the verification a computer asks for ----

TEST_F(signOnDialogs, TheVerificationHandsEachPairToTheLinkThreadAndEndsWithItsVerdict)
{
    // One request serves both rows: stationName shows in the window's title and computerName in
    // the sentence above the fields.
    guserVerificationRequest request;
    request.stationName = "Nord";
    request.computerName = "Poste-7";
    const struct {
        const char* what;
        guserVerificationExchange::answer second; // after a first refusal
        int32_t code;
        // A failed link ends the dialog with 3, apart from 1 for accepted and 2 for cancelled, and
        // errorCode then says why.
        int64_t result;
    } rows[] = {
        {"accepted", guserVerificationExchange::answer::accepted, 0, 1},
        {"the link fails", guserVerificationExchange::answer::failed, int32_t(fsocketError::connectionLost), 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // New for each row, and shared by the dialog on this thread and the link thread below,
        // which meet in it: one offers a pair, the other takes it and answers.
        guserVerificationExchange exchange;
        std::vector<std::pair<std::string, std::string>> taken;
        // Started before the dialog exists. take waits for a pair, so it does not matter which
        // side gets there first.
        std::thread link([&] {
            std::string name, password;
            for (auto verdict : {guserVerificationExchange::answer::refused, row.second}) {
                // False means that no pair will come any more; the thread then leaves, and the
                // join below does not hang.
                if (!exchange.take(name, password))
                    return;
                taken.emplace_back(name, password);
                exchange.answerOffer(verdict, row.code);
            }
        });
        CUserVerificationDialog dialog(request, exchange);
        EXPECT_EQ(row.result, runModal(dialog, [&](gdialog& d) {
                      EXPECT_EQ("Nord - Vérification d'usager", d.qwidget()->windowTitle().toStdString());
                      EXPECT_EQ("Veuillez entrer votre nom d'usager et votre mot de passe afin de brancher à l'ordinateur "
                                "Poste-7.",
                                cp1252ToUtf8(d.itemText(CUserVerificationDialog::idText).c_str()));
                      EXPECT_FALSE(enabled(d, idSignOn));
                      // The € tells the encodings apart: one byte (0x80) in Windows-1252, three in
                      // UTF-8.
                      fill(d, "Admin", QString::fromUtf8("faux€"));
                      if (row.result == 1)
                          savePicture(d, "morvik-user-verification-1551.png");
                      press(d, idSignOn);
                      // press returns after the link thread has given its verdict, so the
                      // refusal's effect can be checked straight away.
                      EXPECT_FALSE(d.ended()) << "a refusal keeps the dialog";
                      EXPECT_EQ("", edit(d, idPassword)->text().toStdString());
                      EXPECT_EQ("Admin", edit(d, idName)->selectedText().toStdString());
                      // A refusal keeps the name, so the second pair needs the password alone;
                      // both pairs carry "Admin".
                      type(d, idPassword, "secret");
                      press(d, idSignOn);
                  }));
        // taken has no lock of its own. It is read after the join, when the thread can no longer
        // write to it.
        link.join();
        ASSERT_EQ(2u, taken.size());
        EXPECT_EQ(cp("faux€").c_str(), taken[0].second) << "Windows-1252, as the link digests it";
        EXPECT_EQ("secret", taken[1].second);
        EXPECT_EQ(row.code, dialog.errorCode());
    }
}

TEST_F(signOnDialogs, CancellingTheVerificationTellsTheLinkThread)
{
    guserVerificationExchange exchange;
    std::atomic<bool> gaveUp{false};
    std::thread link([&] {
        std::string name, password;
        // Blocks until the dialog offers a pair or is given up. Here no pair is offered, so it
        // returns false and gaveUp becomes true.
        gaveUp = !exchange.take(name, password);
    });
    guserVerificationRequest request;
    CUserVerificationDialog dialog(request, exchange);
    EXPECT_EQ(2, runModal(dialog, [](gdialog& d) { d.runCommand(2); }));
    // Comes back because the cancel woke the thread; a cancel that did not reach the exchange
    // would leave the test waiting here.
    link.join();
    EXPECT_TRUE(gaveUp);
}

// ---- the main frame's commands ----

TEST_F(signOnDialogs, TheFramesCommandsOpenTheDialogThatFitsTheRemoteStations)
{
    // Given first, so that the sign-on command goes straight to its dialog instead of asking for
    // the administrator's password.
    ASSERT_EQ(firstPasswordResult::set, setBuiltInUserFirstPassword(gstr("premier")));
    std::vector<uint32_t> opened;
    // The hook takes the place of the modal loop. It records the template and returns, so each
    // dialog closes unanswered and the commands run through without an operator.
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) { opened.push_back(d.dialogTemplate().id); });
    ASSERT_EQ(localSignOnResult::signedOn, signOnLocal(gstr("Admin"), gstr("secret")));
    frame->runCommand(32795);
    frame->runCommand(32796);
    EXPECT_FALSE(isSignedOn()) << "without a remote station sign-off is at once";
    {
        scriptedPeer peer("Nord", 601);
        // Signed on again because the sign-off command above took effect at once; the dialog needs
        // somewhere to sign off from.
        ASSERT_EQ(localSignOnResult::signedOn, signOnLocal(gstr("Admin"), gstr("secret")));
        gcommandUi ui;
        frame->OnCmdMsg(32796, gcommandCode::update, &ui); // the item learns that a station exists
        frame->runCommand(32795);
        frame->runCommand(32796);
    }
    gdialog::setModalHook(previous);
    // 162 is the plain sign-on, opened without a station; 163 and 208 are the station sign-on and
    // the sign-off, opened with one. The first sign-off adds no number, since it opened nothing.
    EXPECT_EQ((std::vector<uint32_t>{162, 163, 208}), opened);
}

// ---- a console that follows a station ----

// A follower needs no password of its own to follow: its sign-on goes to the station at once,
// and a command the station's record refuses names that station and leads to its sign-on, one
// dialog, not to this console's administrator.
TEST_F(signOnDialogs, AtAFollowerSignOnAndAStationsCommandLeadToThatStation)
{
    // The built-in administrator still has its default password, which at a console alone would
    // bring up its own dialog first. The test shows that a follower skips it.
    ASSERT_TRUE(builtInUserNeedsPassword());
    scriptedPeer peer("B", 601);
    std::vector<uint32_t> opened;
    std::string stationShown;
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        opened.push_back(d.dialogTemplate().id);
        if (d.dialogTemplate().id == iddStationSignOn)
            stationShown = qobject_cast<QComboBox*>(d.item(idStation))->currentText().toStdString();
        // Every dialog is cancelled, so no sign-on takes place and the acknowledge command must
        // not run in any row.
        d.runCommand(2);
    });
    frame->runCommand(32795);
    EXPECT_EQ((std::vector<uint32_t>{iddStationSignOn}), opened) << "Fichier > Entrer...: no administrator's password first";

    // F4 on one of B's screens, as its document gates it.
    constexpr uint32_t idAcknowledge = 32771;
    // A reference to the station's own record: each row rewrites it in place, and the handler
    // registered below reads the new values.
    gsignOnState& atB = peer.station->signOn().levels();
    int ran = 0;
    frame->onCommand(idAcknowledge, [&] { ++ran; });
    frame->onUpdate(idAcknowledge, [&](gcommandUi& ui) { enableForAction(ui, true, atB, actionAcknowledge); });
    const std::string route = "\n\nIl faut entrer à la station B elle-même, sous un nom qu'elle connaît\u00a0: le compte de "
                              "ce poste n'y sert pas.\n\nVoulez-vous entrer à la station B maintenant\u00a0?";
    // B's administrator outranks every sign-on from here: the box says who holds B, and offers
    // nothing that could only be refused.
    const std::string heldAtTop =
        "\n\n«\u00a0Administrateur du système\u00a0» est entré à la station B avec l'autorisation "
        "la plus haute\u00a0: il n'est pas possible d'y entrer à partir de ce poste tant qu'il y reste.";
    // Without a sign-on from here, B has told this console none of its levels: what the record
    // holds (a new record's, or what B said at an earlier sign-on) is not named.
    struct rowCase {
        const char* what;
        // A name with a level of 0 from here means that somebody is signed on at B, but not
        // through this console.
        const char* name; // who is signed on at B; null: nobody
        int32_t here;     // this console's level there (0: not signed on from here)
        int32_t required; // B's acknowledge level, as the record holds it
        const char* refusal;
        bool offersSignOn;
        bool closed; // no sign-on reaches the level: the box is the refusal alone
    } rows[] = {
        {"nobody at B", nullptr, 0, userLevelOperator,
         "«\u00a0Acquitter alarmes\u00a0» demande à la station B le niveau qu'elle a fixé, que ce poste n'apprend qu'en y "
         "entrant\u00a0; personne n'y est entré à partir de ce poste.",
         true, false},
        {"B's own administrator, at B", "Administrateur du système", 0, userLevelOperator,
         "«\u00a0Acquitter alarmes\u00a0» demande à la station B le niveau qu'elle a fixé, que ce poste n'apprend qu'en y "
         "entrant\u00a0; «\u00a0Administrateur du système\u00a0» y est entré, mais pas à partir de ce poste\u00a0: cela ne "
         "donne aucun droit ici.",
         false, false},
        {"signed on from here below the level", "Jean", userLevelOperator, userLevelSupervisor,
         "«\u00a0Acquitter alarmes\u00a0» demande le niveau «\u00a0Surveillant\u00a0» à la station B\u00a0; vous y êtes entré "
         "comme «\u00a0Jean\u00a0» avec le niveau «\u00a0Opérateur\u00a0».",
         true, false},
        {"a level 5 an earlier sign-on left, nobody at B from here now", nullptr, 0, 5,
         "«\u00a0Acquitter alarmes\u00a0» demande à la station B le niveau qu'elle a fixé, que ce poste n'apprend qu'en y "
         "entrant\u00a0; personne n'y est entré à partir de ce poste.",
         true, false},
        {"B closes it to everyone, whatever level above 4 it set", "Jean", userLevelAdministrator, 5,
         "«\u00a0Acquitter alarmes\u00a0» n'est permis à personne à la station B\u00a0: elle y demande un niveau au-delà "
         "de celui d'un administrateur (4).",
         false, true},
    };
    // What the box may name depends on the level here. Rows one and four both have 0, so their
    // text is the same although B asks for different levels; the last row has 4 and is told that
    // B's 5 is beyond everyone.
    for (const rowCase& r : rows) {
        SCOPED_TRACE(r.what);
        {
            // Held while the record is rewritten and released with this block, before the frame is
            // asked about the command.
            gmutexLock hold(atB.signOnLock);
            // Clears the previous row first; a row without a name then simply leaves nobody signed
            // on.
            atB.clear();
            if (r.name)
                atB.setFromSession(cp(r.name), gstr(), r.here, gdateTime::invalid, false);
            atB.userLevel = r.here;
            atB.levels[actionAcknowledge] = r.required;
        }
        // The item stays enabled although the level is missing. It carries the refusal instead, so
        // that choosing it can explain why.
        const gcommandUi ui = frame->queryCommand(idAcknowledge);
        EXPECT_TRUE(ui.enabled);
        EXPECT_EQ(r.refusal, cp1252ToUtf8(ui.refusal.c_str()));

        opened.clear();
        // A yes/no box follows when a sign-on could help, a plain OK box when it could not; the
        // queued answer has to fit the box.
        answers.answer(r.offersSignOn ? messageAnswer::yes : messageAnswer::ok);
        EXPECT_TRUE(frame->runCommand(idAcknowledge));
        ASSERT_FALSE(answers.questions().empty());
        // The closed row ends with the refusal, the rows that offer a sign-on add the question,
        // and the remaining one, where B's administrator holds the station, says that entering has
        // to wait.
        const std::string after = r.closed ? "" : r.offersSignOn ? route : heldAtTop;
        EXPECT_EQ(r.refusal + after, cp1252ToUtf8(answers.questions().back().text));
        EXPECT_EQ(r.offersSignOn ? messageStyle::yesNo | messageStyle::iconExclamation
                                 : messageStyle::ok | messageStyle::iconExclamation,
                  answers.questions().back().style);
        if (r.offersSignOn) {
            EXPECT_EQ((std::vector<uint32_t>{iddStationSignOn}), opened) << "Oui: the sign-on at B, and only it";
            // The dialog opens with B already chosen, so the operator goes to the station that
            // refused.
            EXPECT_EQ("B", stationShown);
        } else {
            EXPECT_TRUE(opened.empty()) << "no sign-on that can only be refused";
        }
        // Covers the yes answer too: the dialog was cancelled, and the command must not run just
        // because the sign-on was offered.
        EXPECT_EQ(0, ran) << "no sign-on, no acknowledgement";
    }
    gdialog::setModalHook(previous);
}

// The console's own administrator gets its first password when someone signs on here as it,
// from the station dialog of a console that follows stations.
TEST_F(signOnDialogs, AFollowersOwnAdministratorGetsItsFirstPasswordWhenSignedOnHere)
{
    ASSERT_TRUE(builtInUserNeedsPassword());
    scriptedPeer peer("B", 601);
    std::vector<uint32_t> opened;
    // Entered twice, one call inside the other: pressing OK in the station dialog opens the
    // first-password dialog, which runs this same hook and returns before press does.
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        opened.push_back(d.dialogTemplate().id);
        if (d.dialogTemplate().id == iddAdministratorPassword) {
            type(d, CNewPasswordDialog::idNewPassword, "Premier1");
            type(d, CNewPasswordDialog::idVerification, "Premier1");
            d.runCommand(1);
            return;
        }
        choose(d, "(Locale)");
        // Any password will do here. While the built-in user has none of its own, the attempt
        // leads to giving one.
        fill(d, toQString(gstr(builtInUserName)), "quelconque");
        press(d, idSignOn);
        EXPECT_FALSE(d.ended()) << "the password is asked again, the new one now";
        // The name is kept, so the administrator types the new password alone to finish.
        EXPECT_EQ(cp1252ToUtf8(builtInUserName), edit(d, idName)->text().toStdString());
        type(d, idPassword, "Premier1");
        press(d, idSignOn);
        EXPECT_TRUE(d.ended());
    });
    frame->runCommand(32795);
    gdialog::setModalHook(previous);
    // The station dialog comes first: at a follower the administrator's password is asked for when
    // somebody uses that account, and not before.
    EXPECT_EQ((std::vector<uint32_t>{iddStationSignOn, iddAdministratorPassword}), opened);
    EXPECT_FALSE(builtInUserNeedsPassword());
    EXPECT_EQ(gstr(builtInUserName), signedOnName());
}

// ---- the built-in user's default password ----

TEST_F(signOnDialogs, TheBuiltInUsersDefaultPasswordServesOnlyToGiveANewOne)
{
    // Cancelled has to come first. It leaves the default password in force, which the second pass
    // needs; the other way round the default would be gone.
    for (bool given : {false, true}) {
        SCOPED_TRACE(given ? "a new password given" : "cancelled");
        std::vector<uint32_t> opened;
        // Nested as well: the new-password dialog opens from inside the press of the sign-on
        // dialog, and this hook answers both by their template.
        gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
            opened.push_back(d.dialogTemplate().id);
            if (d.dialogTemplate().id == iddNewPassword) {
                if (given) {
                    type(d, CNewPasswordDialog::idNewPassword, "nouveau");
                    type(d, CNewPasswordDialog::idVerification, "nouveau");
                }
                d.runCommand(given ? 1 : 2);
                return;
            }
            // No runModal helper activates the window here, so the hook does it and lets the
            // events through before it types into the fields.
            d.qwidget()->activateWindow();
            QCoreApplication::processEvents();
            fill(d, toQString(gstr(builtInUserName)), toQString(builtInDefaultPassword()));
            press(d, idSignOn);
            // After a cancel the sign-on dialog is still open and has to be closed here; once the
            // new password is given it has already ended with 1.
            if (!d.ended())
                d.runCommand(2);
        });
        CSignOnDialog dialog;
        const int64_t result = dialog.doModal();
        // Put back before the assertions below. The hook refers to locals of this pass, and a
        // failed ASSERT would otherwise leave it installed after they are gone.
        gdialog::setModalHook(previous);
        EXPECT_EQ(given ? 1 : 2, result);
        EXPECT_EQ((std::vector<uint32_t>{iddSignOn, iddNewPassword}), opened);
        EXPECT_EQ(given, isSignedOn()) << "Cancel leaves nobody signed on";
        guser* builtIn = userTable().find(gstr(builtInUserName));
        ASSERT_NE(nullptr, builtIn);
        // Checked in the account and not only in the dialog: a cancel must not have stored
        // anything.
        EXPECT_EQ(given, builtIn->hasPassword(gstr("nouveau")));
    }
}

// The default password cannot be typed: the first sign-on asks for the administrator's own,
// with the rules of every password, and opens on its name; "Plus tard" leaves it for later.
TEST_F(signOnDialogs, SignOnFirstAsksTheAdministratorsPasswordWhileItHasTheDefaultOne)
{
    ASSERT_TRUE(builtInUserNeedsPassword());
    std::vector<uint32_t> opened;
    // Read by the hook through its reference, so setting it between two runs changes what the same
    // hook does: first "Plus tard", then a password.
    bool giveIt = false;
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        opened.push_back(d.dialogTemplate().id);
        d.qwidget()->activateWindow();
        QCoreApplication::processEvents();
        if (d.dialogTemplate().id == iddAdministratorPassword) {
            if (!giveIt)
                return; // Plus tard
            EXPECT_FALSE(enabled(d, 1)) << "OK waits for both fields";
            // The first pair differs in its last letter, the second matches but is too short. They
            // bring up the two boxes expected at the end of the test, in this order.
            for (const auto& [first, second] : {std::pair<const char*, const char*>{"abcdef", "abcdeg"}, {"abc", "abc"}}) {
                answers.answer(messageAnswer::ok);
                type(d, CNewPasswordDialog::idNewPassword, first);
                type(d, CNewPasswordDialog::idVerification, second);
                d.runCommand(1);
                EXPECT_FALSE(d.ended()) << first << " / " << second;
                // Both refusals empty the field, so the accepted password below starts from
                // nothing.
                EXPECT_EQ("", edit(d, CNewPasswordDialog::idNewPassword)->text().toStdString());
            }
            type(d, CNewPasswordDialog::idNewPassword, "Premier1");
            type(d, CNewPasswordDialog::idVerification, "Premier1");
            d.runCommand(1);
            EXPECT_TRUE(d.ended());
            return;
        }
        ASSERT_EQ(iddSignOn, d.dialogTemplate().id);
        // Three runs come through here. The first has giveIt false; the third has it true, but the
        // sign-on is the first dialog opened, so the size is 1. Only in the second, after the
        // password was given, is the size 2, and the test goes on.
        if (!giveIt || opened.size() == 1) {
            EXPECT_EQ("", edit(d, idName)->text().toStdString()) << "without the question, the usual dialog";
            return;
        }
        EXPECT_EQ(cp1252ToUtf8(builtInUserName), edit(d, idName)->text().toStdString()) << "opens on its name";
        // The name is filled in already, so the focus waits where the operator has to type.
        EXPECT_TRUE(edit(d, idPassword)->hasFocus());
        type(d, idPassword, "Premier1");
        press(d, idSignOn);
        EXPECT_TRUE(d.ended());
    });
    frame->runCommand(32795);
    EXPECT_EQ((std::vector<uint32_t>{iddAdministratorPassword, iddSignOn}), opened);
    EXPECT_TRUE(builtInUserNeedsPassword()) << "later: nothing changed";
    EXPECT_FALSE(isSignedOn());

    giveIt = true;
    opened.clear();
    frame->runCommand(32795);
    EXPECT_EQ((std::vector<uint32_t>{iddAdministratorPassword, iddSignOn}), opened);
    EXPECT_FALSE(builtInUserNeedsPassword());
    EXPECT_EQ(gstr(builtInUserName), signedOnName());
    // Nobody may be signed on for the third run, which shows what a later operator meets.
    signOff(nullptr, nullptr);

    opened.clear();
    frame->runCommand(32795);
    gdialog::setModalHook(previous);
    EXPECT_EQ((std::vector<uint32_t>{iddSignOn}), opened) << "asked while it has the default one only";
    // Everything shown over the three runs: the two refused pairs. Leaving it for later and
    // signing on bring up no box.
    EXPECT_EQ((std::vector<std::string>{cp1252ToUtf8(gstr::loaded(stringId::passwordMismatch).c_str()),
                                        cp1252ToUtf8(gstr::loaded(stringId::passwordTooShort).c_str())}),
              boxTexts());
    // Kept: the accounts read again know it.
    loadUsers(gmachineBinding());
    guser* builtIn = userTable().find(gstr(builtInUserName));
    ASSERT_NE(nullptr, builtIn);
    EXPECT_TRUE(builtIn->hasPassword(gstr("Premier1")));
}

// At a console that follows stations, the first password box says what its own operator
// loses without it: the stations it follows take their own accounts.
TEST_F(signOnDialogs, AtAFollowerTheFirstPasswordBoxSaysWhatThisConsoleLoses)
{
    const std::string alone = "L'administrateur du système n'a pas encore de mot de passe\u00a0: personne ne peut entrer, "
                              "acquitter les alarmes ni créer les comptes des usagers.";
    const std::string follower = "Ce poste n'a pas encore de mot de passe d'administrateur\u00a0: personne ne peut y entrer, "
                                 "ni y créer les comptes des usagers. Les stations suivies n'en dépendent pas\u00a0: on y "
                                 "entre et on y acquitte les alarmes avec leurs propres comptes.";
    for (bool following : {false, true}) {
        SCOPED_TRACE(following ? "a follower" : "a console alone");
        // A station in the table is all that makes the console a follower here. It lasts for one
        // pass, and the pass without it comes first.
        std::unique_ptr<scriptedPeer> peer = following ? std::make_unique<scriptedPeer>("B", 601) : nullptr;
        std::string told;
        gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
            told = cp1252ToUtf8(d.itemText(CAdministratorPasswordDialog::idExplanation).c_str());
            // Each pass writes its own picture, so the two texts can be compared by eye; the path
            // is printed to be found.
            const std::filesystem::path picture =
                testOutputPath(following ? "administratorPassword-follower.png" : "administratorPassword.png");
            EXPECT_TRUE(renderWidget(d.qwidget()).save(QString::fromStdString(picture.string())));
            std::printf("PNG: %s\n", picture.string().c_str());
            d.runCommand(2);
        });
        // Called directly and not through the deferred offer, so the dialog has come and gone when
        // it returns.
        offerAdministratorPassword(frame.get());
        gdialog::setModalHook(previous);
        // Position 0 means that the explanation starts with the expected text; what may follow it
        // is left open, and the whole text is printed on failure.
        EXPECT_EQ(0u, told.find(following ? follower : alone)) << told;
    }
}

// At the start the frame asks once the events of the moment are handled, and only while the
// default password is in force.
TEST_F(signOnDialogs, TheFrameAsksAtTheStartOnceItsEventsAreHandled)
{
    std::vector<uint32_t> opened;
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) { opened.push_back(d.dialogTemplate().id); });
    // Only arranges for the question to be asked. The dialog opens when events are next handled,
    // so that it does not run inside the start-up that calls this.
    frame->offerAdministratorPasswordSoon();
    EXPECT_TRUE(opened.empty()) << "not from inside the start-up";
    QCoreApplication::processEvents();
    EXPECT_EQ((std::vector<uint32_t>{iddAdministratorPassword}), opened);
    // The hook closed the dialog without giving a password, so the default one was still in force
    // until this line.
    ASSERT_EQ(firstPasswordResult::set, setBuiltInUserFirstPassword(gstr("premier")));
    frame->offerAdministratorPasswordSoon();
    QCoreApplication::processEvents();
    gdialog::setModalHook(previous);
    // opened was not cleared: the single entry is from the first offer, and the second one asked
    // nothing.
    EXPECT_EQ((std::vector<uint32_t>{iddAdministratorPassword}), opened);
    // A first password can be given once. A second attempt is turned down and does not replace it.
    EXPECT_EQ(firstPasswordResult::alreadySet, setBuiltInUserFirstPassword(gstr("second")));
}

// A console that started without its settings could not keep a password: it asks for none.
TEST_F(signOnDialogs, AConsoleWithoutItsSettingsAsksForNoPassword)
{
    {
        // A value is written and the registry closed again, so that the store exists and is not
        // held by this process when the lock is taken.
        gregistryKey(gstr("Settings"), registryHive::machine).writeInt(gstr("AllowConnect"), 0);
        registryClose();
        lockedSettingsStore locked(registryHiveFile(registryHive::machine));
        ASSERT_TRUE(locked.holding());
        // The wait fails while the lock is held. That outcome outlasts the lock, which ends with
        // this block, and it is what the frame goes by below.
        ASSERT_FALSE(waitForSettingsStore([] { return false; }, 0));
    }
    std::vector<uint32_t> opened;
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) { opened.push_back(d.dialogTemplate().id); });
    frame->offerAdministratorPasswordSoon();
    QCoreApplication::processEvents();
    gdialog::setModalHook(previous);
    // Drops the remembered failure, so that later tests in this process do not run as a console
    // without its settings.
    forgetSettingsStoreWait();
    EXPECT_TRUE(opened.empty());
}

// The frame installs the dialog for the link threads: a thread that asks gets it on the
// user-interface thread, which keeps handling events while the thread tries each pair.
TEST_F(signOnDialogs, ALinkThreadsDemandReachesTheDialogThroughTheFrame)
{
    std::vector<std::string> taken;
    std::atomic<bool> done{false};
    // Runs on this thread, inside processEventsFor below, while the thread that asked waits in
    // take.
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        EXPECT_EQ(iddUserVerification, d.dialogTemplate().id);
        d.qwidget()->activateWindow();
        QCoreApplication::processEvents();
        fill(d, "Admin", "faux");
        press(d, idSignOn);
        EXPECT_FALSE(d.ended());
        type(d, idPassword, "secret");
        press(d, idSignOn);
        EXPECT_TRUE(d.ended());
    });
    std::thread link([&] {
        guserVerificationRequest request;
        request.stationName = "Nord";
        // Made on the link thread, which owns the verification and its exchange; the dialog on the
        // other thread works with that exchange.
        guserVerification verification(request);
        std::string name, password;
        while (verification.exchange().take(name, password)) {
            taken.push_back(password);
            // The thread judges each pair itself, so "faux" is refused and the dialog stays, then
            // "secret" is accepted and the loop ends.
            const bool good = password == "secret";
            verification.exchange().answerOffer(good ? guserVerificationExchange::answer::accepted
                                                     : guserVerificationExchange::answer::refused);
            if (good)
                break;
        }
        done = true;
    });
    // Events have to be handled here, since the dialog opens on this thread; going straight to
    // join would leave each side waiting for the other. 2000 turns of 5 ms allow about ten
    // seconds.
    for (int i = 0; i < 2000 && !done; ++i)
        processEventsFor(5);
    link.join();
    // done is set before the thread's verification is destroyed, so whatever is still queued is
    // handled here, with the hook in place.
    processEventsFor(20);
    gdialog::setModalHook(previous);
    EXPECT_EQ((std::vector<std::string>{"faux", "secret"}), taken);
}
