#pragma once
// The ERROR_HANDLING block of a structured driver: which value of an error reply carries the
// error code, which codes are ignored, which make the device initialise again, which make the
// command retry, how often and after what wait. The command requests ask it what to do with
// each error reply.
#include <cstdint>

#include "base/gstr.h"
#include "base/gtimeout.h"
#include "definition/gparseObject.h"
#include "stationobjects/gerrorValueSelector.h"

class gdriver;
class g2errorCode;
class g2serialTransaction;

class gerrorHandling : public gparseObject {
public:
    // Actions for an error reply.
    static constexpr int ignore = 0;
    static constexpr int reinitialise = 1;
    static constexpr int retry = 2;

    explicit gerrorHandling(gdriver& owner) : owner(owner) {}

    gdriver& owner;
    g2errorCode* errorCode = nullptr; // an entry of the driver's error codes; null until bound
    gerrorValueSelector ignoreErrors;
    gerrorValueSelector reinitErrors;
    gerrorValueSelector retryErrors;
    gtimeout delay;      // forever (-1) until DELAY
    int32_t retries = 0; // 0 until RETRIES

    // The value of the ERROR_HANDLING line, "name, NUMERICAL VALUE" or "name, STRING VALUE":
    // the driver's error code of that name, whose kind is set by its first declaration and
    // must match later ones. 0 refused; else the kind word's item result (1 it ended the
    // value, 2 a comma follows). Only a 1 binds the code.
    int declareErrorCode(const gstr& value);

    // DELAY, RETRIES (at least 2) and the three selections, each once.
    int setAttribute(int32_t token, const gstr& value) override;
    // A block that may retry and gave no DELAY waits 0 ms.
    void setDefaults() override;
    // Every selection given and exactly one of them DEFAULT; RETRIES exactly when a selection
    // may retry; no DELAY when none may.
    int isComplete() override;

    // The action for an error reply after retriesDone retries of its command: the first of
    // RETRY_ERRORS, REINIT_ERRORS, IGNORE_ERRORS that lists the reply's error code, else the
    // DEFAULT selection (retry before reinitialise), else ignore. A retry once RETRIES retries
    // were done is ignored instead; the first such reply of a series is journaled with the
    // device's name, so a device that keeps failing is never silent.
    int evaluate(int32_t retriesDone, const g2serialTransaction& reply, const gstr& deviceName) const;

private:
    int setSelector(gerrorValueSelector& selector, const gstr& value);
};
