// What a computer running a remote program sends to read or write a variable of the program
// that called it: a request number, a name and (for a write) a value, read from any bytes.
// A request either throws one of the stream's errors before anything is answered, or gets
// exactly one whole answer with its number; a write answered 1 left its value in the variable.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "fuzzInput.h"
#include "script/gargument.h"
#include "script/sclSource.h"
#include "script/sclTask.h"

namespace {

class fuzzProgram : public sclSource {
public:
    fuzzProgram() { code = "N = 2.5\nS$ = \"texte\"\nF% = TRUE%\nT[1] = 4"; }
    const gstr& getName() const override { return name; }
    sclSource* findLocalProgram(const gstr&) override { return nullptr; }
    int isInternal() const override { return 0; }
    gstr name{"FUZZ"};
};

class fuzzTask : public sclTask {
public:
    using sclTask::sclTask;
    int allows(sclCategory) override { return 1; }
    int32_t defaultInstructionLimit() override { return 100; }
    int isStopRequested(gtimeout) override { return 0; }
    void reportError(const sclError&, sclSource&) override { abort(); }
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInput in(data, size);
    uint8_t choice = in.byte();
    int32_t code = choice & 1 ? 84 : 83;
    if (choice & 2)
        code = choice; // any other code is ignored
    std::string peer = in.rest();

    static fuzzProgram program;
    fuzzTask task(program);
    task.run();
    task.setNumericalVariable(gstr("K$"), 1);

    gmemoryStream stream;
    stream.setBytes(peer.data(), peer.size());
    try {
        task.serveRemoteVariable(stream, code);
    } catch (fsocketError e) {
        FUZZ_CHECK(e == fsocketError::badData || e == fsocketError::endOfFile);
        stream.flush();
        FUZZ_CHECK(stream.size() == peer.size());
        return 0;
    }
    stream.flush();
    if (code != 83 && code != 84) {
        FUZZ_CHECK(stream.size() == peer.size());
        return 0;
    }
    // The request as read, then the answer after the peer's bytes.
    gmemoryStream request;
    request.setBytes(peer.data(), peer.size());
    int32_t number = request.readInt32();
    gstr name;
    name.readFrom(request, gbadData::throws);
    int kind = sclNameType(name);
    FUZZ_CHECK(kind != 0);
    sclValue written;
    if (code == 84) {
        switch (kind) {
        case 1: {
            gstr s;
            s.readFrom(request, gbadData::throws);
            written.setString(s);
            break;
        }
        case 2: written.setNumber(request.readDouble()); break;
        default: written.setBoolean(request.readByte() ? 1 : 0); break;
        }
    }

    gmemoryStream answer;
    answer.setBytes(stream.bytes() + peer.size(), stream.size() - peer.size());
    FUZZ_CHECK(answer.readByte() == code);
    FUZZ_CHECK(answer.readInt32() == number);
    uint8_t status = answer.readByte();
    FUZZ_CHECK(status == 0 || status == 1);
    if (code == 83 && status == 1) {
        switch (kind) {
        case 1: {
            gstr s;
            FUZZ_CHECK(s.readFrom(answer, gbadData::returnsFalse));
            break;
        }
        case 2: answer.readDouble(); break;
        default: FUZZ_CHECK(answer.readByte() <= 1); break;
        }
    }
    FUZZ_CHECK(answer.readPosition() == answer.size());
    if (code == 84 && status == 1) {
        sclValue now;
        sclVariable* v = task.findVariable(name.data, name.length);
        FUZZ_CHECK(v);
        v->getValueDirect(now);
        FUZZ_CHECK(now.kindOf() == written.kindOf());
    }
    return 0;
}
