#pragma once
// The status bar's pane of the console's communications, beside «ALARME»: «DÉFAUT COMM.» while
// what the operator supervises is not all current, nothing otherwise (as «ALARME» while
// nothing blinks). Not current: a station this console follows and should be linked to is not
// (its computer does not answer, or the link was lost; one disconnected on request is left
// out), or a station's values are not (a register in error that is not masked, for example
// while its device does not answer). Looked at on each refresh of the panes, at least once a
// second. User-interface thread.
#include <cstdint>

constexpr uint32_t idIndicatorCommunications = 105;

bool communicationsFailing();
