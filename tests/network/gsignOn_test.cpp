#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include "base/gstr.h"
#include "network/glinkSessionRegistry.h"
#include "network/gnetworkSecurity.h"
#include "network/gpeerLinePace.h"
#include "network/gsessionTimer.h"
#include "network/gsignOn.h"
#include "network/gsignOnGuard.h"
#include "network/guser.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/textcodec.h"
#include "definition/gsignOnState.h"
#include "support/scriptedAnswers.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {

using bytes = std::vector<uint8_t>;

// A link session whose codes are kept in a memory stream.
class recordingSession : public gsignOnSession {
public:
    explicit recordingSession(const char* address, int32_t version = gbyteStream::ownVersion) : address(address)
    {
        out.version = version;
        state = loggedOn;
    }
    ~recordingSession() override { linkSessions().unlistForSignOn(*this); }
    gbyteStream& stream() override { return out; }
    void closeSocket() override {}
    gstr peerName() override { return gstr(("poste-" + address).c_str()); }
    gstr peerAddress() override { return gstr(address.c_str()); }

    gmemoryStream out;
    std::string address;
    size_t codeStart = 0; // where the last request's answer began
};

class windowsRecorder : public gsignOnWindows {
public:
    void postInformationBox(const gstr& text) override { boxes.push_back(cp1252ToUtf8(text.c_str())); }
    void updateControlAccess() override { ++updates; }
    void closePortWindows() override { ++closes; }
    std::vector<std::string> boxes;
    int updates = 0;
    int closes = 0;
};

class frameTimer : public gsessionTimerHost {
public:
    void killSessionTimer() override { armed = 0; }
    void setSessionTimer(uint32_t ms) override { armed = ms; }
    uint32_t armed = 0;
};

class signOnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registryClose();
        previousClock = gclock::install(&clock);
        clock.wall = 133000000000000000LL;
        gsignOnWindows::install(&windows);
        gsessionTimerHost::install(&timer);
        loadUsers(gmachineBinding());
        add("Opérateur", 2, 0);
        add("Superviseur", 3, 0);
        add("Admin", 4, 0);
        add("Admin2", 4, 60000);
        AllowSignOn = 1;
        // The lines about peers are paced by address: each test starts from a console that wrote none.
        linkSessions().forgetPacedLines();
    }
    void TearDown() override
    {
        resetSignOn();
        gsessionTimerHost::remove(&timer);
        gsignOnWindows::install(nullptr);
        gclock::install(previousClock);
        userTable().clearAll();
        registryClose();
    }

    void add(const char* utf8Name, int32_t level, uint32_t duration)
    {
        guser* u = new guser(false);
        u->name = gstr(utf8ToCp1252(utf8Name).c_str());
        u->level = level;
        u->sessionDuration = duration;
        u->setPassword(gstr("secret"));
        userTable().enter(u);
    }
    static gstr name(const char* utf8) { return gstr(utf8ToCp1252(utf8).c_str()); }
    void digestOf(const char* utf8Name, const char* password, uint8_t* out)
    {
        guser* u = userTable().find(name(utf8Name));
        digestWithWords(userSalt(), u ? u->digestWord : 0, password, static_cast<int32_t>(std::strlen(password)), out);
    }
    bool remote(recordingSession& s, const char* user, bool force = false, const char* password = "secret")
    {
        uint8_t d[20];
        digestOf(user, password, d);
        s.codeStart = s.out.size();
        return signOnWithDigest(name(user), d, &s, force);
    }
    void listen(recordingSession& s) { linkSessions().listForSignOn(s); }
    // The first code written to the session since `from`.
    static uint8_t codeAt(recordingSession& s, size_t from) { return s.out.size() > from ? s.out.bytes()[from] : 0; }
    std::vector<std::string> journalTail(size_t n)
    {
        std::vector<std::string> lines = journal.lines(), tail;
        for (size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i)
            tail.push_back(lines[i].substr(lines[i].find(" - ") + 3));
        return tail;
    }

    isolatedEnvironment env;
    testJournal journal;
    scriptedAnswers answers;
    gmanualClock clock;
    gclock* previousClock = nullptr;
    windowsRecorder windows;
    frameTimer timer;
};

TEST(signOnDigest, ChallengeFlushesAtEachStep)
{
    // The client: the name goes out alone, then the digest.
    class countingStream : public gmemoryStream {
    public:
        void writeRaw(const void* b, int32_t n) override
        {
            ++flushes;
            gmemoryStream::writeRaw(b, n);
        }
        int flushes = 0;
    };
    countingStream client;
    uint8_t answer[8] = {1, 2, 3, 4, 0x0a, 0x0b, 0x0c, 0x0d};
    client.setBytes(answer, sizeof answer);
    answerSignOnChallenge(gstr("Marie"), gstr("abcde"), client);
    EXPECT_EQ(client.flushes, 2);
    // The answer read stays in the store; what was written follows it.
    ASSERT_EQ(client.size(), 8u + 4u + 5u + 20u);
    uint8_t expected[20];
    digestWithWords(0x01020304, 0x0A0B0C0D, "abcde", 5, expected);
    EXPECT_EQ(0, std::memcmp(client.bytes() + 17, expected, 20));
}

