#pragma once
// The main window's side of the link client: what a link thread posts to it and what it does
// with each on the user-interface thread.
#include <cstdint>

#include "platform/windowpost.h"

class gremoteStationRef;
class glinkClientWindows;

// Posted when a remote station's link came up; payload: the station's counted reference
// (gpayload<std::unique_ptr<gremoteStationRef>>), which the message frees.
constexpr uint32_t msgOpenLinkedScreens = msgUser + 4;

// What the link threads post, through the registered main frame (dropped without one).
glinkClientWindows& linkClientWindowsRelay();

// The station's SHOW screens are brought before the user, unless its link went down or came
// up again since the post (the screens it named are gone).
void openLinkedStationScreens(gremoteStationRef& station);
// The main frame's handling of msgOpenLinkedScreens and of msgLinkEvent; false for another
// message.
bool handleLinkClientMessage(gwindowMessage& message);
