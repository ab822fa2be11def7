// The mask data dialog: which registers it lists and how it checks them, and the one request
// its OK hands to the request-queue thread.
#include <string>
#include <vector>

#include "registers/gregister.h"
#include "registers/gregisterRequests.h"
#include "ui/controls/widthListBox.h"
#include "ui/windows/maskDataDialog.h"
#include "ui/windows/registerDialogFixture.h"

namespace {
using maskDataDialog = registerDialogFixture;

// Four registers declared out of alphabetical order, so a list sorted by title cannot match by
// accident: VANNE, POMPE and NIVEAU must come out as Niveau cuve, Pompe, Vanne d'entrée. FIXE
// carries MASK NO and is the one the list has to leave out.
const char maskStation[] = "BISTATE_REG VANNE\n    TITLE \"Vanne d'entrée\"\nEND\n"
                           "BISTATE_REG POMPE\n    TITLE \"Pompe\"\nEND\n"
                           "BISTATE_REG FIXE\n    MASK NO\nEND\n"
                           "ANALOG_REG NIVEAU\n    TITLE \"Niveau cuve\"\n    LEVEL NONE\nEND\n";

// Copies the texts out of the list, so they can still be compared once the dialog has ended.
std::vector<std::string> textsOf(const CWidthListBox& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.entryCount(); ++i)
        texts.push_back(list.entryText(i).c_str());
    return texts;
}
}

TEST_F(maskDataDialog, OneRequestInListOrderUnmasksAndMasks)
{
    open(maskStation);
    (new grequestRegisterMask(reg("VANNE"), maskState::masked, registerNews::quiet))->queue(grequestWait::senderWaits);
    // VANNE is masked before the dialog is built, so the list starts with one checked entry and OK
    // has an unmask to carry as well as a mask.
    CMaskDataDialog dialog;
    std::vector<std::string> shown;
    // The lambda works on the dialog while it is modal, and runModal() returns the number given to
    // runCommand(). An ASSERT that fails in the lambda leaves only the lambda, so the checks after
    // runModal() still run.
    const int64_t result = runModal(dialog, [&](gdialog&) {
        CWidthListBox* list = dialog.registerList();
        ASSERT_NE(nullptr, list);
        shown = textsOf(*list);
        ASSERT_EQ(3u, shown.size());
        EXPECT_TRUE(list->isChecked(2)) << "the masked one";
        EXPECT_FALSE(list->isChecked(0));
        savePicture(dialog, "morvik-mask-data.png");
        // Entry 2 is changed before entry 1, the reverse of list order, so the journal order
        // checked at the end cannot come from the order of the clicks.
        list->setChecked(2, false);
        list->setChecked(1, true);
        dialog.runCommand(1);
    });
    EXPECT_EQ(1, result);
    // The literal is cut after \xe9 because a hex escape takes every hex digit that follows: the
    // "e" of "entrée" would otherwise become part of the escape.
    EXPECT_EQ((std::vector<std::string>{"Niveau cuve", "Pompe",
                                        "Vanne d'entr\xe9"
                                        "e"}),
              shown)
        << "sorted by display name, FIXE left out";
    // The mask flags are read only after the queue has been drained, since OK hands over a request
    // and does not change the registers itself.
    drainRequests();
    EXPECT_EQ(0, reg("VANNE").operatorMasked.load());
    EXPECT_EQ(1, reg("POMPE").operatorMasked.load());
    EXPECT_EQ(0, reg("NIVEAU").operatorMasked.load());
    const std::vector<std::string> lines = journal.lines();
    int pompe = -1, vanne = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i].find("Pompe") != std::string::npos)
            pompe = i;
        if (lines[i].find("Vanne") != std::string::npos)
            vanne = i;
    }
    // Both lines must have been found before they are compared: with pompe still at -1, the test
    // -1 < vanne would pass although Pompe was never journalled.
    ASSERT_LE(0, pompe);
    ASSERT_LE(0, vanne);
    EXPECT_LT(pompe, vanne) << "list order: Pompe masked before Vanne unmasked";
}

TEST_F(maskDataDialog, CancelChangesNothingAndAnEmptyListQueuesNothing)
{
    // The station's one register refuses masking, so the list is empty while a station is open.
    open("BISTATE_REG FIXE\n    MASK NO\nEND\n");
    CMaskDataDialog empty;
    const size_t before = journal.lines().size();
    EXPECT_EQ(1, runModal(empty, [&](gdialog&) {
                  ASSERT_NE(nullptr, empty.registerList());
                  EXPECT_EQ(0, empty.registerList()->entryCount());
                  EXPECT_EQ(15, empty.registerList()->horizontalExtent());
                  empty.runCommand(1);
              }));
    drainRequests();
    EXPECT_EQ(before, journal.lines().size());
}

TEST_F(maskDataDialog, CancelLeavesTheMasks)
{
    open(maskStation);
    CMaskDataDialog dialog;
    // Entry 0 is Niveau cuve in sorted order, hence NIVEAU below. The queue is drained before the
    // flag is read, so a request sent in spite of the cancel would show.
    EXPECT_EQ(2, runModal(dialog, [&](gdialog&) {
                  dialog.registerList()->setChecked(0, true);
                  dialog.runCommand(2);
              }));
    drainRequests();
    EXPECT_EQ(0, reg("NIVEAU").operatorMasked.load());
}

TEST_F(maskDataDialog, ClosingTheStationEndsTheDialogWithoutARequest)
{
    open(maskStation);
    CMaskDataDialog dialog;
    // No command is run here: the result 2 comes from closeStation() ending the dialog, the same
    // value as a cancel. The lambda checks the end and the emptied list straight after that call,
    // with no events processed in between.
    EXPECT_EQ(2, runModal(dialog, [&](gdialog& d) {
                  dialog.registerList()->setChecked(0, true);
                  closeStation();
                  EXPECT_TRUE(d.ended());
                  EXPECT_EQ(0, dialog.registerList()->entryCount()) << "no register pointer left";
              }));
}
