/*
 * Passes each journal entry to the installed sink, and falls back to standard error when there is
 * none or when it throws. The sink is one atomic pointer, borrowed and not owned, that any thread
 * may read while another replaces it.
 */
#include "base/gjournalSink.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>

#include "base/fsocketError.h"
#include "base/gstrBytes.h"

namespace {
enum : int {
    textNoMemory = 60701,
    textUnknownException = 60702,
    textLinkFault = 60703,
};

std::atomic<gjournalSink*> installed{nullptr};
}

// Pairs with the acquire load in writeThroughSink: a thread that sees the new pointer also sees
// the sink fully built. The exchange does not wait for writers still inside the previous sink.
gjournalSink* gjournalSink::install(gjournalSink* sink) { return installed.exchange(sink, std::memory_order_acq_rel); }

namespace {
void writeToStandardError(const gstr& message)
{
    std::string text = utf8Of(message);
    std::fprintf(stderr, "morvik: %s\n", text.c_str());
}

void writeThroughSink(const gstr& message, plogKind kind, bool forwarded)
{
    gjournalSink* sink = installed.load(std::memory_order_acquire);
    if (!sink) {
        writeToStandardError(message);
        return;
    }
    // Callers report from their catch blocks and must go on: a journal that fails in turn does
    // not end them, and the entry is still kept.
    try {
        if (forwarded)
            sink->writeForwardedEntry(message, kind);
        else
            sink->writeEntry(message, kind);
    } catch (...) {
        // The entry goes out before its failure is described; the description works because the
        // sink's exception is still being handled.
        writeToStandardError(message);
        gstr why("journal entry failed: ");
        why.append(describeCurrentException());
        writeToStandardError(why);
    }
}
}

void writeJournalEntry(const gstr& message, plogKind kind) { writeThroughSink(message, kind, false); }

void writeForwardedJournalEntry(const gstr& message, plogKind kind) { writeThroughSink(message, kind, true); }

gstr describeCurrentException()
{
    gstr text;
    try {
        // Rethrows to sort the exception by type, so this must run inside a catch block; with no
        // exception in hand, the program terminates.
        throw;
    } catch (const std::bad_alloc&) {
        text = gstr::loaded(textNoMemory);
    } catch (const std::exception& e) {
        text = e.what();
    } catch (fsocketError e) {
        gstr number;
        number.appendInteger(static_cast<int32_t>(e));
        text = gstr("");
        text.appendFormat(gstr::loaded(textLinkFault), number);
    } catch (...) {
        text = gstr::loaded(textUnknownException);
    }
    return text;
}
