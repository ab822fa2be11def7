#pragma once
// Commands that the signed-on user's level closes. While the level is all a command lacks, it
// shows enabled, and running it tells the operator which level it needs and who is signed on,
// and offers to sign on (the built-in administrator's first password comes first while nobody
// has given it); a sign-on that gives the level runs the command. A command that cannot run for
// another reason (no station, nothing to act on) stays grey. A level above the administrator's
// closes the command to everyone: running it says so, and offers no sign-on. User-interface
// thread.
#include <cstdint>

#include "base/gstr.h"

struct gcommandUi;
class gsignOnState;

// possible: everything but the level allows the command now.
void enableForLevel(gcommandUi& ui, bool possible, gsignOnState& levels, int32_t required);
// The level of one of the record's actions.
void enableForAction(gcommandUi& ui, bool possible, gsignOnState& levels, int32_t action);

// What the operator is told: the command (by its menu item's words), the level it needs, and
// who is signed on with which level.
gstr levelRefusalText(gsignOnState& levels, int32_t required, uint32_t commandId);

// The main frame's way of telling a refusal, from its creation to its end.
void installLevelRefusalTeller();
void removeLevelRefusalTeller();
