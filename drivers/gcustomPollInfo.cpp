/*
 * Manages the entries that an exchange record owns, from insertion to deletion.
 */
#include "drivers/gcustomPollInfo.h"

gcustomPollInfo::~gcustomPollInfo() { clear(); }

void gcustomPollInfo::clear()
{
    errors.deleteAllEntries();
    replies.deleteAllEntries();
    // Both pointers refer to entries of the tables just emptied, so they must be reset along with
    // them.
    lastError = nullptr;
    firstReply = nullptr;
    outcome = exchangeOutcome::validReply;
}

namespace {
bool enterOwned(jhashNameTable& table, gnamedObject* entry)
{
    if (table.enter(entry))
        return true;
    // The caller must not use its pointer after a false result.
    delete entry;
    return false;
}
}

bool gcustomPollInfo::addError(gpollErrorEntry* entry) { return enterOwned(errors, entry); }

bool gcustomPollInfo::addReply(gpollReplyEntry* entry) { return enterOwned(replies, entry); }
