/*
 * Shows a script's error message with the program text and the faulty place marked in it. The
 * constructor turns tabs into blanks and moves the error offset along with them, keeping both
 * results; OnInitDialog later hands them to a list box it creates in the place of the template's
 * own.
 */
#include "ui/windows/scriptErrorDialog.h"

#include "platform/sound.h"
#include "resources/dialogs.h"
#include "ui/controls/ownerDrawListBox.h"

namespace {
constexpr uint32_t idListing = 1224;
constexpr uint32_t idMessage = 1225;
constexpr int32_t tabColumns = 4;

}

// Tab stops lie every four columns, counted afresh after each newline. In "a\tb" the tab stands at
// column 1 and becomes 3 blanks; an error at offset 2, the b, gets shift 2 and so mark 4.
gstr CScriptErrorDialog::expandTabs(const gstr& programText, int32_t errorPosition, int32_t& mark)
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
            // Only tabs before the error move it; an error on a tab itself marks the first of its
            // blanks.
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

CScriptErrorDialog::CScriptErrorDialog(const gstr& message, const gstr& programText, int32_t errorPosition,
                                       gwindow* parent)
    : gdialog(dialogTemplateOrEmpty(iddScriptError), parent), messageText(message)
{
    shown = expandTabs(programText, errorPosition, markAt);
}

CScriptErrorDialog::~CScriptErrorDialog() = default;

bool CScriptErrorDialog::OnInitDialog()
{
    gsoundOutput::current().ringBell();
    setItemText(idMessage, messageText.isNull() ? gstr("") : messageText);
    // The template's list box marks the place; the listing that draws the program takes it.
    if (QWidget* placeholder = item(idListing)) {
        list = new COwnerDrawListBox(placeholder->parentWidget());
        list->setGeometry(placeholder->geometry());
        placeholder->hide();
        list->show();
        list->setText(shown, markAt);
    }
    return true;
}
