/*
 * Keeps a per-thread stack of authors linked through outer, so they must be destroyed in reverse
 * order of construction.
 */
#include "registers/gacknowledgementAuthor.h"

namespace {
thread_local const gacknowledgementAuthor* innermost = nullptr;
}

gacknowledgementAuthor::gacknowledgementAuthor(const gstr& who) : outer(innermost), who(who) { innermost = this; }

gacknowledgementAuthor::~gacknowledgementAuthor() { innermost = outer; }

gstr gacknowledgementAuthor::current() { return innermost ? innermost->who : gstr(); }
