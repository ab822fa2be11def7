#pragma once
// Who acknowledges. A request that acknowledges for an operator names them while it runs on the
// request-queue thread: the registers it acknowledges, and the summaries that follow them,
// journal "Alarme X acquittée par <name>". An acknowledgement outside such a request (one that
// follows another station's, or made while nobody is signed on) names nobody.
#include "base/gstr.h"

class gacknowledgementAuthor {
public:
    // who: the operator's name as the journal says it; empty names nobody.
    explicit gacknowledgementAuthor(const gstr& who);
    ~gacknowledgementAuthor();
    gacknowledgementAuthor(const gacknowledgementAuthor&) = delete;
    gacknowledgementAuthor& operator=(const gacknowledgementAuthor&) = delete;

    // The name of the innermost author on this thread; empty when there is none.
    static gstr current();

private:
    const gacknowledgementAuthor* outer;
    gstr who;
};
