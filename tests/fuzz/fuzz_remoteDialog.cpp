// The readers of a remote script dialog's messages, from any bytes, for a peer of 599 or 600
// (bit 0 of the first byte): the description and the update that a console in the middle
// passes on, and their answers; the answers to the show and update requests of a program's
// dialog; and the viewing console's description and update readers. A read either throws
// one of the stream's errors (bad data, a short stream) or leaves what it read within the
// dialog's bounds, and what it leaves writes itself again.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "fuzzInput.h"
#include "network/glinkDialogDescriptionRequest.h"
#include "network/glinkDialogUpdateRequest.h"
#include "network/gremoteDialog.h"
#include "script/sclDialog.h"
#include "script/sclDialogRequests.h"
#include "script/sclSource.h"
#include "script/sclTask.h"
#include "support/dialogDescriptionBytes.h"
#include "support/scriptValues.h"

namespace {

enum reader : uint8_t {
    relayedDescription = 0,
    showAnswer = 1,
    updateAnswer = 2,
    relayedAnswer = 3,
    viewedDescription = 4,
    viewedUpdate = 5,
    relayedUpdate = 6,
    readerCount = 7,
};

class fixedProgram : public sclSource {
public:
    explicit fixedProgram(const char* text) { code = text; }
    const gstr& getName() const override { return name; }
    sclSource* findLocalProgram(const gstr&) override { return nullptr; }
    int isInternal() const override { return 0; }
    gstr name{"F"};
};

// Every kind of item that has a value, and two buttons.
const char dialogProgram[] = "S$ = \"a\" : V = 1 : M = 0 : C% = TRUE% : R = 1 : N = 2\n"
                             "STREDIT \"S\", S$\nDLGTEXT \"t\"\nLIST \"L\", V, \"a\", \"b\"\nMENU \"M\", M, \"x\"\n"
                             "CHKBOX C%, \"c\"\nRDGRP R, \"p\", \"q\"\nNUMEDIT \"n\", N\nBUTTON \"Un\"\nBUTTON \"Deux\"\n"
                             "DIALOG B\n";

// Its DIALOG hands the dialog to the reader of the answer under test.
class answeringTask : public sclTask {
public:
    answeringTask(sclSource& program, std::function<void(sclDialog&)> answer) : sclTask(program), answer(std::move(answer)) {}
    int allows(sclCategory) override { return 1; }
    int32_t defaultInstructionLimit() override { return 2000; }
    int isStopRequested(gtimeout) override { return 0; }
    void reportError(const sclError&, sclSource&) override {}
    int32_t doDialog(sclDialog& dialog) override
    {
        answer(dialog);
        ++shown;
        return 0;
    }

