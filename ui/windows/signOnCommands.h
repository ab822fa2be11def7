#pragma once
// The main window's commands "&Entrer..." and "&Sortir...". Sign-on opens the dialog with a
// station choice while a remote station exists, the dialog of this computer otherwise; it is
// always enabled. Sign-off is enabled while this console has a user signed on here (at this
// keyboard) or at a linked computer; while a remote station exists it opens the dialog that
// chooses where ("&Sortir..."), otherwise it signs the user of this computer off at once
// ("&Sortir"). While the built-in administrator still has its default password, which nobody
// can type, sign-on at a console without remote stations first asks for its first password,
// and the dialog of this computer then opens on its name; with remote stations the station
// dialog asks for it only when someone signs on here as the administrator. User-interface thread.
#include <cstdint>

class gcommandTarget;
class gremoteStation;
class gwindow;

constexpr uint32_t idSignOn = 32795;
constexpr uint32_t idSignOff = 32796;

void bindSignOnCommands(gcommandTarget& frame);

// What "&Entrer..." does, over the parent given: true when the dialog ended signed on.
bool runSignOnDialogs(gwindow* parent);
// The sign-on at a station (dialog 163), opened on that station (null: the active screen's).
bool runStationSignOnDialog(gwindow* parent, gremoteStation* station);
