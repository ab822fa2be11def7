/*
 * Keeps a per-thread chain of authors through their constructors and destructors, so nested ones
 * must end in reverse order.
 */
#include "registers/gactionAuthor.h"

namespace {
thread_local const gactionAuthor* innermost = nullptr;
}

gactionAuthor::gactionAuthor(const gstr& who) : outer(innermost), who(who) { innermost = this; }

gactionAuthor::~gactionAuthor() { innermost = outer; }

gstr gactionAuthor::current() { return innermost ? innermost->who : gstr(); }
