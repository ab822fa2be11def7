#pragma once
// The one-slot mailbox through which the computer link hands a task that waits in a remote call
// (CALLRMT) what the remote program sends, and at last the call's outcome. A link thread opens,
// delivers and posts; the task's own thread receives.
//
// Two events keep the sides in step. The wake (automatic reset) ends the task's wait: it is
// signalled at creation and again once a call is over, so that a task that receives outside a
// call goes through at once; the link resets it when a call starts. The free slot (manual reset,
// signalled at creation) lets the link deliver. The link waits for the slot to be free before it
// posts the outcome, or the task would take that wake for the last object it has not yet seen.
#include <cstdint>

#include "base/gsyncObjects.h"

class sclRemoteEvent;
class sclTask;

class sclRemoteMailbox {
public:
    sclRemoteMailbox() = default;
    // An object still in the slot is deleted.
    ~sclRemoteMailbox();
    sclRemoteMailbox(const sclRemoteMailbox&) = delete;
    sclRemoteMailbox& operator=(const sclRemoteMailbox&) = delete;

    // The link's side. open starts a call: no outcome yet, the task waits, the slot is free.
    void open();
    // Waits until the slot is free: true; false when giveUp was signalled first (its signal
    // taken as gevent::waitAny takes it).
    bool waitForSlot(gevent& giveUp);
    // Hands the task one object, waiting while the slot holds the previous one; the task owns it
    // from then on.
    void deliver(sclRemoteEvent* event);
    // The call's outcome (non-zero: the remote program ended well), then the wake with an empty
    // slot that ends the task's wait; once the slot is free (waitForSlot).
    void postResult(int32_t result);

    // The task's side: processes and deletes each object delivered until the link wakes it with
    // an empty slot. 1 when the remote program ended well, 0 when the connection ended
    // otherwise, -1 when the task was told to stop (the link lets go of the task first, then an
    // object still in the slot is deleted and the slot freed, so the link is not kept waiting).
    int32_t receive(sclTask& receiver);
    // A new call knows nothing of the last one's end.
    void forgetResult() { outcome = 0; }

    // What a test sees: the outcome posted, whether the slot is free, and a wake taken without
    // waiting (true when the task would have gone through).
    int32_t result() const { return outcome; }
    bool slotFree() { return free.wait(gtimeout(0)); }
    bool takeWake() { return wake.wait(gtimeout(0)); }

private:
    gevent wake{false, true};
    gevent free{false, false};
    sclRemoteEvent* slot = nullptr;
    int32_t outcome = 0;
};
