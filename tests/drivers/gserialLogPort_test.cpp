/*
 * Drives the journal printer from plog::write to the bytes that a simulated serial device
 * receives. The fixture installs a clock that moves only when a test advances it, so the expected
 * dates are exact text. Printing runs on a thread of its own, so the tests wait for bytes or for
 * journal lines before they compare. A failed opening, a lost device and a stopped line are
 * covered too: in each of them the journal file must keep its entries.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/gregistryKey.h"
#include "base/plog.h"
#include "base/plogPrinter.h"
#include "drivers/gserialLogPort.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "support/deviceSimulator.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {
// 2001-02-03 04:05:06.789 UTC
const gfileTime knownTime = fileTimeFromUnix(981173106, 789000000);
const std::string knownText = "2001/02/03 04:05:06.789";

class journalPrinter : public ::testing::Test {
protected:
    journalPrinter()
    {
        clock.wall = knownTime;
        gclock::install(&clock);
        plog::setLogPortDevice(std::make_unique<gserialLogPort>());
    }
    // The printer's thread dates its own lines by the clock: it ends before the clock goes.
    ~journalPrinter() override
    {
        closeLogPort();
        gclock::install(nullptr);
    }

    testJournal journal;
    gmanualClock clock;
};

class recordingPresenter : public messagePresenter {
public:
    messageAnswer show(const char* text, uint32_t) override
    {
        shown.emplace_back(text);
        return messageAnswer::ok;
    }
    std::vector<std::string> shown;
};
}

TEST_F(journalPrinter, PrintsTheAlarmKindsWithTheLineTerminator)
{
    deviceSimulator printer;
    // The seventh argument picks the line end: 1 gives \r here, 2 gives \n in the next test. The
    // last is the load delay in milliseconds, which holds nothing until armLogPortGate is called,
    // so these entries print at once.
    ASSERT_EQ(1, openLogPort(gstr(printer.devicePath().c_str()), 19200, 8, 0, 1, 0, 1, 60000));
    EXPECT_EQ(19200, printer.lineSettings().baudRate);

    // Fourteen kinds are written, yet only 1 to 4 may reach the printer. The whole received text
    // is compared, so a line from kind 0 or from 5 to 13 ahead of the last entry would fail the
    // test.
    for (int kind = 0; kind < 14; ++kind)
        plog::write(gstr(("alarm " + std::to_string(kind)).c_str()), static_cast<plogKind>(kind), plogWindow::shown,
                    plogReach::forwarded);
    plog::write(gstr("\xE9tat"), plogKind::alarmLeft, plogWindow::shown,
                plogReach::forwarded); // the printer gets the system's bytes
    const std::string p = knownText + " - ";
    const std::string expected = p + "alarm 1\r" + p + "alarm 2\r" + p + "alarm 3\r" + p + "alarm 4\r" + p + "\xE9tat\r";
    ASSERT_TRUE(printer.waitForReceived(expected.size(), 2000));
    EXPECT_EQ(expected, printer.received());
}

TEST_F(journalPrinter, HoldsEntriesDuringTheLoadDelayAndKeepsTheLineAlive)
{
    deviceSimulator printer;
    ASSERT_EQ(1, openLogPort(gstr(printer.devicePath().c_str()), 9600, 8, 0, 1, 0, 2, 5000));
    // The delay counts from here, at 04:05:06.789. An entry written now is left out of the print
    // for good, not printed later. After 5000 ms the clock reads 04:05:11.789, and an entry at
    // that very instant already passes.
    armLogPortGate();
    plog::write(gstr("during the load"), plogKind::alarmEntered, plogWindow::shown, plogReach::forwarded);
    clock.advance(5000);
    plog::write(gstr("after the load"), plogKind::alarmEntered, plogWindow::shown, plogReach::forwarded);
    ASSERT_TRUE(waitUntil([] { return plogPrinter::waiting() == 0; })); // a printer busy with a line gets no keep-alive
    // The keep-alive prints the date and the line end alone, without the " - " that precedes an
    // entry's text.
    writeLogPortKeepAlive();
    const std::string expected = "2001/02/03 04:05:11.789 - after the load\n2001/02/03 04:05:11.789\n";
    ASSERT_TRUE(printer.waitForReceived(expected.size(), 2000));
    EXPECT_EQ(expected, printer.received());
}

TEST_F(journalPrinter, AMissingPrinterShowsItsMessageAndTheJournalGoesOn)
{
    recordingPresenter presenter;
    messagePresenter* before = messagePresenter::install(&presenter);
    std::string missing = journal.folder().file("ttyMissing");
    EXPECT_EQ(0, openLogPort(gstr(missing.c_str()), 9600, 8, 0, 1, 0, 1, 60000));
    messagePresenter::install(before);
    ASSERT_EQ(1u, presenter.shown.size());
    EXPECT_EQ("Impossible d'ouvrir " + missing + " comme port s\xE9rie pour le journal.", presenter.shown[0]);

    plog::write(gstr("still written"), plogKind::alarmEntered, plogWindow::shown, plogReach::forwarded);
    // With no port open the keep-alive must do nothing: the journal still holds one line, the
    // entry, so neither the keep-alive nor the failed opening was journaled.
    writeLogPortKeepAlive();
    ASSERT_EQ(1u, journal.lines().size());
    EXPECT_EQ("R " + knownText + " - still written", journal.lines()[0]);
}

TEST_F(journalPrinter, APrinterThatVanishesDoesNotStopTheJournal)
{
    deviceSimulator printer;
    ASSERT_EQ(1, openLogPort(gstr(printer.devicePath().c_str()), 9600, 8, 0, 1, 0, 3, 0));
    printer.hangUp();
    plog::write(gstr("printer gone"), plogKind::acknowledged, plogWindow::shown, plogReach::forwarded);
    plog::write(gstr("next"), plogKind::acknowledged, plogWindow::shown, plogReach::forwarded);
    // The loss is journaled once, by the printer's thread.
    ASSERT_TRUE(journal.waitForLine("L'imprimante du journal ne prend plus les lignes"));
    std::vector<std::string> messages = journal.messages();
    // Two entries and one loss message make three. The printer's thread adds its message at a
    // moment the test does not control, so the entries are looked for by content and not by
    // position.
    EXPECT_EQ(3u, messages.size());
    EXPECT_NE(messages.end(), std::find(messages.begin(), messages.end(), "Y printer gone"));
    EXPECT_NE(messages.end(), std::find(messages.begin(), messages.end(), "Y next"));
}

// A printer out of paper sends XOFF: every entry returns while it holds the line, each in the
// file; the printer's lines wait for it, within their bound, and once it sends XON it prints
// them in order, then how many it did not print.
TEST_F(journalPrinter, APrinterThatSendsXoffHoldsNoWriter)
{
    deviceSimulator printer;
    // The sixth argument, 2, selects XON/XOFF, as the next check confirms. Without it the
    // printer's stop request would not hold the line.
    ASSERT_EQ(1, openLogPort(gstr(printer.devicePath().c_str()), 9600, 8, 0, 1, 2, 2, 0));
    ASSERT_TRUE(printer.lineSettings().xonXoff);
    ASSERT_TRUE(printer.stopOutput());
    const size_t notPrinted = 3;
    const size_t count = plogPrinter::lineBound + notPrinted;
    for (size_t i = 0; i < count; ++i)
        plog::write(gstr(("alarme " + std::to_string(i)).c_str()), plogKind::alarmEntered, plogWindow::shown,
                    plogReach::forwarded);
    EXPECT_EQ("", printer.received()) << "the entries returned while the printer held the line";
    std::vector<std::string> messages = journal.messages();
    ASSERT_GE(messages.size(), count);
    // next advances only on the entry it expects, so other journal lines may lie between, but a
    // missing or misplaced entry leaves it short of count.
    size_t next = 0;
    for (const std::string& m : messages)
        if (m == "R alarme " + std::to_string(next))
            ++next;
    EXPECT_EQ(count, next) << "every entry in the file, in order";

    printer.resumeOutput();
    // The bound keeps the oldest lines: with a bound of N, entries 0 to N-1 print and the last
    // three are only counted.
    std::string expected;
    for (size_t i = 0; i < plogPrinter::lineBound; ++i)
        expected += knownText + " - alarme " + std::to_string(i) + "\n";
    // The literal is split after \xE9 because a hex escape takes in every hex digit that follows,
    // and the e of "es" is one.
    expected += knownText + " - L'imprimante du journal reprend\xA0; 3 lignes n'ont pas \xE9t\xE9 imprim\xE9"
                            "es.\n";
    ASSERT_TRUE(printer.waitForReceived(expected.size(), 30000)) << printer.received().size();
    EXPECT_EQ(expected, printer.received());
    EXPECT_TRUE(journal.waitForLine("L'imprimante du journal reprend\u00a0; 3 lignes n'ont pas été imprimées."));
}

TEST_F(journalPrinter, OpensFromItsSettingsOnlyWhenEnabled)
{
    isolatedEnvironment env;
    registryClose();
    recordingPresenter presenter;
    messagePresenter* before = messagePresenter::install(&presenter);
    gregistryKey key(gstr("Settings\\LogPort"));
    key.writeString(gstr("DevicePath"), gstr(journal.folder().file("nothing-here").c_str()));
    key.writeInt(gstr("DummyInterval"), 60000);
    // The path names no device: had opening been tried without "Enable", the presenter would hold
    // a message.
    EXPECT_EQ(-1, openJournalPrinterPort()); // not enabled: nothing opened, nothing shown
    EXPECT_TRUE(presenter.shown.empty());

    deviceSimulator printer;
    key.writeInt(gstr("Enable"), 1);
    key.writeString(gstr("DevicePath"), gstr(printer.devicePath().c_str()));
    key.writeInt(gstr("BaudRate"), 2400);
    key.writeInt(gstr("StopBits"), 2);
    key.writeInt(gstr("LineTerm"), 0);
    // On success the call returns the "DummyInterval" set above, 60000, and not 1 as openLogPort
    // does.
    EXPECT_EQ(60000, openJournalPrinterPort());
    messagePresenter::install(before);
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(2400, printer.lineSettings().baudRate);
    EXPECT_EQ(2, printer.lineSettings().stopBits);

    armLogPortGate(); // "LoadDelay" 60000 by default
    plog::write(gstr("held"), plogKind::alarmEntered, plogWindow::shown, plogReach::forwarded);
    clock.advance(60000);
    plog::write(gstr("printed"), plogKind::alarmEntered, plogWindow::shown, plogReach::forwarded);
    const std::string expected = "2001/02/03 04:06:06.789 - printed"; // no line terminator
    ASSERT_TRUE(printer.waitForReceived(expected.size(), 2000));
    EXPECT_EQ(expected, printer.received());
    registryClose();
}
