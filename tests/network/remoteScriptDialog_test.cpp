// A script dialog of a remote command, run on the computer that called it: the session of the
// link server over a loopback connection whose other end the test plays, as a caller of
// version 599 or 600, or one too old to show a dialog.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/gsocketStream.h"
#include "script/sclThreadTask.h"
#include "definition/sclValue.h"
#include "support/dialogDescriptionBytes.h"
#include "support/recordingLinkSession.h"
#include "support/scriptValues.h"
#include "support/scriptedCaller.h"
#include "support/scriptedLinkServer.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {

// A string edit, a text, a list and a menu; the subroutine refuses button 1 once it has
// deleted the list's line 2 and put the focus on the edit.
const char station[] = R"stn(PROGRAM FICHE
    CODE "10 S$ = \"abc\" : V = 2 : M = 1"
    CODE "20 DLGTITLE \"Fiche\""
    CODE "30 STREDIT \"Nom\", S$"
    CODE "40 DLGTEXT \"Note\""
    CODE "50 LIST \"Liste\", V, \"a\", \"b\", \"c\""
    CODE "60 MENU \"Menu\", M, \"x\", \"y\""
    CODE "70 BUTTON \"Un\""
    CODE "80 BUTTON \"Deux\""
    CODE "90 DIALOG B, 200"
    CODE "100 PRINT STR$(B) + \"/\" + S$ + \"/\" + STR$(V) + \"/\" + STR$(M)"
    CODE "110 END"
    CODE "200 IF B <> 1 THEN RETURN"
    CODE "210 DELLITEM V, 2"
    CODE "220 DLGERROR S$"
    CODE "230 B = 0"
    CODE "240 RETURN"
END
PROGRAM FAUTE
    CODE "10 M = 4"
    CODE "20 MENU \"Menu\", M, \"x\", \"y\""
    CODE "30 DIALOG B"
END
)stn";

enum : int32_t { callNumber = 21, token = 0x0BADCAFE };

// Values as they travel, the end word after them from 600.
linkBytes values(int32_t version, const std::vector<sclValue>& list, int32_t endWord = 0)
{
    return bytesOf([&](gbyteStream& s) { writeDialogValues(s, list, endWord); }, version);
}

// FICHE's show request, its variables as they stand at the start.
linkBytes ficheShown(int32_t version)
{
    dialogDescriptionBytes fiche("Fiche");
    fiche.stringEdit("Nom")
        .text("Note")
        .list("Liste", {"a", "b", "c"})
        .menu("Menu", {"x", "y"})
        .button("Un")
        .button("Deux")
        .values({number(1), number(2), text("abc")});
    return numbered(linkCode::dialogDescription, callNumber) + bytesOf([&](gbyteStream& s) { fiche.writeTo(s); }, version);
}

// An answer from the caller: its first word, the button and, after a button, the values.
linkBytes answer(int32_t first, int32_t button, const linkBytes& valueBytes)
{
    return numbered(linkCode::dialogUpdate, callNumber) + bytesOf([&](gbyteStream& s) {
               s.writeInt32(first);
               s.writeInt32(button);
           }) +
           valueBytes;
}

linkBytes closing()
{
    return numbered(linkCode::dialogUpdate, callNumber) + bytesOf([](gbyteStream& s) {
               s.writeInt32(token);
               s.writeByte(1);
           });
}

linkBytes printed(const char* line)
{
    return numbered(linkCode::plainMessage, callNumber) + bytesOf([&](gbyteStream& s) {
               gstr("FICHE").writeTo(s);
               gstr(line).writeTo(s);
           });
}

class remoteScriptDialog : public scriptedCallerTest {
protected:
    remoteScriptDialog() : scriptedCallerTest(station, testLinkAddress(126), testLinkAddress(127)) {}

    // The program called as a caller of that version calls it, its start acknowledged.
    void call(const char* program, int32_t version)
    {
        connect(uint8_t(linkKind::remoteCommand));
        exchangeVersions(version);
        send(bytesOf([&](gbyteStream& s) {
            s.writeInt32(callNumber);
            gstr(program).writeTo(s);
            s.writeByte(0);
            gstr().writeTo(s);
            s.writeByte(1);
        }));
        ASSERT_EQ(linkBytes{1}, read(1));
    }
    // The PRINT after DIALOG, answered, then the program's end.
    void expectPrintedThenEnd(const char* line)
    {
        expectNext(printed(line));
        send(numbered(linkCode::plainMessage, callNumber));
        expectNext(numbered(linkCode::programEnded, callNumber));
    }
};

TEST_F(remoteScriptDialog, AButtonTheSubroutineAcceptsClosesTheDialogThereAndIsTheResult)
{
    for (int32_t version : {599, 600}) {
        SCOPED_TRACE(version);
        call("FICHE", version);
        expectNext(ficheShown(version));
        // Values in binding order, the newest first: the menu, the list, the edit.
        send(answer(token, 2, values(version, {number(2), number(3), text("xyz")})));
        expectNext(closing());
        expectPrintedThenEnd("2/xyz/3/2");
    }
}

