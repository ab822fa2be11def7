// The port diagnostics dialog on a running station: its ports and their settings, the live
// status, closing and suspending a port and what leaving it does, the tabs of a port that
// listens, the progress that reaches its command list, and the station's close under it.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWindow>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "drivers/jserialPortTable.h"
#include "ui/qt/qtext.h"
#include "ui/qt/tabstrip.h"
#include "platform/uithread.h"
#include "ui/qt/window.h"
#include "support/deviceSimulator.h"
#include "support/exampleStation.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/tempdir.h"
#include "ui/controls/portListBox.h"
#include "ui/windows/portDiagnosticsDialog.h"
#include "ui/windows/portDiagnosticsThread.h"
#include "ui/windows/registerDialogFixture.h"
#include "ui/windows/terminalDialog.h"

namespace {
using dialog = CPortDiagnosticsDialog;

const char forwarderClass[] = "MORVIK_TestProgressForwarder";

// Stands for the main window: the ports' progress goes through it to the dialog. Shown, it is
// the application's main window, over which the console's dialogs are made.
class progressForwarder : public gwindow {
public:
    // Registers the window class, creates the window and makes it the target of the ports'
    // progress. With shown set it also becomes the application's main window, which the tests on
    // activation and stacking need. The creation is checked with EXPECT because gtest's ASSERT
    // returns from the function and cannot be used in a constructor.
    explicit progressForwarder(bool shown = false) : shown(shown)
    {
        gwindowClassInfo info;
        info.name = forwarderClass;
        registerWindowClass(info);
        EXPECT_TRUE(create(forwarderClass, "", shown ? wsOverlappedWindow | wsVisible : 0,
                           shown ? grect{0, 0, 800, 600} : grect{0, 0, 10, 10}, nullptr));
        setPortProgressWindow(handle());
        if (shown)
            setApplicationMainWindow(this);
    }
    // Undoes both registrations, so that neither the ports nor later dialogs refer to a window
    // that is gone.
    ~progressForwarder() override
    {
        if (shown)
            setApplicationMainWindow(nullptr);
        setPortProgressWindow(noWindow);
    }
    const bool shown;
    int64_t OnMessage(gwindowMessage& message) override
    {
        // 1 marks a progress message as taken; the rest gets the base class's handling.
        return CPortDiagnosticsDialog::forwardProgress(message) ? 1 : gwindow::OnMessage(message);
    }
};

// A progress copy that counts its own end.
struct countedProgress : gpayload<gportProgress> {
    // freed is a reference, so the counter has to outlive each copy made with it.
    countedProgress(gportProgress p, std::atomic<int>& freed) : gpayload<gportProgress>(p), freed(freed) {}
    ~countedProgress() override { ++freed; }
    std::atomic<int>& freed;
};

struct portDiagnosticsDialog : registerDialogFixture {
    void SetUp() override
    {
        // The base fixture is prepared first, then the pump gets a reply for each of its four
        // commands. Without them no command would end as a valid reply, which several tests wait
        // for.
        registerDialogFixture::SetUp();
        pump.respond("S?\r", "S=00\r");
        pump.respond("N?\r", "N=45.5\r");
        pump.respond("T?\r", "T=En service\r");
        pump.respond("M?\r", "M=1\r");
    }
    void TearDown() override
    {
        registerDialogFixture::TearDown();
        setSelectedPort(nullptr);
    }
    // Opens the example station on the pump's simulator and adds the port ECOUTE on a second one.
    // Its speed, data bits, parity, flow control and stop bits all differ from those of LIGNE, so
    // a label left over from the other port shows up. WAIT_FOR_DATA makes it the port that
    // listens. Port references taken after this hold until the station is closed.
    void openStation()
    {
        open(exampleStation(pump.devicePath()) + R"(
PORT ECOUTE
    TITLE "Écoute"
    DEVICE_PATH ")" +
             listener.devicePath() + R"("
    SETTINGS 19200,7,EVEN,2
    FLOW_CONTROL RTS/CTS
    LINE_TERM CR
    WAIT_FOR_DATA YES
    DEVICE POMPE
    END
END
)");
    }
    // Looks a port up by its configuration name, such as LIGNE; choose works with the title the
    // list shows.
    static jserialPort& port(const char* name)
    {
        jserialPort* p = gportTable.findElement(gstr(name));
        EXPECT_NE(nullptr, p) << name;
        return *p;
    }
    static QListWidget* ports(gdialog& d) { return qobject_cast<QListWidget*>(d.item(dialog::idPortList)); }
    // Selects the row by its text, since no order of the ports is assumed. A port that is not
    // listed leaves the selection as it was.
    static void choose(gdialog& d, const jserialPort& p)
    {
        QListWidget* list = ports(d);
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == toQString(p.displayName()))
                list->setCurrentRow(i);
    }
    // The device path is in a read-only line edit and the other values are in labels, so both
    // kinds are tried. The placeholder makes a missing item show in the failure message instead of
    // passing for empty text.
    static std::string label(gdialog& d, uint32_t id)
    {
        if (auto* field = qobject_cast<QLineEdit*>(d.item(id)))
            return field->text().toStdString();
        auto* text = qobject_cast<QLabel*>(d.item(id));
        return text ? text->text().toStdString() : std::string("<none>");
    }
    // The text comes with its mnemonic marker, so expected strings must contain the ampersand.
    static std::string buttonText(gdialog& d, uint32_t id)
    {
        auto* b = qobject_cast<QAbstractButton*>(d.item(id));
        return b ? b->text().toStdString() : std::string("<none>");
    }
    // Port threads work beside the GUI thread, so what they do is waited for and not checked at
    // once. A condition not met within the limit of 10000 gives false and fails the expectation.
    static bool eventually(const std::function<bool()>& done) { return guiThread::current().waitUntil(done, 10000); }
    bool journaled(const std::string& text)
    {
        return eventually([&] { return !linesWith(text).empty(); });
    }

