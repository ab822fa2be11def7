#pragma once
// The main window's side of the link client: what it does on the user-interface thread with
// what a link thread posts to it (network/gmainWindowMessages.h).
#include <cstdint>

#include "platform/windowpost.h"

class gremoteStationRef;

// The station's SHOW screens are brought before the user, unless its link went down or came
// up again since the post (the screens it named are gone).
void openLinkedStationScreens(gremoteStationRef& station);
// The main frame's handling of msgOpenLinkedScreens, msgLinkEvent and msgSignOnConflict; false
// for another message.
bool handleLinkClientMessage(gwindowMessage& message);
