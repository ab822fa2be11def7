/*
 * Drives the serial terminal against a simulated device: keys, pasted text and the line edit go
 * one way, received text, history, selection and drawing are checked the other way. The tests of
 * the window open the dialog directly, without its thread. Those of the port's sharing start
 * CTerminalThread beside a portWorker, which stands for the port's own thread; its count of passes
 * and the port's held status tell who has the port. They close the terminal and wait until no
 * terminal thread is running, because those threads use the fixture's port.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/gsync.h"
#include "drivers/jserialPort.h"
#include "definition/gsignOnState.h"
#include "network/gsignOn.h"
#include "network/guser.h"
#include "support/enteredUser.h"
#include "ui/qt/clipboard.h"
#include "ui/qt/painter.h"
#include "platform/textcodec.h"
#include "platform/uithread.h"
#include "registers/gregisterDialogs.h"
#include "support/deviceSimulator.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "ui/windows/terminalDialog.h"

namespace {
// Waits at most ten seconds and returns whether done() came true; a timeout fails nothing by
// itself, so a test has to check the result.
bool eventually(const std::function<bool()>& done) { return guiThread::current().waitUntil(done, 10000); }

std::vector<std::string> linesOf(const gtextRing& ring)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < ring.count(); ++i)
        out.emplace_back(ring.line(i).c_str(), ring.line(i).length);
    return out;
}

// A worker that stands for the port thread: it blocks in a read for unsolicited data, which a
// hold's abort ends, and passes its check point each turn.
class portWorker {
public:
    explicit portWorker(jserialPort& port) : port(port)
    {
        // Announced before the thread starts, so a hold asked for right after construction already
        // counts this worker.
        gportHold::workerStarted(port);
        thread = std::thread([this] {
            while (!stop) {
                // A held worker stays in this call, so passes stops growing. The port is named
                // through this, since the lambda captures only this and plain port would mean the
                // constructor's parameter.
                gportHold::checkPoint(this->port);
                ++passes;
                unsigned char byte;
                // Neither the result nor the byte is used; the call is there for its blocking.
                this->port.listenForByte(byte);
            }
            gportHold::workerEnded(this->port);
        });
    }
    // stop is set before the abort. The other way round the worker could see stop still false,
    // enter the next read and keep join() waiting.
    ~portWorker()
    {
        stop = true;
        port.abort(0);
        thread.join();
    }
    bool held() const { return port.snapshot().status == jserialPort::statusHeld; }

    std::atomic<int> passes{0};

private:
    jserialPort& port;
    std::atomic<bool> stop{false};
    std::thread thread;
};

class terminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        port.name = "P1";
        port.devicePath = gstr(device.devicePath().c_str());
        port.lineTerm = jserialPort::lineTermCRLF;
        ASSERT_EQ(1, port.device.open(port.devicePath, 9600, 8, 0, 1, 0));
    }
    void TearDown() override
    {
        // Terminal threads use port, a member of the fixture, so they have to end before it is
        // destroyed.
        eventually([] { return CTerminalThread::running() == 0; });
        QCoreApplication::processEvents();
        // Sign-on, level and users are shared by the process and would reach the next test.
        resetSignOn();
        localSecurityLevels().userLevel = userLevelNone;
        userTable().clearAll();
    }

    // A dialog shown without its thread, as the tests of its window use it.
    std::unique_ptr<CTerminalDialog> open()
    {
        auto d = std::make_unique<CTerminalDialog>(port);
        EXPECT_TRUE(d->createModeless());
        return d;
    }
    static QWidget* widgetOf(CTerminalDialog& d) { return d.window().qwidget(); }
    static void click(CTerminalDialog& d, uint32_t id) { qobject_cast<QAbstractButton*>(d.item(id))->click(); }
    // The range is half open, and each line ends with CR LF, so an empty line follows the last.
    void sendLines(int from, int to)
    {
        std::string text;
        for (int i = from; i < to; ++i)
            text += "ligne " + std::to_string(i) + "\r\n";
        device.send(text);
    }

    // The texts journaled, without their kind, date and time.
    std::vector<std::string> journaled() const
    {
        std::vector<std::string> texts;
        // The text starts three characters on, past the first " - "; a later one in the message
        // itself stays.
        for (const std::string& line : journal.lines())
            texts.push_back(line.substr(line.find(" - ") + 3));
        return texts;
    }

    isolatedEnvironment env;
    testJournal journal;
    deviceSimulator device;
    jserialPort port;
};
}

TEST_F(terminal, EnterWithCrLfAndEchoSendsTheLineEndAndShowsANewLine)
{
    auto d = open();
    QTest::keyClick(widgetOf(*d), Qt::Key_A);
    QTest::keyClick(widgetOf(*d), Qt::Key_Return);
    EXPECT_TRUE(device.waitForText("a\r\n", 5000));
    // With the echo on, both the letter and the line end are shown without waiting for the device;
    // the line end opens the empty second line.
    EXPECT_EQ((std::vector<std::string>{"a", ""}), linesOf(d->window().text()));
    EXPECT_FALSE(d->ended()) << "Enter in the terminal is the device's, not the dialog's";
    QTest::keyClick(widgetOf(*d), Qt::Key_Escape);
    EXPECT_TRUE(device.waitForText("a\r\n\x1b", 5000)) << "and so is Escape";
    EXPECT_FALSE(d->ended());
}

TEST_F(terminal, WithoutEchoNothingShowsUntilTheDeviceAnswers)
{
    auto d = open();
    click(*d, idTerminalEcho);
    QTest::keyClicks(widgetOf(*d), "b");
    EXPECT_TRUE(device.waitForText("b", 5000));
    processEventsFor(60);
    EXPECT_EQ(0, d->window().text().count());
    device.send("ok\r\n" + std::string(81, 'x'));
    EXPECT_TRUE(eventually([&] { return d->window().text().count() == 3; }));
    EXPECT_EQ((std::vector<std::string>{"ok", std::string(80, 'x'), "x"}), linesOf(d->window().text()))
        << "the 81st character starts a line";
}

TEST_F(terminal, AFullHistoryKeepsTheViewUnlessItFollowedTheEnd)
{
    auto d = open();
    CTerminalWindow& w = d->window();
    sendLines(0, 520);
    // 520 lines and the empty one after them make 521; the history keeps 500, from "ligne 21" on,
    // so index 498 holds "ligne 519" and 499 is empty. The count alone reaches 500 before all have
    // arrived.
    EXPECT_TRUE(eventually([&] { return w.text().count() == 500 && w.text().line(498) == gstr("ligne 519"); }));
    EXPECT_EQ(500 - CTerminalWindow::screenLines, w.topLine()) << "at the end, the view followed";

    QTest::keyClick(widgetOf(*d), Qt::Key_PageUp);
    QTest::keyClick(widgetOf(*d), Qt::Key_Up);
    const int32_t top = w.topLine();
    EXPECT_EQ(500 - CTerminalWindow::screenLines - 25, top);
    const gstr shown = w.text().line(top);
    // Ten more lines push out the ten oldest, which lowers the index of the others by ten; the top
    // line must go down by ten as well to keep the same text in view.
    sendLines(520, 530);
    EXPECT_TRUE(eventually([&] { return w.text().line(498) == gstr("ligne 529"); }));
    EXPECT_EQ(shown, w.text().line(w.topLine())) << "the same lines stay in view";

    // The lines above the last 25 are history, on the button-face colour.
    const QImage picture = renderWindow(w);
    const gcolour history = fromQColor(harnessPalette().color(QPalette::Button));
    const gcolour screen = fromQColor(harnessPalette().color(QPalette::Base));
    // Near the right edge, beside the scroll bar, the short lines have no characters, so the pixel
    // shows the background.
    const int32_t right = picture.width() - gwindow::scrollBarSize(sbVert) - 4;
    EXPECT_EQ(history, pixelAt(picture, right, 2 + w.lineHeight() / 2));
    QTest::keyClick(widgetOf(*d), Qt::Key_Home);
    EXPECT_EQ(500 - CTerminalWindow::screenLines, w.topLine()) << "Home goes to the bottom";
    EXPECT_EQ(screen, pixelAt(renderWindow(w), right, 2 + w.lineHeight() / 2));
    QTest::keyClick(widgetOf(*d), Qt::Key_End);
    EXPECT_EQ(0, w.topLine()) << "End goes to the top";
}

TEST_F(terminal, EveryReceivedCharacterIsDrawnWholeInItsOwnColumn)
{
    // The same character alone, at the end of a short line and all along a full one: at every
    // size of the desktop's font, a face whose advance is a fraction of a pixel must neither
    // shift it nor cut it.
    std::string full;
    while (full.size() < 80)
        full += "0123456789";
    atEachDesktopFontSize([&](int) {
        auto d = open();
        CTerminalWindow& w = d->window();
        device.send("0\r\nN=66.0\r\n" + full + "\r\n");
        // Three lines and the empty one after the last line end: a full line of 80 followed by CR
        // LF opens only one new line.
        ASSERT_TRUE(eventually([&] { return w.text().count() == 4; }));
        const QImage picture = renderWindow(w);
        const auto cell = [&](int32_t line, int32_t column) {
            // The text starts 4 pixels from the left and 2 from the top.
            return picture.copy(4 + column * w.characterWidth(), 2 + line * w.lineHeight(), w.characterWidth(), w.lineHeight());
        };
        const QImage alone = cell(0, 0);
        EXPECT_TRUE(alone == cell(1, 5)) << "the end of N=66.0";
        // full repeats its ten digits, so a 0 stands at columns 0, 10 and so on to 70.
        for (int32_t column = 0; column < 80; column += 10)
            EXPECT_TRUE(alone == cell(2, column)) << "column " << column;
    });
}

TEST_F(terminal, SelectAllAndCopyWithCrLfAndDotsForUnprintableBytes)
{
    auto d = open();
    CTerminalWindow& w = d->window();
    device.send("ab\x01\r\ncd");
    // Waits for both characters of the second line, since the data may arrive in pieces.
    EXPECT_TRUE(eventually([&] { return w.text().count() == 2 && w.text().lineLength(1) == 2; }));
    EXPECT_FALSE(w.queryCommand(idEditCopy).enabled) << "nothing selected";
    QTest::keyClick(widgetOf(*d), Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(w.text().canSelectAll()) << "everything at once";
    EXPECT_FALSE(w.queryCommand(idEditSelectAll).enabled);
    QTest::keyClick(widgetOf(*d), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(gstr("ab.\r\ncd"), clipboardText());
    EXPECT_EQ("", device.received()) << "the control keys are the terminal's own";
}

TEST_F(terminal, PastedLineEndsBecomeTheTerminationAndLineInputSendsTheEdit)
{
    auto d = open();
    setClipboardText(gstr("a\nb\r\nc"));
    QTest::keyClick(widgetOf(*d), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(device.waitForText("a\r\nb\r\nc", 5000));
    // Emptied, so that the exact comparison further down covers only what is sent from here on.
    device.clearReceived();

    click(*d, idTerminalLineInput);
    EXPECT_TRUE(d->item(idTerminalText)->isEnabled());
    EXPECT_TRUE(d->item(idTerminalTextLabel)->isEnabled());
    EXPECT_TRUE(d->window().lineInput());
    EXPECT_FALSE(d->window().queryCommand(idEditPaste).enabled);
    // These go to the terminal window, which ignores them in line input; anything it did send
    // would arrive ahead of "hello".
    QTest::keyClicks(widgetOf(*d), "zz");
    QTest::keyClick(widgetOf(*d), Qt::Key_V, Qt::ControlModifier);
    auto* edit = qobject_cast<QLineEdit*>(d->item(idTerminalText));
    edit->setText("hello");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(device.waitForText("hello\r\n", 5000));
    EXPECT_EQ("hello\r\n", device.received()) << "typing and pasting sent nothing";
    EXPECT_FALSE(d->ended());
    // The sent text stays, selected, so that the next typing replaces it.
    EXPECT_EQ("hello", edit->selectedText().toStdString());
}

TEST_F(terminal, TheTextWithASelectionAsAPicture)
{
    auto d = open();
    CTerminalWindow& w = d->window();
    // The literal is split after \xe9 because the f that follows is a hexadecimal digit and would
    // be read as part of the escape.
    device.send("MORVIK pompe 1 - pr\xeate\r\nNiveau cuve : 50.0 %\r\nD\xe9"
                "faut : aucun\r\n> ");
    EXPECT_TRUE(eventually([&] { return w.text().count() == 4 && w.text().lineLength(3) == 2; }));
    gwindow& asWindow = w;
    const int32_t y1 = 2 + w.lineHeight() / 2;
    const int32_t y2 = 2 + w.lineHeight() + w.lineHeight() / 2;
    // Column 7 of the first line is the p of "pompe" and column 11 of the second the end of
    // "Niveau cuve", so the drag crosses one line end.
    asWindow.OnLButtonDown(mkLButton, {4 + 7 * w.characterWidth(), y1});
    asWindow.OnMouseMove(mkLButton, {4 + 11 * w.characterWidth(), y2});
    asWindow.OnLButtonUp(0, {4 + 11 * w.characterWidth(), y2});
    EXPECT_EQ(std::string("pompe 1 - pr.te\r\nNiveau cuve"), w.text().getSelectedText(gstr("\r\n")).c_str());
    const gsize ideal = w.getIdealSize();
    EXPECT_EQ(ideal.cx, w.windowRect().width()) << "80 columns";
    EXPECT_EQ(ideal.cy, w.windowRect().height()) << "25 lines";
    savePicture(*d, "morvik-terminal.png");
}

TEST_F(terminal, TheThreadHoldsThePortWorkerWhileItsTerminalIsOpen)
{
    portWorker worker(port);
    ASSERT_TRUE(eventually([&] { return worker.passes >= 1; }));
    ASSERT_TRUE(CTerminalThread::start(port));
    ASSERT_TRUE(eventually([&] { return CTerminalDialog::findFor(port) != nullptr; }));
    EXPECT_TRUE(worker.held());
    const gwindowHandle first = CTerminalDialog::findFor(port)->handle();
    EXPECT_EQ(gstr("Terminal - P1 ("), gstr(CTerminalDialog::findFor(port)->windowText().c_str(), 15));

    ASSERT_TRUE(CTerminalThread::start(port));
    processEventsFor(100);
    EXPECT_EQ(2, CTerminalThread::running());
    EXPECT_EQ(first, CTerminalDialog::findFor(port)->handle()) << "the second waits for the first hold";

    // Read while the worker is held, so the number cannot grow until the last hold ends.
    const int passes = worker.passes;
    CTerminalDialog::findFor(port)->runCommand(2);
    ASSERT_TRUE(eventually([&] {
        CTerminalDialog* d = CTerminalDialog::findFor(port);
        return d && d->handle() != first;
    }));
    EXPECT_TRUE(worker.held());
    EXPECT_EQ(passes, worker.passes) << "held by one hold, then by the next";
    CTerminalDialog::findFor(port)->runCommand(2);
    ASSERT_TRUE(eventually([] { return CTerminalThread::running() == 0; }));
    // Not only the status must change: a new pass shows that the worker really left its check
    // point.
    EXPECT_TRUE(eventually([&] { return !worker.held() && worker.passes > passes; }));
}

// The registers of the port read DÉFAUT COMM. while a terminal keeps it: the journal says why,
// who opened the terminal, and when polling goes on, here and on the consoles that follow.
TEST_F(terminal, TheJournalSaysWhoseTerminalStoppedPollingAndWhenItWentOn)
{
    struct rowCase {
        const char* who; // null: nobody signed on
        std::vector<std::string> lines;
    } rows[] = {
        {nullptr,
         {"Interrogation du port P1 arrêtée\u00a0: un terminal y est ouvert",
          "Interrogation du port P1 reprise\u00a0: le terminal a rendu le port"}},
        {"Chef",
         {"Interrogation du port P1 arrêtée\u00a0: Chef y a ouvert un terminal",
          "Interrogation du port P1 reprise\u00a0: le terminal ouvert par Chef a rendu le port"}},
    };
    loadUsers(gmachineBinding());
    enterUser("Chef", userLevelAdministrator);
    portWorker worker(port);
    // Nobody comes first, since Chef stays signed on until TearDown.
    for (const rowCase& r : rows) {
        SCOPED_TRACE(r.who ? r.who : "nobody");
        if (r.who) {
            ASSERT_EQ(localSignOnResult::signedOn, signOnLocal(gstr(r.who), gstr("secret")));
        }
        // Counted after the sign-on, so that a line it may journal is not taken for the
        // terminal's.
        const size_t before = journal.lines().size();
        ASSERT_TRUE(CTerminalThread::start(port));
        ASSERT_TRUE(eventually([&] { return CTerminalDialog::findFor(port) != nullptr; }));
        EXPECT_TRUE(eventually([&] { return journal.lines().size() == before + 1; }));
        EXPECT_EQ(r.lines[0], journaled().back()) << "once the terminal has the port";
        CTerminalDialog::findFor(port)->runCommand(2);
        ASSERT_TRUE(eventually([] { return CTerminalThread::running() == 0; }));
        // Compared without a wait: the resumption is journaled before the thread counts as ended.
        ASSERT_EQ(before + 2, journal.lines().size());
        EXPECT_EQ(r.lines[1], journaled().back());
        EXPECT_EQ(utf8ToCp1252(r.lines[1]), journal.links.entries().back().message) << "sent to the followers";
    }
}

TEST_F(terminal, ADeviceThatVanishesIsReportedAndTheHoldEnds)
{
    portWorker worker(port);
    ASSERT_TRUE(CTerminalThread::start(port));
    ASSERT_TRUE(eventually([&] { return CTerminalDialog::findFor(port) != nullptr; }));
    CTerminalDialog* d = CTerminalDialog::findFor(port);
    // Shows that the line works before it is cut, and leaves one line to compare with later.
    device.send("x");
    ASSERT_TRUE(eventually([&] { return d->window().text().count() == 1; }));
    device.hangUp();
    ASSERT_TRUE(eventually([&] { return d->window().deviceLost(); }));
    EXPECT_NE(nullptr, strstr(d->windowText().c_str(), "ne r\xe9pond plus")) << d->windowText().c_str();
    EXPECT_TRUE(eventually([&] { return !worker.held(); })) << "the hold ended with the dialog open";
    // Typed with the echo on, so the letter would show if the window still accepted keys.
    QTest::keyClicks(widgetOf(*d), "y");
    EXPECT_EQ((std::vector<std::string>{"x"}), linesOf(d->window().text())) << "the device is the worker's again";
    d->runCommand(2);
    EXPECT_TRUE(eventually([] { return CTerminalThread::running() == 0; }));
}

TEST_F(terminal, TheStationsCloseEndsTheTerminalAndItsHold)
{
    portWorker worker(port);
    ASSERT_TRUE(CTerminalThread::start(port));
    ASSERT_TRUE(eventually([&] { return CTerminalDialog::findFor(port) != nullptr; }));
    EXPECT_TRUE(worker.held());
    EXPECT_EQ(1, closeRegisterDialogs());
    EXPECT_TRUE(eventually([] { return CTerminalThread::running() == 0; }));
    EXPECT_TRUE(eventually([&] { return !worker.held(); }));
    EXPECT_EQ(nullptr, CTerminalDialog::findFor(port));
}

TEST_F(terminal, ADeviceClosedByItsWorkerCountsAsGone)
{
    // Closed before the dialog exists, so the window has to find the loss by itself, without a
    // hang-up.
    port.device.close();
    auto d = open();
    bool freed = false;
    // The loss is noticed during the wait below, not in open(), so setting the callback here is in
    // time.
    d->onDeviceFree = [&] { freed = true; };
    EXPECT_TRUE(eventually([&] { return d->window().deviceLost(); }));
    EXPECT_TRUE(freed);
    EXPECT_NE(nullptr, strstr(d->windowText().c_str(), "ne r\xe9pond plus"));
    QTest::keyClicks(widgetOf(*d), "a");
    EXPECT_EQ(0, d->window().text().count());
}
