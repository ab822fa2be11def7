#pragma once
// The arguments of one built-in function call, handed to its callback: the values of the
// by-value arguments and the references of the by-reference ones, each in order, and for every
// argument where it began and where the token that ended it began (callbacks report an
// argument's errors at its start).
#include <memory>
#include <vector>

#include "definition/sclValue.h"
#include "script/sclVariable.h"

class sclArgumentList {
public:
    std::vector<sclValue> values;
    std::vector<sclVariableReference> references;
    std::vector<const char*> starts;
    std::vector<const char*> ends;
};
