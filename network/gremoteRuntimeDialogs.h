#pragma once
// Run-time dialogs that a linked computer's scripts describe are shown, updated and closed on
// the user-interface thread: the thread that has the description posts the request to the main
// window with a counted reference on the station and the dialog itself. The main window acts
// on it only while the station still has the dialog registered (gremoteStation::
// hasRuntimeDialog), and releases the reference before it acts.
// The owner withdraws a dialog before it deletes it, and deletes it only once show returned.
#include <cstdint>

#include "network/gmainWindowMessages.h"

class gremoteStation;
class gruntimeDialog;

// Any thread. False, the reference released, without a main window.
bool gpostRuntimeDialog(uint32_t message, gremoteStation* station, gruntimeDialog* dialog);
