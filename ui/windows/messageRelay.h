#pragma once
// How code on any thread reaches the user through the main frame. Called with fromWorker 0
// (on the user-interface thread) a box shows at once and waits; with fromWorker set the
// request is posted to the main frame under gmainWindowLock and the caller goes on. Without a
// main frame (before it registers, once its shutdown began) a worker's request is dropped and
// its payload freed. Posted payloads belong to the message from then on, so each is freed
// exactly once, whether a handler takes it or not. Nothing here holds gmainWindowLock and a
// station's lock together.
#include <cstdint>
#include <memory>

#include "base/gstr.h"
#include "network/gmainWindowMessages.h"
#include "platform/windowpost.h"

class glinkEvent;
class gremoteStation;
class gsignOnConflict;

// Messages of the main frame's worker relay (the model's own are in gmainWindowMessages.h).
constexpr uint32_t msgScriptError = msgUser + 11;    // payload: the report (gpayload<std::unique_ptr<gdialog>>), to run

void gmessageBox(const gstr& text, int fromWorker, uint32_t style);
void gmessageBoxById(int id, int fromWorker, uint32_t style);
void gwarningBox(const gstr& text, int fromWorker);
void ginformationBox(const gstr& text, int fromWorker);
void gerrorBox(const gstr& text, int fromWorker);
void gwarningBoxById(int id, int fromWorker);
void ginformationBoxById(int id, int fromWorker);
void gerrorBoxById(int id, int fromWorker);

// The report of a script error: the text of formatId with ^1 the name and ^2 the text of
// detailId, shown by gshowScriptError.
void gpostFormattedMessage(int formatId, const gstr& name, int detailId, const gstr& programText,
                           int32_t errorPosition, int fromWorker);
// fromWorker 0: the report shows on the user-interface thread and the caller waits until the
// user closed it. Otherwise the report, made on the calling thread, is posted to the main
// frame (dropped without one) and the caller goes on.
void gshowScriptError(const gstr& message, const gstr& programText, int32_t errorPosition, int fromWorker);

// Hand an event or a conflict to the main frame; without one it is freed at once.
void gforwardLinkEvent(std::unique_ptr<glinkEvent> event);
void gforwardSignOnConflict(std::unique_ptr<gsignOnConflict> conflict);
// Read the request from the station's link stream (positioned after the code byte) and
// forward it. A read failure throws fsocketError to the receive loop; the half-read request
// is freed on the way.
void gpostLinkMessage(gremoteStation* station, int32_t kind);
void gpostLinkConfirmation(gremoteStation* station, int32_t yesNo);
void gpostLinkInput(gremoteStation* station);
void gpostSignOnConflict(gremoteStation* station);
// The answer to a sign-on waiting on another computer; nothing without a main frame.
void gpostSignOnAnswer(int answer);