    deviceSimulator pump;
    deviceSimulator listener;
};
}

TEST_F(portDiagnosticsDialog, WithoutSerialPortsTheListsStayEmptyAndTheButtonsAsTheTemplateHasThem)
{
    dialog d;
    runModal(d, [&](gdialog&) {
        EXPECT_EQ(0, ports(d)->count());
        EXPECT_EQ(0, d.commandList()->entryCount());
        for (uint32_t id : {dialog::idClosePort, dialog::idSuspend, dialog::idCapture, dialog::idTerminal})
            EXPECT_FALSE(enabled(d, id)) << id;
        EXPECT_EQ("Inter&rompre", buttonText(d, dialog::idSuspend));
        // The commands are sent although the buttons are disabled: the handlers themselves have to
        // cope with no port being selected.
        d.runCommand(dialog::idSuspend);
        d.runCommand(dialog::idClosePort);
        EXPECT_EQ(nullptr, d.selectedPort());
        d.runCommand(1);
    });
    EXPECT_EQ(nullptr, getSelectedPort());
}

// The three sequences' tabs show whole side by side, whatever the desktop's font size.
TEST_F(portDiagnosticsDialog, TheSequencesTabsShowWhole)
{
    atEachDesktopFontSize([&](int pixels) {
        dialog d;
        runModal(d, [&](gdialog&) {
            if (pixels == 11 || pixels == 17)
                savePicture(d, ("portDiagnostics" + std::to_string(pixels) + "px.png").c_str());
            gtabStrip* tabs = d.sequenceTabs();
            ASSERT_NE(nullptr, tabs);
            ASSERT_EQ(3, tabs->count());
            EXPECT_EQ(Qt::ElideNone, tabs->elideMode());
            // With eliding off, tabs that do not fit are scrolled, so the last tab ending inside
            // the strip shows that all three fit. QRect::right() is the last column inside the
            // rectangle, hence the width minus 1.
            EXPECT_LE(tabs->tabRect(tabs->count() - 1).right(), tabs->width() - 1) << "no tab scrolled out of sight";
            d.runCommand(1);
        });
    });
}

