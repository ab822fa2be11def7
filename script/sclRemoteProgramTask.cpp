/*
 * Runs a program for a caller at the other end of a link and sends over that link whatever
 * concerns the caller. One-way news (ended, stopped, failed) goes out through tell, while boxes,
 * inputs and the caller's variables use a request object handed to session.execute. Such a request
 * writes its payload, reads the answer into its own fields or the caller's references, and is
 * inspected once execute returns. The call number goes with both kinds, so each message can be
 * tied to its call. The session must outlive the task, whose destructor still posts to it.
 */
#include "script/sclRemoteProgramTask.h"

#include "base/fsocketError.h"
#include "script/gargument.h"
#include "platform/textcodec.h"
#include "script/sclArgumentList.h"
#include "script/sclDialog.h"
#include "script/sclErrorReport.h"
#include "script/sclKeywordTable.h"
#include "script/sclLinkSession.h"
#include "script/sclSource.h"

using enum sclCategory;

namespace {

// Peers from this version on show a script dialog for a remote program.
constexpr int32_t remoteDialogVersion = 511;
// Peers before this version know the script errors below 104 only.
constexpr int32_t allErrorsVersion = 510;
// Stands in for an error number that an older peer would not know.
constexpr uint8_t oldPeerError = sclError::syntaxError;
constexpr int dialogNotShownText = 60267;

// A message box or a question on the caller: the program's name and the text; the answer of
// a question is one byte, 0 for Yes or OK.
class textRequest : public sclLinkRequest {
public:
    // Only references to name and text are kept, so both must live until session.execute returns.
    // That is why doPrint and doConfirm hold the program name in a local variable.
    textRequest(int32_t code, const gstr& name, const gstr& text, bool answered)
        : sclLinkRequest(code), name(name), text(text), answered(answered)
    {}
    void writePayload(gbyteStream& stream) override
    {
        name.writeTo(stream);
        text.writeTo(stream);
    }
    // A plain message has no answer byte to read: that the answer arrived at all counts as yes.
    // For a question, any byte other than 0 is No or Cancel.
    void readAnswer(gbyteStream& stream) override { yes = answered ? stream.readByte() == 0 : true; }
    void failed() override { yes = false; }

    const gstr& name;
    const gstr& text;
    const bool answered;
    bool yes = false;
};

// A text input on the caller: the answer byte 0 is followed by the edited text.
class inputRequest : public sclLinkRequest {
public:
    // text serves both ways: it is sent as the initial content and replaced by the edited one if
    // the user confirms.
    inputRequest(const gstr& name, const gstr& prompt, gstr& text)
        : sclLinkRequest(linkCode::textInput), name(name), prompt(prompt), text(text)
    {}
    void writePayload(gbyteStream& stream) override
    {
        name.writeTo(stream);
        prompt.writeTo(stream);
        text.writeTo(stream);
    }
    void readAnswer(gbyteStream& stream) override
    {
        if (stream.readByte() != 0)
            return;
        // The answer is read into a string of its own first. If bad data makes readFrom throw,
        // text keeps its old content and confirmed stays false.
        gstr edited;
        edited.readFrom(stream, gbadData::throws);
        text = static_cast<gstr&&>(edited);
        confirmed = true;
    }
    // Nothing to undo: confirmed starts false, and text changes only after a complete answer.
    void failed() override {}

    const gstr& name;
    const gstr& prompt;
    gstr& text;
    bool confirmed = false;
};

// A variable of the calling program, read (83) or written (84); the value's kind is the
// name's. The answer's status byte is 0 when the caller refused.
class variableRequest : public sclLinkRequest {
public:
    variableRequest(int32_t code, const gstr& name, int kind, sclValue& value)
        : sclLinkRequest(code), name(name), kind(kind), value(value)
    {}
    void writePayload(gbyteStream& stream) override
    {
        // The kind is not sent, as the other side can tell it from the name. A value follows only
        // when the variable is to be written.
        name.writeTo(stream);
        if (code == linkCode::setCallerVariable)
            writeValueOfKind(stream, value, kind);
    }
    void readAnswer(gbyteStream& stream) override
    {
        if (stream.readByte() == 0)
            return;
        // Only a read brings a value after the status byte; for a write the non-zero status is the
        // whole answer.
        if (code == linkCode::readCallerVariable)
            readValueOfKind(stream, value, kind);
        done = true;
    }
    void failed() override {}

    const gstr& name;
    const int kind;
    sclValue& value;
    bool done = false;
};

}

sclRemoteProgramTask::sclRemoteProgramTask(sclSource& program, const gptrArray<gargument>* arguments, sclLinkSession& session,
                                           int32_t callNumber, const gstr& callerName, int32_t userInteraction)
    : sclThreadTask(program, arguments, 0), session(session), callNumber(callNumber), callerName(callerName),
      userInteraction(userInteraction)
{
    setHolder(threadHolder::remoteProgram);
}

sclRemoteProgramTask::~sclRemoteProgramTask()
{
    // The end is posted before taskEnded lets the session go; nothing may use the session after
    // that call.
    tell(linkCode::programEnded, [](gbyteStream&) {});
    session.taskEnded();
}

// The call number follows the code in each message, so a message for which more writes nothing is
// five bytes: one for the code, four for the number.
template <class writer>
void sclRemoteProgramTask::tell(linkCode::value code, writer more)
{
    session.post(glinkConnection::anyLiveState, [&](gbyteStream& stream) {
        stream.writeByte(code);
        stream.writeInt32(callNumber);
        more(stream);
    });
}