TEST_F(signOnTest, ServerChallengeAnswersUnknownNamesAlikeEachTime)
{
    auto ask = [](const gstr& who, bytes& sent) {
        class countingStream : public gmemoryStream {
        public:
            void writeRaw(const void* b, int32_t n) override
            {
                ++flushes;
                gmemoryStream::writeRaw(b, n);
            }
            int flushes = 0;
        };
        gmemoryStream request;
        who.writeTo(request);
        uint8_t digest[20] = {9};
        request.writeBytes(digest, 20);
        request.flush();
        countingStream server;
        server.setBytes(request.bytes(), request.size());
        gstr heard;
        uint8_t answer[20];
        sendSignOnChallenge(heard, answer, server);
        EXPECT_EQ(server.flushes, 1);
        EXPECT_STREQ(heard.c_str(), who.c_str());
        EXPECT_EQ(answer[0], 9);
        sent.assign(server.bytes() + request.size(), server.bytes() + server.size());
    };
    bytes first, second, known;
    ask(gstr("Inconnu"), first);
    ask(gstr("Inconnu"), second);
    ask(gstr("Admin"), known);
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(first, second) << "an unknown name gets the same word at every asking";
    uint32_t word = static_cast<uint32_t>(known[4]) << 24 | known[5] << 16 | known[6] << 8 | known[7];
    EXPECT_EQ(word, userTable().find(gstr("Admin"))->digestWord);
}

TEST_F(signOnTest, JournalLinesOfEachOwner)
{
    recordingSession peer("127.0.0.2");
    gbusSignOnPort port(gstr("COM3"), 2);
    ASSERT_EQ(signOnLocal(name("Opérateur"), gstr("secret")), localSignOnResult::signedOn);
    ASSERT_TRUE(signOff(nullptr, nullptr));
    ASSERT_TRUE(remote(peer, "Admin"));
    ASSERT_TRUE(signOff(&peer, nullptr));
    ASSERT_TRUE(signOnSerialBus(gstr("Pupitre"), port));
    EXPECT_EQ(journalTail(5),
              (std::vector<std::string>{"Opérateur entré", "Opérateur sorti", "Admin entré à partir d'un ordinateur à distance",
                                        "Admin sorti", "Pupitre entré à partir du port série COM3"}));
}

// A user put out by someone signing on elsewhere did not leave: the line says so and where that
// user was, before the line of the one who came in (a bare "sorti" read as if either had left).
TEST_F(signOnTest, AUserPutOutIsJournaledAsForcedOutWithWhereItWasSignedOn)
{
    recordingSession peer("127.0.0.2");
    gbusSignOnPort port(gstr("COM3"), 4);
    ASSERT_EQ(signOnLocal(name("Opérateur"), gstr("secret")), localSignOnResult::signedOn);
    ASSERT_TRUE(remote(peer, "Superviseur", true));
    answers.answer(messageAnswer::ok);
    ASSERT_EQ(signOnLocal(name("Admin"), gstr("secret")), localSignOnResult::signedOn);
    ASSERT_TRUE(signOff(nullptr, nullptr));
    ASSERT_TRUE(signOnSerialBus(gstr("Pupitre"), port));
    answers.answer(messageAnswer::ok);
    ASSERT_EQ(signOnLocal(name("Admin"), gstr("secret")), localSignOnResult::signedOn);
    EXPECT_EQ(journalTail(9), (std::vector<std::string>{
                                  "Opérateur entré",
                                  "Opérateur forcé de sortir\u00a0: il était entré au poste local",
                                  "Superviseur entré à partir d'un ordinateur à distance",
                                  "Superviseur forcé de sortir\u00a0: il était entré à partir d'un ordinateur à distance",
                                  "Admin entré",
                                  "Admin sorti",
                                  "Pupitre entré à partir du port série COM3",
                                  "Pupitre forcé de sortir\u00a0: il était entré à partir du port série COM3",
                                  "Admin entré",
                              }));
}

// The exit's line is the last word on whoever was signed on: a peer's link and a bus port close
// behind it, and a second "sorti" read as if that user had left once more.
TEST_F(signOnTest, TheExitsLineIsTheOnlyEndOfTheSignOnItTells)
{
    recordingSession peer("127.0.0.2");
    gbusSignOnPort port(gstr("COM3"), 2);
    struct row {
        const char* user;
        gsignOnSession* owner;
        gbusSignOnPort* port;
        const char* signedOn;
    };
    const row rows[] = {
        {"Opérateur", nullptr, nullptr, "Opérateur entré"},
        {"Admin", &peer, nullptr, "Admin entré à partir d'un ordinateur à distance"},
        {"Pupitre", busOwner(), &port, "Pupitre entré à partir du port série COM3"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.user);
        if (!r.owner)
            ASSERT_EQ(signOnLocal(name(r.user), gstr("secret")), localSignOnResult::signedOn);
        else if (r.port)
            ASSERT_TRUE(signOnSerialBus(name(r.user), *r.port));
        else
            ASSERT_TRUE(remote(peer, r.user));
        journalSignOnAsConsoleEnds();
        EXPECT_TRUE(signOff(r.owner, r.port));
        EXPECT_EQ(journalTail(2),
                  (std::vector<std::string>{r.signedOn, std::string(r.user) + " sorti\u00a0: la console s'arrête"}));
    }
    ASSERT_EQ(signOnLocal(name("Opérateur"), gstr("secret")), localSignOnResult::signedOn);
    ASSERT_TRUE(signOff(nullptr, nullptr));
    EXPECT_EQ(journalTail(1), std::vector<std::string>{"Opérateur sorti"}) << "a sign-on after the exit's line has its own end";
}

