#pragma once
// Opening and closing a station. Once its file has been read, the station's services start one
// after the other, each after the ones it depends on; the close stops them so that nothing
// still runs when the model is destroyed. Each sequence is one ordered list of named steps in
// gstationSequence.cpp, and a step stands there only once its service exists.
//
// No step aborts its sequence: a step that fails is journaled and the rest still runs, so the
// station stays usable without the service that could not start. A close step whose wait is
// bounded and that overran it is journaled, then waited for without limit (its finish), so the
// model is never destroyed under a running thread.
#include <cstdint>
#include <functional>
#include <span>

#include "base/gfile.h"
#include "base/gstr.h"

enum class gstepResult {
    done,
    nothingToDo, // the service had nothing to start or stop (no timers, no grand summaries)
    failed,      // journaled; the sequence goes on
    refused,     // a thread was refused (by the system, or the bound of base/gthreadBudget.h): the service
                 // journaled what is lost; the sequence goes on
    overran,     // a bounded wait passed its bound; the sequence waits for the rest
};

// What the open steps work on: the station file, still open, and its path.
struct gstationOpening {
    gfile& file;
    const gstr& path;
};

// After the last block, before the reference check: 0 or the reader's result.
struct gstationReadCheck {
    const char* name;
    int (*run)();
};

struct gstationOpenStep {
    const char* name;
    gstepResult (*run)(gstationOpening& opening);
};

struct gstationCloseStep {
    const char* name;
    gstepResult (*run)();
    // For a step with a bounded wait: waits without limit for what outlived the bound.
    void (*finish)();
    // The string table's text that tells the operator of an overrun; without one the overrun
    // is journaled for the maintainer, under the step's name.
    int overrunText = 0;
};

std::span<const gstationReadCheck> stationReadChecks();
std::span<const gstationOpenStep> stationOpenSteps();
std::span<const gstationCloseStep> stationCloseSteps();
std::span<const gstationCloseStep> stationDestroySteps();

// The reader's final checks, in order: the first result that is not 0.
int runStationReadChecks();

// The tail of a successful read: starts the station's services. The file is still open.
void startStation(gfile& file, const gstr& path);

// Closes the open station (nothing when none is open). The caller has asked the user, warned
// the linked computers and ended the script tasks.
void closeStation();

// The reader calls it before the first block: the requests queued from then on belong to the
// model being read, and go with it when it is destroyed without having been started.
void noteModelReadStart();

// Throws the model away: after a close, and after a failed read. Refused (false, journaled)
// while the request-queue thread runs, since requests may be using the model.
bool destroyStationModel();

// Runs steps as the close and the model's destruction run theirs: in order, each failure and
// overrun journaled (an overrun in the step's own text when it has one, else under the
// sequence's name), an overrun followed by the step's finish.
void runStationSteps(const char* sequence, std::span<const gstationCloseStep> steps);

// Sees every step as it ends (tests); an empty function stops observing.
using gstationStepObserver = std::function<void(const char* step, gstepResult result)>;
void observeStationSteps(gstationStepObserver observer);
