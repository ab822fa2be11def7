#pragma once
// The four pages of the data configuration dialog (dataConfigurationDialog.h): child dialogs
// without caption, made hidden inside the dialog, which places and shows those the current
// register allows. Each page fills its controls from a register's values, validates them into
// values (false after a message, the focus on the faulty field), and tells the dialog of every
// change the operator makes. User-interface thread.
#include <cstdint>
#include <initializer_list>

#include "base/gstr.h"
#include "ui/qt/dialog.h"
#include "ui/controls/integerEdit.h"

class CDataConfigurationDialog;

// The precision a register has when the operator configured none.
constexpr uint32_t precisionNotConfigured = 4294967295u;
// The largest precision taken: the spin button's range, and more decimals than any value has.
constexpr uint32_t precisionLargest = 32767;

// The longest texts an operator gives a register: they stand in titles, labels of screens
// and journal lines, where a longer one would be cut or bury what follows it.
constexpr int32_t longestRegisterName = 80;
constexpr int32_t longestUnit = 20;
constexpr int32_t longestLogMessage = 200;

// True when the text of the dialog's edit is at most that long; otherwise the operator is told
// how long it is and may be, and the edit has the focus with its text selected.
bool acceptTextLength(gdialog& dialog, uint32_t editId, const gstr& text, int32_t longest);

class CDataConfigurationPage : public gdialog {
public:
    CDataConfigurationPage(uint32_t templateId, CDataConfigurationDialog& owner);
    // Makes the page, hidden, inside the dialog; false when it could not be made.
    virtual bool create();

protected:
    // A click on the check box enables or disables what it governs; both are changes.
    void checkClicked(uint32_t checkId, std::initializer_list<uint32_t> governed);
    // A change of the edit is the operator's when the edit says it was typed.
    void editChanged(uint32_t editId);

    CDataConfigurationDialog& owner;
};

class CLogMessagesPage : public CDataConfigurationPage {
public:
    explicit CLogMessagesPage(CDataConfigurationDialog& owner);

    // A null text is the register's default, shown in place of its own.
    void fill(const gstr& onText, const gstr& offText, const gstr& defaultOn, const gstr& defaultOff);
    // The set and reset texts, null where the check box is clear.
    bool validate(gstr& onText, gstr& offText);
    void clearModified();

protected:
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;
};

class CUnitPage : public CDataConfigurationPage {
public:
    explicit CUnitPage(CDataConfigurationDialog& owner);

    void fill(const gstr& units); // null: none
    bool validate(gstr& units);
    void clearModified();

protected:
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;
};

class CPrecisionPage : public CDataConfigurationPage {
public:
    explicit CPrecisionPage(CDataConfigurationDialog& owner);
    bool create() override;

    void fill(uint32_t decimals); // precisionNotConfigured: none
    // The edit's number, refused when it is not a whole number or above precisionLargest.
    bool validate(uint32_t& decimals);
    void clearModified();

protected:
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    void step(int32_t by);

    CIntegerEdit decimalsEdit;
    bool creating = false;
};

class CPolarityPage : public CDataConfigurationPage {
public:
    explicit CPolarityPage(CDataConfigurationDialog& owner);

    int32_t inverted() const;
    void setInverted(int32_t inverse);

protected:
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;
};
