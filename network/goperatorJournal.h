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

// The two texts of a change, named where they are given ({.anonymous = ..., .by = ...}): they
// take their arguments in different places, and one given for the other reads wrong.
struct operatorChangeTexts {
    int anonymous; // while nobody is signed on: the subject, then the values
    int by;        // with a name: the subject, who, then the values
};

// Journals an operator's change, and sends it to the linked computers, once the store answered
// (stored: false adds that it holds only for its scope). The texts get the values, eight at
// most.
void journalChangeBy(const gstr& who, const gstr& subject, operatorChangeTexts texts, std::initializer_list<gstr> values,
                     bool stored, changeScope scope = changeScope::station);
// The same, by the operator signed on now (anonymous while nobody is).
void journalOperatorChange(const gstr& subject, operatorChangeTexts texts, std::initializer_list<gstr> values, bool stored);
// The same, with the register's display name as the subject.
void journalRegisterChange(gregister& reg, operatorChangeTexts texts, std::initializer_list<gstr> values, bool stored);
