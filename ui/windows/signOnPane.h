#pragma once
// What the status bar's user pane shows for a sign-on record at an instant: nothing while
// nobody is signed on (the pane keeps the width of "Personne"), the name with the time left
// counting down, the name alone once that time is up, and for a sign-on without end the name
// with " (à distance)" or with its place. The record's lock is only tried: a record a worker
// holds leaves the pane empty for that refresh, so the refresh never waits.
#include "base/gstr.h"

class gsignOnState;

struct signOnPaneText {
    // The record's lock was busy: nothing to show this time.
    bool busy = false;
    bool signedOn = false;
    // The text to show, or to size the pane with when nobody is signed on.
    gstr text;
};

// now: seconds since 1601, universal. The separator goes between hours, minutes and seconds.
signOnPaneText signOnPaneTextOf(gsignOnState& record, double now, const gstr& timeSeparator);
