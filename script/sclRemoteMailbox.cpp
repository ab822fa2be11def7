#include "script/sclRemoteMailbox.h"

#include "script/sclLinkSession.h"
#include "script/sclRemoteCommands.h"
#include "script/sclTask.h"

sclRemoteMailbox::~sclRemoteMailbox() { delete slot; }

void sclRemoteMailbox::open()
{
    outcome = 0;
    wake.reset();
    free.set();
}

bool sclRemoteMailbox::waitForSlot(gevent& giveUp)
{
    gevent* events[] = {&giveUp, &free};
    return gevent::waitAny(events, 2) != 0;
}

void sclRemoteMailbox::deliver(sclRemoteEvent* event)
{
    free.wait();
    slot = event;
    free.reset();
    wake.set();
}

void sclRemoteMailbox::postResult(int32_t result)
{
    outcome = result;
    wake.set();
}

int32_t sclRemoteMailbox::receive(sclTask& receiver)
{
    for (;;) {
        if (!receiver.waitForStatementEvent(wake)) {
            // The link lets go of the task first: after that nothing refills the slot.
            if (sclRemoteCommands* service = sclRemoteCommands::installed())
                service->leaveRemoteCall(receiver);
            delete slot;
            slot = nullptr;
            free.set();
            wake.set();
            return -1;
        }
        sclRemoteEvent* event = slot;
        if (!event)
            break;
        slot = nullptr;
        free.set();
        try {
            event->process(receiver);
        } catch (...) {
            delete event;
            throw;
        }
        delete event;
    }
    // As at creation: the link resets it when it starts the next call.
    wake.set();
    return outcome ? 1 : 0;
}