TEST_F(portDiagnosticsDialog, ShowsEachPortsSettingsStatusAndTheProgressOfItsCommands)
{
    // Made before the station opens, so that the ports' first progress already has a window to go
    // to. Declared before the dialog, it is also destroyed after it.
    progressForwarder forwarder;
    openStation();
    jserialPort& pumpPort = port("LIGNE");
    dialog d;
    runModal(d, [&](gdialog&) {
        // A set, because the order of the list is not part of the check.
        std::set<std::string> listed;
        for (int i = 0; i < ports(d)->count(); ++i)
            listed.insert(ports(d)->item(i)->text().toStdString());
        EXPECT_EQ((std::set<std::string>{"Ligne de la pompe", "Écoute"}), listed) << "by title";
        EXPECT_TRUE(enabled(d, dialog::idSuspend));
        EXPECT_TRUE(enabled(d, dialog::idClosePort));
        EXPECT_TRUE(enabled(d, dialog::idCapture));

        // The listening port goes first, so choosing LIGNE afterwards has to replace each of the
        // five values.
        choose(d, port("ECOUTE"));
        EXPECT_EQ(listener.devicePath(), label(d, dialog::idDevicePath));
        EXPECT_EQ(
            (std::vector<std::string>{"19200", "7", "paire", "RTS/CTS", "2"}),
            (std::vector<std::string>{label(d, dialog::idBaudRate), label(d, dialog::idDataBits), label(d, dialog::idParity),
                                      label(d, dialog::idFlowControl), label(d, dialog::idStopBits)}));

        choose(d, pumpPort);
        ASSERT_EQ(&pumpPort, d.selectedPort());
        EXPECT_EQ(&pumpPort, getSelectedPort());
        EXPECT_EQ(
            (std::vector<std::string>{"9600", "8", "aucune", "aucun", "1"}),
            (std::vector<std::string>{label(d, dialog::idBaudRate), label(d, dialog::idDataBits), label(d, dialog::idParity),
                                      label(d, dialog::idFlowControl), label(d, dialog::idStopBits)}));
        CPortListBox& commands = *d.commandList();
        ASSERT_EQ(4, commands.entryCount());
        // Entries are in Windows-1252, where a0 is the no-break space French puts before a colon.
        // The colon is no hexadecimal digit and so ends the escape.
        EXPECT_EQ("POMPE\xa0: ETAT", std::string(commands.entryText(0).c_str()));
        EXPECT_EQ("POMPE\xa0: MODE", std::string(commands.entryText(3).c_str()));

        // The posted progress reaches the list: every command's answer colours it as valid,
        // and the marker moves from one command to the next.
        const int32_t valid = static_cast<int32_t>(exchangeOutcome::validReply);
        // Becomes true once each of the four commands has had a valid reply, so the wait spans a
        // whole polling round.
        EXPECT_TRUE(eventually([&] {
            for (int i = 0; i < 4; ++i)
                if (commands.itemState(i) != valid)
                    return false;
            return true;
        }));
        // The marker is at -1 when no command is running, so the check waits for a moment when one
        // is.
        EXPECT_TRUE(eventually([&] { return commands.markerPosition() >= 0; }));
        EXPECT_TRUE(eventually([&] { return enabled(d, dialog::idTerminal); })) << "the device is open";
        const std::string status = label(d, dialog::idStatus);
        EXPECT_FALSE(status.empty());
        savePicture(d, "morvik-port-diagnostics.png");
        d.runCommand(1);
    });
    EXPECT_EQ(nullptr, getSelectedPort()) << "the dialog's end stops the progress";
}

