#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/gexception.h"
#include "base/gfileName.h"
#include "base/gjournalSink.h"
#include "base/gregistryKey.h"
#include "base/plog.h"
#include "base/plogPrinter.h"
#include "base/gbyteStream.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/textcodec.h"
#include "platform/thread.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {
// 2001-02-03 04:05:06.789 UTC
const gfileTime knownTime = fileTimeFromUnix(981173106, 789000000);
const std::string knownText = "2001/02/03 04:05:06.789";
// The same time in the regional form of the conventions the tests choose.
const std::string regionalText = "03.02.2001 04:05:06.789";

class plogTest : public ::testing::Test {
protected:
    plogTest()
    {
        clock.wall = knownTime;
        gclock::install(&clock);
        localeConventions regional;
        regional.dateOrder = 1;
        regional.dateSeparator = ".";
        setUserLocale(&regional);
        initDateTimeFormats();
    }
    ~plogTest() override
    {
        gclock::install(nullptr);
        setUserLocale(nullptr);
        initDateTimeFormats();
    }

    gmanualClock clock;
};

// A peer's entry as the link carries it, after its message code.
void peerEntry(gmemoryStream& stream, int kindByte, int logOnly, const gdateTime& t, const gstr& message)
{
    stream.writeByte(uint8_t(kindByte));
    stream.writeByte(uint8_t(logOnly));
    t.writeTo(stream);
    message.writeTo(stream);
    stream.flush();
}

class recordingPresenter : public messagePresenter {
public:
    messageAnswer show(const char* text, uint32_t style) override
    {
        shown.emplace_back(text);
        styles.push_back(style);
        return messageAnswer::ok;
    }
    std::vector<std::string> shown;
    std::vector<uint32_t> styles;
};

// The names in a folder, sorted.
std::vector<std::string> folderNames(const tempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// While it lives the process can open no file: every descriptor it may have is taken.
class descriptorsExhausted {
public:
    descriptorsExhausted()
    {
        getrlimit(RLIMIT_NOFILE, &saved);
        int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(lowest);
        rlimit none = saved;
        none.rlim_cur = static_cast<rlim_t>(lowest);
        setrlimit(RLIMIT_NOFILE, &none);
    }
    ~descriptorsExhausted() { setrlimit(RLIMIT_NOFILE, &saved); }

private:
    rlimit saved{};
};

// Sets the process's umask for its lifetime.
class scopedUmask {
public:
    explicit scopedUmask(mode_t mask) : saved(umask(mask)) {}
    ~scopedUmask() { umask(saved); }

private:
    mode_t saved;
};

// Runs f on another thread and reports whether it finished in time: a journal that kept its
// lock while forwarding would make it hang.
template <class F>
bool finishesOnAnotherThread(F f)
{
    auto done = std::async(std::launch::async, f);
    return done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}
}

TEST_F(plogTest, LineLayoutLetterDateTextAndLineFeed)
{
    testJournal journal;
    plog::write(gstr("abc"), plogKind::maskChanged, plogWindow::shown, plogReach::forwarded);
    EXPECT_EQ("N " + knownText + " - abc\n", journal.text());

    const char letters[] = "NRGYNRGBRGBCMY";
    for (int kind = 0; kind < 14; ++kind)
        EXPECT_EQ(letters[kind], plog::kindLetter(static_cast<plogKind>(kind)));
    for (int kind : {-1, 14, 200})
        EXPECT_EQ('N', plog::kindLetter(static_cast<plogKind>(kind)));
}

