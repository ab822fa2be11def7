/*
 * Takes events from a linked station, such as messages, yes/no questions and text inputs, from the
 * bytes that carry them to the bytes of the reply. An event is built on a station, filled by
 * readFrom and acted on by process, which asks the user through the scripted answers and writes to
 * the station's link, where the reply is compared whole. Other tests cover truncated streams, the
 * sign-on conflict record and direct calls of the dialogue functions. The tasks' bookkeeping is
 * static, so the test that ends the tasks resets it before and after.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "network/glinkEvent.h"
#include "network/gremoteStation.h"
#include "network/gstationDialogue.h"
#include "script/sclThreadTask.h"
#include "support/scriptedAnswers.h"
#include "support/stationLinkDoor.h"

namespace {
// Answers boxes from the script, text inputs with the text given (or cancels), and runs
// `during` while a box is up, as another thread would meanwhile.
class answers : public scriptedAnswers {
public:
    messageAnswer show(const char* text, uint32_t style) override
    {
        if (during)
            during();
        return scriptedAnswers::show(text, style);
    }
    // The prompt is recorded before the accept test, so cancelled inputs are counted too. A cancel
    // leaves text as the caller passed it.
    bool askText(const gtextInputRequest& request, std::string& text) override
    {
        prompts.push_back(request.prompt);
        if (during)
            during();
        if (!accept)
            return false;
        text = entered;
        return true;
    }
    std::function<void()> during;
    bool accept = true;
    std::string entered;
    std::vector<std::string> prompts;
};

// A station able to ask questions, with its link in memory. A null name leaves the station's name
// as constructed, for the caption rows without one.
struct linkedStation {
    linkedStation(const char* name = "USINE")
    {
        if (name)
            station.name = gstr(name);
        station.allowUserInterface(true);
    }
    gremoteStation station;
    gmemoryStream link;
    // Declared last because it takes references to station and link: they are built before it and
    // destroyed after it.
    stationLinkDoor door{station, link};
};

void writeEvent(gmemoryStream& s, int32_t number, const gstr& title, const gstr& text)
{
    s.writeInt32(number);
    title.writeTo(s);
    text.writeTo(s);
    s.flush();
}

std::vector<int> sent(const gmemoryStream& s) { return std::vector<int>(s.bytes(), s.bytes() + s.size()); }

// The first five bytes of a reply: the event's code, then the request number, high byte first.
// Code 14 and number 0x01020304 give 14, 1, 2, 3, 4.
std::vector<int> replyHead(int code, int32_t number)
{
    return {code, (number >> 24) & 0xff, (number >> 16) & 0xff, (number >> 8) & 0xff, number & 0xff};
}
}

TEST(linkEvent, TheCaptionIsTheStationNameAndTheTitle)
{
    struct row {
        const char* name;
        const char* station;
        const char* title;
        const char* caption; // null: a null caption
    };
    const row rows[] = {
        {"name and title", "USINE", "Pompe", "USINE - Pompe"},
        {"no station name: the title alone", nullptr, "Pompe", "Pompe"},
        {"no title: the name and the dash", "USINE", nullptr, "USINE - "},
        {"neither", nullptr, nullptr, nullptr},
    };
    for (const row& r : rows) {
        linkedStation s(r.station);
        gmemoryStream in;
        // A null title is sent as a null gstr, not an empty one. The caption is null only if the
        // station's name is missing as well.
        writeEvent(in, 7, r.title ? gstr(r.title) : gstr(), gstr("Texte"));
        glinkMessageEvent event(&s.station, 0);
        event.readFrom(in);
        EXPECT_EQ(7, event.requestNumber) << r.name;
        EXPECT_EQ("Texte", std::string(event.text.c_str())) << r.name;
        if (r.caption)
            EXPECT_EQ(r.caption, std::string(event.caption.c_str())) << r.name;
        else
            EXPECT_TRUE(event.caption.isNull()) << r.name;
    }
}

TEST(linkEvent, ARepliesCodeNumberAndTheAnswer)
{
    struct row {
        const char* name;
        int kind; // 0 message, 1 yes/no, 2 OK/Cancel, 3 input
        messageAnswer button;
        bool accept;
        std::vector<int> tail;
    };
    const int code14 = 14, code15 = 15, code16 = 16, code41 = 41;
    // The tail is what follows the five bytes of replyHead. An accepted input has 0, then the
    // string as the stream writes it: 55 57, a two-byte length of 2 and the letters of ok.
    const row rows[] = {
        {"message: code and number only", 0, messageAnswer::ok, true, {}},
        {"yes to a yes/no question", 1, messageAnswer::yes, true, {0}},
        {"no to a yes/no question", 1, messageAnswer::no, true, {1}},
        {"OK to an OK/Cancel question", 2, messageAnswer::ok, true, {0}},
        {"cancel to an OK/Cancel question", 2, messageAnswer::cancel, true, {1}},
        {"accepted input: 0 and the text", 3, messageAnswer::none, true, {0, 0x55, 0x57, 0, 2, 'o', 'k'}},
        {"cancelled input: 1 and no value", 3, messageAnswer::none, false, {1}},
    };
    for (const row& r : rows) {
        linkedStation s;
        answers user;
        user.accept = r.accept;
        user.entered = "ok";
        if (r.kind != 3)
            user.answer(r.button);
        std::unique_ptr<glinkEvent> event;
        int code = code41;
        if (r.kind == 0) {
            event = std::make_unique<glinkMessageEvent>(&s.station, 0);
        } else if (r.kind == 3) {
            event = std::make_unique<glinkInputEvent>(&s.station);
            code = code16;
        } else {
            // The second argument picks the buttons: 1 asks yes/no and replies with code 14, 0
            // asks OK/Cancel and replies with 15.
            event = std::make_unique<glinkConfirmationEvent>(&s.station, r.kind == 1);
            code = r.kind == 1 ? code14 : code15;
        }
        EXPECT_EQ(code, event->code) << r.name;
        gmemoryStream in;
        writeEvent(in, 0x01020304, gstr("Titre"), gstr("Question"));
        // An input event reads a third string after the title and text, so it is added here and
        // the stream flushed again.
        if (r.kind == 3)
            gstr("valeur").writeTo(in), in.flush();
        event->readFrom(in);
        event->process();
        std::vector<int> expected = replyHead(code, 0x01020304);
        expected.insert(expected.end(), r.tail.begin(), r.tail.end());
        EXPECT_EQ(expected, sent(s.link)) << r.name;
    }
}

// An event belongs to the link on which it was built. The two blocks reconnect before process
// asks, and between the question and the reply.
TEST(linkEvent, AnEventWhoseStationReconnectedSendsNothing)
{
    {
        linkedStation s;
        answers user;
        glinkConfirmationEvent event(&s.station, 1);
        gmemoryStream in;
        writeEvent(in, 3, gstr("T"), gstr("Q"));
        event.readFrom(in);
        s.station.noteLinkEstablished(); // before the question
        event.process();
        EXPECT_TRUE(user.questions().empty()) << "nothing shown";
        EXPECT_EQ(0u, s.link.size());
    }
    {
        linkedStation s;
        answers user;
        user.answer(messageAnswer::yes);
        // Runs inside show, when process has already decided to ask, so only a second check after
        // the box returns can hold the reply back.
        user.during = [&] { s.station.noteLinkEstablished(); }; // while the box is up
        glinkConfirmationEvent event(&s.station, 1);
        gmemoryStream in;
        writeEvent(in, 3, gstr("T"), gstr("Q"));
        event.readFrom(in);
        event.process();
        EXPECT_EQ(1u, user.questions().size());
        EXPECT_EQ(0u, s.link.size()) << "the answer is dropped";
    }
}

TEST(linkEvent, ShortOrMalformedStreamsThrow)
{
    linkedStation s;
    struct row {
        const char* name;
        std::vector<unsigned char> bytes;
        fsocketError error;
    };
    // Two bytes cannot fill the four of the number. In the second row the number is whole, but 0,
    // 5, 0, 5 stands where a string should begin. In the third the four ff bytes pass as the
    // title, and the text announces 2 characters but has 1.
    const row rows[] = {
        {"no request number", {0, 0}, fsocketError::endOfFile},
        {"bad string header", {0, 0, 0, 1, 0, 5, 0, 5}, fsocketError::badData},
        {"text cut short", {0, 0, 0, 1, 0xff, 0xff, 0xff, 0xff, 0x55, 0x57, 0, 2, 'a'}, fsocketError::endOfFile},
    };
    for (const row& r : rows) {
        gmemoryStream in;
        in.setBytes(r.bytes.data(), r.bytes.size());
        auto event = std::make_unique<glinkInputEvent>(&s.station);
        try {
            event->readFrom(in);
            ADD_FAILURE() << r.name;
        } catch (fsocketError e) {
            EXPECT_EQ(r.error, e) << r.name;
        }
    }
}

// The stream's version selects the layout: at 511 the name is followed by 20 raw digest bytes, at
// 510 by the password as a string.
TEST(linkEvent, TheSignOnConflictReadsADigestFromNewerPeers)
{
    linkedStation s;
    {
        gmemoryStream in;
        in.version = 511;
        gstr("marie").writeTo(in);
        for (int i = 0; i < 20; ++i)
            in.writeByte(static_cast<uint8_t>(i + 1));
        in.flush();
        gsignOnConflict conflict(&s.station);
        conflict.readFrom(in);
        EXPECT_EQ("marie", std::string(conflict.userName.c_str()));
        EXPECT_TRUE(conflict.hasDigest);
        EXPECT_EQ(20, conflict.digest[19]);
        EXPECT_EQ(in.size(), in.readPosition());
    }
    {
        gmemoryStream in;
        in.version = 510;
        gstr("marie").writeTo(in);
        gstr("secret").writeTo(in);
        in.flush();
        gsignOnConflict conflict(&s.station);
        conflict.readFrom(in);
        EXPECT_FALSE(conflict.hasDigest);
        EXPECT_EQ("secret", std::string(conflict.password.c_str()));
    }
}

TEST(stationDialogue, QuestionsAnswerOneOnlyForYesOrOkAndNothingWhenNotAllowed)
{
    struct row {
        const char* name;
        int32_t yesNo;
        messageAnswer button;
        int expected;
    };
    const row rows[] = {
        {"yes/no: yes", 1, messageAnswer::yes, 1},          {"yes/no: no", 1, messageAnswer::no, 0},
        {"yes/no: OK is no yes", 1, messageAnswer::ok, 0},  {"OK/Cancel: OK", 0, messageAnswer::ok, 1},
        {"OK/Cancel: cancel", 0, messageAnswer::cancel, 0}, {"OK/Cancel: yes is no OK", 0, messageAnswer::yes, 0},
    };
    for (const row& r : rows) {
        linkedStation s;
        answers user;
        user.answer(r.button);
        EXPECT_EQ(r.expected, gaskConfirmation(gstr("T"), r.yesNo, gstr("Q"), &s.station)) << r.name;
    }
    // Two reasons not to ask: a closed link, or a user interface that is withdrawn. The questions
    // then return 0 and leave value alone. No button is scripted, as no box is expected.
    linkedStation down;
    down.door.close();
    linkedStation withdrawn;
    withdrawn.station.allowUserInterface(false);
    answers user;
    gstr value("avant");
    for (linkedStation* s : {&down, &withdrawn}) {
        EXPECT_EQ(0, gaskConfirmation(gstr("T"), 1, gstr("Q"), &s->station));
        EXPECT_EQ(0, gaskInput(gstr("T"), gstr("P"), value, &s->station));
        gshowMessage(gstr("T"), 0, gstr("M"), &s->station);
    }
    EXPECT_TRUE(user.questions().empty());
    EXPECT_TRUE(user.prompts.empty());
    EXPECT_EQ("avant", std::string(value.c_str()));
}

TEST(stationDialogue, ThisComputerAsksNothingOnceTheTasksAreToldToQuit)
{
    answers user;
    sclThreadTask::resetBookkeeping();
    user.answer(messageAnswer::yes);
    EXPECT_EQ(1, gaskConfirmation(gstr("T"), 1, gstr("Q"), nullptr)) << "asked while tasks may start";
    ASSERT_EQ(1, sclThreadTask::endTasks());
    gstr value("avant");
    // Both a null station and localStation stand for this computer. The cast gives the two
    // elements one type, without which the list's type could not be deduced.
    for (gremoteStation* thisComputer : {static_cast<gremoteStation*>(nullptr), localStation}) {
        EXPECT_EQ(0, gaskConfirmation(gstr("T"), 1, gstr("Q"), thisComputer));
        EXPECT_EQ(0, gaskInput(gstr("T"), gstr("P"), value, thisComputer));
        gshowMessage(gstr("T"), 0, gstr("M"), thisComputer);
    }
    EXPECT_EQ(1u, user.questions().size()) << "only the first question was shown";
    EXPECT_TRUE(user.prompts.empty());
    EXPECT_EQ("avant", std::string(value.c_str()));
    sclThreadTask::resetBookkeeping();
}