// A port reached by its stable name (/dev/serial/by-id/...) has a path far wider than its field:
// the field scrolls through it, shows its end (where such names differ) and gives it whole as its tip.
TEST_F(portDiagnosticsDialog, ALongDevicePathShowsWhole)
{
    tempDir dir;
    std::filesystem::create_directories(dir.file("serial/by-id"));
    const std::string path = dir.file("serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    // The link leads to the pump's simulator, so the port is a working one under a long name.
    std::filesystem::create_symlink(pump.devicePath(), path);
    open(exampleStation(path));
    dialog d;
    runModal(d, [&](gdialog&) {
        choose(d, port("LIGNE"));
        savePicture(d, "morvik-port-diagnostics-long-path.png");
        auto* field = qobject_cast<QLineEdit*>(d.item(dialog::idDevicePath));
        ASSERT_NE(nullptr, field) << "a field that scrolls";
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_EQ(path, field->text().toStdString());
        EXPECT_EQ(path, field->toolTip().toStdString());
        // The cursor position counts characters and size() counts bytes; the two agree as long as
        // the path is plain ASCII.
        EXPECT_EQ(static_cast<int>(path.size()), field->cursorPosition()) << "the end in view";
        d.runCommand(1);
    });
}

TEST_F(portDiagnosticsDialog, ClosingAPortJournalsItAndChoosingAnotherReopensIt)
{
    openStation();
    jserialPort& pumpPort = port("LIGNE");
    dialog d;
    runModal(d, [&](gdialog&) {
        choose(d, pumpPort);
        // The device does not open at once, so closing has to wait until there is something to
        // close.
        ASSERT_TRUE(eventually([&] { return pumpPort.isDeviceOpen(); }));
        d.runCommand(dialog::idClosePort);
        // The button changes at once, while the device may close later; the journal line is
        // awaited before isDeviceOpen is read.
        EXPECT_EQ("&Ouvrir port", buttonText(d, dialog::idClosePort));
        EXPECT_FALSE(enabled(d, dialog::idTerminal));
        EXPECT_TRUE(journaled("Port Ligne de la pompe fermé"));
        EXPECT_FALSE(pumpPort.isDeviceOpen());
        EXPECT_TRUE(eventually([&] { return label(d, dialog::idStatus) == "Fermé"; }));
        // Gives the periodic refresh three chances to switch the terminal button back on.
        processEventsFor(3 * int(dialog::refreshInterval));
        EXPECT_FALSE(enabled(d, dialog::idTerminal)) << "the refresh keeps it off while closed here";

        // Closing from the dialog lasts only while the port is selected: moving to ECOUTE opens
        // the device again, and on return the button offers to close it.
        choose(d, port("ECOUTE"));
        EXPECT_TRUE(eventually([&] { return pumpPort.isDeviceOpen(); })) << "leaving the port reopens it";
        choose(d, pumpPort);
        EXPECT_EQ("Fermer p&ort", buttonText(d, dialog::idClosePort));
        d.runCommand(1);
    });
}

TEST_F(portDiagnosticsDialog, TheDialogsEndResumesASuspendedPortUnlessItsCaptureWindowIsOpen)
{
    openStation();
    jserialPort& pumpPort = port("LIGNE");
    // The port is suspended in both rounds. A bound windowLink stands for an open capture window,
    // so no real one has to be created.
    for (bool captureOpen : {false, true}) {
        SCOPED_TRACE(captureOpen ? "capture window open" : "no capture window");
        if (captureOpen)
            pumpPort.windowLink.bind(1, 1);
        // The journal keeps the lines of earlier rounds, so the count is compared with this one:
        // one line more without a capture window, the same number with it.
        const size_t resumedBefore = linesWith("Opération reprise sur Ligne de la pompe").size();
        dialog d;
        runModal(d, [&](gdialog&) {
            choose(d, pumpPort);
            d.runCommand(dialog::idSuspend);
            EXPECT_EQ("&Reprendre", buttonText(d, dialog::idSuspend));
            EXPECT_TRUE(journaled("Opération interrompue sur Ligne de la pompe"));
            EXPECT_TRUE(eventually([&] { return label(d, dialog::idStatus) == "Attend pour transmettre une commande"; }));
            d.runCommand(1);
        });
        EXPECT_EQ(captureOpen ? 1 : 0, pumpPort.suspended.load());
        EXPECT_EQ(resumedBefore + (captureOpen ? 0 : 1), linesWith("Opération reprise sur Ligne de la pompe").size());
        // The port is still suspended after this round; it is released here so that the teardown
        // meets a running port.
        if (captureOpen) {
            pumpPort.windowLink.unbind();
            pumpPort.resume(true);
        }
    }
}

TEST_F(portDiagnosticsDialog, APortThatListensShowsOnlyThePollingTab)
{
    openStation();
    dialog d;
    runModal(d, [&](gdialog&) {
        choose(d, port("LIGNE"));
        // Starting from the third tab makes the return to the first one visible.
        d.sequenceTabs()->choose(2);
        EXPECT_EQ(2, d.commandList()->shownTab());
        choose(d, port("ECOUTE"));
        EXPECT_EQ(0, d.sequenceTabs()->currentIndex());
        EXPECT_FALSE(d.sequenceTabs()->isEnabled());
        EXPECT_EQ(0, d.commandList()->shownTab());
        choose(d, port("LIGNE"));
        EXPECT_TRUE(d.sequenceTabs()->isEnabled());
        d.runCommand(1);
    });
}

TEST_F(portDiagnosticsDialog, ProgressOfAnotherPortChangesNothingAndEveryCopyIsFreed)
{
    openStation();
    jserialPort& pumpPort = port("LIGNE");
    jserialPort& other = port("ECOUTE");
    std::atomic<int> freed{0};
    // Builds a progress message like the ones a port posts and hands it straight to the dialog's
    // entry point, so its effect can be checked without running the event loop. wParam carries the
    // address of the sending port, by which the dialog tells its own port's progress from
    // another's.
    const auto post = [&](const jserialPort& from, uint32_t message, int32_t position) {
        gportProgress p;
        p.position = position;
        p.sequence = 0;
        p.result = exchangeOutcome::errorReply;
        gwindowMessage m;
        m.message = message;
        m.wParam = reinterpret_cast<uint64_t>(&from);
        // The message owns this copy. Its destructor counts, so freed must grow by exactly one per
        // post whether the progress is used, ignored or finds no dialog.
        m.payload = std::make_unique<countedProgress>(p, freed);
        EXPECT_TRUE(CPortDiagnosticsDialog::forwardProgress(m));
    };
    post(pumpPort, portRequestStarted, 1);
    EXPECT_EQ(1, freed.load()) << "no dialog: the copy goes";
    dialog d;
    runModal(d, [&](gdialog&) {
        choose(d, pumpPort);
        pumpPort.suspend(); // the port's own progress stays out of the way
        // Lets progress that was already on its way arrive before the list is set by hand.
        processEventsFor(100);
        CPortListBox& commands = *d.commandList();
        // Puts the marker on the third command, a place the other port's messages for position 1
        // must not move it from.
        commands.setActiveItem(2, 0);
        const int32_t stateBefore = commands.itemState(1);
        post(other, portRequestStarted, 1);
        post(other, portRequestEnded, 1);
        EXPECT_EQ(2, commands.markerPosition());
        EXPECT_EQ(stateBefore, commands.itemState(1));
        // One copy from before the dialog and two from the other port.
        EXPECT_EQ(3, freed.load());
        // From the selected port the same message counts: the second entry takes the error outcome
        // and the marker goes out, to -1.
        post(pumpPort, portRequestEnded, 1);
        EXPECT_EQ(static_cast<int32_t>(exchangeOutcome::errorReply), commands.itemState(1));
        EXPECT_EQ(-1, commands.markerPosition());
        EXPECT_EQ(4, freed.load());
        d.runCommand(1);
    });
    // A message other than progress is declined, which is what lets the forwarding window pass it
    // to its base class.
    gwindowMessage unrelated;
    unrelated.message = msgUser + 100;
    EXPECT_FALSE(CPortDiagnosticsDialog::forwardProgress(unrelated));
}

TEST_F(portDiagnosticsDialog, TheStationsCloseEndsTheDialogBeforeThePortsGo)
{
    openStation();
    jserialPort& pumpPort = port("LIGNE");
    dialog d;
    bool closedUnder = false;
    // 2 is the result of a cancelled dialog: the station's close ends it, not the operator.
    EXPECT_EQ(2, runModal(d, [&](gdialog&) {
                  choose(d, pumpPort);
                  ASSERT_TRUE(eventually([&] { return pumpPort.isDeviceOpen(); }));
                  // The port is suspended and closed first, so that the dialog has something to
                  // undo while the port still exists.
                  d.runCommand(dialog::idSuspend);
                  d.runCommand(dialog::idClosePort);
                  EXPECT_TRUE(journaled("Port Ligne de la pompe fermé"));
                  // The ports are gone after this call, so pumpPort must not be used any more.
                  closeStation();
                  closedUnder = d.stationClosed();
              }));
    EXPECT_TRUE(closedUnder);
    EXPECT_EQ(nullptr, getSelectedPort());
    EXPECT_FALSE(linesWith("Opération reprise sur Ligne de la pompe").empty()) << "resumed before the ports went";
    EXPECT_EQ(nullptr, CPortDiagnosticsDialog::shown());
}

TEST_F(portDiagnosticsDialog, TheTerminalButtonOpensATerminalOnTheOpenPort)
{
    openStation();
    jserialPort& pumpPort = port("LIGNE");
    dialog d;
    runModal(d, [&](gdialog&) {
        choose(d, pumpPort);
        ASSERT_TRUE(eventually([&] { return enabled(d, dialog::idTerminal); }));
        d.runCommand(dialog::idTerminal);
        ASSERT_TRUE(eventually([&] { return CTerminalDialog::findFor(pumpPort) != nullptr; }));
        EXPECT_TRUE(eventually([&] { return label(d, dialog::idStatus) == "Attend une télécommande"; }))
            << "the terminal holds the port's thread";
        CTerminalDialog::findFor(pumpPort)->runCommand(2);
        // The terminal runs in a thread of its own; its end is awaited before the dialog closes.
        EXPECT_TRUE(eventually([] { return CTerminalThread::running() == 0; }));
        d.runCommand(1);
    });
}

TEST_F(portDiagnosticsDialog, TheTerminalTakesTheKeysBesideTheDialogWhileThePolledValuesShowTheyAreNotCurrent)
{
    // The dialog over the shown main window, modal to it, as the menu opens it.
    progressForwarder mainWindow(true);
    openStation();
    jserialPort& pumpPort = port("LIGNE");
    // error is 0 while the polled value is current, which makes this register the sign of whether
    // polling runs.
    gregister& level = reg("NIVEAU");
    dialog d;
    runModal(d, [&](gdialog&) {
        choose(d, pumpPort);
        ASSERT_TRUE(eventually([&] { return level.error == 0 && enabled(d, dialog::idTerminal); }));
        d.runCommand(dialog::idTerminal);
        ASSERT_TRUE(eventually([&] { return CTerminalDialog::findFor(pumpPort) != nullptr; }));
        CTerminalDialog& terminal = *CTerminalDialog::findFor(pumpPort);
        EXPECT_EQ(mainWindow.qwidget(), d.qwidget()->parentWidget());
        EXPECT_EQ(nullptr, terminal.qwidget()->parentWidget())
            << "a window of its own, which the dialog modal to the main window does not block";
        ASSERT_NE(nullptr, terminal.qwidget()->windowHandle());
        EXPECT_EQ(d.qwidget()->windowHandle(), terminal.qwidget()->windowHandle()->transientParent())
            << "kept above the dialog it was opened from";
        EXPECT_TRUE(eventually([&] { return QApplication::activeWindow() == terminal.qwidget(); }))
            << "the terminal comes in front";
        EXPECT_TRUE(eventually([&] { return level.error != 0; })) << "polling is held";

        // Keys go through the platform's window, as the operator's do: the modal dialog must not
        // swallow them, and Enter is the device's.
        QWindow* shown = terminal.qwidget()->windowHandle();
        ASSERT_NE(nullptr, shown);
        // N, ? and Enter send the level query, which the simulator answers with N=45.5.
        QTest::keyClick(shown, 'N');
        QTest::keyClick(shown, '?');
        QTest::keyClick(shown, Qt::Key_Return);
        EXPECT_TRUE(eventually([&] {
            const gtextRing& text = terminal.window().text();
            // The reply may be on any line, so the whole text is searched.
            for (int32_t i = 0; i < text.count(); ++i)
                if (text.line(i) == gstr("N=45.5"))
                    return true;
            return false;
        })) << "the whole reply";
        // The terminal holds the port by a way of its own: the suspended flag and the button that
        // goes with it stay untouched.
        EXPECT_EQ(0, pumpPort.suspended.load());
        EXPECT_EQ("Inter&rompre", buttonText(d, dialog::idSuspend));
        EXPECT_FALSE(d.ended());

        terminal.runCommand(2);
        EXPECT_TRUE(eventually([] { return CTerminalThread::running() == 0; }));
        EXPECT_TRUE(eventually([&] { return level.error == 0; })) << "polling again";
        d.runCommand(1);
    });
}

namespace {
// Counts the times the watched window is raised.
class raises : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::ZOrderChange)
            ++count;
        // False lets the window still handle the event.
        return false;
    }
    int count = 0;
};
}

