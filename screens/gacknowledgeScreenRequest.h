#pragma once
// A linked computer's operator acknowledged one of this station's screens: on the request-queue
// thread every indicator of the screen, in drawing order, acknowledges its register's alarm.
// Queued without waiting by the link session that received the request.
#include "base/grequest.h"

class gscreen;

class gacknowledgeScreenRequest : public grequest {
public:
    explicit gacknowledgeScreenRequest(gscreen& screen) : screen(screen) {}
    void execute() override;

private:
    gscreen& screen;
};
