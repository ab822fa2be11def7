// The client end of a remote command against a scripted computer on loopback: the opening,
// the answers of runRemoteCommand, the command's messages handed to the waiting task, the
// caller's variables, the ends, the relay to a third computer and the idle-time deletion.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/gsocketStream.h"
#include "network/gmainWindowMessages.h"
#include "network/gremoteCommandConnections.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "platform/messagebox.h"
#include "platform/textcodec.h"
#include "script/gargument.h"
#include "script/sclRemoteProgramTask.h"
#include "script/sclThreadTask.h"
#include "script/testTask.h"
#include "support/linkWire.h"
#include "support/recordingLinkSession.h"
#include "support/recordingPoster.h"
#include "support/remoteCommandClient.h"
#include "support/scriptedAnswers.h"
#include "support/scriptedLinkServer.h"
#include "support/waitUntil.h"

namespace {

using bytes = std::vector<uint8_t>;
constexpr gwindowHandle mainView = 60;

// Runs write against a byte stream and returns what it produced as a plain vector. Expected bytes
// thus come from the same stream code as the values themselves, and can be compared and joined
// with literal bytes.
bytes wire(const std::function<void(gbyteStream&)>& write)
{
    linkBytes b = bytesOf(write);
    return bytes(b.begin(), b.end());
}

// A string as it travels on the link takes four bytes more than its characters: "P" takes 5, "xyz"
// 7 and "APPELANT" 12. The byte counts passed to read in the tests below are built on this. A null
// pointer gives a default gstr, which is not the same call as an empty literal.
bytes text(const char* s)
{
    return wire([&](gbyteStream& o) { (s ? gstr(s) : gstr()).writeTo(o); });
}

bytes join(std::initializer_list<bytes> parts)
{
    bytes all;
    for (const bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The four version bytes go high byte first: 0x0259 is 601 and 0x0257 is 599.
const bytes version601 = {0, 0, 2, 0x59};
const bytes version599 = {0, 0, 2, 0x57};

// Boxes answered from a script, text inputs with the text given; every caption kept.
class presenter : public scriptedAnswers {
public:
    // Called on the thread of the waiting task while the test runs on its own, hence the lock. It
    // covers only the recording and is released before the scripted answer is looked up.
    messageAnswer showBound(const gboundMessage& box) override
    {
        {
            std::lock_guard<std::mutex> g(seen);
            captions.push_back(box.caption);
        }
        return scriptedAnswers::showBound(box);
    }
    // Records the prompt with the value proposed, as in "Nom=a", before overwriting that value
    // with the entered text; swapping the two steps would record the answer instead of the
    // default.
    bool askText(const gtextInputRequest& request, std::string& value) override
    {
        std::lock_guard<std::mutex> g(seen);
        captions.push_back(request.caption);
        prompts.push_back(request.prompt + "=" + value);
        value = entered;
        return true;
    }
    std::mutex seen;
    std::vector<std::string> captions;
    std::vector<std::string> prompts;
    std::string entered = "xyz";
};

// A test task that a test can tell to stop while it waits.
class stoppableTask : public testTask {
public:
    using testTask::testTask;
    // The wait in receiveRemoteEvents ends with -1 once this event is set, which lets a test stop
    // the task from outside.
    gevent* getForceEvent() override { return &stop; }
    gevent stop{true, false};
};

// A program of the station that goes on once told to end, until forced.
// Held inside a statement, as it were: only the force ends it.
class unstoppableTask : public sclThreadTask {
public:
    unstoppableTask(sclSource& program, std::atomic<bool>& running) : sclThreadTask(program, nullptr, 0), running(running) {}
    // Waits on the force event instead of the ordinary stop request, so a polite request to end
    // goes unnoticed and only forcing gives 1.
    int isStopRequested(gtimeout timeout) override { return getForceEvent()->wait(timeout) ? 1 : 0; }
    void reportError(const sclError&, sclSource&) override {}
    // Used as a sign of life: the first call shows that the program is really executing, and the
    // test waits for that before it tells the tasks to end.
    void accountCpuTime() override
    {
        sclThreadTask::accountCpuTime();
        running = true;
    }
    // Refers to a flag on the test's stack, so the task has to be finished before that test
    // returns.
    std::atomic<bool>& running;
};

// Fixture for a client end installed in this process, with the test playing the other computer. A
// test starts the command on a second thread, plays the opening with acceptCommand, reads the rest
// of the request, and only then collects the start answer. Waiting for the answer first would
// hang, since the client itself waits for the computer's replies.
class remoteCommandClient : public ::testing::Test {
protected:
    void SetUp() override { client = std::make_unique<installedRemoteCommandClient>(poster, mainView); }
    // Dropped here rather than left to the destructor: members die in reverse order of
    // declaration, so the poster, declared after the client, would be gone before it.
    void TearDown() override { client.reset(); }
    std::unique_ptr<installedRemoteCommandClient> client;

    // The computer's side of the opening up to its answer about the command; the peer stays
    // open for the rest.
    std::unique_ptr<scriptedPeer> acceptCommand(scriptedServer& server, const char* command, uint8_t known,
                                                const bytes& version = version601)
    {
        auto peer = server.accept();
        if (!peer)
            return nullptr;
        // The client speaks first: a byte 3, then its own version. It sends 601 whatever version
        // the computer replies with.
        EXPECT_EQ(join({{3}, version601}), peer->read(5));
        peer->send(version);
        // The program's name follows a zero word. The computer's one-byte reply is 1 when it knows
        // the program, and 0 makes the client give up with unknownProgram.
        const bytes asked = join({int32(0), text(command)});
        EXPECT_EQ(asked, peer->read(asked.size()));
        peer->send({known});
        return peer;
    }

    // Starts the command with the task on another thread (the peer answers meanwhile).
    std::future<sclRemoteCommands::startAnswer> start(uint32_t address, const char* command, sclTask* task, int32_t flag = 1)
    {
        // The argument list is reached through this and not copied, so a test fills it before the
        // start and leaves it alone until the answer is in. The future of an async launch also
        // waits in its destructor, so a test that fails early still joins this thread.
        return std::async(std::launch::async,
                          [=, this] { return runRemoteCommand(address, gstr(command), arguments, flag, task); });
    }

    std::vector<std::string> boxesPosted()
    {
        // Taking the messages empties the poster, so each call sees only the boxes posted since
        // the one before. The texts are converted to UTF-8 to compare with the literals of this
        // source.
        std::vector<std::string> out;
        for (auto& p : poster.take()) {
            auto* t = dynamic_cast<gpayload<gstr>*>(p.message.payload.get());
            if (p.message.message == msgShowMessageBox && t)
                out.push_back(cp1252ToUtf8(t->value.c_str()));
        }
        return out;
    }

    recordingPoster poster;
    gptrArray<gargument> arguments;
};

// The form shared by the box and question messages: code, token, title, body. The token comes back
// in the answer and ties it to its question. An input request (16) has the proposed value appended
// after this.
bytes message(int32_t code, int32_t token, const char* title, const char* body)
{
    return join({{static_cast<uint8_t>(code)}, int32(token), text(title), text(body)});
}

}

TEST_F(remoteCommandClient, AnswersForUnreachableClosingAndUnknown)
{
    // Nobody listens at 96.
    EXPECT_EQ(sclRemoteCommands::failed, runRemoteCommand(testLinkAddress(111), gstr("P"), arguments, 1, nullptr));

    scriptedServer server(testLinkAddress(112));
    ASSERT_TRUE(server.bound);
    // With commands closed, the client still connects before it finds that it may not start. The
    // accept below therefore succeeds, and the absence of any byte is what shows the refusal.
    closeRemoteCommandConnections();
    EXPECT_EQ(sclRemoteCommands::notAllowed, runRemoteCommand(testLinkAddress(112), gstr("P"), arguments, 1, nullptr));
    auto silent = server.accept();
    ASSERT_NE(nullptr, silent);
    EXPECT_TRUE(silent->closedByClient()) << "connected, then closed with nothing sent";
    // Undoes the close above; without it the unknown program would be answered with notAllowed
    // before its name was ever sent.
    allowRemoteCommands();

    auto answer = start(testLinkAddress(112), "INCONNU", nullptr);
    auto peer = acceptCommand(server, "INCONNU", 0);
    ASSERT_NE(nullptr, peer);
    EXPECT_EQ(sclRemoteCommands::unknownProgram, answer.get());
    EXPECT_TRUE(peer->closedByClient());
    EXPECT_TRUE(listRemoteCommandConnections().empty()) << "no connection object is kept on any failure";
}

// Checks the request after the opening byte by byte, then the good end. The flag is 0 here,
// against the default of 1, so that its own byte is seen to follow the value passed.
TEST_F(remoteCommandClient, SendsTheArgumentsCallerAndFlagThenEndsOn31)
{
    scriptedServer server(testLinkAddress(113));
    ASSERT_TRUE(server.bound);
    auto* argument = new gargument;
    argument->name = gstr("N$");
    argument->value.setString(gstr("abc"));
    arguments.append(argument);

    testProgram program("", "APPELANT");
    testTask task(program);
    auto answer = start(testLinkAddress(113), "P", &task, 0);
    auto peer = acceptCommand(server, "P", 1);
    ASSERT_NE(nullptr, peer);
    // A byte 1 announces an argument and a byte 0 ends the list; then come the calling program's
    // name and the flag. With no arguments and the caller "APPELANT" this shrinks to 1 + 12 + 1 =
    // 14 bytes, the count read in other tests.
    const bytes rest = join({{1}, wire([&](gbyteStream& o) { argument->writeTo(o); }), {0}, text("APPELANT"), {0}});
    EXPECT_EQ(rest, peer->read(rest.size()));
    ASSERT_EQ(sclRemoteCommands::started, answer.get());
    ASSERT_EQ(1u, listRemoteCommandConnections().size());

    auto result = std::async(std::launch::async, [&] { return task.receiveRemoteEvents(); });
    peer->send(join({{31}, int32(77)}));
    EXPECT_EQ(1, result.get()) << "31 ends the statement well whatever its number";
    EXPECT_TRUE(peer->closedByClient());
    // Polled, because the statement can return before the connection is ready to be deleted. The
    // count of 1 also shows that nothing else was left in the list.
    EXPECT_TRUE(waitUntil([] { return deleteFinishedRemoteCommandConnections() == 1; }));
}

// Each request from the computer is handled by the task that waits in receiveRemoteEvents, and the
// reply repeats the code and token. The two scripted answers are used in order: OK for the plain
// box 41, No for the question 14.
TEST_F(remoteCommandClient, TheWaitingTaskShowsTheCommandsBoxesAndAnswers)
{
    scriptedServer server(testLinkAddress(114));
    ASSERT_TRUE(server.bound);
    presenter user;
    user.answer(messageAnswer::ok);
    user.answer(messageAnswer::no);
    testProgram program("V = 2.5", "APPELANT");
    testTask task(program);
    // The program is run to its end first, so that the variable V exists with 2.5 when the command
    // asks for it further down.
    ASSERT_EQ(1, task.run());

    auto answer = start(testLinkAddress(114), "P", &task);
    auto peer = acceptCommand(server, "P", 1);
    ASSERT_NE(nullptr, peer);
    peer->read(1 + 12 + 1);
    ASSERT_EQ(sclRemoteCommands::started, answer.get());
    auto result = std::async(std::launch::async, [&] { return task.receiveRemoteEvents(); });

    // A plain box has nothing to tell but that it was closed, so its answer is the code and token
    // alone, 5 bytes. A question adds one byte, and an input adds that byte and the text.
    peer->send(message(41, 7, "P", "Bonjour"));
    EXPECT_EQ(join({{41}, int32(7)}), peer->read(5));
    peer->send(message(14, 8, "P", "Oui ?"));
    EXPECT_EQ(join({{14}, int32(8), {1}}), peer->read(6)) << "No is 1";
    peer->send(join({message(16, 9, "P", "Nom"), text("a")}));
    // 6 bytes of code, token and confirmation, then 7 for "xyz".
    EXPECT_EQ(join({{16}, int32(9), {0}, text("xyz")}), peer->read(6 + 7));
    // The caller's variables: set, then read back.
    peer->send(join({{84}, int32(3), text("W"), wire([](gbyteStream& o) { o.writeDouble(4.5); })}));
    EXPECT_EQ(join({{84}, int32(3), {1}}), peer->read(6));
    peer->send(join({{83}, int32(4), text("V")}));
    // 6 bytes of code, token and the byte 1, then the number, which takes 23 bytes in the stream's
    // form.
    EXPECT_EQ(join({{83}, int32(4), {1}, wire([](gbyteStream& o) { o.writeDouble(2.5); })}), peer->read(6 + 23));
    peer->send(join({{31}, int32(0)}));
    EXPECT_EQ(1, result.get());

    // Read only after result.get(): the task's thread has finished by then, so its variables can
    // be looked at from here without a race.
    double w = 0;
    ASSERT_NE(nullptr, task.findVariable("W", 1));
    task.findVariable("W", 1)->getNumber(w);
    EXPECT_EQ(4.5, w);
    std::lock_guard<std::mutex> g(user.seen);
    EXPECT_EQ((std::vector<std::string>{"P", "P", "P"}), user.captions) << "the command's title, no station name";
    EXPECT_EQ((std::vector<std::string>{"Nom=a"}), user.prompts);
}

// Each row is a full connection ended in another way. The statement gives 0 for all those with a
// waiting task, and only the script error posts a box to the main window.
TEST_F(remoteCommandClient, EndsOtherThan31FailTheStatement)
{
    scriptedServer server(testLinkAddress(115));
    ASSERT_TRUE(server.bound);
    struct row {
        const char* what;
        bytes said;      // empty: the computer closes
        const char* box; // the error box posted, if any
    } rows[] = {
        {"stop (85)", join({{85}, int32(0)}), nullptr},
        {"the computer closes", {}, nullptr},
        {"a script error (32)", join({{32}, int32(0), int32(3), text("P"), {29}}),
         "Il y a eu l'erreur suivante dans la ligne 3 de la télécommande P sur l'ordinateur à l'adresse 127.0.70.115\u00a0:"},
        {"a code refused on a command link (12)", {12}, nullptr},
        {"a variable request from a command nobody waits for", join({{83}, int32(1), text("V")}), nullptr},
    };
    for (const row& r : rows) {
        testProgram program("", "APPELANT");
        testTask task(program);
        // The row's own text decides whether a task waits: only a name containing "nobody" starts
        // the command without one. Rewording a row can therefore change what it tests.
        const bool waiting = std::string(r.what).find("nobody") == std::string::npos;
        auto answer = start(testLinkAddress(115), "P", waiting ? &task : nullptr);
        auto peer = acceptCommand(server, "P", 1);
        ASSERT_NE(nullptr, peer) << r.what;
        // With a caller 1 + 12 + 1 bytes remain; without one its name is an empty string of 4
        // bytes, which makes 1 + 4 + 1 = 6.
        peer->read(waiting ? 14 : 6);
        ASSERT_EQ(sclRemoteCommands::started, answer.get()) << r.what;
        std::future<int32_t> result;
        if (waiting)
            result = std::async(std::launch::async, [&] { return task.receiveRemoteEvents(); });
        if (r.said.empty())
            peer->close();
        else
            peer->send(r.said);
        if (waiting) {
            EXPECT_EQ(0, result.get()) << r.what;
        }
        // Every row has to leave the list empty, or the next one would find two connections to
        // delete. The boxes are taken after this, when the connection has nothing more to post.
        EXPECT_TRUE(waitUntil([] { return deleteFinishedRemoteCommandConnections() == 1; })) << r.what;
        const std::vector<std::string> boxes = boxesPosted();
        if (r.box) {
            ASSERT_EQ(1u, boxes.size()) << r.what;
            // Only the beginning is compared: the box goes on with the error's own text after the
            // colon.
            EXPECT_EQ(0u, boxes[0].find(r.box)) << boxes[0];
        } else {
            EXPECT_TRUE(boxes.empty()) << r.what;
        }
    }
}

// Setting the force event gives -1, distinct from 1 for a good end and 0 for a failed one, and the
// client closes the link although the command has sent no end.
TEST_F(remoteCommandClient, ATaskToldToStopLeavesAndTheLinkCloses)
{
    scriptedServer server(testLinkAddress(116));
    ASSERT_TRUE(server.bound);
    testProgram program("", "APPELANT");
    stoppableTask task(program);
    auto answer = start(testLinkAddress(116), "P", &task);
    auto peer = acceptCommand(server, "P", 1);
    ASSERT_NE(nullptr, peer);
    peer->read(14);
    ASSERT_EQ(sclRemoteCommands::started, answer.get());
    auto result = std::async(std::launch::async, [&] { return task.receiveRemoteEvents(); });
    task.stop.set();
    EXPECT_EQ(-1, result.get());
    EXPECT_TRUE(peer->closedByClient());
    // A message after the task left is answered as not shown, or finds the link shut.
    EXPECT_TRUE(waitUntil([] { return deleteFinishedRemoteCommandConnections() == 1; }));
}

// Once the station's tasks are told to end (the close waits for them), a command that runs
// asks this console's user nothing more and no command starts; the operator keeping the tasks
// running lets commands start and ask again.
TEST_F(remoteCommandClient, OnceTheTasksAreToldToEndCommandsAskNothingAndNoneStarts)
{
    scriptedServer server(testLinkAddress(123));
    ASSERT_TRUE(server.bound);
    presenter user;
    // The bookkeeping of tasks is shared by the whole process, so it is reset to start from no
    // tasks told to end, and again below before the second half.
    sclThreadTask::resetBookkeeping();
    testProgram program("", "APPELANT");
    testTask task(program);
    auto answer = start(testLinkAddress(123), "P", &task);
    auto peer = acceptCommand(server, "P", 1);
    ASSERT_NE(nullptr, peer);
    peer->read(1 + 12 + 1);
    ASSERT_EQ(sclRemoteCommands::started, answer.get());
    auto result = std::async(std::launch::async, [&] { return task.receiveRemoteEvents(); });

    // No task was started through sclThreadTask::start, so there is nothing to wait for and this
    // succeeds at once. Its effect on the remote commands is what the test looks at.
    ASSERT_EQ(1, sclThreadTask::endTasks());
    // The presenter has no answer scripted and must not be asked: the client replies 1 itself, the
    // same byte as a No, so that the command is not left waiting.
    peer->send(message(14, 8, "P", "Oui ?"));
    EXPECT_EQ(join({{14}, int32(8), {1}}), peer->read(6)) << "not shown: refused";
    EXPECT_EQ(sclRemoteCommands::notAllowed, runRemoteCommand(testLinkAddress(123), gstr("Q"), arguments, 1, nullptr));
    auto refused = server.accept();
    ASSERT_NE(nullptr, refused);
    EXPECT_TRUE(refused->closedByClient()) << "connected, then closed with nothing sent";
    // A command already running may still finish: its 31 is taken as a good end even though new
    // commands are refused.
    peer->send(join({{31}, int32(0)}));
    EXPECT_EQ(1, result.get());
    {
        std::lock_guard<std::mutex> g(user.seen);
        EXPECT_TRUE(user.captions.empty());
    }

    // A task that does not end: the operator answers No to forcing it.
    sclThreadTask::resetBookkeeping();
    // N only grows from 0, so the condition stays true and the loop does not end by itself.
    testProgram endless("N = 0\nWHILE N >= 0 DO\nN = N + 1\nENDDO", "SANSFIN");
    std::atomic<bool> running{false};
    sclThreadTask::start(new unstoppableTask(endless, running));
    ASSERT_TRUE(waitUntil([&] { return running.load(); }));
    // The task below ignores the request to end, so endTasks waits for the whole bound before
    // giving 0. A short bound keeps that wait brief; it is a static, and the longer one is put
    // back at the end for the tests that follow.
    sclThreadTask::endTasksBound = gtimeout(100);
    EXPECT_EQ(0, sclThreadTask::endTasks());
    EXPECT_EQ(sclRemoteCommands::notAllowed, runRemoteCommand(testLinkAddress(123), gstr("Q"), arguments, 1, nullptr));
    ASSERT_NE(nullptr, server.accept());
    // This No is used by queryQuit(0), which then gives 0: the station stays open and the commands
    // are allowed again.
    user.answer(messageAnswer::no);
    EXPECT_EQ(0, sclThreadTask::queryQuit(0));
    {
        // Both flags are read under the list's lock, in a block of their own so that the lock is
        // released before the tasks are ended again.
        gremoteCommandConnections& list = remoteCommandConnections();
        gmutexLock hold(list.lock);
        EXPECT_TRUE(list.mayStart && list.mayRun) << "the tasks go on, and so may their commands";
    }
    EXPECT_EQ(0, sclThreadTask::endTasks());
    // Unlike the call with 0, this one needs no scripted answer and gives 1. It is needed for
    // cleaning up too: the endless program and the running flag live on this stack.
    EXPECT_EQ(1, sclThreadTask::queryQuit(1));
    sclThreadTask::endTasksBound = gtimeout(10000);
}

// A reference, as a screen would hold, keeps an ended connection in the list. The deletion skips
// it, gives 0, and takes it once the reference is gone.
TEST_F(remoteCommandClient, AFinishedConnectionThatIsReferredToStays)
{
    scriptedServer server(testLinkAddress(117));
    ASSERT_TRUE(server.bound);
    auto answer = start(testLinkAddress(117), "P", nullptr);
    auto peer = acceptCommand(server, "P", 1);
    ASSERT_NE(nullptr, peer);
    peer->read(6);
    ASSERT_EQ(sclRemoteCommands::started, answer.get());
    ASSERT_EQ(1u, listRemoteCommandConnections().size());
    auto screenHold = std::make_unique<gremoteStationRef>(listRemoteCommandConnections()[0]);
    peer->send(join({{31}, int32(0)}));
    // Ended is not enough: the count must fall to 1, the reference held here, so that this
    // reference alone explains why the deletion below finds nothing. It also lets the last
    // deletion be checked at once, without polling.
    ASSERT_TRUE(waitUntil([&] { return screenHold->station->hasEnded() && screenHold->station->useCount() == 1; }));
    EXPECT_EQ(0, deleteFinishedRemoteCommandConnections());
    EXPECT_EQ(1u, listRemoteCommandConnections().size());
    screenHold.reset();
    EXPECT_EQ(1, deleteFinishedRemoteCommandConnections());
}

// ---- the relay: the calling task runs for a third computer, here a recorded session ----

class relayedCommand : public remoteCommandClient {
protected:
    // The task keeps to the session given here and to call number 9, under which its questions go
    // to the third computer. The session and the program are declared before the task because they
    // are passed to its constructor.
    relayedCommand() : program("", "RELAIS"), task(program, nullptr, third, 9, gstr(), 1) {}

    // Opens the link and leaves the task waiting on another thread. An ASSERT in here only returns
    // from this helper, which is why the tests wrap the call in ASSERT_NO_FATAL_FAILURE.
    void startCommand(uint32_t address, const bytes& version = version601)
    {
        ASSERT_TRUE(server.emplace(address).bound);
        auto answer = start(address, "P", &task);
        peer = acceptCommand(*server, "P", 1, version);
        ASSERT_NE(nullptr, peer);
        // The caller is now "RELAIS", 4 + 6 bytes, between the end of the arguments and the flag.
        peer->read(1 + 10 + 1);
        ASSERT_EQ(sclRemoteCommands::started, answer.get());
        result = std::async(std::launch::async, [&] { return task.receiveRemoteEvents(); });
    }
    // What was written to the third computer without waiting for an answer, such as the errors
    // sent as 88. Questions are found in asked() instead.
    bytes toThird()
    {
        linkBytes b = third.writtenBytes();
        return bytes(b.begin(), b.end());
    }

    recordingLinkSession third;
    testProgram program;
    sclRemoteProgramTask task;
    std::optional<scriptedServer> server;
    std::unique_ptr<scriptedPeer> peer;
    std::future<int32_t> result;
};

TEST_F(relayedCommand, MessagesGoOnToTheThirdComputerAndAnswersComeBackUnderTheTokens)
{
    ASSERT_NO_FATAL_FAILURE(startCommand(testLinkAddress(118)));
    // Answers are queued before the messages are sent, in the same order, since the relay may ask
    // as soon as a message arrives. Three are given for four messages, and the last one has to go
    // unanswered.
    third.answer({});                         // the box was closed
    third.answer(linkBytes{0});               // Yes
    third.answer(join({{0}, text("saisi")})); // the input, confirmed
    peer->send(message(43, 7, "P", "Arrêt"));
    EXPECT_EQ(join({{43}, int32(7)}), peer->read(5));
    peer->send(message(15, 8, "P", "OK ?"));
    EXPECT_EQ(join({{15}, int32(8), {0}}), peer->read(6));
    peer->send(join({message(16, 9, "P", "Nom"), text("a")}));
    EXPECT_EQ(join({{16}, int32(9), {0}, text("saisi")}), peer->read(6 + 9));
    peer->send(message(14, 10, "P", "Encore ?")); // no answer from there: refused
    EXPECT_EQ(join({{14}, int32(10), {1}}), peer->read(6));

    const auto asked = third.asked();
    ASSERT_EQ(4u, asked.size());
    const int32_t codes[] = {43, 15, 16, 14};
    for (size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(codes[i], asked[i].code);
        EXPECT_EQ(9, asked[i].number) << "under the task's own call number";
    }
    // The payload passed on holds the texts only: the command's token 9 stays with the relay,
    // which puts it back in the answer.
    EXPECT_EQ(join({text("P"), text("Nom"), text("a")}), bytes(asked[2].payload.begin(), asked[2].payload.end()));
    peer->send(join({{31}, int32(0)}));
    EXPECT_EQ(1, result.get());
}

TEST_F(relayedCommand, ErrorsReachTheThirdComputerAs88AndA32EndsTheLinkAfterAPause)
{
    ASSERT_NO_FATAL_FAILURE(startCommand(testLinkAddress(119)));
    // An 88 already names the computer where the error happened, here address 61, and must go on
    // unchanged. A 32 does not, so the relay turns it into an 88 with the address of its own link,
    // 119, added after the program's name.
    const bytes relayed =
        join({{88}, int32(5), int32(2), text("Q"), wire([](gbyteStream& o) { o.writeUInt32(testLinkAddress(61)); }), {40}});
    peer->send(relayed);
    // Taken before the 32 leaves: the pause starts once it arrives, which may come before this
    // thread runs again.
    const auto sent = std::chrono::steady_clock::now();
    peer->send(join({{32}, int32(0), int32(4), text("P"), {29}}));
    EXPECT_EQ(0, result.get());
    // Measured from before the send, so the time can only come out longer than the pause itself,
    // and a slow test thread cannot make this fail.
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(450));
    const bytes own =
        join({{88}, int32(0), int32(4), text("P"), wire([](gbyteStream& o) { o.writeUInt32(testLinkAddress(119)); }), {29}});
    EXPECT_EQ(join({relayed, own}), toThird());
    EXPECT_TRUE(boxesPosted().empty()) << "the error is shown there, not here";
}

// With the third computer's link down there is nobody to tell: neither the 88 nor the one made
// from the 32 is written. The 88 does not end the wait, and the 32 still ends it with 0 after the
// same pause.
TEST_F(relayedCommand, AHandlerWhoseLinkIsDownDrops88AndStillEndsOn32)
{
    ASSERT_NO_FATAL_FAILURE(startCommand(testLinkAddress(120)));
    third.setConnected(false);
    peer->send(join({{88}, int32(5), int32(2), text("Q"), int32(1), {40}}));
    // Taken before the 32 leaves: the pause starts once it arrives, which may come before this
    // thread runs again.
    const auto sent = std::chrono::steady_clock::now();
    peer->send(join({{32}, int32(0), int32(4), text("P"), {29}}));
    EXPECT_EQ(0, result.get());
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(450));
    EXPECT_TRUE(toThird().empty());
}