// Who holds the sign-on, who asks, and what happens.
TEST_F(signOnTest, TakeOverRules)
{
    recordingSession holder("127.0.0.3"), asker("127.0.0.4"), oldPeer("127.0.0.5", 501);
    listen(holder);
    listen(asker);

    // A local level 2, a remote level 3 without force: 28 with the name and the digest.
    ASSERT_EQ(signOnLocal(name("Opérateur"), gstr("secret")), localSignOnResult::signedOn);
    EXPECT_EQ(localSecurityLevels().userLevel.load(), 2);
    size_t from = asker.out.size();
    EXPECT_FALSE(remote(asker, "Superviseur"));
    bytes sent(asker.out.bytes() + from, asker.out.bytes() + asker.out.size());
    gmemoryStream expected;
    expected.writeByte(linkCode::signOnConflict);
    name("Superviseur").writeTo(expected);
    expected.writeBytes(userTable().find(name("Superviseur"))->digest, 20);
    expected.flush();
    EXPECT_EQ(sent, bytes(expected.bytes(), expected.bytes() + expected.size()));
    EXPECT_STREQ(signedOnName().c_str(), name("Opérateur").c_str()) << "nothing changes";
    EXPECT_EQ(localSecurityLevels().userLevel.load(), 2);

    // With force: the local operator is told, and the local level becomes 0.
    EXPECT_TRUE(remote(asker, "Superviseur", true));
    ASSERT_EQ(windows.boxes.size(), 1u);
    EXPECT_EQ(windows.boxes[0], "Quelqu'un avec une autorisation supérieure vient d'entrer à partir d'un ordinateur à "
                                "distance. Vous avez été forcé de sortir.");
    EXPECT_EQ(localSecurityLevels().userLevel.load(), 0);
    EXPECT_EQ(codeAt(asker, asker.codeStart), linkCode::signOnAccepted);

    // A lower or equal level from elsewhere: 29.
    from = holder.out.size();
    EXPECT_FALSE(remote(holder, "Opérateur"));
    EXPECT_EQ(codeAt(holder, from), linkCode::signOnOutranked);

    // A local level 4 over a remote level 3: asked, OK: the session gets 36.
    answers.answer(messageAnswer::ok);
    from = asker.out.size();
    EXPECT_EQ(signOnLocal(name("Admin"), gstr("secret")), localSignOnResult::signedOn);
    EXPECT_EQ(codeAt(asker, from), linkCode::localSignOnTookOver);
    EXPECT_EQ(localSecurityLevels().userLevel.load(), 4);
    ASSERT_TRUE(signOff(nullptr, nullptr));

    // An old peer of 501 gets 17 instead; a cancelled question changes nothing.
    ASSERT_TRUE(remote(oldPeer, "Admin"));
    answers.answer(messageAnswer::cancel);
    EXPECT_EQ(signOnLocal(name("Admin2"), gstr("secret")), localSignOnResult::cancelled);
    EXPECT_STREQ(signedOnName().c_str(), "Admin");
    answers.answer(messageAnswer::ok);
    from = oldPeer.out.size();
    EXPECT_EQ(signOnLocal(name("Admin2"), gstr("secret")), localSignOnResult::signedOn);
    EXPECT_EQ(codeAt(oldPeer, from), linkCode::signOnTakenOver);

    std::vector<scriptedAnswers::question> asked = answers.questions();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_NE(cp1252ToUtf8(asked[0].text).find("autorisation inférieure"), std::string::npos);
    EXPECT_NE(cp1252ToUtf8(asked[1].text).find("égale ou supérieure"), std::string::npos);

    // Someone not owning it cannot sign it off.
    EXPECT_FALSE(signOff(&holder, nullptr));
    EXPECT_TRUE(isSignedOn());
}

namespace {
// Something happens while the local operator reads the take-over question, which is asked with
// the sign-on lock released: at most `times` questions.
class changeDuringQuestion : public scriptedAnswers {
public:
    messageAnswer show(const char* text, uint32_t style) override
    {
        if ((style & messageStyle::buttonsMask) == messageStyle::okCancel && times > 0) {
            --times;
            change();
        }
        return scriptedAnswers::show(text, style);
    }
    std::function<void()> change;
    int times = 0;
};
}

// The operator's consent is for the user the question was about: when another signed on from
// elsewhere meanwhile, the question is asked again, about that one.
TEST_F(signOnTest, ARemoteUserWhoChangedDuringTheQuestionIsAskedAboutAgain)
{
    for (bool secondOk : {false, true}) {
        SCOPED_TRACE(secondOk ? "the second question answered OK" : "the second question cancelled");
        recordingSession first("127.0.0.30"), second("127.0.0.31");
        ASSERT_TRUE(remote(first, "Superviseur"));
        changeDuringQuestion during;
        during.times = 1;
        size_t from = 0; // what the second session was sent once signed on
        during.change = [&] {
            ASSERT_TRUE(remote(second, "Admin2", true));
            from = second.out.size();
        };
        during.answer(messageAnswer::ok);
        during.answer(secondOk ? messageAnswer::ok : messageAnswer::cancel);
        EXPECT_EQ(signOnLocal(name("Admin"), gstr("secret")),
                  secondOk ? localSignOnResult::signedOn : localSignOnResult::cancelled);
        const std::vector<scriptedAnswers::question> asked = during.questions();
        ASSERT_EQ(2u, asked.size());
        EXPECT_NE(cp1252ToUtf8(asked[0].text).find("autorisation inférieure"), std::string::npos);
        EXPECT_NE(cp1252ToUtf8(asked[1].text).find("égale ou supérieure"), std::string::npos) << "about Admin2";
        EXPECT_STREQ(signedOnName().c_str(), name(secondOk ? "Admin" : "Admin2").c_str());
        EXPECT_EQ(codeAt(second, from), secondOk ? linkCode::localSignOnTookOver : 0);
        resetSignOn();
    }
}

