// No window loop, box or modal dialog runs, and nothing is written that may wait for a device, a
// socket or the terminal, while its thread holds a lock of the lock order: in the builds that
// check the order, each entry that the guard watches aborts at once, naming what was to run and
// the lock held. One row an entry, reached alone: the presenter in force answers without a guard
// of its own, so a row fails when its entry loses its check.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <functional>
#include <ostream>
#include <string>

#include "base/glockOrder.h"
#include "base/gsyncObjects.h"
#include "platform/messagebox.h"
#include "platform/serialport.h"
#include "platform/socket.h"
#include "platform/sound.h"
#include "platform/udpsocket.h"
#include "registers/gsoundEvents.h"
#include "support/qt/uiharness.h"
#include "support/recordingSounds.h"
#include "support/tempdir.h"
#include "ui/qt/dialog.h"
#include "ui/qt/dispatch.h"
#include "ui/qt/printer.h"
#include "ui/qt/scriptmessagebox.h"

#if defined(MORVIK_LOCK_RANKS)

namespace {
const gdialogTemplate plain{9101, "Essai", 100, 40, {{gcontrolKind::defaultPushButton, 1, "OK", 40, 20, 50, 14, ctlTabStop}}};

// Answers every question at once, with no check of its own.
class unguardedAnswers : public messagePresenter {
public:
    messageAnswer show(const char*, uint32_t) override { return messageAnswer::ok; }
    messageAnswer showBound(const gboundMessage&) override { return messageAnswer::ok; }
    bool chooseFile(const gfileRequest&, std::string&) override { return false; }
    bool askText(const gtextInputRequest&, std::string&) override { return false; }
};

struct guardedEntry {
    const char* name;
    std::function<void()> run;
    const char* message;
};

// A failed row names its entry, not its bytes.
void PrintTo(const guardedEntry& entry, std::ostream* os) { *os << entry.name; }

gprinter& pdfPrinter()
{
    static tempDir folder;
    static gprinter printer(folder.file("essai.pdf"), 96, gsize{8500, 11000});
    return printer;
}

// Each row runs its entry holding a followed station's lock, as the follower's screens once did.
const guardedEntry entries[] = {
    {"dialogRun",
     [] {
         gdialog dialog(plain);
         gdialog::setModalHook([](gdialog& d) { d.endDialog(1); });
         dialog.doModal();
     },
     "lock order: a modal dialog run while holding station \\(72\\)"},
    {"dialogMadeUnderTheLockRunUnderIt",
     [] {
         gdialog dialog(plain);
         gdialog::setModalHook([](gdialog& d) { d.endDialog(1); });
         if (dialog.prepareModal())
             dialog.runPreparedModal();
     },
     "lock order: a modal dialog run while holding station \\(72\\)"},
    {"windowLayerBox",
     [] {
         CScriptMessageBox box;
         box.run("Arr\xeater la pompe ?", "ESSAI", messageStyle::yesNo);
     },
     "lock order: a message box run while holding station \\(72\\)"},
    {"windowLayerFileChooser",
     [] {
         messagePresenter::install(nullptr);
         installQtUserDialogs();
         std::string path;
         messagePresenter::current()->chooseFile(gfileRequest{}, path);
     },
     "lock order: the file chooser run while holding station \\(72\\)"},
    {"bridgeBox", [] { showMessage("Arr\xeater la pompe ?", messageStyle::ok); },
     "lock order: a message box run while holding station \\(72\\)"},
    {"bridgeBoundBox",
     [] {
         gboundMessage box;
         box.text = "Arr\xeater la pompe ?";
         showBoundMessage(box);
     },
     "lock order: a message box run while holding station \\(72\\)"},
    {"bridgeFileChooser",
     [] {
         std::string path;
         chooseFileName(gfileRequest{}, path);
     },
     "lock order: the file chooser run while holding station \\(72\\)"},
    {"bridgeTextInput",
     [] {
         std::string text;
         askTextInput(gtextInputRequest{}, text);
     },
     "lock order: the text input run while holding station \\(72\\)"},
    {"printDialogOfPages", [] { pdfPrinter().askUser(nullptr, 3); },
     "lock order: the print dialog run while holding station \\(72\\)"},
    {"printDialogOfASelection",
     [] {
         bool selectionOnly = false;
         pdfPrinter().askUser(nullptr, true, selectionOnly);
     },
     "lock order: the print dialog run while holding station \\(72\\)"},
    {"printPreview", [] { pdfPrinter().preview(nullptr, [](gprinter&) {}); },
     "lock order: the print preview run while holding station \\(72\\)"},
    {"serialDeviceWrite",
     [] {
         serialPort port;
         port.write("N?\r", 3, 100);
     },
     "lock order: a write to a serial device while holding station \\(72\\)"},
    {"socketWrite",
     [] {
         fsocket socket;
         socket.send("\x05", 1);
     },
     "lock order: a write to a socket while holding station \\(72\\)"},
    {"datagram",
     [] {
         fudpSocket socket(0, htonl(INADDR_LOOPBACK));
         socket.sendTo("?", 1, htonl(INADDR_LOOPBACK), 8700);
     },
     "lock order: a datagram sent while holding station \\(72\\)"},
    {"terminalBell", [] { gsystemSoundOutput("/dev/null").ringBell(); },
     "lock order: the terminal bell while holding station \\(72\\)"},
    {"eventSound",
     [] {
         recordingSounds sounds;
         playEventSound(soundAlarm, 1);
     },
     "lock order: an event's sound while holding station \\(72\\)"},
};
}

class modalGuardDeathTest : public testing::TestWithParam<guardedEntry> {};

TEST_P(modalGuardDeathTest, AGuardedEntryUnderARankedLockAbortsNamingIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unguardedAnswers answers;
    messagePresenter* previous = messagePresenter::install(&answers);
    EXPECT_DEATH(
        {
            static gmutex station{glockRank::station};
            gmutexLock hold(station);
            GetParam().run();
        },
        GetParam().message);
    messagePresenter::install(previous);
}

INSTANTIATE_TEST_SUITE_P(rows, modalGuardDeathTest, testing::ValuesIn(entries),
                         [](const testing::TestParamInfo<guardedEntry>& info) { return std::string(info.param.name); });

// Made under the lock, run once it is released: the way a followed station's screen dialog
// goes, and the only one.
TEST(modalGuard, ADialogMadeUnderALockRunsOnceItIsReleased)
{
    gmutex station{glockRank::station};
    gdialog dialog(plain);
    int64_t result = 0;
    {
        gmutexLock hold(station);
        ASSERT_TRUE(dialog.prepareModal());
    }
    gdialog::setModalHook([](gdialog& d) { d.endDialog(7); });
    result = dialog.runPreparedModal();
    gdialog::setModalHook(nullptr);
    EXPECT_EQ(7, result);
}

#endif
