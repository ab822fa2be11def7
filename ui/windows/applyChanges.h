#pragma once
// The question the operator's dialogs ask when the operator leaves an entry whose changes are
// not applied: "Appliquer les modifications à <entry> ?" with Yes, No and Cancel. No answer
// (no one to ask) counts as Cancel, which changes nothing.
#include <functional>
#include <initializer_list>

#include "base/gstr.h"
#include "platform/messagebox.h"

class QWidget;
class gregister;

messageAnswer askToApplyChanges(const gstr& entryText);

// Before a dialog's list leaves the entry at shown for the one now selected: asks the question
// about that entry and, on Yes, runs apply, which answers false when it refused or the station
// closed under it. True when the selection may move on (No, or Yes applied). Cancel and a
// refused Yes put the selection back on the entry, unless the station closed meanwhile, and
// answer false, as does a close during the question.
bool mayLeaveEntry(QWidget* list, int shown, const std::function<bool()>& apply, const std::function<bool()>& stationClosed);

// Journals the operator's change of a register's setting, and sends it to the linked computers,
// once the store answered (stored: as settingChangeLine says). The text anonymous gets the
// register's name then the values; while someone is signed on, the text by gets the register's
// name, the operator's, then the values (eight at most).
void journalRegisterChange(gregister& reg, int anonymous, int by, std::initializer_list<gstr> values, bool stored);