TEST_F(plogTest, LinesShowLocalTimeUnlessUseGMT)
{
    const char* oldZone = std::getenv("TZ");
    std::string saved = oldZone ? oldZone : "";
    setenv("TZ", "XYZ-2", 1); // two hours east of Greenwich, no summer time
    tzset();
    {
        testJournal journal;
        useGMT = false;
        plog::write(gstr("local"), plogKind::ordinary, plogWindow::shown, plogReach::forwarded);
        gmemoryStream peer;
        peerEntry(peer, 0, 0, gdateTime(2, 3, 2001, 4, 5, 6, 789), gstr("peer"));
        plog::receiveEntry(peer, gstr("EST"));
        useGMT = true;
        plog::write(gstr("universal"), plogKind::ordinary, plogWindow::shown, plogReach::local);
        auto lines = journal.lines();
        ASSERT_EQ(3u, lines.size());
        EXPECT_EQ("N 2001/02/03 06:05:06.789 - local", lines[0]);
        EXPECT_EQ("N 2001/02/03 06:05:06.789 - EST : peer", lines[1]);
        EXPECT_EQ("N " + knownText + " - universal", lines[2]);
        gstr sent;
        journal.links.entries().at(0).time.format(sent, 1);
        EXPECT_STREQ(knownText.c_str(), sent.c_str()); // the link carries universal time
    }
    if (oldZone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(plogTest, FileIsUtf8AndTheWindowGetsTheSystemsBytes)
{
    testJournal journal;
    plog::write(gstr("\xC9t\xE9 \x80"), plogKind::alarmEntered, plogWindow::shown, plogReach::local); // "Été €" in Windows-1252
    EXPECT_EQ("R " + knownText + " - \xC3\x89t\xC3\xA9 \xE2\x82\xAC", journal.lines().at(0));
    auto shown = journal.display.entries();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(regionalText + " - \xC9t\xE9 \x80", shown[0].text);
    EXPECT_EQ(plogKind::alarmEntered, shown[0].kind);
}

TEST_F(plogTest, LogOnlyAndForwardChooseWhereTheEntryGoes)
{
    testJournal journal;
    plog::write(gstr("one"), plogKind::alarmLeft, plogWindow::hidden, plogReach::local);
    plog::write(gstr("two"), plogKind::station, plogWindow::shown, plogReach::forwarded);
    plog::write(gstr("three"), static_cast<plogKind>(99), plogWindow::hidden, plogReach::forwarded);
    EXPECT_EQ(3u, journal.lines().size());
    EXPECT_EQ('N', journal.lines().at(2)[0]);

    auto shown = journal.display.entries();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(regionalText + " - two", shown[0].text);

    auto sent = journal.links.entries();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ("two", sent[0].message);
    EXPECT_EQ(plogKind::station, sent[0].kind);
    EXPECT_EQ(plogWindow::shown, sent[0].window);
    EXPECT_EQ("three", sent[1].message);
    EXPECT_EQ(plogKind::ordinary, sent[1].kind);
    EXPECT_EQ(plogWindow::hidden, sent[1].window);
    gstr when;
    sent[0].time.format(when, 1);
    EXPECT_STREQ(knownText.c_str(), when.c_str()); // forwarded in universal time
}

TEST_F(plogTest, WritingWithoutAJournalStillReachesTheWindowAndTheLinks)
{
    testJournal journal(false);
    plog::write(gstr("lost?"), plogKind::acknowledged, plogWindow::shown, plogReach::forwarded);
    EXPECT_EQ(1u, journal.display.entries().size());
    EXPECT_EQ(1u, journal.links.entries().size());
    EXPECT_FALSE(std::filesystem::exists(journal.path()));
    gstr name("x");
    plog::getFileName(name);
    EXPECT_STREQ("", name.c_str());
    EXPECT_FALSE(name.isNull());
}

TEST_F(plogTest, OpenChangeAndAdjustGuardTheirRules)
{
    testJournal journal(false);
    auto thrownText = [](auto f) -> std::string {
        try {
            f();
        } catch (const gtextException& e) {
            return e.what();
        }
        return "nothing thrown";
    };
    gfileName other(journal.folder().file("other.log").c_str());
    EXPECT_EQ("file NULL in plog::change()", thrownText([&] { plog::change(other); }));
    EXPECT_EQ("file NULL in plog::adjustSize()", thrownText([] { plog::adjustSize(); }));
    ASSERT_EQ(1, plog::open(gfileName(journal.path().c_str())));
    EXPECT_EQ("file not NULL in plog::open()", thrownText([&] { plog::open(other); }));
    gstr name;
    plog::getFileName(name);
    EXPECT_EQ(std::filesystem::path(journal.path()), std::filesystem::path(name.c_str()));
}

TEST_F(plogTest, ChangeToAFileThatCannotBeOpenedKeepsTheOldJournal)
{
    testJournal journal;
    plog::write(gstr("before"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    std::string bad = journal.folder().file("missing-folder/new.log");
    EXPECT_EQ(0, plog::change(gfileName(bad.c_str())));
    plog::write(gstr("after"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    ASSERT_EQ(2u, journal.lines().size());
    EXPECT_NE(std::string::npos, journal.lines()[1].find("after"));

    std::string other = journal.folder().file("new.log");
    EXPECT_EQ(1, plog::change(gfileName(other.c_str())));
    plog::write(gstr("moved"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    EXPECT_EQ(2u, journal.lines().size());
    EXPECT_EQ("N " + knownText + " - moved\n", tempDir::read(other));
    gstr name;
    plog::getFileName(name);
    EXPECT_EQ(std::filesystem::path(other), std::filesystem::path(name.c_str()));
}

TEST_F(plogTest, OpenAppendsToAnExistingJournal)
{
    testJournal journal(false);
    journal.folder().write("journal.log", "N old line\n");
    ASSERT_EQ(1, plog::open(gfileName(journal.path().c_str())));
    plog::write(gstr("new"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    ASSERT_EQ(2u, journal.lines().size());
    EXPECT_EQ("N old line", journal.lines()[0]);
}

TEST_F(plogTest, ATornLastLineIsEndedBeforeTheNextEntry)
{
    // What a writer killed in the middle of an entry leaves; the torn line is kept whole.
    struct {
        const char* before;
        const char* kept;
    } cases[] = {
        {"N old line\nN 2026/01/02 03:04:05.678 - torn li", "N old line\nN 2026/01/02 03:04:05.678 - torn li\n"},
        {"N torn", "N torn\n"},
        {"N whole\n", "N whole\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        for (bool byChange : {false, true}) {
            testJournal journal(false);
            journal.folder().write("other.log", "");
            journal.folder().write("journal.log", c.before);
            if (byChange) {
                ASSERT_EQ(1, plog::open(gfileName(journal.folder().file("other.log").c_str())));
                ASSERT_EQ(1, plog::change(gfileName(journal.path().c_str())));
            } else {
                ASSERT_EQ(1, plog::open(gfileName(journal.path().c_str())));
            }
            plog::write(gstr("new"), plogKind::ordinary, plogWindow::shown, plogReach::local);
            EXPECT_EQ(std::string(c.kept) + "N " + knownText + " - new\n", journal.text());
        }
    }
}

TEST_F(plogTest, StaleCutCopiesAreRemovedWhenTheJournalOpensAndNothingElse)
{
    testJournal journal(false);
    tempDir elsewhere;
    std::string precious = elsewhere.write("precious", "not the journal's\n");
    const tempDir& dir = journal.folder();
    dir.write("journal.log", "N kept\n");
    // What a killed console leaves: its copy under a fresh name, or under the older fixed one.
    dir.write("journal.log.cut.Ab12Cd", "N half of a cut");
    dir.write("journal.log.cut", "N half of an older cut");
    // Names that are no cut copy of this journal, and copies that this console did not make.
    for (const char* other : {"journal.log.cut.Ab12C", "journal.log.cut.Ab-2Cd", "journal.log.cut.Ab12Cd.bak",
                              "journal.log.cutAb12Cd", "other.log.cut.Ab12Cd"})
        dir.write(other, "kept");
    std::filesystem::create_symlink(precious, dir.file("journal.log.cut.Zz99Zz"));
    std::filesystem::create_hard_link(precious, dir.file("journal.log.cut.Hh77Hh"));

    ASSERT_EQ(1, plog::open(gfileName(journal.path().c_str())));
    EXPECT_EQ((std::vector<std::string>{"journal.log", "journal.log.cut.Ab-2Cd", "journal.log.cut.Ab12C",
                                        "journal.log.cut.Ab12Cd.bak", "journal.log.cut.Hh77Hh", "journal.log.cut.Zz99Zz",
                                        "journal.log.cutAb12Cd", "other.log.cut.Ab12Cd"}),
              folderNames(dir));
    EXPECT_EQ("not the journal's\n", tempDir::read(precious));
    EXPECT_EQ("N kept\n", journal.text());
}

TEST_F(plogTest, EntriesLostToAFullDiskAreCountedAndReported)
{
    // room: what the disk still takes of the first lost entry; the part written is taken off.
    for (size_t room : {0, 10}) {
        SCOPED_TRACE(room);
        testJournal journal;
        for (int i = 0; i < 20; ++i)
            plog::write(gstr("before the disk fills"), plogKind::ordinary, plogWindow::shown, plogReach::local);
        std::string before = journal.text();
        int errors[2];
        ASSERT_EQ(0, pipe(errors));
        // The file size limit stands in for a full disk, in a child, so that nothing else of the
        // test process is held by it.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(errors[1], 2);
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit full = {static_cast<rlim_t>(before.size() + room), RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &full);
            for (int i = 0; i < 3; ++i)
                plog::write(gstr("lost"), plogKind::ordinary, plogWindow::shown, plogReach::local);
            // What the windows show while it lasts, and no more once an entry is written.
            const bool noticeWhileFull =
                plog::lostEntries() == 3 &&
                cp1252ToUtf8(journalWriteNotice().c_str()) ==
                    "Le journal ne peut pas être écrit (le disque est plein)\u00a0; entrées perdues\u00a0: 3";
            full.rlim_cur = RLIM_INFINITY;
            setrlimit(RLIMIT_FSIZE, &full);
            plog::write(gstr("room again"), plogKind::ordinary, plogWindow::shown, plogReach::local);
            const bool noNoticeAfter = plog::lostEntries() == 0 && journalWriteNotice().length == 0;
            plog::write(gstr("and again"), plogKind::ordinary, plogWindow::shown, plogReach::local);
            // The known size stayed right: the journal is cut where its newest lines say.
            plog::setSizeLimit(static_cast<uint32_t>(before.size()));
            _exit(!noticeWhileFull ? 2 : !noNoticeAfter ? 3 : 0);
        }
        close(errors[1]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(2, WEXITSTATUS(status)) << "the notice while the disk is full";
        EXPECT_NE(3, WEXITSTATUS(status)) << "no notice once an entry is written";
        std::string printed;
        char buffer[512];
        for (ssize_t n; (n = read(errors[0], buffer, sizeof buffer)) > 0;)
            printed.append(buffer, static_cast<size_t>(n));
        close(errors[0]);

        std::string whole = before + "R " + knownText + " - 3 entrées du journal n'ont pas pu être écrites dans le fichier.\n" +
                            "N " + knownText + " - room again\nN " + knownText + " - and again\n";
        size_t lf = whole.find('\n', whole.size() - before.size() / 2);
        EXPECT_EQ(whole.substr(lf + 1), journal.text());
        EXPECT_EQ(1u, std::count(printed.begin(), printed.end(), '\n')) << "the first failure only: " << printed;
        EXPECT_NE(std::string::npos,
                  printed.find("le journal " + journal.path() + " ne peut pas être écrit (le disque est plein)"))
            << printed;
    }
}

// The journal's file written by its thread: an entry is in the file when its writer goes on,
// as long as the disk takes it (what a crash keeps). A writer's thread that stops inside the
// file's lock (its nearly-full box held: the stand-in for a disk that does not answer) holds a
// writer within writeWaitMs of the clock, and the writers after it not at all; past the queue's
// bound entries are counted. Once it goes on, every entry reaches the file in order, with the
// count of those lost.
TEST_F(plogTest, AWriterThatTheDiskHoldsHoldsOthersOnceWithinItsBound)
{
    // The nearly-full box, held while the gate is shut.
    class gatedDisplay : public plogDisplay {
    public:
        void postLogWindowText(const gstr&, plogKind) override {}
        void postInformationBox(const gstr&) override
        {
            std::unique_lock<std::mutex> l(lock);
            opened.wait(l, [&] { return open; });
        }
        void setOpen(bool on)
        {
            std::lock_guard<std::mutex> l(lock);
            open = on;
            opened.notify_all();
        }

    private:
        std::mutex lock;
        std::condition_variable opened;
        bool open = true;
    } display;
    testJournal journal(false);
    const uint32_t limit = 1024 * 1024;
    std::string filler;
    while (filler.size() < limit - 520)
        filler += "X filler\n";
    journal.folder().write("journal.log", filler);
    plog::setDisplay(&display);
    plog::setSizeLimit(limit);
    plog::setSizeWarning(true);
    ASSERT_EQ(1, plog::open(gfileName(journal.path().c_str())));
    ASSERT_TRUE(startJournalWriter());
    auto entryLine = [](const std::string& text) { return "N " + knownText + " - " + text + "\n"; };

    plog::write(gstr("answered"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    EXPECT_EQ(filler + entryLine("answered"), tempDir::read(journal.path())) << "in the file when the writer goes on";

    display.setOpen(false);
    plog::setSizeWarning(true); // the box comes again
    const size_t refused = 2;
    const size_t count = 1 + plog::writeQueueLines + refused;
    std::atomic<size_t> returned{0};
    struct writing {
        std::thread thread;
        gatedDisplay& display;
        ~writing()
        {
            // A writer still held gets its box answered.
            display.setOpen(true);
            if (thread.joinable())
                thread.join();
        }
    } model{std::thread([&] {
                for (size_t i = 0; i < count; ++i) {
                    plog::write(gstr(("held " + std::to_string(i)).c_str()), plogKind::ordinary, plogWindow::shown,
                                plogReach::local);
                    returned = i + 1;
                }
            }),
            display};
    // The first entry is in the writer's hands, which do not come back: its writer goes on once
    // writeWaitMs of the clock passed.
    ASSERT_TRUE(waitUntil([] { return plog::entriesBeingWritten() == 1; }));
    ASSERT_TRUE(waitUntil([&] {
        if (returned.load() == 0)
            clock.advance(plog::writeWaitMs);
        return returned.load() > 0;
    }));
    // The others do not wait: the clock stands still.
    ASSERT_TRUE(waitUntil([&] { return returned.load() == count; }));
    model.thread.join();
    EXPECT_EQ(refused, plog::lostEntries());
    EXPECT_EQ("Le journal ne peut pas être écrit (le disque ne répond pas)\u00a0; entrées perdues\u00a0: 2",
              cp1252ToUtf8(journalWriteNotice().c_str()));

    display.setOpen(true);
    ASSERT_TRUE(plog::flush(gtimeout::forever.milliseconds));
    plog::write(gstr("after"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    std::vector<std::string> expected = {"N answered"};
    for (size_t i = 0; i < count - refused; ++i)
        expected.push_back("N held " + std::to_string(i));
    expected.push_back("R 2 entrées du journal n'ont pas pu être écrites dans le fichier.");
    expected.push_back("N after");
    // Cut meanwhile to its newest half: the filler's end, then every entry.
    std::vector<std::string> messages = journal.messages();
    ASSERT_GE(messages.size(), expected.size());
    messages.erase(messages.begin(), messages.end() - static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_EQ(expected, messages);
    EXPECT_EQ(0u, plog::lostEntries());
    EXPECT_EQ(0, journalWriteNotice().length);
}

TEST_F(plogTest, WhatAnotherWriterDoesToTheFileIsFollowed)
{
    testJournal journal;
    plog::setSizeLimit(4096);
    plog::write(gstr("first"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    // Another program shortens the journal (a log rotation that copies and empties it): the next
    // entry starts the file, no gap of zeros before it.
    std::filesystem::resize_file(journal.path(), 0);
    plog::write(gstr("after the rotation"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    EXPECT_EQ("N " + knownText + " - after the rotation\n", journal.text());

    // Another program adds more than the limit: the journal is cut within a few entries, and
    // every line stays whole.
    {
        std::string added;
        while (added.size() < 5000)
            added += "X added by another program\n";
        int other = ::open(journal.path().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(static_cast<ssize_t>(added.size()), ::write(other, added.data(), added.size()));
        ::close(other);
    }
    for (int i = 0; i < 64; ++i)
        plog::write(gstr("ours"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    std::string text = journal.text();
    EXPECT_LE(text.size(), 4096u);
    for (const std::string& line : journal.lines())
        EXPECT_TRUE(line == "X added by another program" || line == "N " + knownText + " - ours") << line;
    EXPECT_EQ("N " + knownText + " - ours", journal.lines().back());
}

TEST_F(plogTest, SizeLimitKeepsTheNewestLinesWithinHalf)
{
    testJournal journal;
    plog::setSizeLimit(1024);
    std::string before;
    for (int i = 0; i < 200; ++i) {
        std::string message = "entry " + std::to_string(i) + std::string(size_t(i % 37), '.');
        plog::write(gstr(message.c_str()), plogKind::ordinary, plogWindow::shown, plogReach::local);
        std::string now = journal.text();
        std::string grown = before + "N " + knownText + " - " + message + "\n";
        if (grown.size() > 1024) {
            // What follows the first line feed at or after the middle of the newest half.
            size_t lf = grown.find('\n', grown.size() - 512);
            EXPECT_EQ(grown.substr(lf + 1), now) << "entry " << i;
            EXPECT_LE(now.size(), 512u);
        } else {
            EXPECT_EQ(grown, now) << "entry " << i;
        }
        before = now;
    }
}

TEST_F(plogTest, AnEntryBeyondAQuarterOfTheLimitIsShortenedWithItsMark)
{
    // A line holds at most a quarter of the limit, its letter and date (28 bytes) and the mark
    // that says how many bytes of the entry's UTF-8 form it left out included: the kept part
    // gives way to the mark at the end of a character. The lines around it stay whole.
    struct row {
        const char* name;
        uint32_t limit;
        std::string message;
        size_t kept;      // bytes of the message that the line keeps
        uint64_t leftOut; // 0: no mark
    };
    const std::string room(996, 'x'); // a message that fills a quarter of 4096
    const std::string megabytes(size_t(4) << 20, 'm');
    const row rows[] = {
        {"fills the room exactly", 4096, room, 996, 0},
        // The mark of a count of two digits takes 30 bytes.
        {"one byte beyond it", 4096, room + "y", 966, 31},
        {"an accent across the mark's edge is left out whole", 4096, std::string(965, 'x') + "\xE9" + std::string(40, 'y'), 965,
         42},
        {"an escape across the mark's edge is left out whole", 4096, std::string(964, 'x') + "\x1B" + std::string(40, 'y'), 964,
         44},
        {"nothing after the first byte left out goes in", 4096, room.substr(1) + "\xE9z", 966, 32},
        {"a count that gains a digit takes a byte more", 4096, std::string(1066, 'x'), 965, 101},
        {"four megabytes under the default limit", plog::defaultSizeLimit, megabytes, 524225, (4u << 20) - 524225},
        {"no limit keeps them whole", 0, megabytes, megabytes.size(), 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        testJournal journal;
        plog::setSizeLimit(r.limit);
        plog::write(gstr("avant"), plogKind::ordinary, plogWindow::shown, plogReach::local);
        plog::write(gstr(r.message.c_str()), plogKind::alarmEntered, plogWindow::shown, plogReach::local);
        plog::write(gstr("apres"), plogKind::ordinary, plogWindow::shown, plogReach::local);
        auto lines = journal.lines();
        ASSERT_EQ(3u, lines.size());
        EXPECT_EQ("N " + knownText + " - avant", lines[0]);
        std::string line = "R " + knownText + " - " + cp1252ToUtf8(r.message.substr(0, r.kept));
        if (r.leftOut > 0)
            line += " … [texte coupé, " + std::to_string(r.leftOut) + (r.leftOut > 1 ? " octets]" : " octet]");
        EXPECT_TRUE(line == lines[1]) << lines[1].size() << " bytes, ending " << lines[1].substr(lines[1].size() - 40);
        if (r.limit > 0) {
            EXPECT_LE(lines[1].size(), r.limit / 4);
        }
        EXPECT_EQ("N " + knownText + " - apres", lines[2]);
    }
}

TEST_F(plogTest, ACutStartsAtALineAndShortensALineLongerThanHalf)
{
    // Entries written without a limit, then a limit of 4096: the cut keeps at most 2048 bytes.
    struct row {
        const char* name;
        bool linesBefore;
        std::string last; // the last entry's message
        bool shortened;
    };
    std::string accents;
    for (int i = 0; i < 1500; ++i)
        accents += "\xE9";
    const row rows[] = {
        {"a last line within half, with the lines before it that fit", true, std::string(1500, 'a'), false},
        {"a last line of exactly half", true, std::string(2048 - 29, 'b'), false},
        {"a last line one byte longer than half", true, std::string(2048 - 28, 'c'), true},
        {"a last line far longer, cut among accents", true, accents + accents, true},
        {"a journal of one long line", false, std::string(100000, 'd'), true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        testJournal journal;
        plog::setSizeLimit(0);
        if (r.linesBefore)
            for (int i = 0; i < 100; ++i)
                plog::write(gstr("an entry before the last one"), plogKind::ordinary, plogWindow::shown, plogReach::local);
        plog::write(gstr(r.last.c_str()), plogKind::ordinary, plogWindow::shown, plogReach::local);
        const std::string whole = journal.text();
        const std::string lastLine = "N " + knownText + " - " + cp1252ToUtf8(r.last) + "\n";
        plog::setSizeLimit(4096);
        const std::string kept = journal.text();
        EXPECT_LE(kept.size(), 2048u);
        if (!r.shortened) {
            // From the first line feed at or after the newest half; the last line alone when
            // it fills that half.
            size_t lf = whole.find('\n', whole.size() - 2048);
            size_t from = lf + 1 < whole.size() ? lf + 1 : whole.size() - lastLine.size();
            EXPECT_EQ(whole.substr(from), kept);
        } else {
            // The line's beginning with its letter and date, then the count of the bytes left out.
            const std::string before = " … [texte coupé, ";
            size_t mark = kept.rfind(before);
            ASSERT_NE(std::string::npos, mark);
            const std::string head = kept.substr(0, mark);
            EXPECT_EQ(0u, lastLine.find(head)) << "the kept part begins the line";
            EXPECT_EQ(0u, head.find("N " + knownText + " - "));
            EXPECT_NE(0x80, static_cast<unsigned char>(lastLine[head.size()]) & 0xC0) << "no character is split";
            const uint64_t leftOut = std::stoull(kept.substr(mark + before.size()));
            EXPECT_EQ(lastLine.size() - 1, head.size() + leftOut);
            EXPECT_EQ(before + std::to_string(leftOut) + " octets]\n", kept.substr(mark));
            EXPECT_GT(head.size(), 2048u - 64) << "the line keeps what half the limit holds";
        }
        plog::write(gstr("next"), plogKind::ordinary, plogWindow::shown, plogReach::local);
        EXPECT_EQ("N " + knownText + " - next", journal.lines().back());
    }
}

// A journal that grew past 4 GB while it had no limit (or through another writer) is still
// cut to its limit when it opens, and its torn last line ended: the file is sparse, so the
// test writes almost nothing.
TEST_F(plogTest, AJournalPastFourGigabytesIsCutAndItsTornLineEnded)
{
    testJournal journal(false);
    const std::string path = journal.folder().write("journal.log", "");
    std::filesystem::resize_file(path, (uint64_t{1} << 32) + 1000);
    {
        std::ofstream tail(path, std::ios::binary | std::ios::app);
        tail << "\nN old line\nN torn";
    }
    plog::setSizeLimit(4096);
    ASSERT_EQ(1, plog::open(gfileName(path.c_str())));
    plog::write(gstr("new"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    ASSERT_LE(std::filesystem::file_size(path), 4096u);
    EXPECT_EQ("N old line\nN torn\nN " + knownText + " - new\n", journal.text());
}

TEST_F(plogTest, AFailedCutLeavesTheOldContent)
{
    testJournal journal;
    for (int i = 0; i < 40; ++i)
        plog::write(gstr("a line of the journal"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    std::string whole = journal.text();
    {
        // No file can be opened, the cut copy included (nothing may read the journal meanwhile).
        descriptorsExhausted full;
        plog::setSizeLimit(512);
        plog::write(gstr("one more"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    }
    EXPECT_EQ(whole + "N " + knownText + " - one more\n", journal.text());

    plog::write(gstr("cut now"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    EXPECT_LE(journal.text().size(), 256u);
    EXPECT_EQ("N " + knownText + " - cut now", journal.lines().back());
    EXPECT_EQ(std::vector<std::string>{"journal.log"}, folderNames(journal.folder()));
}

TEST_F(plogTest, ACutJournalKeepsItsPermissions)
{
    testJournal journal;
    namespace fs = std::filesystem;
    const fs::perms shared =
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write | fs::perms::others_read;
    fs::permissions(journal.path(), shared);
    plog::setSizeLimit(1024);
    for (int i = 0; i < 60; ++i)
        plog::write(gstr("until it is cut"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    ASSERT_LE(journal.text().size(), 1024u);
    EXPECT_EQ(shared, fs::status(journal.path()).permissions());
}

TEST_F(plogTest, TheJournalAndItsCutsAreNeverReadableByAll)
{
    namespace fs = std::filesystem;
    for (mode_t mask : {022, 0}) {
        SCOPED_TRACE(mask);
        scopedUmask chosen(mask);
        testJournal journal;
        const fs::perms own = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
        EXPECT_EQ(own, fs::status(journal.path()).permissions());
        plog::setSizeLimit(1024);
        for (int i = 0; i < 60; ++i)
            plog::write(gstr("until it is cut"), plogKind::ordinary, plogWindow::shown, plogReach::local);
        ASSERT_LE(journal.text().size(), 1024u);
        EXPECT_EQ(own, fs::status(journal.path()).permissions());
    }
}

TEST_F(plogTest, ALinkPlantedInTheCutsWayIsNeverFollowed)
{
    testJournal journal;
    tempDir elsewhere;
    std::string precious = elsewhere.write("precious", "not the journal's\n");
    // Planted once the journal is open, under the name a cut copy had.
    std::filesystem::create_symlink(precious, journal.path() + ".cut");
    plog::setSizeLimit(1024);
    for (int i = 0; i < 60; ++i)
        plog::write(gstr("until it is cut"), plogKind::ordinary, plogWindow::shown, plogReach::local);

    EXPECT_EQ("not the journal's\n", tempDir::read(precious));
    EXPECT_FALSE(std::filesystem::is_symlink(journal.path()));
    EXPECT_LE(journal.text().size(), 1024u);
    EXPECT_EQ("N " + knownText + " - until it is cut", journal.lines().back());
    EXPECT_TRUE(std::filesystem::is_symlink(journal.path() + ".cut")) << "not this console's to remove";
}

TEST_F(plogTest, AJournalReplacedByALinkIsNotCutThroughIt)
{
    testJournal journal;
    tempDir elsewhere;
    std::string precious = elsewhere.write("precious", "not the journal's\n");
    plog::write(gstr("before"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    // The journal's name now leads elsewhere: the open journal keeps its entries, and no cut
    // writes where the link points or replaces the link.
    std::filesystem::remove(journal.path());
    std::filesystem::create_symlink(precious, journal.path());
    plog::setSizeLimit(1024);
    for (int i = 0; i < 60; ++i)
        plog::write(gstr("until it would be cut"), plogKind::ordinary, plogWindow::shown, plogReach::local);

    EXPECT_EQ("not the journal's\n", tempDir::read(precious));
    EXPECT_EQ(std::vector<std::string>{"precious"}, folderNames(elsewhere));
    EXPECT_TRUE(std::filesystem::is_symlink(journal.path()));
    EXPECT_EQ(std::vector<std::string>{"journal.log"}, folderNames(journal.folder()));
}

TEST_F(plogTest, AJournalBehindALinkIsCutWhereTheLinkPoints)
{
    testJournal journal(false);
    std::string real = journal.folder().file("real.log");
    std::filesystem::create_symlink(real, journal.path());
    ASSERT_EQ(1, plog::open(gfileName(journal.path().c_str())));
    plog::setSizeLimit(1024);
    for (int i = 0; i < 60; ++i)
        plog::write(gstr("through the link"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    EXPECT_TRUE(std::filesystem::is_symlink(journal.path()));
    EXPECT_LE(tempDir::read(real).size(), 1024u); // cut at least once, never past the limit
    plog::write(gstr("still linked"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    EXPECT_EQ("N " + knownText + " - still linked", journal.lines().back());
}

TEST_F(plogTest, NearlyFullWarningComesOnceUntilCutOrChanged)
{
    testJournal journal;
    plog::setSizeLimit(2048);
    plog::setSizeWarning(true);
    const size_t line = ("N " + knownText + " - " + std::string(20, 'w') + "\n").size();
    size_t written = 0;
    while (written + line <= 1536) {
        plog::write(gstr(std::string(20, 'w').c_str()), plogKind::ordinary, plogWindow::shown, plogReach::local);
        written += line;
    }
    EXPECT_TRUE(journal.display.boxes().empty());
    plog::write(gstr(std::string(20, 'w').c_str()), plogKind::ordinary, plogWindow::shown, plogReach::local); // now above 1536
    ASSERT_EQ(1u, journal.display.boxes().size());
    EXPECT_EQ("Le fichier de journal est presque plein.", journal.display.boxes()[0]);
    plog::write(gstr("again"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    EXPECT_EQ(1u, journal.display.boxes().size());

    plog::setSizeWarning(true); // a setting change warns again
    plog::write(gstr("again"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    EXPECT_EQ(2u, journal.display.boxes().size());
}

TEST_F(plogTest, SmallAndZeroLimits)
{
    {
        // Below the 512-byte margin the journal is nearly full as soon as it holds anything.
        testJournal journal;
        plog::setSizeWarning(true);
        plog::setSizeLimit(300);
        EXPECT_TRUE(journal.display.boxes().empty()); // still empty
        plog::write(gstr("x"), plogKind::ordinary, plogWindow::shown, plogReach::local);
        EXPECT_EQ(1u, journal.display.boxes().size());
    }
    {
        testJournal journal;
        plog::setSizeWarning(true);
        plog::setSizeLimit(0);
        for (int i = 0; i < 100; ++i)
            plog::write(gstr("no limit at all"), plogKind::ordinary, plogWindow::shown, plogReach::local);
        EXPECT_EQ(100u, journal.lines().size());
        EXPECT_TRUE(journal.display.boxes().empty());
    }
}

TEST_F(plogTest, EveryEntryIsOneLineWithItsControlBytesEscaped)
{
    testJournal journal;
    // A linked computer's message that would forge a line of its own.
    gmemoryStream stream;
    peerEntry(stream, 0, 0, gdateTime(2, 3, 2001, 4, 5, 6, 789), gstr("ok\nR 2001/02/03 04:05:06.789 - forged\r"));
    plog::receiveEntry(stream, gstr("NO\nRD"));
    plog::write(gstr("C:\\station\\a\tb\x1B[2J\x7F \xC9t\xE9"), plogKind::alarmEntered, plogWindow::shown, plogReach::local);
    plog::write(gstr("end\n"), plogKind::ordinary, plogWindow::shown, plogReach::local);

    auto lines = journal.lines();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("N " + knownText + " - NO\\nRD : ok\\nR 2001/02/03 04:05:06.789 - forged\\r", lines[0]);
    EXPECT_EQ("R " + knownText + " - C:\\station\\a\\tb\\x1B[2J\\x7F \xC3\x89t\xC3\xA9", lines[1]);
    EXPECT_EQ("N " + knownText + " - end\\n", lines[2]);
    auto shown = journal.display.entries();
    ASSERT_EQ(3u, shown.size());
    EXPECT_EQ(regionalText + " - end\\n", shown[2].text);
}

TEST_F(plogTest, EveryByteReachesTheFileAsTheWindowShowsItInUtf8)
{
    // Each byte of Windows-1252 but NUL, carets that look like the entry pattern's own, and an
    // entry far longer than any other: the line after it keeps nothing of it, and the window
    // shows its beginning.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    std::string longText(100000, 'x');
    longText += "\xE9";
    testJournal journal;
    plog::write(gstr(all.c_str()), plogKind::ordinary, plogWindow::shown, plogReach::local);
    plog::write(gstr("^1 ^2 ^ ^"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    gmemoryStream stream;
    peerEntry(stream, 0, 0, gdateTime(2, 3, 2001, 4, 5, 6, 789), gstr("^0\x80"));
    plog::receiveEntry(stream, gstr("S^1\t\xC9"));
    plog::write(gstr(longText.c_str()), plogKind::ordinary, plogWindow::shown, plogReach::local);
    plog::write(gstr("court"), plogKind::ordinary, plogWindow::shown, plogReach::local);

    auto lines = journal.lines();
    auto shown = journal.display.entries();
    ASSERT_EQ(5u, lines.size());
    ASSERT_EQ(5u, shown.size());
    // The window has the system's bytes with the regional date; the file the same in UTF-8.
    for (size_t i : {0, 1, 2, 4}) {
        std::string text = shown[i].text.substr(regionalText.size());
        EXPECT_EQ("N " + knownText + cp1252ToUtf8(text), lines[i]) << "entry " << i;
    }
    EXPECT_EQ(" - ^1 ^2 ^ ^", shown[1].text.substr(regionalText.size()));
    EXPECT_EQ(" - S^1\\t\xC9 : ^0\x80", shown[2].text.substr(regionalText.size()));
    EXPECT_EQ("N " + knownText + " - court", lines[4]);
    // The long entry: whole in the file, and as much as a person reads in the window.
    EXPECT_TRUE("N " + knownText + " - " + cp1252ToUtf8(longText) == lines[3]);
    EXPECT_EQ(regionalText + " - " + std::string(4096, 'x') + " \x85 [texte coup\xE9, 95905 octets]", shown[3].text);
}

TEST_F(plogTest, PeerEntriesAreWrittenWithTheirStationAndNotSentOn)
{
    testJournal journal;
    gmemoryStream stream;
    gdateTime t(2, 3, 2001, 4, 5, 6, 789);
    peerEntry(stream, 5, 0, t, gstr("pump stopped"));
    peerEntry(stream, 1, 1, t, gstr("quiet"));
    peerEntry(stream, 200, 0, t, gstr("strange kind")); // -56 as a signed byte
    peerEntry(stream, 14, 0, t, gstr("past the table"));
    for (int i = 0; i < 4; ++i)
        plog::receiveEntry(stream, gstr("NORD"));

    auto lines = journal.lines();
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("R " + knownText + " - NORD : pump stopped", lines[0]);
    EXPECT_EQ("R " + knownText + " - NORD : quiet", lines[1]);
    EXPECT_EQ('N', lines[2][0]);
    EXPECT_EQ('N', lines[3][0]);

    auto shown = journal.display.entries();
    ASSERT_EQ(3u, shown.size()); // the log-only one is not shown
    EXPECT_EQ(regionalText + " - NORD : pump stopped", shown[0].text);
    EXPECT_EQ(plogKind::fault, shown[0].kind);
    EXPECT_EQ(plogKind::ordinary, shown[1].kind);
    EXPECT_TRUE(journal.links.entries().empty());
}

TEST_F(plogTest, AStreamFaultInAPeerEntryIsJournalledAndEndsTheReading)
{
    testJournal journal;
    gmemoryStream full;
    peerEntry(full, 2, 0, gdateTime(2, 3, 2001, 4, 5, 6, 789), gstr("cut short"));
    gmemoryStream cut;
    cut.setBytes(full.bytes(), full.size() - 3);
    EXPECT_THROW(plog::receiveEntry(cut, gstr("SUD")), fsocketError);
    auto lines = journal.lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("R " + knownText +
                  " - La connexion \xC3\xA0 la station SUD est en d\xC3\xA9"
                  "faut.",
              lines[0]);
    EXPECT_TRUE(journal.links.entries().empty());
}

TEST_F(plogTest, SentEntriesHaveTheLinkFormAndOldPeersGetOldKinds)
{
    gdateTime t(2, 3, 2001, 4, 5, 6, 789);
    struct versionCase {
        int32_t version;
        int kind, sentKind;
    };
    const versionCase cases[] = {
        {150, 8, 1}, {150, 5, 1}, {150, 6, 2}, {150, 9, 2},   {150, 13, 3}, {150, 4, 0},
        {150, 1, 0}, {151, 8, 8}, {151, 4, 4}, {601, 13, 13}, {601, 77, 0},
    };
    for (const versionCase& c : cases) {
        gmemoryStream stream;
        stream.version = c.version;
        plog::sendEntry(stream, t, gstr("msg"), static_cast<plogKind>(c.kind), plogWindow::hidden);
        stream.flush();
        ASSERT_GE(stream.size(), 3u);
        EXPECT_EQ(12, stream.bytes()[0]);
        EXPECT_EQ(c.sentKind, stream.bytes()[1]) << c.version << " " << c.kind;
        EXPECT_EQ(1, stream.bytes()[2]);
        // Date fields: six integers, the milliseconds only for peers above 600.
        size_t dateBytes = c.version > 600 ? 28 : 24;
        EXPECT_EQ(3 + dateBytes + 4 + 3, stream.size());
    }
}

TEST_F(plogTest, ForwardingHoldsNoJournalLock)
{
    struct reentrantLinks : plogLinks {
        void forwardEntry(const gdateTime&, const gstr&, plogKind, plogWindow) override
        {
            // A link that writes to the journal from another thread while it forwards.
            ok = finishesOnAnotherThread(
                [] { plog::write(gstr("from the link"), plogKind::station, plogWindow::shown, plogReach::local); });
        }
        bool ok = false;
    } links;
    struct reentrantDisplay : plogDisplay {
        void postLogWindowText(const gstr&, plogKind kind) override
        {
            if (kind == plogKind::acknowledged)
                ok = finishesOnAnotherThread(
                    [] { plog::write(gstr("from the window"), plogKind::ordinary, plogWindow::hidden, plogReach::local); });
        }
        void postInformationBox(const gstr&) override {}
        bool ok = false;
    } display;
    testJournal journal;
    plog::setLinks(&links);
    plog::setDisplay(&display);
    plog::write(gstr("forwarded"), plogKind::acknowledged, plogWindow::shown, plogReach::forwarded);
    EXPECT_TRUE(links.ok);
    EXPECT_TRUE(display.ok);
    EXPECT_EQ(3u, journal.lines().size());
}

namespace {
// The printer's device as the printer's thread writes it; what it printed, under a lock of its
// own. held: takes nothing (a printer out of paper); failing: fails every write (gone).
class recordingPort : public plogPortDevice {
public:
    bool open(const gstr& path, int32_t baud, int32_t bits, int32_t parity, int32_t stop, int32_t flow) override
    {
        opened = std::string(path.c_str()) + " " + std::to_string(baud) + " " + std::to_string(bits) + " " +
                 std::to_string(parity) + " " + std::to_string(stop) + " " + std::to_string(flow);
        return accept;
    }
    int32_t write(const char* bytes, int32_t count, int32_t) override
    {
        std::unique_lock<std::mutex> l(lock);
        if (failing)
            return -1;
        if (held) {
            // A slice that passes with nothing taken, woken early by a change.
            changed.wait_for(l, std::chrono::milliseconds(plogPrinter::sliceMs));
            return 0;
        }
        printedBytes.append(bytes, size_t(count));
        changed.notify_all();
        return count;
    }
    void close() override { closed = true; }

    void hold(bool on)
    {
        std::lock_guard<std::mutex> l(lock);
        held = on;
        changed.notify_all();
    }
    void fail()
    {
        std::lock_guard<std::mutex> l(lock);
        failing = true;
    }
    std::string printed()
    {
        std::lock_guard<std::mutex> l(lock);
        return printedBytes;
    }
    void clear()
    {
        std::lock_guard<std::mutex> l(lock);
        printedBytes.clear();
    }
    // True once the printed bytes end with text (within a bound that only a hang reaches).
    bool waitForEnd(const std::string& text)
    {
        std::unique_lock<std::mutex> l(lock);
        return changed.wait_for(l, std::chrono::seconds(30), [&] {
            return printedBytes.size() >= text.size() &&
                   printedBytes.compare(printedBytes.size() - text.size(), text.size(), text) == 0;
        });
    }

    bool accept = true;
    bool closed = false;
    std::string opened;

private:
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    bool failing = false;
    std::string printedBytes;
};

// A recording port as the journal's printer device, which the journal owns; accept is what its
// open answers.
recordingPort& installRecordingPort(bool accept = true)
{
    auto owned = std::make_unique<recordingPort>();
    owned->accept = accept;
    recordingPort& port = *owned;
    plog::setLogPortDevice(std::move(owned));
    return port;
}
}

TEST_F(plogTest, LogPortPrintsAlarmKindsAfterItsGate)
{
    testJournal journal;
    recordingPort& port = installRecordingPort();
    ASSERT_EQ(1, openLogPort(gstr("/dev/ttyS1"), 4800, 7, 1, 2, 1, 3, 60000));
    EXPECT_EQ("/dev/ttyS1 4800 7 1 2 1", port.opened);

    for (int kind = 0; kind < 14; ++kind)
        plog::write(gstr(("k" + std::to_string(kind)).c_str()), static_cast<plogKind>(kind), plogWindow::shown,
                    plogReach::forwarded);
    plog::write(gstr("not forwarded"), plogKind::alarmEntered, plogWindow::shown, plogReach::local);
    plog::write(gstr("last"), plogKind::acknowledged, plogWindow::shown, plogReach::forwarded);
    const std::string p = knownText + " - ";
    ASSERT_TRUE(port.waitForEnd("last\r\n"));
    EXPECT_EQ(p + "k1\r\n" + p + "k2\r\n" + p + "k3\r\n" + p + "k4\r\n" + p + "last\r\n", port.printed());

    port.clear();
    armLogPortGate(); // the gate is whole seconds: 04:06:06.000
    plog::write(gstr("held"), plogKind::alarmEntered, plogWindow::shown, plogReach::forwarded);
    clock.advance(59000);
    plog::write(gstr("held"), plogKind::alarmEntered, plogWindow::shown, plogReach::forwarded);
    clock.advance(1000);
    plog::write(gstr("printed"), plogKind::alarmEntered, plogWindow::shown, plogReach::forwarded);
    ASSERT_TRUE(port.waitForEnd(" - printed\r\n"));
    EXPECT_EQ(std::string::npos, port.printed().find("held"));

    port.clear();
    ASSERT_TRUE(waitUntil([] { return plogPrinter::waiting() == 0; })); // a printer busy with a line gets no keep-alive
    writeLogPortKeepAlive();
    ASSERT_TRUE(port.waitForEnd("\r\n"));
    EXPECT_EQ("2001/02/03 04:06:06.789\r\n", port.printed());
}

// The printer's lines wait in a queue of their own: a printer that takes nothing holds no
// writer. Past the bound they are counted, and once the printer takes lines again it prints
// what waited, in order, then how many it did not print; the journal says when it stopped
// taking them and when it came back. A printer that fails loses its lines the same way.
TEST_F(plogTest, APrinterThatTakesNothingHoldsNoWriterAndCountsWhatItMissed)
{
    testJournal journal;
    recordingPort& port = installRecordingPort();
    ASSERT_EQ(1, openLogPort(gstr("/dev/ttyS1"), 9600, 8, 0, 1, 2, 2, 0));
    port.hold(true);
    const size_t count = plogPrinter::lineBound + 2;
    for (size_t i = 0; i < count; ++i)
        plog::write(gstr(("alarme " + std::to_string(i)).c_str()), plogKind::alarmEntered, plogWindow::shown,
                    plogReach::forwarded);
    writeLogPortKeepAlive(); // the printer is busy: no keep-alive
    EXPECT_EQ(plogPrinter::lineBound, plogPrinter::waiting());
    ASSERT_TRUE(journal.waitForLine("L'imprimante du journal ne prend plus les lignes"));
    EXPECT_EQ("", port.printed());

    port.hold(false);
    const std::string p = knownText + " - ";
    std::string expected;
    for (size_t i = 0; i < plogPrinter::lineBound; ++i)
        expected += p + "alarme " + std::to_string(i) + "\n";
    expected += p + "L'imprimante du journal reprend\xA0; 2 lignes n'ont pas \xE9t\xE9 imprim\xE9"
                    "es.\n";
    ASSERT_TRUE(port.waitForEnd("es.\n"));
    EXPECT_EQ(expected, port.printed());
    ASSERT_TRUE(journal.waitForLine("L'imprimante du journal reprend\u00a0; 2 lignes n'ont pas été imprimées."));
    // Every entry is in the file, in order, with the printer's two lines.
    std::vector<std::string> messages = journal.messages();
    size_t next = 0;
    for (const std::string& m : messages)
        if (m == "R alarme " + std::to_string(next))
            ++next;
    EXPECT_EQ(count, next);
    EXPECT_EQ(count + 2, messages.size());

    // A printer that fails: its lines are lost, the journal says so once more, and the close
    // counts them, printed or still waiting.
    port.fail();
    plog::write(gstr("perdue 1"), plogKind::alarmLeft, plogWindow::shown, plogReach::forwarded);
    plog::write(gstr("perdue 2"), plogKind::alarmLeft, plogWindow::shown, plogReach::forwarded);
    closeLogPort();
    EXPECT_TRUE(port.closed);
    EXPECT_TRUE(journal.waitForLine("L'imprimante du journal est fermée\u00a0; 2 lignes n'ont pas été imprimées."))
        << journal.text().substr(journal.text().size() - 600);
    messages = journal.messages();
    EXPECT_EQ(2, std::count(messages.begin(), messages.end(),
                            cp1252ToUtf8("R L'imprimante du journal ne prend plus les lignes\xA0; celles qui suivent ne "
                                         "sont pas imprim\xE9"
                                         "es jusqu'\xE0 ce qu'elle les reprenne.")));
}

// Without the system's threads the journal goes on: each writer writes the file itself, and
// the printer prints nothing; both are journaled.
TEST_F(plogTest, ARefusedWriterOrPrinterThreadIsJournaledAndTheJournalGoesOn)
{
    testJournal journal;
    failNextThreadStarts(1);
    EXPECT_FALSE(startJournalWriter());
    plog::write(gstr("written all the same"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    EXPECT_EQ("N written all the same", journal.messages().back()) << "in the file when write returns";

    recordingPort& port = installRecordingPort();
    failNextThreadStarts(1);
    EXPECT_EQ(0, openLogPort(gstr("/dev/ttyS1"), 9600, 8, 0, 1, 0, 1, 0));
    EXPECT_TRUE(port.closed);
    plog::write(gstr("not printed"), plogKind::alarmEntered, plogWindow::shown, plogReach::forwarded);
    EXPECT_EQ(0u, plogPrinter::waiting());
    EXPECT_EQ((std::vector<std::string>{
                  "R Le syst\u00e8me refuse un nouveau fil d'ex\u00e9cution\u00a0: chaque entr\u00e9e du journal est "
                  "\u00e9crite par le fil qui la donne\u00a0: un disque qui ne r\u00e9pond plus arr\u00eate ce fil.",
                  "N written all the same",
                  "R Le syst\u00e8me refuse un nouveau fil d'ex\u00e9cution\u00a0: l'imprimante du journal n'imprime rien.",
                  "R not printed",
              }),
              journal.messages());
}

TEST_F(plogTest, LogPortThatCannotOpenShowsItsMessage)
{
    testJournal journal;
    recordingPresenter presenter;
    messagePresenter* before = messagePresenter::install(&presenter);
    recordingPort& port = installRecordingPort(false);
    EXPECT_EQ(0, openLogPort(gstr("COM9"), 9600, 8, 0, 1, 0, 1, 60000));
    messagePresenter::install(before);
    ASSERT_EQ(1u, presenter.shown.size());
    EXPECT_EQ("Impossible d'ouvrir COM9 comme port s\xE9rie pour le journal.", presenter.shown[0]);
    EXPECT_EQ(messageStyle::iconStop, presenter.styles[0] & messageStyle::iconMask);

    plog::write(gstr("goes on"), plogKind::alarmEntered, plogWindow::shown, plogReach::forwarded);
    writeLogPortKeepAlive();
    EXPECT_EQ(0u, plogPrinter::waiting());
    EXPECT_EQ("", port.printed());
    EXPECT_EQ(1u, journal.lines().size());
}

TEST_F(plogTest, FaultsCaughtElsewhereReachTheOpenJournal)
{
    testJournal journal;
    writeJournalEntry(gstr("caught and gone on"), journalFaultKind);
    ASSERT_EQ(1u, journal.lines().size());
    EXPECT_EQ("R " + knownText + " - caught and gone on", journal.lines()[0]);
    plog::close();
    writeJournalEntry(gstr("after the journal closed"), journalFaultKind); // to standard error
    EXPECT_EQ(1u, journal.lines().size());
}

TEST_F(plogTest, SettingsGiveTheFileAndTheSizeLimit)
{
    isolatedEnvironment env;
    // The sizes refused are journaled here, not held for a later test's journal.
    testJournal journal;
    registryClose();
    gregistryKey settings(gstr("Settings"));
    EXPECT_TRUE(journalFileSetting().isNull());
    applyJournalSizeSettings();
    EXPECT_EQ(2048u * 1024u, plog::getSizeLimit());
    EXPECT_FALSE(plog::getSizeWarning());

    settings.writeString(gstr("LogFile"), gstr("/var/log/morvik/journal.log"));
    EXPECT_STREQ("/var/log/morvik/journal.log", journalFileSetting().c_str());
    struct sizeCase {
        int32_t kilobytes;
        uint32_t bytes;
    };
    // 0: no limit; outside 0 to 4194303 (what 32 bits of bytes hold), the default holds.
    const sizeCase cases[] = {{1, 1024}, {0, 0}, {-5, 2048u * 1024u}, {4194303, 4294966272u}, {4194304, 2048u * 1024u}};
    for (const sizeCase& c : cases) {
        settings.writeInt(gstr("LogFileSize"), c.kilobytes);
        settings.writeInt(gstr("LogSizeWarning"), 1);
        applyJournalSizeSettings();
        EXPECT_EQ(c.bytes, plog::getSizeLimit()) << c.kilobytes;
        EXPECT_TRUE(plog::getSizeWarning());
    }
    plog::reset();
    registryClose();
}
