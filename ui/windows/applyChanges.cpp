#include "ui/windows/applyChanges.h"

#include <string>

#include "base/gregistryKey.h"
#include "base/plog.h"
#include "network/gsignOn.h"
#include "ui/qt/fieldcontrols.h"
#include "registers/gregister.h"

namespace {
constexpr int textApplyChanges = 57748;
constexpr int textNotStoredTillStop = 60335;
}

messageAnswer askToApplyChanges(const gstr& entryText)
{
    // Built by pieces: no length of name can overrun anything.
    std::string text = gstr::loaded(textApplyChanges).c_str();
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
    if (answer == messageAnswer::cancel || (answer == messageAnswer::yes && !apply())) {
        if (!stationClosed())
            listSetCurrent(list, shown);
        return false;
    }
    return true;
}

void journalChangeBy(const gstr& who, const gstr& subject, int anonymous, int by, std::initializer_list<gstr> values, bool stored,
                     changeScope scope)
{
    const gstr* a[10];
    size_t n = 0;
    a[n++] = &subject;
    if (!who.isEmpty())
        a[n++] = &who;
    for (const gstr& value : values)
        if (n < std::size(a))
            a[n++] = &value;
    for (; n < std::size(a); ++n)
        a[n] = &gstr::nullString;
    gstr text;
    text.appendFormat(gstr::loaded(who.isEmpty() ? anonymous : by), *a[0], *a[1], *a[2], *a[3], *a[4], *a[5], *a[6], *a[7], *a[8],
                      *a[9]);
    if (!stored && scope == changeScope::console) {
        gstr line;
        line.appendFormat(gstr::loaded(textNotStoredTillStop), text);
        text = line;
        stored = true;
    }
    plog::write(settingChangeLine(text, stored), plogKind::ordinary, plogWindow::shown, plogReach::forwarded);
}

void journalOperatorChange(const gstr& subject, int anonymous, int by, std::initializer_list<gstr> values, bool stored)
{
    journalChangeBy(signedOnName(), subject, anonymous, by, values, stored);
}

void journalRegisterChange(gregister& reg, int anonymous, int by, std::initializer_list<gstr> values, bool stored)
{
    gstr name;
    reg.getDisplayName(name, gstr("^1"));
    journalOperatorChange(name, anonymous, by, values, stored);
}
