#pragma once
// The question the operator's dialogs ask when the operator leaves an entry whose changes are
// not applied: "Appliquer les modifications à <entry> ?" with Yes, No and Cancel. No answer
// (no one to ask) counts as Cancel, which changes nothing.
#include <functional>

#include "base/gstr.h"
#include "platform/messagebox.h"

class QWidget;

messageAnswer askToApplyChanges(const gstr& entryText);

// Before a dialog's list leaves the entry at shown for the one now selected: asks the question
// about that entry and, on Yes, runs apply, which answers false when it refused or the station
// closed under it. True when the selection may move on (No, or Yes applied). Cancel and a
// refused Yes put the selection back on the entry, unless the station closed meanwhile, and
// answer false, as does a close during the question.
bool mayLeaveEntry(QWidget* list, int shown, const std::function<bool()>& apply, const std::function<bool()>& stationClosed);
