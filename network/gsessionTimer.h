#pragma once
// The session expiry timer: signs the current user off automatically once the user's session
// duration has passed. It is a window timer of the main frame (so it runs on the
// user-interface thread); the model reaches the frame and the sign-on state through the two
// interfaces below, which the main frame and the sign-on code install.
#include <cstdint>

#include "base/gsyncObjects.h"

// The main frame's timer 2.
class gsessionTimerHost {
public:
    virtual ~gsessionTimerHost() = default;
    virtual void killSessionTimer() = 0;
    // sessionTimerProc runs when it expires.
    virtual void setSessionTimer(uint32_t milliseconds) = 0;

    // The main frame installs itself once made, and removes itself as its shutdown begins.
    static void install(gsessionTimerHost* host);
    // Only when it is the host installed: a frame going late never removes a newer one.
    static void remove(gsessionTimerHost* host);
};

// What the timer needs of the sign-on: the lock that guards it, the signed-on user's
// session duration, the count that every sign-on raises, and the automatic sign-off.
class gsessionSignOn {
public:
    virtual ~gsessionSignOn() = default;
    virtual gmutex& lock() = 0;
    virtual bool isSignedOn() = 0;
    // Milliseconds; 0 for a session that never ends by itself.
    virtual uint32_t sessionDuration() = 0;
    virtual uint32_t signOnCount() = 0;
    // Called under the lock.
    virtual void autoSignOff() = 0;

    static void install(gsessionSignOn* signOn);
};

// Whenever a user signs on or off or the session's end is computed again: the frame's timer
// is killed and, for a signed-on user with a session duration, set again for that duration.
void armSessionTimer();
// The timer's expiry (user-interface thread): the timer is killed, and the user is signed off
// when the sign-on it was armed for is still the current one.
void sessionTimerProc();