TEST_F(remoteScriptDialog, ACancelThereGivesZeroWithoutAClose)
{
    call("FICHE", 600);
    expectNext(ficheShown(600));
    send(answer(token, 0, {}));
    // The variables are restored and nothing more is said of the dialog.
    expectPrintedThenEnd("0/abc/2/1");
}

TEST_F(remoteScriptDialog, ARefusedButtonSendsTheValuesTheFocusAndTheChangedLinesThenWaitsAgain)
{
    struct row {
        int32_t version;
        linkBytes update; // after the token and the flag byte 0
    } rows[] = {
        // The deleted line leaves the list's new block; the menu says -1, the edit nothing.
        {600, values(600, {number(2), number(3), text("xyz")}) + bytesOf([](gbyteStream& s) {
                  s.writeInt32(0);
                  s.writeByte(7);
                  s.writeInt32(-1);
                  s.writeByte(6);
                  s.writeInt32(3);
                  gstr("a").writeTo(s);
                  gstr().writeTo(s);
                  gstr("c").writeTo(s);
                  s.writeByte(0);
              })},
        // The focus item's number alone.
        {599, values(599, {number(2), number(3), text("xyz")}) + bytesOf([](gbyteStream& s) { s.writeInt32(0); })},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.version);
        call("FICHE", r.version);
        expectNext(ficheShown(r.version));
        send(answer(token, 1, values(r.version, {number(2), number(3), text("xyz")})));
        expectNext(numbered(linkCode::dialogUpdate, callNumber) + bytesOf([](gbyteStream& s) {
                       s.writeInt32(token);
                       s.writeByte(0);
                   }) +
                   r.update);
        send(answer(0, 2, values(r.version, {number(2), number(1), text("fin")})));
        expectNext(closing());
        expectPrintedThenEnd("2/fin/1/2");
    }
}

TEST_F(remoteScriptDialog, AValueThatDoesNotSuitItsItemIsError29AndNothingIsShown)
{
    call("FAUTE", 600);
    const linkBytes told = read(1);
    EXPECT_EQ(linkBytes{linkCode::programFailed}, told) << "the error comes before any show request";
}

TEST_F(remoteScriptDialog, ACallerOlderThan511IsToldInABoxAndTheProgramStops)
{
    testJournal journal;
    call("FICHE", 510);
    expectNext(numbered(linkCode::olderMessage, callNumber) + bytesOf([](gbyteStream& s) {
                   gstr("FICHE").writeTo(s);
                   gstr("Cette t\xe9l\xe9"
                        "commande ne peut \xeatre \xe9x\xe9"
                        "cut\xe9"
                        "e sous cette version de M.O.R.V.I.K. "
                        "Veuillez installer au moins M.O.R.V.I.K. v5.5.")
                       .writeTo(s);
               }));
    send(numbered(linkCode::olderMessage, callNumber));
    expectNext(numbered(linkCode::programEnded, callNumber));
    // This console's journal says why the program stopped: only the box over there did.
    const std::string stopped = "R Le programme SCL \u00ab\u00a0FICHE\u00a0\u00bb s'est arr\u00eat\u00e9\u00a0: l'ordinateur qui "
                                "l'a demand\u00e9 a une version de M.O.R.V.I.K. trop ancienne pour montrer son dialogue.";
    const auto messages = journal.messages();
    EXPECT_EQ(1, std::count(messages.begin(), messages.end(), stopped)) << journal.text();
}

TEST_F(remoteScriptDialog, AMalformedAnswerEndsTheSessionAndTheProgramGoesOn)
{
    struct row {
        const char* name;
        linkBytes answer;
        bool thenGone;
    } rows[] = {
        {"a non-zero end word", answer(token, 1, values(600, {number(2), number(3), text("xyz")}, 5)), false},
        {"a button the dialog has not", answer(token, 3, values(600, {number(2), number(3), text("xyz")})), false},
        {"a negative button", answer(token, -2, {}), false},
        {"a broken text header", answer(token, 1, bytesOf([](gbyteStream& s) {
                                            number(2).writeTo(s);
                                            number(3).writeTo(s);
                                            s.writeInt32(sclValue::stringKind);
                                            s.writeInt32(0x7fff7fff);
                                        })),
         false},
        {"a short answer, the caller gone", answer(token, 1, values(600, {number(2)})), true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        call("FICHE", 600);
        expectNext(ficheShown(600));
        send(r.answer);
        if (r.thenGone)
            peer->socket.close();
        else {
            // The program goes on at once: its PRINT may still leave before the session has
            // closed, but never a close request or an update.
            const linkBytes rest = readToEnd(*peer);
            EXPECT_TRUE(rest.empty() || rest[0] == linkCode::plainMessage) << "no close request, nothing but the program's print";
        }
        EXPECT_TRUE(waitUntil([] { return static_cast<int32_t>(sclThreadTask::runningTaskCount()) == 0; }))
            << "the program does not wait for an answer that cannot come";
    }
}

}