// A remote user who changes at every question does not keep the local operator asking: after
// the third, the sign-on gives up, says so, and forces nobody out.
TEST_F(signOnTest, TheTakeOverQuestionIsAskedThreeTimesAtMost)
{
    recordingSession one("127.0.0.32"), other("127.0.0.33");
    recordingSession* const links[2] = {&one, &other};
    const char* const users[2] = {"Superviseur", "Admin2"};
    int holder = 0;
    ASSERT_TRUE(remote(*links[holder], users[holder]));
    changeDuringQuestion during;
    during.times = 100;
    during.change = [&] {
        ASSERT_TRUE(signOff(links[holder], nullptr));
        holder = 1 - holder;
        ASSERT_TRUE(remote(*links[holder], users[holder]));
    };
    for (int i = 0; i < 3; ++i)
        during.answer(messageAnswer::ok);
    during.answer(messageAnswer::ok); // the box that says why
    EXPECT_EQ(signOnLocal(name("Admin"), gstr("secret")), localSignOnResult::cancelled);
    const std::vector<scriptedAnswers::question> asked = during.questions();
    ASSERT_EQ(4u, asked.size());
    EXPECT_EQ(cp1252ToUtf8(asked[3].text), "Un autre usager est entré à partir d'un ordinateur à distance pendant chaque "
                                           "question\u00a0: personne n'a été forcé de sortir. Entrez de nouveau pour "
                                           "forcer la sortie de l'usager présent.");
    EXPECT_STREQ(signedOnName().c_str(), name(users[holder]).c_str()) << "nobody forced out";
}

