// The Options commands that open the operator's dialogs: enabled by the open station's
// features and the signed-on user's level, and each opening its dialog.
#include <atomic>
#include <memory>
#include <string>

#include "definition/gsignOnState.h"
#include "drivers/jserialPortTable.h"
#include "ui/qt/screens.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/operatorDialogCommands.h"
#include "ui/windows/portDiagnosticsDialog.h"
#include "ui/windows/registerDialogFixture.h"

namespace {
struct operatorDialogCommands : registerDialogFixture {
    void SetUp() override
    {
        registerDialogFixture::SetUp();
        setScreensOverride(&screens);
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->LoadFrame());
    }
    void TearDown() override
    {
        // The base fixture is torn down while the frame still exists. The events left in the queue
        // are then processed after the frame has gone, but before the screen override is removed.
        registerDialogFixture::TearDown();
        frame.reset();
        QCoreApplication::processEvents();
        setScreensOverride(nullptr);
        // The level is kept outside the fixture, so an administrator left signed on would carry
        // over into the next test.
        localSecurityLevels().userLevel = userLevelNone;
    }
    std::vector<gscreenInfo> screens{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    std::unique_ptr<CMainFrame> frame;
};

struct command {
    uint32_t id;
    const char* caption;
};
// Each command is paired with the title its dialog must show, in UTF-8 like the string that
// toStdString() returns.
const command commands[] = {
    {idHardwareControl, "Activer/désactiver contrôle du matériel"},
    {idMaskData, "Masquer/démasquer données"},
    {idSetLimits, "Limites"},
    {idSetDelays, "Délais de réaction"},
    {idPortDiagnostics, "Diagnostic des ports série"},
};
}

TEST_F(operatorDialogCommands, FollowTheStationAndTheLevelAndOpenTheirDialogs)
{
    // With the administrator's level set, a disabled command can only be due to the missing
    // station.
    localSecurityLevels().userLevel = userLevelAdministrator;
    for (const command& c : commands)
        EXPECT_FALSE(frame->queryCommand(c.id).enabled) << c.caption << ": no station";
    // One station with something for the commands to work on: a port with a device, a register
    // with SET_LIMITS and one with SET_DELAY. The port's path is /dev/null, so no serial hardware
    // is needed.
    open("DRIVER POMPE\nEND\n"
         "PORT L\n    DEVICE_PATH \"/dev/null\"\n    SETTINGS 9600,8,NONE,1\n    LINE_TERM CR\n"
         "    DEVICE POMPE\n    END\nEND\n"
         "ANALOG_REG NIVEAU\n    LEVEL ALARM\n    SET_LIMITS YES\n    MINIMUM 10\n    MAXIMUM 90\nEND\n"
         "BISTATE_REG VANNE\n    SET_DELAY YES\nEND\n");
    // With a station they are enabled at every level: below theirs, run, they say which one
    // they need.
    for (int32_t level : {userLevelNone, userLevelOperator, userLevelSupervisor}) {
        localSecurityLevels().userLevel = level;
        for (const command& c : commands)
            EXPECT_TRUE(frame->queryCommand(c.id).enabled) << c.caption << " at level " << level;
    }
    localSecurityLevels().userLevel = userLevelAdministrator;
    for (const command& c : commands) {
        // Declared inside the loop so that it starts empty each time: a command that opened no
        // dialog fails the comparison instead of passing on the previous title.
        std::string caption;
        // The hook stands in for the user: it notes the title, then cancels with 2. It refers to
        // the local caption, so the previous hook must be put back before caption goes out of
        // scope.
        gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
            caption = d.qwidget()->windowTitle().toStdString();
            d.runCommand(2);
        });
        EXPECT_TRUE(frame->runCommand(c.id)) << c.caption;
        gdialog::setModalHook(previous);
        EXPECT_EQ(c.caption, caption);
    }
}

TEST_F(operatorDialogCommands, DataConfigurationFollowsAConfigurableRegisterAndTheNamingLevel)
{
    localSecurityLevels().userLevel = userLevelAdministrator;
    EXPECT_FALSE(frame->queryCommand(idConfigureData).enabled) << "no station";
    open("BISTATE_REG VANNE\nEND\n");
    EXPECT_FALSE(frame->queryCommand(idConfigureData).enabled) << "no register to configure";
    // The first station is closed before the second opens; they differ only in SET_TITLE YES,
    // which is what makes the command available.
    closeStation();
    open("BISTATE_REG VANNE\n    SET_TITLE YES\nEND\n");
    EXPECT_TRUE(frame->queryCommand(idConfigureData).enabled);
    // One below the level that naming asks for, then exactly that level: the first leaves the
    // command enabled, and the second is already enough to open the dialog.
    localSecurityLevels().userLevel = localSecurityLevels().actionLevel(actionSetName) - 1;
    EXPECT_TRUE(frame->queryCommand(idConfigureData).enabled) << "below the naming level, it says so when run";
    localSecurityLevels().userLevel = localSecurityLevels().actionLevel(actionSetName);
    std::string caption;
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        caption = d.qwidget()->windowTitle().toStdString();
        d.runCommand(2);
    });
    EXPECT_TRUE(frame->runCommand(idConfigureData));
    gdialog::setModalHook(previous);
    // The literal is cut before "es" because the "e" would be read as a further digit of the hex
    // escape; C3 A9 is é in UTF-8.
    EXPECT_EQ("Configuration de donn\xc3\xa9"
              "es",
              caption);
}

namespace {
// A progress copy that counts its own end.
struct countedProgress : gpayload<gportProgress> {
    explicit countedProgress(std::atomic<int>& freed) : gpayload<gportProgress>(gportProgress{}), freed(freed) {}
    ~countedProgress() override { ++freed; }
    // Refers to the test's counter, which therefore has to outlive the payload, including the time
    // it waits in the message queue.
    std::atomic<int>& freed;
};
}

TEST_F(operatorDialogCommands, PortProgressReachesTheFrameUntilItIsShutDown)
{
    EXPECT_EQ(frame->handle(), getPortProgressWindow());
    std::atomic<int> freed{0};
    // The post succeeds and the queue takes the copy, which is freed once processEvents() has
    // delivered it; that has to happen before freed goes out of scope.
    EXPECT_TRUE(postWindowMessage(getPortProgressWindow(), portRequestStarted, 0, 0, std::make_unique<countedProgress>(freed)));
    QCoreApplication::processEvents();
    EXPECT_EQ(1, freed.load()) << "handled without a dialog, and freed";
    frame->shutDown();
    EXPECT_EQ(noWindow, getPortProgressWindow());
    // With no window to go to, the post returns false and destroys the copy itself: the count
    // reaches 2 without any events being processed.
    EXPECT_FALSE(postWindowMessage(getPortProgressWindow(), portRequestEnded, 0, 0, std::make_unique<countedProgress>(freed)));
    EXPECT_EQ(2, freed.load()) << "a post after the shut-down frees its copy";
}
