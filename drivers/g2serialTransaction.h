#pragma once
// One run of a structured driver's command-response template. The message elements that read
// the reply leave their named values here, where conditions, scripts and parameter lists find
// them by name.
#include <cstdint>

#include "base/gobject.h"
#include "base/gstr.h"
#include "base/jhash.h"

// A named value read from a reply.
class g2transactionValue : public gnamedObject {
public:
    int32_t kind = 0;      // 1 integer, 2 text
    uint32_t integer = 0;  // kind 1
    gstr text;             // kind 2
};

class g2serialTransaction {
public:
    g2serialTransaction() = default;
    g2serialTransaction(const g2serialTransaction&) = delete;
    g2serialTransaction& operator=(const g2serialTransaction&) = delete;
    ~g2serialTransaction();

    // Takes the value over. A second value of one name in one run is a broken definition: the
    // value is deleted and the text exception thrown.
    void setValue(g2transactionValue* value);
    // The value of that name read so far in this run, or null.
    const g2transactionValue* findValue(const gstr& name) const;

private:
    jhashNameTable values{5};
};