TEST_F(portDiagnosticsDialog, TheTerminalStaysAboveTheDialogAndAClickInItTakesTheKeysBack)
{
    progressForwarder mainWindow(true);
    openStation();
    jserialPort& pumpPort = port("LIGNE");
    gregister& level = reg("NIVEAU");
    dialog d;
    // Declared outside the callback, because the terminal is used again after the dialog has
    // ended.
    CTerminalDialog* terminal = nullptr;
    EXPECT_EQ(1, runModal(d, [&](gdialog&) {
                  choose(d, pumpPort);
                  ASSERT_TRUE(eventually([&] { return level.error == 0 && enabled(d, dialog::idTerminal); }));
                  d.runCommand(dialog::idTerminal);
                  ASSERT_TRUE(eventually([&] { return CTerminalDialog::findFor(pumpPort) != nullptr; }));
                  terminal = CTerminalDialog::findFor(pumpPort);
                  ASSERT_TRUE(eventually([&] { return QApplication::activeWindow() == terminal->qwidget(); }));

                  // The operator clicks the dialog: it takes the keys, and the terminal comes back
                  // over it (a window manager raises a modal window over its transients).
                  raises raised;
                  // Installed only now, so the raise that first brought the terminal in front is
                  // not counted.
                  terminal->qwidget()->installEventFilter(&raised);
                  d.qwidget()->activateWindow();
                  ASSERT_TRUE(eventually([&] { return QApplication::activeWindow() == d.qwidget(); }));
                  EXPECT_TRUE(eventually([&] { return raised.count >= 1; })) << "raised over the dialog";
                  // Clicked again while it is the active window, the dialog is raised again by the
                  // window manager, and the terminal with it.
                  const int before = raised.count;
                  QTest::mouseClick(d.qwidget(), Qt::LeftButton, {}, QPoint(4, 4));
                  // Checked without waiting: the raise has to happen while the click is handled.
                  EXPECT_GT(raised.count, before);
                  EXPECT_EQ(d.qwidget(), QApplication::activeWindow()) << "the keys stay with the dialog clicked";
                  terminal->qwidget()->removeEventFilter(&raised);

                  // A click anywhere in the terminal's view gives it the keys back, and Enter is the
                  // device's, not the dialog's OK.
                  QWidget* view = terminal->window().qwidget();
                  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(40, 40));
                  ASSERT_TRUE(eventually([&] { return QApplication::activeWindow() == terminal->qwidget(); }));
                  EXPECT_EQ(view, QApplication::focusWidget());
                  QWindow* shown = terminal->qwidget()->windowHandle();
                  QTest::keyClick(shown, 'N');
                  QTest::keyClick(shown, '?');
                  QTest::keyClick(shown, Qt::Key_Return);
                  EXPECT_TRUE(eventually([&] {
                      const gtextRing& text = terminal->window().text();
                      for (int32_t i = 0; i < text.count(); ++i)
                          if (text.line(i) == gstr("N=45.5"))
                              return true;
                      return false;
                  }));
                  EXPECT_FALSE(d.ended());

                  // The dialog's own OK, while the terminal holds the port: the dialog ends and
                  // leaves the port to the terminal, open and held.
                  d.qwidget()->activateWindow();
                  ASSERT_TRUE(eventually([&] { return QApplication::activeWindow() == d.qwidget(); }));
                  // Sent to the dialog's window this time, Enter is its OK and gives runModal the
                  // result 1.
                  QTest::keyClick(d.qwidget()->windowHandle(), Qt::Key_Return);
                  EXPECT_TRUE(d.ended());
              }));
    ASSERT_EQ(terminal, CTerminalDialog::findFor(pumpPort)) << "the terminal outlives the dialog";
    EXPECT_TRUE(pumpPort.isDeviceOpen());
    EXPECT_EQ(jserialPort::statusHeld, pumpPort.currentStatus());
    EXPECT_NE(0, level.error) << "still held: the values are not current";
    // Closing the terminal is what releases the port, as the dialog that opened it is gone.
    terminal->runCommand(2);
    EXPECT_TRUE(eventually([] { return CTerminalThread::running() == 0; }));
    EXPECT_TRUE(eventually([&] { return level.error == 0; })) << "polling again once the terminal closed";
}