// Who holds the sign-on (and at which level), who asks, with or without force: each row from
// a fresh start. The sessions are not listening, so their codes are the take-over's alone.
TEST_F(signOnTest, TakeOverTable)
{
    enum who { local, link, oldLink, bus, otherBus };
    const char* const equalOrAbove = "égale ou supérieure";
    const char* const below = "autorisation inférieure";
    const char* const forcedOut = "Quelqu'un avec une autorisation supérieure vient d'entrer à partir d'un ordinateur à "
                                  "distance. Vous avez été forcé de sortir.";
    struct row {
        const char* what;
        who holder;
        const char* holderName; // for a bus, the name its device gives; its level is the port's
        who asker;
        const char* askerName;
        bool force;
        const char* question; // asked of the local operator, answered by `ok`
        bool ok;
        bool signedOn;
        uint8_t askerCode;
        uint8_t holderCode;
        bool box; // the local operator is told he was forced out
        int32_t localLevel;
    } rows[] = {
        {"remote above local asks for force", local, "Opérateur", link, "Superviseur", false, nullptr, false, false,
         linkCode::signOnConflict, 0, false, 2},
        {"remote above local with force", local, "Opérateur", link, "Superviseur", true, nullptr, false, true,
         linkCode::signOnAccepted, 0, true, 0},
        {"local equal to remote, confirmed", link, "Admin", local, "Admin2", false, equalOrAbove, true, true, 0,
         linkCode::localSignOnTookOver, false, 4},
        {"local equal to a peer of 501, confirmed", oldLink, "Admin", local, "Admin2", false, equalOrAbove, true, true, 0,
         linkCode::signOnTakenOver, false, 4},
        {"local above remote, cancelled", link, "Superviseur", local, "Admin", false, below, false, false, 0, 0, false, 0},
        {"remote below remote", link, "Superviseur", link, "Opérateur", false, nullptr, false, false, linkCode::signOnOutranked,
         0, false, 0},
        {"local over local, no question", local, "Opérateur", local, "Superviseur", false, nullptr, false, true, 0, 0, false, 3},
        {"remote above a bus port asks for force", bus, "Pupitre", link, "Admin", false, nullptr, false, false,
         linkCode::signOnConflict, 0, false, 0},
        {"a bus port above remote, no question", link, "Opérateur", bus, "Pupitre", false, nullptr, false, true, 0,
         linkCode::signOnTakenOver, false, 0},
        {"a bus port below remote, no code", link, "Admin", bus, "Pupitre", false, nullptr, false, false, 0, 0, false, 0},
        {"a bus port above local", local, "Opérateur", bus, "Pupitre", false, nullptr, false, true, 0, 0, true, 0},
        {"a bus port equal to another", bus, "Pupitre", otherBus, "Autre", false, nullptr, false, false, 0, 0, false, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        recordingSession holderLink("127.0.0.20", r.holder == oldLink ? 501 : gbyteStream::ownVersion), askerLink("127.0.0.21");
        gbusSignOnPort port(gstr("COM3"), 3), other(gstr("COM4"), 3);
        auto signOnAs = [&](who w, const char* user, bool force) {
            switch (w) {
            case local: return signOnLocal(name(user), gstr("secret")) == localSignOnResult::signedOn;
            case link: return remote(askerLink, user, force);
            case oldLink: return remote(holderLink, user, force);
            case bus: return signOnSerialBus(name(user), port);
            case otherBus: return signOnSerialBus(name(user), other);
            }
            return false;
        };
        if (r.holder == link)
            ASSERT_TRUE(remote(holderLink, r.holderName));
        else
            ASSERT_TRUE(signOnAs(r.holder, r.holderName, false));
        size_t asked = answers.questions().size();
        size_t holderFrom = holderLink.out.size(), askerFrom = askerLink.out.size();
        int32_t levelBefore = localSecurityLevels().userLevel.load();
        windows.boxes.clear();
        if (r.question)
            answers.answer(r.ok ? messageAnswer::ok : messageAnswer::cancel);

        EXPECT_EQ(signOnAs(r.asker, r.askerName, r.force), r.signedOn);
        EXPECT_STREQ(signedOnName().c_str(), name(r.signedOn ? r.askerName : r.holderName).c_str());
        EXPECT_EQ(codeAt(askerLink, askerFrom), r.askerCode);
        EXPECT_EQ(codeAt(holderLink, holderFrom), r.holderCode);
        if (r.askerCode == linkCode::signOnOutranked) {
            EXPECT_EQ(journalTail(1), std::vector<std::string>{"Refus d'entrée de «\u00a0" + std::string(r.askerName) +
                                                               "\u00a0» à partir de 127.0.0.21\u00a0: «\u00a0" + r.holderName +
                                                               "\u00a0» est entré avec une autorisation égale ou supérieure"})
                << "the station's journal says who outranked whom, as the follower's does";
        }
        std::vector<scriptedAnswers::question> questions = answers.questions();
        ASSERT_EQ(questions.size(), asked + (r.question ? 1 : 0));
        if (r.question) {
            EXPECT_NE(cp1252ToUtf8(questions.back().text).find(r.question), std::string::npos);
        }
        EXPECT_EQ(windows.boxes, r.box ? std::vector<std::string>{forcedOut} : std::vector<std::string>{});
        EXPECT_EQ(localSecurityLevels().userLevel.load(), r.localLevel);
        if (!r.signedOn) {
            EXPECT_EQ(r.localLevel, levelBefore) << "a refused or cancelled take-over changes nothing";
        }
        resetSignOn();
    }
}

TEST_F(signOnTest, BusPorts)
{
    gbusSignOnPort first(gstr("COM3"), 3), second(gstr("COM4"), 3);
    ASSERT_TRUE(signOnSerialBus(gstr("Pupitre"), first));
    EXPECT_FALSE(signOnSerialBus(gstr("Autre"), second)) << "a second port of equal level";
    EXPECT_EQ(localSecurityLevels().userLevel.load(), 0);
    ASSERT_TRUE(signOnSerialBus(name("Relève"), first));
    EXPECT_EQ(journalTail(4), (std::vector<std::string>{"Pupitre entré à partir du port série COM3",
                                                        "Refus d'entrée de «\u00a0Autre\u00a0» à partir du port série COM4",
                                                        "Pupitre sorti", "Relève entré à partir du port série COM3"}));
    EXPECT_FALSE(signOff(busOwner(), &second));
    EXPECT_TRUE(signOff(busOwner(), &first));
    EXPECT_EQ(localSecurityLevels().userLevel.load(), 1);
}

TEST_F(signOnTest, SessionsHearWhoIsSignedOn)
{
    recordingSession owner("127.0.0.6"), other("127.0.0.7"), old("127.0.0.8", 516), stopped("127.0.0.9");
    stopped.state = glinkConnection::dropped;
    listen(owner);
    listen(other);
    listen(old);
    listen(stopped);
    gbusSignOnPort port(gstr("COM3"), 2);
    ASSERT_TRUE(signOnSerialBus(gstr("Pupitre"), port));
    auto expectOther = [&](recordingSession& s, bool withPlace) {
        gmemoryStream e;
        e.version = s.out.version;
        e.writeByte(linkCode::otherSignedOn);
        gstr("Pupitre").writeTo(e);
        if (withPlace)
            gstr("COM3").writeTo(e);
        e.flush();
        EXPECT_EQ(bytes(s.out.bytes() + s.out.size() - e.size(), s.out.bytes() + s.out.size()),
                  bytes(e.bytes(), e.bytes() + e.size()));
    };
    expectOther(other, true);
    expectOther(old, false);
    EXPECT_EQ(stopped.out.size(), 0u);
    ASSERT_TRUE(signOff(busOwner(), &port));
    EXPECT_EQ(other.out.bytes()[other.out.size() - 1], linkCode::nobodySignedOn);

    size_t from = owner.out.size();
    ASSERT_TRUE(remote(owner, "Admin2"));
    // 54, then 25 with the record: name, place (none), level, two levels, sign-off time.
    gmemoryStream e;
    e.writeByte(linkCode::signOnAccepted);
    e.writeByte(linkCode::yourSignOn);
    gstr("Admin2").writeTo(e);
    gstr().writeTo(e);
    e.writeByte(4);
    e.writeByte(static_cast<uint8_t>(localSecurityLevels().levels[actionAcknowledge].load()));
    e.writeByte(static_cast<uint8_t>(localSecurityLevels().levels[actionControl].load()));
    gdateTime start;
    start.setFromSeconds(fileTimeToSeconds(static_cast<uint64_t>(clock.wall.load())));
    start.addMilliseconds(60000).writeTo(e);
    e.flush();
    EXPECT_EQ(bytes(owner.out.bytes() + from, owner.out.bytes() + owner.out.size()), bytes(e.bytes(), e.bytes() + e.size()));
}

// Only a local sign-on puts a time in this console's record (now plus the duration, also 0),
// so that whoever reads the record tells a local sign-on by its time; the owner of a link
// sign-on still hears its own sign-off time in code 25.
TEST_F(signOnTest, OnlyALocalSignOnPutsATimeInTheRecord)
{
    gdateTime now;
    now.setFromSeconds(fileTimeToSeconds(static_cast<uint64_t>(clock.wall.load())));
    recordingSession peer("127.0.0.15");
    gbusSignOnPort port(gstr("COM3"), 2);
    struct row {
        const char* what;
        std::function<bool()> signOnNow;
        gdateTime time;
    } rows[] = {
        {"local, no duration", [&] { return signOnLocal(gstr("Admin"), gstr("secret")) == localSignOnResult::signedOn; }, now},
        {"local, one minute", [&] { return signOnLocal(gstr("Admin2"), gstr("secret")) == localSignOnResult::signedOn; },
         now.addMilliseconds(60000)},
        {"link, one minute", [&] { return remote(peer, "Admin2"); }, gdateTime::invalid},
        {"bus port", [&] { return signOnSerialBus(gstr("Pupitre"), port); }, gdateTime::invalid},
    };
    for (row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(r.signOnNow());
        EXPECT_EQ(localSecurityLevels().signOffTime, r.time);
        EXPECT_EQ(localSecurityLevels().signOffSeconds == -HUGE_VAL, r.time == gdateTime::invalid);
        resetSignOn();
    }
}

TEST_F(signOnTest, AutomaticSignOff)
{
    recordingSession peer("127.0.0.10");
    listen(peer);
    ASSERT_TRUE(remote(peer, "Admin2"));
    EXPECT_EQ(timer.armed, 60000u);
    clock.advance(60000);
    sessionTimerProc();
    EXPECT_FALSE(isSignedOn());
    EXPECT_EQ(peer.out.bytes()[peer.out.size() - 1], linkCode::signOnExpired);
    EXPECT_EQ(journalTail(1), std::vector<std::string>{"Admin2 sorti"});

    // A local one is told by a box; a duration of 0 never arms the timer.
    ASSERT_EQ(signOnLocal(gstr("Admin2"), gstr("secret")), localSignOnResult::signedOn);
    sessionTimerProc();
    EXPECT_FALSE(isSignedOn());
    ASSERT_EQ(windows.boxes.size(), 1u);
    EXPECT_EQ(windows.boxes[0], "Votre poste s'est terminé. Vous avez été sorti automatiquement.");
    ASSERT_EQ(signOnLocal(gstr("Admin"), gstr("secret")), localSignOnResult::signedOn);
    EXPECT_EQ(timer.armed, 0u);

    // A timer armed for an earlier sign-on ends nobody's.
    ASSERT_EQ(signOnLocal(gstr("Admin2"), gstr("secret")), localSignOnResult::signedOn);
    ASSERT_EQ(signOnLocal(gstr("Admin"), gstr("secret")), localSignOnResult::signedOn);
    sessionTimerProc();
    EXPECT_STREQ(signedOnName().c_str(), "Admin");
}

// Durations are unsigned 32-bit milliseconds: one above 596 hours still ends the session.
TEST_F(signOnTest, SessionsLongerThanHalfTheRangeStillEnd)
{
    add("Longue", 4, 4294920000u); // 1193 h 02 min
    ASSERT_EQ(signOnLocal(name("Longue"), gstr("secret")), localSignOnResult::signedOn);
    EXPECT_EQ(timer.armed, 4294920000u);
}

// The default password cannot be typed: the built-in user gets its first one once, kept in the
// store, after which it signs on with it here and over the link.
TEST_F(signOnTest, TheBuiltInUsersFirstPasswordIsGivenOnceAndKept)
{
    EXPECT_TRUE(builtInUserNeedsPassword());
    EXPECT_EQ(firstPasswordResult::tooShort, setBuiltInUserFirstPassword(gstr("abcd")));
    EXPECT_TRUE(builtInUserNeedsPassword()) << "nothing changed";
    EXPECT_EQ(firstPasswordResult::set, setBuiltInUserFirstPassword(gstr("Premier1")));
    EXPECT_FALSE(builtInUserNeedsPassword());
    EXPECT_EQ(journalTail(1), std::vector<std::string>{"Mot de passe de l'administrateur du système donné"});
    EXPECT_EQ(firstPasswordResult::alreadySet, setBuiltInUserFirstPassword(gstr("Second22")));
    EXPECT_EQ(signOnLocal(gstr(builtInUserName), gstr("Premier1")), localSignOnResult::signedOn);
    EXPECT_TRUE(signOff(nullptr, nullptr));
    recordingSession peer("127.0.0.12");
    EXPECT_TRUE(remote(peer, "Administrateur du système", true, "Premier1")) << "no longer the default one";

    loadUsers(gmachineBinding());
    EXPECT_FALSE(builtInUserNeedsPassword()) << "kept in the store";
    EXPECT_TRUE(userTable().find(gstr(builtInUserName))->hasPassword(gstr("Premier1")));
}

TEST_F(signOnTest, WrongPasswordsAndSwitches)
{
    recordingSession peer("127.0.0.11");
    AllowSignOn = 0;
    size_t from = peer.out.size();
    EXPECT_FALSE(remote(peer, "Admin", false, "faux"));
    EXPECT_EQ(codeAt(peer, from), linkCode::signOnRefused) << "a wrong password is told as such first";
    from = peer.out.size();
    EXPECT_FALSE(remote(peer, "Admin"));
    EXPECT_EQ(codeAt(peer, from), linkCode::signOnNotAllowed);
    AllowSignOn = 1;

    // An unknown name over the link is refused like a wrong password.
    from = peer.out.size();
    EXPECT_FALSE(remote(peer, "Personne"));
    EXPECT_EQ(codeAt(peer, from), linkCode::signOnRefused);

    // The built-in user's default password: only at this console's keyboard.
    from = peer.out.size();
    EXPECT_FALSE(remote(peer, "Administrateur du système", false, ""));
    EXPECT_EQ(codeAt(peer, from), linkCode::signOnRefused);
    uint8_t d[20];
    digestOf("Administrateur du système", "", d);
    EXPECT_FALSE(checkUserDigest(name("Administrateur du système"), d));
    EXPECT_EQ(signOnLocal(gstr(builtInUserName), builtInDefaultPassword()), localSignOnResult::signedOnDefault);

    answers.answer(messageAnswer::ok);
    answers.answer(messageAnswer::ok);
    EXPECT_EQ(signOnLocal(gstr("Admin"), gstr("faux")), localSignOnResult::refused);
    EXPECT_EQ(signOnLocal(gstr("Personne"), gstr("secret")), localSignOnResult::refused);
    EXPECT_STREQ(signedOnName().c_str(), builtInUserName) << "nothing changes";
    for (const auto& q : answers.questions())
        EXPECT_EQ(cp1252ToUtf8(q.text), "Le nom d'usager et le mot de passe ne sont pas valides.");
    EXPECT_EQ(journalTail(2), (std::vector<std::string>{"Refus d'entrée de «\u00a0Admin\u00a0» au poste local",
                                                        "Refus d'entrée de «\u00a0Personne\u00a0» au poste local"}));
}

TEST_F(signOnTest, GuessesWaitLongerWithoutHoldingTheLock)
{
    recordingSession guesser("127.0.0.12"), other("127.0.0.13");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(remote(guesser, "Admin", false, "faux")) << "the first three are answered at once";
    // The refusals of an address are journaled once a pace (below): the fourth is, once it passed,
    // within the ten minutes that keep the guesses counted.
    clock.advance(gpeerLinePace::paceMs);

    std::atomic<bool> answered{false};
    std::thread fourth([&] {
        remote(guesser, "Admin", false, "faux");
        answered = true;
    });
    // Meanwhile another origin signs on.
    auto refusals = [&] {
        size_t n = 0;
        for (const std::string& line : journal.lines())
            n += line.find("Refus d'entrée de «\u00a0Admin\u00a0» à partir de 127.0.0.12") != std::string::npos;
        return n;
    };
    EXPECT_TRUE(waitUntil([&] { return refusals() == 2; })) << "the refusals are journaled with their origin";
    EXPECT_TRUE(remote(other, "Admin"));
    EXPECT_FALSE(answered.load());
    clock.advance(999);
    EXPECT_FALSE(answered.load());
    clock.advance(1);
    EXPECT_TRUE(waitUntil([&] { return answered.load(); }));
    fourth.join();
    EXPECT_EQ(journalTail(1), std::vector<std::string>{"Admin entré à partir d'un ordinateur à distance"});
}

// A peer that guesses passwords from many sessions at once, or asks again and again while someone
// above it is signed on: each refusal used to be a line. They are paced by the address and the
// reason, the guesses still counted and delayed for the address as before.
TEST_F(signOnTest, APeersRefusedSignOnsAreJournaledOncePerPaceAndReason)
{
    recordingSession guesser("127.0.0.12"), holder("127.0.0.13");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(remote(guesser, "Admin", false, "faux"));
    ASSERT_TRUE(remote(holder, "Admin"));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(remote(guesser, "Opérateur")) << "outranked";
    const std::string wrong = "Refus d'entrée de «\u00a0Admin\u00a0» à partir de 127.0.0.12";
    const std::string outranked = "Refus d'entrée de «\u00a0Opérateur\u00a0» à partir de 127.0.0.12\u00a0: «\u00a0Admin\u00a0» "
                                  "est entré avec une autorisation égale ou supérieure";
    EXPECT_EQ(journalTail(3), (std::vector<std::string>{wrong, "Admin entré à partir d'un ordinateur à distance", outranked}));

    // Ten quiet minutes: the guesser is answered at once again, and its line tells the others.
    ASSERT_TRUE(signOff(&holder, nullptr));
    clock.advance(10 * 60 * 1000);
    EXPECT_FALSE(remote(guesser, "Admin", false, "faux"));
    EXPECT_EQ(journalTail(1), std::vector<std::string>{wrong + " (et 2 fois de plus en 10\u00a0min, sans ligne au journal)"});
}

// A peer's sign-ons and sign-offs say who did what here: written within its address's budget,
// the count of those beyond told before its next line; the local operator's are never counted.
TEST_F(signOnTest, APeersSignOnsAreWrittenWithinItsBudgetAndTheLocalOperatorsAlways)
{
    // A peer's budget of 2 KiB at once and 4 KiB an hour: some twenty lines.
    plog::setSizeLimit(256 * 1024);
    recordingSession peer("127.0.0.12");
    constexpr int rounds = 40;
    for (int i = 0; i < rounds; ++i) {
        ASSERT_TRUE(remote(peer, "Admin"));
        ASSERT_TRUE(signOff(&peer, nullptr));
    }
    const std::vector<std::string> lines = journalTail(2 * rounds);
    const auto written = static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line == "Admin entré à partir d'un ordinateur à distance" || line == "Admin sorti";
    }));
    EXPECT_GE(written, 10u);
    EXPECT_LT(written, size_t{2 * rounds});
    ASSERT_EQ(signOnLocal(name("Opérateur"), gstr("secret")), localSignOnResult::signedOn);
    ASSERT_TRUE(signOff(nullptr, nullptr));
    EXPECT_EQ(journalTail(2), (std::vector<std::string>{"Opérateur entré", "Opérateur sorti"}));

    clock.advance(60 * 60 * 1000);
    ASSERT_TRUE(remote(peer, "Admin"));
    EXPECT_EQ(journalTail(2), (std::vector<std::string>{"Ordinateur 127.0.0.12\u00a0: " + std::to_string(2 * rounds - written) +
                                                            " lignes de ses demandes non écrites au journal\u00a0; il en "
                                                            "fait plus que ce poste n'en écrit pour un ordinateur "
                                                            "(4\u00a0Kio par heure, 2\u00a0Kio d'un coup)",
                                                        "Admin entré à partir d'un ordinateur à distance"}));
}

