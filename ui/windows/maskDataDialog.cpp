/*
 * Fills a check list from the register table and turns its checks into one bulk request on OK.
 * Each entry carries its register pointer as data, so the entries are removed when the station
 * closes.
 */
#include "ui/windows/maskDataDialog.h"

#include "base/jhash.h"
#include "network/gsignOn.h"
#include "registers/gregister.h"
#include "registers/gregisterTable.h"
#include "registers/grequestBulkMask.h"
#include "resources/dialogs.h"
#include "ui/controls/widthListBox.h"

namespace {
constexpr uint32_t idRegisterList = 1081;
}

CMaskDataDialog::CMaskDataDialog(gwindow* parent) : CRegisterDialog(dialogTemplateOrEmpty(iddMaskData), parent) {}

CMaskDataDialog::~CMaskDataDialog() = default;

bool CMaskDataDialog::OnInitRegisterDialog()
{
    // The template's list box marks the place; the check list takes it.
    list = CWidthListBox::inPlaceOf(item(idRegisterList));
    // Returning true lets the dialog open without a list; OK then finds no entries and just
    // closes.
    if (!list)
        return true;
    list->setSorted(true);
    jhashIterator it(gregisterTable);
    jhashKeyedObject* e = nullptr;
    while (it.get(e)) {
        gregister* reg = gregisterTable.elementOf(e);
        if (reg->maskAllowed == gyesNo::no)
            continue;
        list->addEntry(reg->getDisplayName(), reg, reg->operatorMasked != 0);
    }
    list->updateHorizontalExtent();
    return true;
}

void CMaskDataDialog::OnStationClosing()
{
    if (list)
        list->removeAllEntries();
}

void CMaskDataDialog::OnDestroy()
{
    // The window deletes the list, so the pointer is dropped before the base class goes on.
    list = nullptr;
    CRegisterDialog::OnDestroy();
}

void CMaskDataDialog::OnOK()
{
    // A missing or emptied list counts as 0, and no request is made.
    const int n = list ? list->entryCount() : 0;
    if (n > 0) {
        auto* request = new grequestBulkMask(n, signedOnName());
        for (int i = 0; i < n; ++i)
            request->set(i, static_cast<gregister*>(list->entryData(i)), maskStateOf(list->isChecked(i)));
        request->queue(grequestWait::senderGoesOn);
    }
    endDialog(1);
}
