// The task's side of the computer link: the calling program's variables that a remote
// program reads and writes (what the remote program sends comes through the task's mailbox,
// script/sclRemoteMailbox.h). They are served on a link thread while the task's own thread
// waits in a remote call, so the variables are never touched by two threads at once.
#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "script/gargument.h"
#include "script/sclKeywordTable.h"
#include "script/sclTask.h"

namespace {
constexpr int32_t readRequest = 83;
constexpr int32_t writeRequest = 84;

// The variable a request may use, or null: never a keyword, never an array.
sclVariable* servedVariable(sclTask& task, const gstr& name)
{
    if (sclKeywordTable::instance().find(name))
        return nullptr;
    sclVariable* variable = task.getVariable(name);
    return variable->isArray() ? nullptr : variable;
}
}

void sclTask::serveRemoteVariable(gbyteStream& stream, int32_t code)
{
    if (code != readRequest && code != writeRequest)
        return;
    int32_t number = stream.readInt32();
    gstr name;
    name.readFrom(stream, gbadData::throws);
    int kind = sclNameType(name);
    if (kind == sclValue::noKind)
        throw fsocketError::badData;

    if (code == readRequest) {
        sclVariable* variable = servedVariable(*this, name);
        // The value is read before the status goes out: a variable that cannot give the kind
        // its name announces (one a setter made of another kind) is refused, not half written.
        sclValue value;
        int ok = 0;
        if (variable) {
            switch (kind) {
            case 1: {
                gstr text;
                if ((ok = variable->getString(text)))
                    value.adoptString(text);
                break;
            }
            case 2: {
                double x = 0;
                if ((ok = variable->getNumber(x)))
                    value.setNumber(x);
                break;
            }
            default: {
                int32_t b = 0;
                if ((ok = variable->getBoolean(b)))
                    value.setBoolean(b);
                break;
            }
            }
        }
        stream.writeByte(static_cast<uint8_t>(readRequest));
        stream.writeInt32(number);
        stream.writeByte(ok ? 1 : 0);
        if (ok)
            writeValueOfKind(stream, value, kind);
        stream.flush();
        return;
    }

    sclValue value;
    readValueOfKind(stream, value, kind);
    // Accepted only once the variable took the value: a variable of another kind than its
    // name says keeps its value and the writer learns so.
    sclVariable* variable = servedVariable(*this, name);
    int ok = variable && variable->setValue(value);
    stream.writeByte(static_cast<uint8_t>(writeRequest));
    stream.writeInt32(number);
    stream.writeByte(ok ? 1 : 0);
    stream.flush();
}

bool sclTask::waitForStatementEvent(gevent& event)
{
    gevent* stop = getForceEvent();
    if (!stop)
        return event.wait();
    // The stop comes first: when both are signalled the task stops and the event's signal
    // (an automatic reset) is left for whoever comes next.
    gevent* events[] = {stop, &event};
    return gevent::waitAny(events, 2) == 1;
}
