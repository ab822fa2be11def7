// No window loop, box or modal dialog runs while its thread holds a lock of the lock order: in
// the builds that check the order, each modal entry of the window layer and the bridge that
// asks for a box abort at once, naming what was to run and the lock held.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/glockOrder.h"
#include "base/gsyncObjects.h"
#include "platform/messagebox.h"
#include "support/qt/uiharness.h"
#include "ui/qt/dialog.h"
#include "ui/qt/scriptmessagebox.h"

#if defined(MORVIK_LOCK_RANKS)

namespace {
const gdialogTemplate plain{9101, "Essai", 100, 40, {{gcontrolKind::defaultPushButton, 1, "OK", 40, 20, 50, 14, ctlTabStop}}};

struct modalEntry {
    const char* name;
    std::function<void()> run;
    const char* message;
};

// Each row runs its entry holding a followed station's lock, as the follower's screens once did.
const modalEntry entries[] = {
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
    {"bridgeBox", [] { showMessage("Arr\xeater la pompe ?", messageStyle::ok); },
     "lock order: a message box run while holding station \\(72\\)"},
    {"bridgeFileChooser",
     [] {
         std::string path;
         chooseFileName(gfileRequest{}, path);
     },
     "lock order: the file chooser run while holding station \\(72\\)"},
};
}

class modalGuardDeathTest : public testing::TestWithParam<modalEntry> {};

TEST_P(modalGuardDeathTest, AModalEntryUnderARankedLockAbortsNamingIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            static gmutex station{glockRank::station};
            gmutexLock hold(station);
            GetParam().run();
        },
        GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(rows, modalGuardDeathTest, testing::ValuesIn(entries),
                         [](const testing::TestParamInfo<modalEntry>& info) { return std::string(info.param.name); });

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
