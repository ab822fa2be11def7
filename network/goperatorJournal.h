#pragma once
// The journal line of an operator's action: a change made in a dialog (a register's limits or
// calibration, the accounts, the action levels, a port's polling), with who made it. Every
// such line goes to the linked computers too, and says when the store refused the change.
#include <initializer_list>

#include "base/gstr.h"

class gregister;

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
