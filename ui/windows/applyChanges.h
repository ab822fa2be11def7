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

// How long a change the store refused holds: until the station closes (a register's setting),
// or until the console stops (the accounts, the action levels).
enum class changeScope { station, console };

// Journals an operator's change, and sends it to the linked computers, once the store answered
// (stored: false adds that it holds only for its scope). The text anonymous gets the subject
// then the values; with a name for who, the text by gets the subject, who, then the values
// (eight at most).
void journalChangeBy(const gstr& who, const gstr& subject, int anonymous, int by, std::initializer_list<gstr> values, bool stored,
                     changeScope scope = changeScope::station);
// The same, by the operator signed on now (anonymous while nobody is).
void journalOperatorChange(const gstr& subject, int anonymous, int by, std::initializer_list<gstr> values, bool stored);
// The same, with the register's display name as the subject.
void journalRegisterChange(gregister& reg, int anonymous, int by, std::initializer_list<gstr> values, bool stored);
