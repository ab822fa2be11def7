#pragma once
// Bringing the console before the user from its own code, as an alarm does.
class gwindow;

// The window's last active pop-up (the modal dialog that blocks it, else the window itself)
// comes to the front, unless it is there already; the window is shown first when the pop-up
// is another window.
void bringLastActivePopupForward(gwindow& window);