TEST_F(portDiagnosticsDialog, ASuspendedPortsValuesShowTheyAreNotCurrentUntilItResumes)
{
    openStation();
    jserialPort& pumpPort = port("LIGNE");
    dialog d;
    runModal(d, [&](gdialog&) {
        choose(d, pumpPort);
        // Both registers must be current first, otherwise an error from before the first poll
        // would pass for the effect of suspending.
        ASSERT_TRUE(eventually([&] { return reg("NIVEAU").error == 0 && reg("DEFAUT_POMPE").error == 0; }));
        d.runCommand(dialog::idSuspend);
        EXPECT_TRUE(eventually([&] { return reg("NIVEAU").error != 0 && reg("DEFAUT_POMPE").error != 0; }));
        // The same command resumes a suspended port.
        d.runCommand(dialog::idSuspend);
        EXPECT_TRUE(eventually([&] { return reg("NIVEAU").error == 0 && reg("DEFAUT_POMPE").error == 0; }));
        d.runCommand(1);
    });
}

TEST_F(portDiagnosticsDialog, ThePortStaysSuspendedAfterTheDialogWhileItsCaptureWindowIsOpen)
{
    openStation();
    jserialPort& pumpPort = port("LIGNE");
    // Taken before the dialog, since the check at the end wants no new line of this kind.
    const size_t resumedBefore = linesWith("Opération reprise sur Ligne de la pompe").size();
    dialog d;
    runModal(d, [&](gdialog&) {
        choose(d, pumpPort);
        d.runCommand(dialog::idSuspend);
        d.runCommand(dialog::idCapture);
        EXPECT_TRUE(CPortDiagnosticsThread::isOpen(pumpPort));
        d.runCommand(dialog::idCapture);
        EXPECT_TRUE(CPortDiagnosticsThread::isOpen(pumpPort)) << "the second raises the first";
        d.runCommand(1);
    });
    // The open capture window keeps the suspension going after the dialog's end, so the flag stays
    // at 1 and nothing is journaled as resumed.
    EXPECT_EQ(1, pumpPort.suspended.load());
    EXPECT_EQ(resumedBefore, linesWith("Opération reprise sur Ligne de la pompe").size());
    closeStation(); // closes the capture window before the port goes
}
