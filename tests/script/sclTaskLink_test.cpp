/*
 * Plays the far end of a link: it hands a task requests for its variables as raw bytes, and
 * delivers remote events to its mailbox from another thread. A variable request is read from a
 * memory stream and the answer is appended to the same stream. The mailbox has one slot, so a
 * second delivery waits until the task has taken the first. The task goes on receiving until a
 * result is posted or its force event is set.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/fsocketError.h"
#include "script/sclLinkSession.h"
#include "support/recordingLinkSession.h"
#include "support/waitUntil.h"
#include "testTask.h"

namespace {

// Serves one request given as bytes (the code byte already read) and answers what the task
// wrote back.
linkBytes serve(sclTask& task, int32_t code, const linkBytes& request)
{
    gmemoryStream stream;
    stream.setBytes(request.data(), request.size());
    task.serveRemoteVariable(stream, code);
    // Answers are appended after the request's bytes.
    return linkBytes(stream.bytes() + request.size(), stream.bytes() + stream.size());
}

linkBytes readRequest(const char* name)
{
    return bytesOf([&](gbyteStream& s) {
        // This number comes back unchanged in the answer, between the code byte and the status.
        s.writeInt32(5);
        gstr(name).writeTo(s);
    });
}

TEST(serveRemoteVariable, ReadsAndWritesTheTasksVariables)
{
    testProgram p("N = 2.5\nT[1] = 4", "P");
    testTask task(p);
    ASSERT_EQ(1, task.run());
    task.setNumericalVariable(gstr("K$"), 1); // a variable of another kind than its name says

    auto answer = [](int32_t code, int status, const std::function<void(gbyteStream&)>& value) {
        return bytesOf([&](gbyteStream& s) {
            s.writeByte(static_cast<uint8_t>(code));
            s.writeInt32(5);
            s.writeByte(static_cast<uint8_t>(status));
            if (value)
                value(s);
        });
    };
    // Code 83 reads and 84 writes; status 0 refuses and carries no value. The rows share one task,
    // so variables made by one row remain for the checks below. The variable N is also found under
    // the name n.
    struct row {
        const char* what;
        int32_t code;
        linkBytes request;
        linkBytes expected;
    } rows[] = {
        {"a keyword", 83, readRequest("PRINT"), answer(83, 0, nullptr)},
        {"an array", 83, readRequest("T"), answer(83, 0, nullptr)},
        {"a number", 83, readRequest("n"), answer(83, 1, [](gbyteStream& s) { s.writeDouble(2.5); })},
        {"a text the task lacks", 83, readRequest("X$"), answer(83, 1, [](gbyteStream& s) { gstr().writeTo(s); })},
        {"a text held as a number", 83, readRequest("K$"), answer(83, 0, nullptr)},
        {"a truth value from any non-zero byte", 84, bytesOf([](gbyteStream& s) {
             s.writeInt32(5);
             gstr("F%").writeTo(s);
             s.writeByte(2);
         }),
         answer(84, 1, nullptr)},
        {"a text into a number", 84, bytesOf([](gbyteStream& s) {
             s.writeInt32(5);
             gstr("K$").writeTo(s);
             gstr("x").writeTo(s);
         }),
         answer(84, 0, nullptr)},
        {"another code", 12, readRequest("N"), {}},
    };
    for (const row& r : rows)
        EXPECT_EQ(r.expected, serve(task, r.code, r.request)) << r.what;

    EXPECT_NE(nullptr, task.findVariable("X$", 2)) << "a read makes the variable";
    int32_t flag = 0;
    ASSERT_EQ(1, task.findVariable("F%", 2)->getBoolean(flag));
    EXPECT_EQ(1, flag);
    // Still 1, because the refused text left the old number in place.
    double k = 0;
    task.findVariable("K$", 2)->getNumber(k);
    EXPECT_EQ(1, k);
}

TEST(serveRemoteVariable, MalformedRequestsThrowBeforeAnyAnswer)
{
    testProgram p("", "P");
    testTask task(p);
    // The name is judged before the value is read: the first three rows carry no value at all, yet
    // give badData and not endOfFile.
    struct row {
        const char* what;
        linkBytes request;
        fsocketError error;
    } rows[] = {
        {"a name that is no script name", readRequest("1A"), fsocketError::badData},
        {"an empty name", readRequest(""), fsocketError::badData},
        {"a null name", bytesOf([](gbyteStream& s) {
             s.writeInt32(5);
             gstr().writeTo(s);
         }),
         fsocketError::badData},
        {"a cut name", {0, 0, 0, 5, 4, 0, 0x51, 0x55, 'A'}, fsocketError::endOfFile},
        {"a cut value", bytesOf([](gbyteStream& s) {
             s.writeInt32(5);
             gstr("V$").writeTo(s);
             s.writeByte(9);
         }),
         fsocketError::endOfFile},
    };
    for (const row& r : rows) {
        gmemoryStream stream;
        stream.setBytes(r.request.data(), r.request.size());
        try {
            task.serveRemoteVariable(stream, 84);
            ADD_FAILURE() << r.what;
        } catch (fsocketError e) {
            EXPECT_EQ(r.error, e) << r.what;
        }
        // Flushed first, so that bytes still held in a buffer would show in the size.
        stream.flush();
        EXPECT_EQ(r.request.size(), stream.size()) << r.what << ": nothing was written";
    }
}

// The seen list holds the events handled and gone counts those destroyed, which tells a handled
// event from one thrown away. The tests never delete a delivered event; the receiving side does.
struct noteEvent : sclRemoteEvent {
    noteEvent(std::vector<int>& seen, std::atomic<int>& gone, int n) : seen(seen), gone(gone), n(n) {}
    ~noteEvent() override { ++gone; }
    void process(sclTask&) override { seen.push_back(n); }
    std::vector<int>& seen;
    std::atomic<int>& gone;
    int n;
};

// A task whose force event the test holds.
struct forcedTask : testTask {
    using testTask::testTask;
    gevent* getForceEvent() override { return &force; }
    // Starts unset and, once set, is reset by the test itself before the next wait.
    gevent force{true, false};
};

TEST(remoteMailbox, OneAtATimeUntilTheLinkEndsTheCall)
{
    testProgram p("", "P");
    testTask task(p);
    sclRemoteMailbox& mailbox = task.remoteMailbox();
    std::vector<int> seen;
    std::atomic<int> gone{0};
    std::atomic<bool> first{false}, second{false};
    mailbox.open();
    // The first delivery fills the empty slot and returns. The second blocks until
    // receiveRemoteEvents, on the test's own thread, takes the first.
    std::thread link([&] {
        mailbox.deliver(new noteEvent(seen, gone, 1));
        first = true;
        mailbox.deliver(new noteEvent(seen, gone, 2));
        second = true;
        // Left unset, so the wait ends by the slot coming free. Posting the result only then keeps
        // it behind event 2, so both events are handled before receiveRemoteEvents returns 1.
        gevent callerStays(true, false);
        if (mailbox.waitForSlot(callerStays))
            mailbox.postResult(1);
    });
    ASSERT_TRUE(waitUntil([&] { return first.load(); }));
    EXPECT_FALSE(second) << "the slot still holds the first";
    EXPECT_EQ(1, task.receiveRemoteEvents());
    link.join();
    EXPECT_EQ((std::vector<int>{1, 2}), seen);
    EXPECT_EQ(2, gone);
    EXPECT_TRUE(mailbox.takeWake()) << "set again for the next call";
}

TEST(remoteMailbox, AStopEndsTheWaitAndFreesTheSlot)
{
    testProgram p("", "P");
    forcedTask task(p);
    std::vector<int> seen;
    std::atomic<int> gone{0};
    task.remoteMailbox().open();
    task.remoteMailbox().deliver(new noteEvent(seen, gone, 1));
    // Set while event 1 is still in the slot: the stop goes before the waiting event, which is
    // destroyed unhandled.
    task.force.set();
    EXPECT_EQ(-1, task.receiveRemoteEvents());
    EXPECT_TRUE(seen.empty()) << "a stopped task handles nothing more";
    EXPECT_EQ(1, gone);
    EXPECT_TRUE(task.remoteMailbox().slotFree());

    // A statement's wait that nothing else ends, ends with the stop.
    task.force.reset();
    gevent never(true, false);
    // The stop may be set before or during the wait below; either way it ends the wait with false.
    std::thread stopper([&] { task.force.set(); });
    EXPECT_FALSE(task.waitForStatementEvent(never));
    stopper.join();
    task.force.reset();
    // Signalled from the start, unlike the events made with false as their second value, so the
    // wait succeeds now that the stop is reset.
    gevent ready;
    EXPECT_TRUE(task.waitForStatementEvent(ready));
}

}