// A dialog arrives as 50 and is answered as 51 under the same number, here 7. The first word of
// the answer, 0x1234, is what later updates use to name the dialog.
TEST_F(relayedCommand, ADialogOfTheCommandIsAnsweredThereAndTheAnswerComesBackUnderItsNumber)
{
    ASSERT_NO_FATAL_FAILURE(startCommand(testLinkAddress(128)));
    auto checked = [](int32_t b) {
        return wire([=](gbyteStream& o) {
            sclValue v;
            v.setBoolean(b);
            v.writeTo(o);
        });
    };
    const bytes description = join({text("Fiche"), {4}, text("Oui"), {0}, text("Un"), {0}, text(nullptr), checked(1), int32(0)});
    const bytes answered = join({int32(0x1234), int32(1), checked(0), int32(0)});
    third.answer(linkBytes(answered.begin(), answered.end()));
    peer->send(join({{50}, int32(7), description}));
    EXPECT_EQ(join({{51}, int32(7), answered}), peer->read(5 + answered.size()));
    // Nobody answers there: the command's dialog is cancelled.
    peer->send(join({{50}, int32(8), description}));
    // With no answer queued, the relay makes one itself: two zero words after the code and number,
    // 5 + 8 = 13 bytes.
    EXPECT_EQ(join({{51}, int32(8), int32(0), int32(0)}), peer->read(13));

    const auto asked = third.asked();
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ(50, asked[0].code);
    EXPECT_EQ(9, asked[0].number) << "under the task's own call number";
    EXPECT_EQ(description, bytes(asked[0].payload.begin(), asked[0].payload.end()));
    peer->send(join({{31}, int32(0)}));
    EXPECT_EQ(1, result.get());
}

