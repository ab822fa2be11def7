/*
 * Carries messages, script errors and link requests to the main frame, or shows them at once when
 * the caller is not a worker. The box functions differ in icon and text source and all end in
 * gmessageBox. Link requests are read completely from the station's stream on the calling thread
 * before they are posted, so the handler of the message gets a finished object and has no need of
 * the stream.
 */
#include "ui/windows/messageRelay.h"

#include "base/fsocketError.h"
#include "network/glinkEvent.h"
#include "network/gremoteStation.h"
#include "platform/messagebox.h"
#include "platform/uithread.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/programErrorDialog.h"

namespace {
gbyteStream& linkOf(gremoteStation* station)
{
    // This computer's own station is refused like a null one or one without a stream, so the
    // reference returned always has a stream behind it.
    if (!station || station == localStation || !station->linkStream)
        throw fsocketError::linkEnded;
    return *station->linkStream;
}

void readAndForward(std::unique_ptr<glinkEvent> event, gremoteStation* station)
{
    // If linkOf or the read throws, nothing has been posted and the unique_ptr frees the event.
    event->readFrom(linkOf(station));
    gforwardLinkEvent(std::move(event));
}
}

void gmessageBox(const gstr& text, int fromWorker, uint32_t style)
{
    if (!fromWorker) {
        showMessage(text.c_str(), style);
        return;
    }
    // The style travels as the message's number and the text in the payload, which the message
    // owns from here.
    postToMainFrame(msgShowMessageBox, 0, static_cast<int64_t>(style), std::make_unique<gpayload<gstr>>(text));
}

void gmessageBoxById(int id, int fromWorker, uint32_t style)
{
    gmessageBox(gstr::loaded(id), fromWorker, style);
}

void gwarningBox(const gstr& text, int fromWorker) { gmessageBox(text, fromWorker, messageStyle::iconExclamation); }
void ginformationBox(const gstr& text, int fromWorker) { gmessageBox(text, fromWorker, messageStyle::iconInformation); }
void gerrorBox(const gstr& text, int fromWorker) { gmessageBox(text, fromWorker, messageStyle::iconStop); }
void gwarningBoxById(int id, int fromWorker) { gmessageBoxById(id, fromWorker, messageStyle::iconExclamation); }
void ginformationBoxById(int id, int fromWorker) { gmessageBoxById(id, fromWorker, messageStyle::iconInformation); }
void gerrorBoxById(int id, int fromWorker) { gmessageBoxById(id, fromWorker, messageStyle::iconStop); }

void gpostFormattedMessage(int formatId, const gstr& name, int detailId, const gstr& programText,
                           int32_t errorPosition, int fromWorker)
{
    gstr message;
    // Both texts are loaded by id first; the name fills ^1 and the loaded detail ^2.
    message.appendFormat(gstr::loaded(formatId), name, gstr::loaded(detailId));
    gshowScriptError(message, programText, errorPosition, fromWorker);
}

void gshowScriptError(const gstr& message, const gstr& programText, int32_t errorPosition, int fromWorker)
{
    if (!fromWorker) {
        // The lambda takes the arguments by reference, which holds because the call does not
        // return before the dialog has closed.
        guiThread::current().call(
            [&] {
                CProgramErrorDialog report(message, programText, errorPosition);
                report.doModal();
            },
            nullptr);
        return;
    }
    // The dialog is built here but not run; doModal is left to the receiver of the message.
    postToMainFrame(msgScriptError, 0, 0,
                    std::make_unique<gpayload<std::unique_ptr<gdialog>>>(
                        std::make_unique<CProgramErrorDialog>(message, programText, errorPosition)));
}

void gforwardLinkEvent(std::unique_ptr<glinkEvent> event)
{
    postToMainFrame(msgLinkEvent, 0, 0, std::make_unique<gpayload<std::unique_ptr<glinkEvent>>>(std::move(event)));
}

void gforwardSignOnConflict(std::unique_ptr<gsignOnConflict> conflict)
{
    postToMainFrame(msgSignOnConflict, 0, 0,
                    std::make_unique<gpayload<std::unique_ptr<gsignOnConflict>>>(std::move(conflict)));
}

void gpostLinkMessage(gremoteStation* station, int32_t kind)
{
    readAndForward(std::make_unique<glinkMessageEvent>(station, kind), station);
}

void gpostLinkConfirmation(gremoteStation* station, int32_t yesNo)
{
    readAndForward(std::make_unique<glinkConfirmationEvent>(station, yesNo), station);
}

void gpostLinkInput(gremoteStation* station)
{
    readAndForward(std::make_unique<glinkInputEvent>(station), station);
}

void gpostSignOnConflict(gremoteStation* station)
{
    // A conflict goes out under a message of its own, so it does not pass through readAndForward,
    // but the order is the same: read it whole, then hand it over.
    auto conflict = std::make_unique<gsignOnConflict>(station);
    conflict->readFrom(linkOf(station));
    gforwardSignOnConflict(std::move(conflict));
}

void gpostSignOnAnswer(int answer)
{
    // Any answer other than 0 is sent as 1.
    postToMainFrame(msgSignOnAnswer, answer ? 1 : 0, 0);
}
