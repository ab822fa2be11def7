/*
 * Keeps an editable list of computers and stores it in the profile. Each entry's data pointer
 * holds a heap string that the entry owns, so lines come and go through insertLine and removeLine.
 * loadComputers fills the list at the start, and addComputer moves the computer just used to the
 * top and writes everything back.
 */
#include "ui/controls/remoteComputerCombo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/gregistryKey.h"
#include "ui/qt/qtext.h"

const char CRemoteComputerCombo::section[] = "Settings\\RemoteComputers";
const char CRemoteComputerCombo::defaultLine[] = "localhost\nCet ordinateur";

namespace {
gstr lineName(int32_t index)
{
    char name[16];
    std::snprintf(name, sizeof name, "%03d", static_cast<int>(index));
    return gstr(name);
}
}

CRemoteComputerCombo::CRemoteComputerCombo(QWidget* parent) : COwnerComboBox(parent)
{
    makeEditable();
    setInsertPolicy(QComboBox::NoInsert);
    // The text is what the operator typed: a remembered line is taken only when picked.
    setCompleter(nullptr);
}

// The combo box holds bare pointers, so the strings are freed here while the entries can still be
// read.
CRemoteComputerCombo::~CRemoteComputerCombo()
{
    for (int i = entryCount() - 1; i >= 0; --i)
        delete static_cast<gstr*>(entryData(i));
}

void CRemoteComputerCombo::insertLine(int at, const gstr& text, const gstr& attached)
{
    insertEntry(std::min(at, entryCount()), text, new gstr(attached));
}

void CRemoteComputerCombo::removeLine(int index)
{
    delete static_cast<gstr*>(entryData(index));
    removeItem(index);
}

void CRemoteComputerCombo::OnChoice()
{
    COwnerComboBox::OnChoice();
    if (choiceMade)
        choiceMade();
}

void CRemoteComputerCombo::OnEditChange()
{
    if (textEdited)
        textEdited();
}

gstr CRemoteComputerCombo::attachedText(int index) const
{
    const gstr* attached = static_cast<const gstr*>(entryData(index));
    return attached ? *attached : gstr("");
}

gstr CRemoteComputerCombo::editText() const { return fromQString(currentText()); }

void CRemoteComputerCombo::setEditText(const gstr& text) { QComboBox::setEditText(toQString(text)); }

void CRemoteComputerCombo::loadComputers()
{
    const gregistryKey key = gregistryKey::profileSection(gstr(section));
    const int32_t n = std::clamp(key.readInt(gstr("n"), 0), 0, mostComputers);
    for (int32_t i = 0; i < n; ++i) {
        // A missing line reads as defaultLine and so lists "localhost" with its attached text.
        // value must stay alive through the split, as all and feed point into it.
        const gstr value = key.readString(lineName(i), gstr(defaultLine));
        const char* all = value.c_str();
        const char* feed = std::strchr(all, '\n');
        const gstr text = feed ? gstr(all, static_cast<int32_t>(feed - all)) : value;
        const gstr attached = feed ? gstr(feed + 1) : gstr("");
        if (text.isEmpty())
            continue;
        insertLine(static_cast<int>(i), text, attached);
    }
}

void CRemoteComputerCombo::addComputer(const gstr& attached)
{
    // Removing the selected line would replace the edit text with another line's.
    const gstr typed = editText();
    if (selectedIndex() >= 0)
        removeLine(selectedIndex());
    if (!typed.isEmpty()) {
        insertLine(0, typed, attached);
        select(0);
    }
    // Removing, inserting and selecting can each change the edit field, so the typed text is put
    // back last; when it was empty, the field ends up empty.
    setEditText(typed);
    saveComputers();
}

// Entries past mostComputers stay in the list but are not written. Stored lines numbered n or
// higher are not deleted here; loadComputers stops before them.
void CRemoteComputerCombo::saveComputers() const
{
    const gregistryKey key = gregistryKey::profileSection(gstr(section));
    const int32_t n = std::min(static_cast<int32_t>(entryCount()), mostComputers);
    key.writeInt(gstr("n"), n);
    for (int32_t i = 0; i < n; ++i) {
        gstr value = entryText(i);
        const gstr attached = attachedText(i);
        if (!attached.isEmpty()) {
            value.appendCharacter('\n');
            value.append(attached);
        }
        key.writeString(lineName(i), value);
    }
}