namespace {

bytes checkedValue(int32_t b)
{
    return wire([=](gbyteStream& o) {
        sclValue v;
        v.setBoolean(b);
        v.writeTo(o);
    });
}

// One check box and one button; from 600 on the values end with a word 0.
bytes checkBoxDialog(bool endWord)
{
    return join(
        {text("Fiche"), {4}, text("Oui"), {0}, text("Un"), {0}, text(nullptr), checkedValue(1), endWord ? int32(0) : bytes{}});
}

}

// After its first answer a dialog stays open, and the command sends 51 with the dialog's word and
// a byte: 0 for an update, which is answered, or 1 for a close, which is not.
TEST_F(relayedCommand, TheCommandsUpdatesOfADialogGoThereAndAClosePassesOnWithoutAnAnswer)
{
    ASSERT_NO_FATAL_FAILURE(startCommand(testLinkAddress(136)));
    const bytes shown = join({int32(0x1234), int32(1), checkedValue(0), int32(0)});
    const bytes pressedAgain = join({int32(0x1234), int32(1), checkedValue(1), int32(0)});
    third.answer(linkBytes(shown.begin(), shown.end()));
    third.answer(linkBytes(pressedAgain.begin(), pressedAgain.end()));
    peer->send(join({{50}, int32(7), checkBoxDialog(true)}));
    EXPECT_EQ(join({{51}, int32(7), shown}), peer->read(5 + shown.size()));

    const bytes update = join({int32(0x1234), {0}, checkedValue(1), int32(0), int32(0), {0}});
    peer->send(join({{51}, int32(8), update}));
    EXPECT_EQ(join({{51}, int32(8), pressedAgain}), peer->read(5 + pressedAgain.size()));
    // The 31 follows directly, with no read in between. The close must still reach the third
    // computer, where it is the last of three requests.
    peer->send(join({{51}, int32(9), int32(0x1234), {1}}));
    peer->send(join({{31}, int32(0)}));
    EXPECT_EQ(1, result.get());
    EXPECT_TRUE(peer->closedByClient()) << "the close has no answer";

    const auto asked = third.asked();
    ASSERT_EQ(3u, asked.size());
    EXPECT_EQ(51, asked[1].code);
    EXPECT_EQ(9, asked[1].number) << "under the task's own call number";
    EXPECT_EQ(update, bytes(asked[1].payload.begin(), asked[1].payload.end()));
    EXPECT_EQ(51, asked[2].code);
    EXPECT_EQ(join({int32(0x1234), {1}}), bytes(asked[2].payload.begin(), asked[2].payload.end()));
}

