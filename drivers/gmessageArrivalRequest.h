#pragma once
// A device message that the port thread recognised, handed to the request-queue thread: its
// text reaches every field bound to the message; without a text (an error message) each is told
// that no value came. The CPU time it takes counts as the port's reply processing.
#include "base/grequest.h"
#include "base/gstr.h"

class gdriverResponse;

class gmessageArrivalRequest : public grequest {
public:
    // A null text: the message arrived as an error.
    gmessageArrivalRequest(gdriverResponse& message, gstr text) : message(message), text(std::move(text)) {}
    void execute() override;

private:
    gdriverResponse& message;
    gstr text;
};
