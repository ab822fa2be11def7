/*
 * Builds the preferences sheet over three page objects and runs it modally.
 */
#include "ui/dialogs/preferencesSheet.h"

#include <string>

#include "platform/textcodec.h"
#include "ui/windows/mainFrame.h"

namespace {
std::string sheetCaption()
{
    gstr text;
    text.loadString(textPreferences);
    return cp1252ToUtf8(std::string_view(text.c_str()));
}
}

// The sheet receives the pages' addresses; they are declared before it in the class and so are
// constructed first.
CPreferencesSheet::CPreferencesSheet(CLogWindow& logWindow, gwindow* parent)
    : journal(logWindow), sheet(sheetCaption(), {&general, &journal, &advanced}, parent)
{}

void showPreferences(gwindow* parent)
{
    CMainFrame* frame = CMainFrame::getMainFrame();
    if (!frame)
        return;
    CPreferencesSheet preferences(frame->logWindow(), parent ? parent : frame);
    preferences.sheet.doModal();
}
