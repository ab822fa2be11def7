// The register dialogs' list that the station's close asks: a dialog is in it while its window
// exists, and closing the station ends it without its Cancel.
#include <gtest/gtest.h>

#include "registers/gregisterDialogs.h"
#include "support/qt/modalRun.h"
#include "support/qt/uiharness.h"
#include "ui/dialogs/registerDialog.h"

namespace {
// The template holds a single OK button, so a run has to be ended by the hook or by the closing
// station.
const gdialogTemplate sample{9201, "Registre", 100, 50, {{gcontrolKind::defaultPushButton, 1, "OK", 40, 30, 50, 14, ctlTabStop}}};

// Counts the calls the base class makes, so that a test can tell an end by the station from a
// cancel.
class sampleDialog : public CRegisterDialog {
public:
    sampleDialog() : CRegisterDialog(sample) {}
    bool OnInitRegisterDialog() override
    {
        ++initialised;
        return true;
    }
    void OnStationClosing() override { ++forgot; }
    void OnCancel() override
    {
        ++cancelled;
        CRegisterDialog::OnCancel();
    }
    int initialised = 0;
    int forgot = 0;
    int cancelled = 0;
};

}

TEST(registerDialogs, ClosingTheStationEndsEveryOpenDialogOnceWithoutItsCancel)
{
    sampleDialog outer;
    sampleDialog inner;
    int closedByStation = -1;
    // The outer dialog runs the inner one, where the station closes under both.
    gdialog::modalHook nested = [&](gdialog& d) {
        // The hook is called for both dialogs. For the outer one it starts the inner run, which
        // calls the hook again and reaches the other branch with two dialogs open.
        if (&d == &outer) {
            EXPECT_EQ(2, inner.doModal());
        } else {
            closedByStation = closeRegisterDialogs();
        }
    };
    hookScope hook(nested);
    EXPECT_EQ(2, outer.doModal());
    // This 2 is the number of dialogs ended, whereas the 2 returned by doModal is the result of a
    // run.
    EXPECT_EQ(2, closedByStation);
    for (sampleDialog* d : {&outer, &inner}) {
        EXPECT_EQ(1, d->initialised);
        EXPECT_EQ(1, d->forgot);
        EXPECT_EQ(0, d->cancelled);
        EXPECT_TRUE(d->stationClosed());
    }
    EXPECT_EQ(0, closeRegisterDialogs()) << "closed dialogs leave the list";
}

TEST(registerDialogs, ADialogLeavesTheListWhenItEndsAndOpensAfreshAfterAClose)
{
    sampleDialog d;
    {
        hookScope hook([](gdialog& shown) { shown.endDialog(1); });
        EXPECT_EQ(1, d.doModal());
    }
    EXPECT_EQ(0, closeRegisterDialogs());
    {
        // The same object is run again, now ended by the station. stationClosed stays true after
        // that run, until the next one starts.
        hookScope hook([](gdialog&) { closeRegisterDialogs(); });
        EXPECT_EQ(2, d.doModal());
    }
    EXPECT_TRUE(d.stationClosed());
    {
        hookScope hook([](gdialog& shown) { shown.endDialog(1); });
        EXPECT_EQ(1, d.doModal());
    }
    EXPECT_FALSE(d.stationClosed()) << "a new run on a new station";
    // Of the three runs one was ended by the station. The two ended with endDialog did not call
    // OnStationClosing.
    EXPECT_EQ(1, d.forgot);
}