int sclRemoteProgramTask::allows(sclCategory category)
{
    // Parent variables need a named caller and dialogue needs the caller's consent. Call-context
    // categories are refused and all others allowed.
    switch (category) {
    case parentVariableCategory: return callerName.isNull() ? 0 : 1;
    case userDialogueCategory: return userInteraction ? 1 : 0;
    default: return sclIsCallContextCategory(category) ? 0 : 1;
    }
}

gstr sclRemoteProgramTask::getProgramName() { return callerName.isNull() ? program().getName() : callerName; }

int sclRemoteProgramTask::isStopRequested(gtimeout timeout)
{
    // The interpreter loop polls this before each statement, so the message goes out only once the
    // base class reports a stop.
    if (!sclThreadTask::isStopRequested(timeout))
        return 0;
    tell(linkCode::programStopped, [](gbyteStream&) {});
    return 1;
}

void sclRemoteProgramTask::endsUnrun()
{
    tell(linkCode::programStopped, [](gbyteStream&) {});
}

void sclRemoteProgramTask::reportError(const sclError& error, sclSource& erring)
{
    tell(linkCode::programFailed, [&](gbyteStream& stream) {
        // The line and name are those of the erring source, which need not be the program this
        // task was started for.
        stream.writeInt32(sclErrorLine(erring, error.position));
        erring.getName().writeTo(stream);
        // A peer of version 509 gets syntaxError in place of misplacedLineContinuation or any
        // higher number; one of version 510 gets the number itself.
        bool known = stream.version >= allErrorsVersion || error.number < sclError::misplacedLineContinuation;
        stream.writeByte(known ? static_cast<uint8_t>(error.number) : oldPeerError);
    });
}

int sclRemoteProgramTask::doPrint(int32_t kind, const gstr& text)
{
    gstr name = getProgramName();
    // The kind is added to the code of the information message, so the link codes of the message
    // kinds must keep the same order and spacing as the kinds. The result is 0 only when the
    // request failed.
    textRequest request(linkCode::informationMessage + kind, name, text, false);
    session.execute(request, callNumber);
    return request.yes ? 1 : 0;
}

int sclRemoteProgramTask::doConfirm(int32_t kind, const gstr& text)
{
    gstr name = getProgramName();
    // Every kind other than yesNoQuestion is asked as OK or Cancel.
    textRequest request(kind == yesNoQuestion ? linkCode::yesNoQuestion : linkCode::okCancelQuestion, name, text, true);
    session.execute(request, callNumber);
    return request.yes ? 1 : 0;
}

int sclRemoteProgramTask::doInput(const gstr& prompt, gstr& text)
{
    gstr name = getProgramName();
    inputRequest request(name, prompt, text);
    session.execute(request, callNumber);
    return request.confirmed ? 1 : 0;
}

int32_t sclRemoteProgramTask::setParentVariable()
{
    parentAssignment assignment = readParentAssignment();
    const int kind = sclNameType(assignment.name);
    // Checked before anything is sent: the payload is written by the kind of the name, so a value
    // of another kind must not reach writeValueOfKind.
    if (assignment.value.kindOf() != kind)
        raiseAt(assignment.valueStart, sclError::typeMismatch);
    variableRequest request(linkCode::setCallerVariable, assignment.name, kind, assignment.value);
    session.execute(request, callNumber);
    // A refusal by the caller and a failed request look the same here: both leave done false and
    // are reported at the name.
    if (!request.done)
        raiseAt(assignment.nameStart, sclError::illegalValue);
    return assignment.end->isStatementEnd();
}

void sclRemoteProgramTask::getParentVariableValue(int32_t kind, sclValue& result, sclArgumentList& arguments,
                                                  const char* position)
{
    // Without arguments there is no argument start to point at, so the error goes to the position
    // passed in.
    const char* start = arguments.starts.empty() ? position : arguments.starts[0];
    gstr name;
    if (arguments.values.empty() || !arguments.values[0].copyString(name) || !isParentVariableName(name, kind))
        raiseAt(start, sclError::illegalValue);
    // The answer is read straight into result, which holds the caller's value only if done is set.
    variableRequest request(linkCode::readCallerVariable, name, kind, result);
    session.execute(request, callNumber);
    if (!request.done)
        raiseAt(start, sclError::illegalValue);
}

int32_t sclRemoteProgramTask::doDialog(sclDialog& dialog)
{
    if (session.stream().version >= remoteDialogVersion)
        return dialog.runRemote(session, callNumber);
    gstr name = getProgramName();
    const gstr refusal(utf8ToCp1252("Cette télécommande ne peut être éxécutée sous cette version de M.O.R.V.I.K. "
                                    "Veuillez installer au moins M.O.R.V.I.K. v5.5.")
                           .c_str());
    // A box that peers of any version show: an old peer cannot show the dialog itself.
    textRequest request(linkCode::olderMessage, name, refusal, false);
    session.execute(request, callNumber);
    // The program ends here; only the box over there would say why.
    gstr line("");
    // The journal names the root task's program, while the box shows the caller's program name if
    // there is one.
    line.appendFormat(gstr::loaded(dialogNotShownText), rootTask().program().getName());
    journalFaultOncePerSpell(line);
    return -2;
}
