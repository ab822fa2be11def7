#pragma once
// The combo box in which the operator types or picks the computer to connect to. It remembers
// the last computers connected to, most recent first, at most mostComputers, in the profile
// section "Settings\RemoteComputers": "n" their number and "000", "001"... ("%03d" of the
// line) each line's text, followed by a line feed and its attached text when it has one. Each
// line owns the text attached to it (empty when none). User-interface thread.
#include <cstdint>
#include <functional>

#include "base/gstr.h"
#include "ui/controls/ownerComboBox.h"

class CRemoteComputerCombo : public COwnerComboBox {
public:
    static constexpr int32_t mostComputers = 20;
    static const char section[];
    // What a remembered line that is missing reads as: a host name, a line feed and the name
    // shown for it.
    static const char defaultLine[];

    explicit CRemoteComputerCombo(QWidget* parent = nullptr);
    ~CRemoteComputerCombo() override;

    // Fills the list from the profile: "n" (0 when missing or negative, at most mostComputers)
    // lines, each split at its first line feed; a line whose text is empty is left out.
    void loadComputers();
    // A connection to the computer in the edit field succeeded: the selected line (if any)
    // leaves, the edit text (when not empty) becomes the first line with the attached text,
    // and the list is saved.
    void addComputer(const gstr& attached);

    gstr attachedText(int index) const;
    gstr editText() const;
    void setEditText(const gstr& text);

    // The user picked a line of the list (once per choice).
    std::function<void()> choiceMade;
    // The user changed the text of the edit field.
    std::function<void()> textEdited;

protected:
    void OnChoice() override;
    void OnEditChange() override;

private:
    void insertLine(int at, const gstr& text, const gstr& attached);
    void removeLine(int index);
    void saveComputers() const;
};