    std::function<void(sclDialog&)> answer;
    int shown = 0;
};

bool isStreamError(fsocketError e) { return e == fsocketError::badData || e == fsocketError::endOfFile; }

void load(gmemoryStream& s, const std::string& bytes, int32_t version)
{
    s.version = version;
    s.setBytes(bytes.data(), bytes.size());
}

// After an answer: the values the dialog holds suit the forms it writes.
void writesItself(sclDialog& dialog, int32_t version)
{
    gmemoryStream out;
    out.version = version;
    dialog.checkValues();
    dialog.writeValues(out);
    dialog.writeUpdate(out);
}

void answerDialog(reader which, const std::string& bytes, int32_t version)
{
    fixedProgram program(dialogProgram);
    answeringTask task(program, [&](sclDialog& dialog) {
        gmemoryStream in;
        load(in, bytes, version);
        int32_t button = 0;
        try {
            if (which == showAnswer) {
                sclDialogShowRequest show(dialog);
                show.readAnswer(in);
                button = show.button;
            } else {
                sclDialogUpdateRequest update(dialog, 1, false);
                update.readAnswer(in);
                button = update.button;
            }
        } catch (fsocketError e) {
            FUZZ_CHECK(isStreamError(e));
        }
        FUZZ_CHECK(button >= 0 && button <= dialog.shownButtonCount());
        writesItself(dialog, version);
    });
    task.run();
    FUZZ_CHECK(task.shown == 1);
}

// A description as an origin of that version sends it: a text, a list and a check box.
std::string description(int32_t version)
{
    gmemoryStream s;
    s.version = version;
    s.writeInt32(9);
    dialogDescriptionBytes("T").text("t").list("L", {"a"}).checkBox("c").button("Un").values({number(1), truth(1)}).writeTo(s);
    s.flush();
    return std::string(reinterpret_cast<const char*>(s.bytes()), s.size());
}

// A malformed answer fails the request, as the session that reads it does.
void readReply(glinkObjectRequest& request, gbyteStream& answer)
{
    try {
        request.onReply(answer);
    } catch (fsocketError e) {
        FUZZ_CHECK(isStreamError(e));
        request.onFailure();
    }
}

// What a relayed request holds writes itself to either version, on to the next computer and
// back to the origin.
void passesOnAndAnswers(glinkObjectRequest& request)
{
    for (int32_t to : {599, 600}) {
        gmemoryStream out;
        out.version = to;
        request.transmitState(out);
        request.writeAnswer(out);
    }
}

void relay(reader which, const std::string& bytes, int32_t version)
{
    glinkDialogDescriptionRequest request(nullptr, nullptr, 1);
    gmemoryStream in;
    load(in, which == relayedDescription ? bytes : description(version), version);
    try {
        request.readRequest(in);
    } catch (fsocketError e) {
        FUZZ_CHECK(which == relayedDescription && isStreamError(e));
        return;
    }
    FUZZ_CHECK(request.items.size() <= static_cast<size_t>(gruntimeDialog::maximumItems));
    FUZZ_CHECK(request.buttons.size() <= static_cast<size_t>(gruntimeDialog::maximumButtons));
    FUZZ_CHECK(!request.values.empty() &&
               request.values.size() <= static_cast<size_t>(glinkDialogDescriptionRequest::maximumValues));
    FUZZ_CHECK(request.values.back().kindOf() == sclValue::noKind);
    if (which == relayedAnswer) {
        gmemoryStream answer;
        load(answer, bytes, version);
        readReply(request, answer);
    }
    passesOnAndAnswers(request);
}

// An update passed on, then its answer, from one stream; for an older origin the handle names
// a dialog of any number of values, or none.
void relayUpdate(const std::string& bytes, int32_t version)
{
    glinkDialogUpdateRequest request(nullptr, nullptr);
    request.valueCountOf = [](int32_t handle) { return static_cast<int32_t>(static_cast<uint32_t>(handle) % 300) - 20; };
    gmemoryStream in;
    load(in, bytes, version);
    try {
        request.readRequest(in);
    } catch (fsocketError e) {
        FUZZ_CHECK(isStreamError(e));
        return;
    }
    FUZZ_CHECK(request.values.size() <= glinkDialogUpdateRequest::maximumEntries);
    FUZZ_CHECK(request.lineChanges.size() <= glinkDialogUpdateRequest::maximumEntries);
    readReply(request, in);
    FUZZ_CHECK(request.argument == 0 || request.answered.size() == request.values.size());
    passesOnAndAnswers(request);
}

// The viewing console's readers: a description, or the values and focus of an update to a
// dialog that a well-formed description built. Its window is never shown.
void view(reader which, const std::string& bytes, int32_t version)
{
    gremoteDialog dialog(nullptr);
    gmemoryStream in;
    load(in, which == viewedDescription ? bytes : description(version), version);
    try {
        dialog.readFrom(in);
    } catch (fsocketError e) {
        FUZZ_CHECK(which == viewedDescription && isStreamError(e));
        return;
    }
    if (which == viewedUpdate) {
        gmemoryStream update;
        load(update, bytes, version);
        try {
            dialog.readValues(update);
            dialog.readFocus(update);
        } catch (fsocketError e) {
            FUZZ_CHECK(isStreamError(e));
        }
    }
    gmemoryStream out;
    out.version = version;
    dialog.writeValues(out);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInput in(data, size);
    const uint8_t choice = in.byte();
    const int32_t version = choice & 1 ? 600 : 599;
    const auto which = static_cast<reader>((choice >> 1) % readerCount);
    const std::string bytes = in.rest();
    switch (which) {
    case relayedDescription:
    case relayedAnswer: relay(which, bytes, version); break;
    case showAnswer:
    case updateAnswer: answerDialog(which, bytes, version); break;
    case viewedDescription:
    case viewedUpdate: view(which, bytes, version); break;
    case relayedUpdate: relayUpdate(bytes, version); break;
    default: break;
    }
    return 0;
}
