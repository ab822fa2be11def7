#pragma once
// Where the base library writes journal entries without depending on the journal: the journal
// installs itself as the sink when it opens. Until then, and whenever none is installed, the
// entries go to the standard error stream, so that nothing is lost.
#include "base/gstr.h"
#include "base/plogKind.h"

class gjournalSink {
public:
    virtual ~gjournalSink() = default;
    virtual void writeEntry(const gstr& message, plogKind kind) = 0;
    // An entry the linked computers get too, as an event of the station they follow (a
    // device's communication lost or back); a sink that has no linked computers writes it as
    // any other.
    virtual void writeForwardedEntry(const gstr& message, plogKind kind) { writeEntry(message, kind); }

    // Installs a sink (null: the standard error stream again); returns the previous one.
    static gjournalSink* install(gjournalSink* sink);
};

// The journal entry kind of faults that the program caught and went on from.
constexpr plogKind journalFaultKind = plogKind::fault;

// Never throws: a sink that fails sends the entry to the standard error stream instead.
void writeJournalEntry(const gstr& message, plogKind kind);
// The same for an entry that goes to the linked computers too.
void writeForwardedJournalEntry(const gstr& message, plogKind kind);

// The text of the exception being handled, for a journal entry: the text of a text exception or
// of any standard exception, the code of a link fault, or a fixed text for anything else.
gstr describeCurrentException();
