#pragma once
// The outcome of a script task's last driver exchange, which the driver status functions read:
// success, error reply or time-out, the reply's named data and the error values. Each exchange
// that carries the record clears it first, so it always tells of the last one.
#include <cstdint>

#include "base/gobject.h"
#include "base/gstr.h"
#include "base/jhash.h"
#include "definition/gfieldForm.h"
#include "drivers/gexchangeOutcome.h"

// An error value of the last exchange.
class gpollErrorEntry : public gnamedObject {
public:
    fieldForm form = fieldForm::none;
    uint32_t number = 0;
    gstr text;
};

// A piece of the last reply.
class gpollReplyEntry : public gnamedObject {
public:
    gstr text;
};

class gcustomPollInfo {
public:
    gcustomPollInfo() = default;
    gcustomPollInfo(const gcustomPollInfo&) = delete;
    gcustomPollInfo& operator=(const gcustomPollInfo&) = delete;
    ~gcustomPollInfo();

    const gstr* programName = nullptr; // the task's program; not owned
    // validReply, errorReply or noReply (a time-out); validReply also while an exchange is not
    // yet decided.
    exchangeOutcome outcome = exchangeOutcome::validReply;
    jhashNameTable errors{5}; // of gpollErrorEntry, owned
    gpollErrorEntry* lastError = nullptr;
    jhashNameTable replies{5}; // of gpollReplyEntry, owned
    gpollReplyEntry* firstReply = nullptr;

    // Both tables emptied, no entry referred to, outcome validReply.
    void clear();
    // Enters the entry, which the record then owns; false (and the entry deleted) when one of
    // that name is there already.
    bool addError(gpollErrorEntry* entry);
    bool addReply(gpollReplyEntry* entry);
    // By name; null when absent.
    gpollErrorEntry* findError(const gstr& name) const { return static_cast<gpollErrorEntry*>(errors.find(name)); }
    gpollReplyEntry* findReply(const gstr& name) const { return static_cast<gpollReplyEntry*>(replies.find(name)); }
};
