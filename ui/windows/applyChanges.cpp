/*
 * Puts the unsaved-changes question for a list entry and turns the reply into leave or stay,
 * asking stationClosed again after the question and after a refused apply.
 */
#include "ui/windows/applyChanges.h"

#include <string>

#include "ui/qt/fieldcontrols.h"

namespace {
constexpr int textApplyChanges = 57748;
}

messageAnswer askToApplyChanges(const gstr& entryText)
{
    // Built by pieces: no length of name can overrun anything.
    std::string text = gstr::loaded(textApplyChanges).c_str();
    // Only the first %s is replaced; a text without one is shown unchanged.
    const std::string::size_type at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, entryText.isNull() ? "" : entryText.c_str());
    const messageAnswer answer = showMessage(text.c_str(), messageStyle::yesNoCancel);
    return answer == messageAnswer::none ? messageAnswer::cancel : answer;
}

bool mayLeaveEntry(QWidget* list, int shown, const std::function<bool()>& apply, const std::function<bool()>& stationClosed)
{
    const messageAnswer answer = askToApplyChanges(listText(list, shown));
    if (stationClosed())
        return false;
    // Only Yes runs apply, since && stops at any other answer.
    if (answer == messageAnswer::cancel || (answer == messageAnswer::yes && !apply())) {
        if (!stationClosed())
            listSetCurrent(list, shown);
        return false;
    }
    return true;
}
