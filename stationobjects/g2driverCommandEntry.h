#pragma once
// A COMMAND entry of a structured driver's default initialisation list: one of the driver's
// commands, named by its message name alone, with the parameter values to run it with. A
// device that takes the list over makes a request of its own from each entry.
#include <cstdint>

#include "definition/gparseObject.h"
#include "definition/gtypedValue.h"

class gdriver;
class g2command;

class g2driverCommandEntry : public gparseObject {
public:
    // The driver's command of that name; it may be defined further down the driver.
    g2command* target = nullptr;
    // How many following entries run in the same chain step: an entry named by its message name
    // alone takes no KEEP_WITH_NEXT (-2 marks it so until its END makes it 0).
    int32_t keepWithNext = -2;
    gtypedValueTable parameters{5};

    // The COMMAND value: one non-empty name, looked up among the driver's commands. 1 or 0.
    int parseTarget(gdriver& driver, const gstr& value);

    // PARAMETER name, typed value; each name once.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    // Each value's type must be the one its command declares for the name; a name the command
    // does not declare yet is entered there and takes the value's type.
    int isComplete() override;
};