// A bus port's thread answers each frame at once: past its third refusal the port is refused
// unseen until its delay has passed, never kept waiting.
TEST_F(signOnTest, ABusPortGuessingIsRefusedAtOnceInsideItsDelay)
{
    recordingSession holder("127.0.0.14");
    gbusSignOnPort port(gstr("COM3"), 2), other(gstr("COM4"), 3);
    auto refusals = [&](const char* utf8Line) {
        size_t n = 0;
        for (const std::string& line : journal.lines())
            n += line.find(utf8Line) != std::string::npos;
        return n;
    };
    ASSERT_TRUE(remote(holder, "Admin"));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(signOnSerialBus(gstr("Pupitre"), port)) << "outranked";
    EXPECT_EQ(refusals("Refus d'entrée de «\u00a0Pupitre\u00a0» à partir du port série COM3"), 4u)
        << "every refusal is journaled with its port and the name given";

    // The fourth asked for 1 s: meanwhile the port is refused even over nobody, at once, and
    // only the refusals that were looked at are journaled, so a polling device cannot flood it.
    ASSERT_TRUE(signOff(&holder, nullptr));
    clock.advance(999);
    EXPECT_FALSE(signOnSerialBus(name("Relève"), port));
    EXPECT_FALSE(isSignedOn());
    EXPECT_EQ(refusals("Relève"), 0u);
    // Another origin is not held by it.
    ASSERT_TRUE(signOnSerialBus(gstr("Autre"), other));
    ASSERT_TRUE(signOff(busOwner(), &other));
    clock.advance(1);
    ASSERT_TRUE(signOnSerialBus(gstr("Pupitre"), port)) << "the delay has passed";

    // The success starts the port again: three free refusals, then 1 s, then 2 s.
    ASSERT_TRUE(signOff(busOwner(), &port));
    ASSERT_TRUE(remote(holder, "Admin"));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(signOnSerialBus(gstr("Pupitre"), port));
    ASSERT_TRUE(signOff(&holder, nullptr));
    EXPECT_FALSE(signOnSerialBus(gstr("Pupitre"), port)) << "held for 1 s";
    clock.advance(1000);
    ASSERT_TRUE(remote(holder, "Admin"));
    EXPECT_FALSE(signOnSerialBus(gstr("Pupitre"), port)) << "the fifth refusal asks for 2 s";
    ASSERT_TRUE(signOff(&holder, nullptr));
    clock.advance(1999);
    EXPECT_FALSE(signOnSerialBus(gstr("Pupitre"), port));
    clock.advance(1);
    EXPECT_TRUE(signOnSerialBus(gstr("Pupitre"), port));

    // Ten quiet minutes start it again too.
    ASSERT_TRUE(signOff(busOwner(), &port));
    ASSERT_TRUE(remote(holder, "Admin"));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(signOnSerialBus(gstr("Pupitre"), port));
    clock.advance(10 * 60 * 1000);
    EXPECT_FALSE(signOnSerialBus(gstr("Pupitre"), port)) << "the first refusal after the quiet time";
    ASSERT_TRUE(signOff(&holder, nullptr));
    EXPECT_TRUE(signOnSerialBus(gstr("Pupitre"), port)) << "answered at once, not held";
}

TEST(signOnGuardSchedule, DoublesUpToThirtySecondsAndForgets)
{
    gmanualClock clock;
    gclock* previous = gclock::install(&clock);
    gsignOnGuard guard;
    std::vector<uint32_t> delays;
    for (int i = 0; i < 10; ++i)
        delays.push_back(guard.refused("peer 127.0.0.1"));
    EXPECT_EQ(delays, (std::vector<uint32_t>{0, 0, 0, 1000, 2000, 4000, 8000, 16000, 30000, 30000}));
    EXPECT_EQ(guard.refused("local"), 0u) << "each origin counts apart";
    clock.advance(10 * 60 * 1000);
    EXPECT_EQ(guard.refused("peer 127.0.0.1"), 0u) << "ten quiet minutes";
    for (int i = 0; i < 3; ++i)
        guard.refused("local");
    guard.succeeded("local");
    EXPECT_EQ(guard.refused("local"), 0u) << "a success";
    gclock::install(previous);
}

}
