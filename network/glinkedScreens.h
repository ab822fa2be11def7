#pragma once
// Showing a followed station's screens. Its link thread deletes them under the station lock
// when the operator ends the link, or when the next image replaces those a lost link left
// shown, once it has closed the windows attached to them. So a window that shows one is made,
// and attached to its screen, under that lock, where the screen is checked to be still among
// the station's current objects; a modal dialog then runs after the lock is released, as the
// local station's screens are shown (screens/gscreenWindows.h): the link thread needs the lock
// for every message it reads and the keep-alive for every one it sends, and an operator reads
// a dialog at their own pace. A loss meanwhile leaves the dialog showing the error look;
// whatever then deletes the screen closes the dialog through its window first. A screen that
// may be gone is never read before it is found so. User-interface thread.
class gremoteStationRef;
class gscreen;

// Shows the screen as gscreen::show does, while it is among the objects that the reference
// read of its station (gremoteStationRef::linkedObjectsCurrent); the screen a dialog asks for
// next is shown the same way, at whichever station holds it now. False when nothing was shown
// because the screen is not, or no longer, the station's. For this computer's station: show.
bool showLinkedScreen(const gremoteStationRef& reference, gscreen* screen);
