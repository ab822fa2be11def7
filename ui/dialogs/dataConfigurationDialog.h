#pragma once
// The operator's settings of the registers that the station lets the site configure (dialog
// 1553): the registers with SET_TITLE YES, sorted by title, and for the selected one its name
// of the site's own and, on pages stacked under the name in this order as the register allows
// them, its journal texts (SET_LOG_STRINGS), unit, precision and inverse polarity.
//
// The first change enables "Appliquer" and "Rétablir". Applying validates every shown field
// first (an empty checked field, or a precision that is no whole number up to 32767, is
// refused with a message and the focus on that field, and nothing changes), then sets the
// values under the register's data lock and commits them: the register stores and shows
// them. A register with ASK_MASK YES then asks whether to mask it when its name is no longer
// configured and to unmask it when it is again, and waits for the mask request. Leaving a
// register with changes asks whether to apply them (Yes, No, Cancel; Cancel, or a refused
// Yes, stays on it with the changes pending). "Annuler" drops what was not applied.
//
// User-interface thread; the dialog holds register pointers, so the station's close ends it
// first.
#include <cstdint>

#include "ui/controls/extentListBox.h"
#include "ui/dialogs/dataConfigurationPages.h"
#include "ui/dialogs/registerDialog.h"

class gregister;

constexpr uint32_t iddDataConfiguration = 1553;

class CDataConfigurationDialog : public CRegisterDialog {
public:
    // The register selected first (null: the first of the list).
    explicit CDataConfigurationDialog(gregister* initial = nullptr, gwindow* parent = nullptr);
    ~CDataConfigurationDialog() override;

    // Every change the operator makes in the dialog or a page; the first enables "Appliquer"
    // and "Rétablir".
    void setModified();
    // Shows the current register's values; the dialog is then unmodified.
    void loadRegister();
    // 1 done (also with nothing to apply), 0 refused after a message.
    int applyChanges();
    // The list's selection moved (or the dialog opens): asks about pending changes, lays the
    // register's pages out and loads it.
    void onSelectionChange();

    // What the dialog shows, for its callers and tests.
    gregister* currentRegister() const { return current; }
    bool isModified() const { return modified; }
    CExtentListBox& registerList() { return registers; }
    CLogMessagesPage& messagesPage() { return messages; }
    CUnitPage& unitPage() { return unit; }
    CPrecisionPage& precisionPage() { return precision; }
    CPolarityPage& polarityPage() { return polarity; }
    // The rectangle the pages are laid out in, in the dialog's client coordinates.
    const grect& pageArea() const { return placeholder; }

protected:
    bool OnInitRegisterDialog() override;
    void OnStationClosing() override;
    void OnDestroy() override;
    void OnOK() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    void layPagesOut();
    void clearModified();
    void askAboutMask(gregister& reg);

    gregister* initialRegister;
    gregister* current = nullptr;
    int32_t currentIndex = -1;
    bool modified = false;
    grect placeholder;
    CExtentListBox registers;
    CLogMessagesPage messages;
    CUnitPage unit;
    CPrecisionPage precision;
    CPolarityPage polarity;
};
