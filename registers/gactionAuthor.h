#pragma once
// Who acknowledges or masks. A request that acknowledges or masks for an operator names them
// while it runs on the request-queue thread: the registers it acknowledges, and the summaries
// that follow them, journal "Alarme X acquittée par <name>", those it masks "X masqué par
// <name>". An action outside such a request (one that follows another station's, a program's,
// or one made while nobody is signed on) names nobody.
#include "base/gstr.h"

class gactionAuthor {
public:
    // who: the operator's name as the journal says it; empty names nobody.
    explicit gactionAuthor(const gstr& who);
    ~gactionAuthor();
    gactionAuthor(const gactionAuthor&) = delete;
    gactionAuthor& operator=(const gactionAuthor&) = delete;

    // The name of the innermost author on this thread; empty when there is none.
    static gstr current();

private:
    const gactionAuthor* outer;
    gstr who;
};
