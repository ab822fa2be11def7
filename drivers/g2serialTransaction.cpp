#include "drivers/g2serialTransaction.h"

#include "base/gexception.h"

g2serialTransaction::~g2serialTransaction()
{
    values.deleteAllEntries();
}

void g2serialTransaction::setValue(g2transactionValue* value)
{
    if (!values.enter(value)) {
        delete value;
        throw gtextException("duplicate value name in g2serialTransaction::setValue()");
    }
}

const g2transactionValue* g2serialTransaction::findValue(const gstr& name) const
{
    return static_cast<const g2transactionValue*>(values.find(name));
}
