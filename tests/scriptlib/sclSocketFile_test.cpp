/*
 * Runs programs that open a TCP connection to a peer inside the test process and checks the bytes
 * exchanged, the errors and the time-outs. A loopbackPeer listens on a free port and serves one
 * connection on its own thread. A connectRun puts that port into the program's text, runs it in
 * its constructor and keeps the outcome for the test to read. The peer has to exist before the
 * run. What it received is read through finish(), which waits for the thread and so for the
 * console's end to close.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "script/sclFile.h"
#include "script/testTask.h"
#include "support/testJournal.h"
#include "variableText.h"

namespace {

// One TCP peer on 127.0.0.1: accepts one connection, sends its bytes, then closes at once or
// stays silent and keeps what it receives until the console closes its end.
class loopbackPeer {
public:
    // The port is known when the constructor returns, and the listener already queues connections,
    // so a program may connect before the thread reaches accept.
    loopbackPeer(std::string toSend, bool closeAfterSending, int backlog = 1)
    {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a));
        EXPECT_EQ(0, ::listen(listener, backlog));
        // The address was bound with port 0, for which the system picks a free port; getsockname
        // reads back which one.
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        // A backlog of 0 asks for a peer that accepts nothing: no thread is started, and
        // connections stay in the queue.
        if (backlog < 1)
            return;
        // The text is captured by value because the thread goes on after the constructor's
        // parameters are gone.
        worker = std::thread([this, toSend, closeAfterSending] {
            int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0)
                return;
            ::send(fd, toSend.data(), toSend.size(), MSG_NOSIGNAL);
            // Reading ends when recv returns 0 at the console's close, or a negative value on
            // failure. Until then the open socket makes the peer look silent.
            if (!closeAfterSending) {
                char buffer[256];
                for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                    received.append(buffer, static_cast<size_t>(n));
            }
            ::close(fd);
        });
    }
    // Shutting the listener down wakes a thread still blocked in accept, as happens when a program
    // is refused before it connects. The descriptor is closed after the join, so the thread does
    // not use a closed one.
    ~loopbackPeer()
    {
        ::shutdown(listener, SHUT_RDWR);
        if (worker.joinable())
            worker.join();
        ::close(listener);
    }
    // What the console sent, once its end closed (the end of its run); only after a connection,
    // which may still wait in the listener's queue.
    std::string finish()
    {
        if (worker.joinable())
            worker.join();
        // The thread appends to this string without a lock; reading it after the join is what
        // keeps the two apart.
        return received;
    }

    uint16_t port = 0;
    int listener = -1;

private:
    std::thread worker;
    std::string received;
};

// Runs the program with "$P" replaced by the peer's port.
struct connectRun {
    // The task is built on a still empty source, and the text is filled in before the run. Members
    // are initialised in the order of their declaration, so source has to stay before task.
    connectRun(uint16_t port, std::string text, int waitAnswer = 1) : source(""), task(source)
    {
        // The loop ends because a port is written in digits and cannot bring in another "$P".
        for (size_t p; (p = text.find("$P")) != std::string::npos;)
            text.replace(p, 2, std::to_string(port));
        code = text;
        source.code.assign(code.data(), static_cast<int32_t>(code.size()));
        // What the task answers when INPUT# asks whether to go on: 1 lets it continue, 0 tells it
        // to end.
        task.waitAnswer = waitAnswer;
        auto start = std::chrono::steady_clock::now();
        ended = task.run();
        elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }
    std::string text(const char* name) { return variableText(task, name); }
    // The text with the port filled in. Error offsets refer to this text, not to the row's, since
    // the port's length varies.
    std::string code;
    testProgram source;
    testTask task;
    int ended;
    long long elapsedMs = 0;
};

TEST(CONNECT, PrintSendsTheBytesAsTheyAre)
{
    loopbackPeer peer("", false);
    // Items parted by semicolons are sent with nothing between them, and a semicolon at the end
    // holds back the line feed. The first PRINT# sends "abc", a carriage return, "d" and "7"; the
    // second sends "z" and a line feed.
    connectRun r(peer.port, "CONNECT 4, \"127.0.0.1\", $P, OK%\nPRINT# 4, \"abc\" + CHR$(13) + \"d\"; 7;\nPRINT# 4, \"z\"");
    ASSERT_EQ(-1, r.task.error());
    EXPECT_EQ("TRUE", r.text("OK%"));
    EXPECT_TRUE(r.task.openFiles().empty()) << "the run's end closes the connection";
    EXPECT_EQ("abc\rd7z\n", peer.finish());
}

TEST(CONNECT, InputEndsAtTheCountThePeersCloseOrTheTasksEnd)
{
    // In INPUT# 1, A$, 10, 3 the 10 is the most bytes to take and the 3 is the number of attempts.
    // With "abcd" sent, the first attempt gets four bytes and the other two time out, so the task
    // is asked three times.
    const struct {
        const char* name;
        const char* sent;
        bool peerCloses;
        const char* input;
        int waitAnswer;
        const char* expected;
        size_t attempts; // the task is asked after each one
    } rows[] = {
        {"count 1: the first piece", "abcd", false, "INPUT# 1, A$, 10, 1", 1, "abcd", 1},
        {"count 3: one piece and two receive time-outs", "abcd", false, "INPUT# 1, A$, 10, 3", 1, "abcd", 3},
        {"count 3 on a silent peer: three time-outs", "", false, "INPUT# 1, A$, 10, 3", 1, "", 3},
        {"no count: the tasks told to end", "abcd", false, "INPUT# 1, A$, 10", 0, "abcd", 1},
        {"the whole length at once", "0123456789xyz", false, "INPUT# 1, A$, 10", 1, "0123456789", 1},
        {"the peer closes: the bytes so far", "abcd", true, "INPUT# 1, A$, 10", 1, "abcd", 0},
    };
    for (const auto& row : rows) {
        loopbackPeer peer(row.sent, row.peerCloses);
        // The closing 100 is the connection's time-out in milliseconds, which keeps the rows with
        // a silent peer short.
        connectRun r(peer.port, std::string("CONNECT 1, \"127.0.0.1\", $P, OK%, 100\n") + row.input, row.waitAnswer);
        ASSERT_EQ(-1, r.task.error()) << row.name;
        ASSERT_EQ("TRUE", r.text("OK%")) << row.name;
        EXPECT_EQ(row.expected, r.text("A$")) << row.name;
        // A row with 0 attempts leaves the number of questions unchecked.
        if (row.attempts > 0) {
            EXPECT_EQ(row.attempts, r.task.waits.size()) << row.name;
        }
        for (uint32_t w : r.task.waits)
            EXPECT_EQ(0u, w) << row.name << ": the task is asked without waiting";
    }
}

TEST(CONNECT, ArgumentsAndOperationsAConnectionRefuses)
{
    const struct {
        const char* name;
        const char* program;
        int32_t error;
        const char* at; // where the error points
    } rows[] = {
        {"address 0.x", "CONNECT 1, \"0.1.2.3\", $P", sclError::illegalValue, "\"0.1.2.3\""},
        {"address 127.0.0.2", "CONNECT 1, \"127.0.0.2\", $P", sclError::illegalValue, "\"127.0.0.2\""},
        {"address from 224", "CONNECT 1, \"224.0.0.1\", $P", sclError::illegalValue, "\"224.0.0.1\""},
        {"a host name", "CONNECT 1, \"console\", $P", sclError::illegalValue, "\"console\""},
        {"port 0", "CONNECT 1, \"127.0.0.1\", 0", sclError::illegalValue, "0"},
        {"port 65536", "CONNECT 1, \"127.0.0.1\", 65536", sclError::illegalValue, "65536"},
        {"time-out 0", "CONNECT 1, \"127.0.0.1\", $P, OK%, 0", sclError::illegalValue, "0"},
        {"a number in use", "OPEN 1, \"/dev/null\", 1, 1\nCONNECT 1, \"127.0.0.1\", $P", sclError::duplicateFileNumber,
         "1, \"127"},
        {"INPUT# without a length", "CONNECT 1, \"127.0.0.1\", $P\nINPUT# 1, A$", sclError::inputNeedsLengthForNetworkConnection,
         "1, A$"},
        {"an input above 1 MiB", "CONNECT 1, \"127.0.0.1\", $P\nINPUT# 1, A$, 1048577", sclError::illegalValue, "1, A$"},
        {"FLEN", "CONNECT 1, \"127.0.0.1\", $P\nN = FLEN(1)", sclError::illegalCommandForNetworkConnection, "1)"},
        {"FPOS", "CONNECT 1, \"127.0.0.1\", $P\nN = FPOS(1)", sclError::illegalCommandForNetworkConnection, "1)"},
        {"SETFPOS", "CONNECT 1, \"127.0.0.1\", $P\nSETFPOS 1, 0", sclError::illegalCommandForNetworkConnection, "1, 0"},
        {"LIMITFLEN", "CONNECT 1, \"127.0.0.1\", $P\nLIMITFLEN 1, 10", sclError::illegalCommandForNetworkConnection, "1, 10"},
    };
    for (const auto& row : rows) {
        // Several rows are refused before they connect; the peer's thread is then still in accept
        // until the destructor wakes it.
        loopbackPeer peer("", false);
        connectRun r(peer.port, row.program);
        ASSERT_EQ(row.error, r.task.error()) << row.name;
        std::string at = row.at;
        // The search goes from the end because the short texts also occur earlier: for port 0 the
        // first "0" lies inside the address, the last one is the argument.
        size_t expected = r.code.rfind(at);
        EXPECT_EQ(static_cast<long>(expected), r.task.errorOffset()) << row.name;
    }
}

TEST(CONNECT, AnUnreachablePeerIsReportedThroughTheStatusOrEndsTheProgramWithAJournalLine)
{
    uint16_t port = 0;
    {
        // The peer lives for this block alone. Once it is destroyed nothing listens on its port,
        // so a connection there is refused.
        loopbackPeer gone("", false);
        port = gone.port;
    }
    testJournal journal;
    {
        // Both calls use number 2. Had the first one kept it, the second would raise
        // duplicateFileNumber instead of setting AGAIN% to FALSE.
        connectRun r(port, "CONNECT 2, \"127.0.0.1\", $P, OK%\nN = 1\nCONNECT 2, \"127.0.0.1\", $P, AGAIN%");
        EXPECT_EQ(-1, r.task.error());
        EXPECT_EQ("FALSE", r.text("OK%"));
        EXPECT_EQ("1", r.text("N").substr(0, 1));
        EXPECT_EQ("FALSE", r.text("AGAIN%")) << "the failed CONNECT left its number free";
        EXPECT_TRUE(r.task.openFiles().empty());
    }
    // With no status variable, the same failure ends the program without an error number, and the
    // reason goes to the journal.
    connectRun quiet(port, "CONNECT 2, \"127.0.0.1\", $P\nN = 1");
    EXPECT_EQ(-1, quiet.task.error());
    EXPECT_EQ("(none)", quiet.text("N")) << "the program ended at the CONNECT";
    const std::string expected =
        "Le programme SCL «\u00a0TEST\u00a0» s'arrête\u00a0: la connexion à «\u00a0127.0.0.1:" + std::to_string(port) +
        "\u00a0» ne s'établit pas.";
    ASSERT_FALSE(journal.lines().empty());
    EXPECT_NE(std::string::npos, journal.lines().back().find(expected)) << journal.lines().back();
}

TEST(CONNECT, APeerThatNeverAcceptsIsGivenUpAtTheTimeOut)
{
    // A listener whose queue is full drops further connection requests: the connect would
    // wait for the system's own retries, minutes long.
    loopbackPeer full("", false, 0);
    int fillers[4];
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(full.port);
    // These sockets are non-blocking, so the test's own connects return at once even when the
    // queue has no place left. They stay open during the run to keep it full.
    for (int& fd : fillers) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    connectRun r(full.port, "CONNECT 3, \"127.0.0.1\", $P, OK%, 300");
    for (int fd : fillers)
        ::close(fd);
    EXPECT_EQ(-1, r.task.error());
    EXPECT_EQ("FALSE", r.text("OK%"));
    // The bound lies a little under the 300 ms asked for. It shows that the run waited instead of
    // being refused at once; no upper bound is checked.
    EXPECT_GE(r.elapsedMs, 250) << "given up at its own time-out";
}

}
