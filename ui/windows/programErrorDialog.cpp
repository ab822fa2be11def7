/*
 * Shows a program error with the program's text and a mark at the error. The constructor expands
 * the text and places the mark before any window exists; OnInitDialog then rings the bell, fills
 * in the message and puts the listing in the template's list box. When a stay check was set, a
 * timer keeps asking it and ends the dialog once it answers false.
 */
#include "ui/windows/programErrorDialog.h"

#include <algorithm>
#include <string>

#include "base/gwindowMessages.h"
#include "platform/sound.h"
#include "resources/dialogs.h"
#include "ui/controls/ownerDrawListBox.h"

namespace {
constexpr uint32_t idListing = 1224;
constexpr uint32_t idMessage = 1225;
constexpr int32_t tabColumns = 4;
constexpr uint32_t stayTimer = timerProgramErrorStay;
constexpr uint32_t stayCheckMs = 500;
}

// Tracks the output column, which restarts at each newline, to size each tab. For "a\tb" with the
// error at 2, the tab at column 1 becomes 3 blanks, the shift is 2 and mark is 4, again on the b.
gstr CProgramErrorDialog::expandTabs(const gstr& programText, int32_t errorPosition, int32_t& mark)
{
    const char* bytes = programText.c_str();
    const int32_t length = programText.isNull() ? 0 : programText.length;
    std::string out;
    out.reserve(static_cast<size_t>(length));
    int32_t column = 0;
    int32_t shift = 0;
    for (int32_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        if (c == '\t') {
            const int32_t blanks = tabColumns - column % tabColumns;
            out.append(static_cast<size_t>(blanks), ' ');
            column += blanks;
            // A tab at the error's own place adds no shift, so the mark stands on its first blank.
            if (i < errorPosition)
                shift += blanks - 1;
        } else {
            out += c;
            column = c == '\n' ? 0 : column + 1;
        }
    }
    mark = errorPosition + shift;
    return gstr(out.data(), static_cast<int32_t>(out.size()));
}

CProgramErrorDialog::CProgramErrorDialog(const gstr& message, const gstr& programText, int32_t errorPosition, gwindow* parent)
    : gdialog(dialogTemplateOrEmpty(iddProgramError), parent), messageText(message)
{
    shown = expandTabs(programText, errorPosition, markAt);
    // The listing would mark nothing past the text's end; the operator still needs to see
    // where the program stopped, so the mark stays on its last line.
    markAt = std::clamp(markAt, 0, shown.isNull() ? 0 : shown.length);
}

CProgramErrorDialog::~CProgramErrorDialog() = default;

bool CProgramErrorDialog::OnInitDialog()
{
    gsoundOutput::current().ringBell();
    setItemText(idMessage, messageText.isNull() ? gstr("") : messageText);
    // The template's list box marks the place; the listing that draws the program takes it.
    auto* listing = new COwnerDrawListBox;
    // The listing is deleted here only when it could not take the item's place; list then stays
    // null.
    if (replaceItem(idListing, listing)) {
        list = listing;
        list->setText(shown, markAt);
    } else {
        delete listing;
    }
    if (stayCheck)
        setTimer(stayTimer, stayCheckMs);
    return true;
}

void CProgramErrorDialog::OnTimer(uint32_t timerId)
{
    if (timerId == stayTimer && stayCheck && !stayCheck())
        endDialog(2);
}
