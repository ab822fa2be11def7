#pragma once
// A linked computer's operator acknowledged one of this station's screens: on the request-queue
// thread every indicator of the screen, in drawing order, acknowledges its register's alarm,
// naming who (the user signed on through that link, and the computer) in the journal.
// Queued without waiting by the link session that received the request.
#include "base/grequest.h"
#include "base/gstr.h"

class gscreen;

class gacknowledgeScreenRequest : public grequest {
public:
    gacknowledgeScreenRequest(gscreen& screen, const gstr& who) : screen(screen), who(who) {}
    void execute() override;

private:
    gscreen& screen;
    gstr who;
};