// A 599 computer ends neither its values nor its updates: the relay counts an update's values
// by the description it passed on, and knows no dialog that was cancelled there.
TEST_F(relayedCommand, AnOlderCommandsUpdateIsReadByItsDialogsValueCount)
{
    // The version given in the opening sets the form used on this link alone; the third computer
    // goes on getting the 601 form.
    ASSERT_NO_FATAL_FAILURE(startCommand(testLinkAddress(137), version599));
    third.answer(linkBytes(join({int32(0x55), int32(1), checkedValue(0), int32(0)})));
    third.answer(linkBytes(join({int32(0x55), int32(0)})));
    peer->send(join({{50}, int32(7), checkBoxDialog(false)}));
    // The third computer's answer ended with a zero word, which is taken off for the 599 computer.
    const bytes shown = join({{51}, int32(7), int32(0x55), int32(1), checkedValue(0)});
    EXPECT_EQ(shown, peer->read(shown.size())) << "no end word for it";

    // The update has no mark after its values, so the count from the description, one check box,
    // tells where they stop and the word 2 begins. The relay then adds the zero word after the
    // values and the final byte 0.
    peer->send(join({{51}, int32(8), int32(0x55), {0}, checkedValue(1), int32(2)}));
    // The answer with a zero word after 0x55 means that the dialog was cancelled, and the relay
    // forgets its value count.
    EXPECT_EQ(join({{51}, int32(8), int32(0x55), int32(0)}), peer->read(13));
    const auto asked = third.asked();
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ(join({int32(0x55), {0}, checkedValue(1), int32(0), int32(2), {0}}),
              bytes(asked[1].payload.begin(), asked[1].payload.end()))
        << "passed on in the form of the next computer";

    // Cancelled there: an update of it is bad data, and the command fails.
    peer->send(join({{51}, int32(9), int32(0x55), {0}, checkedValue(1), int32(2)}));
    EXPECT_EQ(0, result.get());
}
