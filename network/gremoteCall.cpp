// The client end of a remote command's call: the hand-over of the command's messages to the
// task that waits for it, and the relay to a third computer when that task itself runs for one.
#include <memory>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "network/glinkDialogDescriptionRequest.h"
#include "network/glinkDialogUpdateRequest.h"
#include "network/glinkEvent.h"
#include "network/gremoteCall.h"
#include "network/gremoteStation.h"
#include "script/sclLinkSession.h"
#include "script/sclRemoteProgramTask.h"
#include "script/sclTask.h"

namespace {

// One of the command's messages, questions or inputs, for the calling task to put before its
// user (its own thread calls it) or to pass on to the computer it runs for; either way the
// answer goes back on the command's link under the command's token.
class callerEvent : public sclRemoteEvent {
public:
    callerEvent(std::unique_ptr<glinkEvent> event, bool relayed) : event(std::move(event)), relayed(relayed) {}
    std::unique_ptr<glinkEvent> takeEvent() { return std::move(event); }

    void process(sclTask& task) override
    {
        if (!relayed) {
            event->process();
            return;
        }
        relay(task);
        gremoteStation* station = event->station.station;
        station->post([&](gbyteStream& stream) { event->writeReply(stream); });
    }

private:
    // The same request from the task to its own caller, under the task's call number; the answer
    // becomes the event's. A request that fails counts as refused.
    class relayedRequest : public sclLinkRequest {
    public:
        relayedRequest(int32_t code, glinkEvent& event) : sclLinkRequest(code), event(event) {}
        void writePayload(gbyteStream& stream) override
        {
            event.caption.writeTo(stream);
            event.text.writeTo(stream);
            if (auto* input = dynamic_cast<glinkInputEvent*>(&event))
                input->value.writeTo(stream);
        }
        void readAnswer(gbyteStream& stream) override
        {
            auto* asked = dynamic_cast<glinkConfirmationEvent*>(&event);
            if (!asked)
                return;
            asked->answer = stream.readByte() == 0 ? 0 : 1;
            if (auto* input = dynamic_cast<glinkInputEvent*>(&event); input && asked->answer == 0)
                input->value.readFrom(stream, gbadData::throws);
        }
        void failed() override
        {
            if (auto* asked = dynamic_cast<glinkConfirmationEvent*>(&event))
                asked->answer = 1;
        }

    private:
        glinkEvent& event;
    };

    void relay(sclTask& task)
    {
        sclLinkSession* session = task.getLinkSession();
        if (!session) {
            relayedRequest(event->code, *event).failed();
            return;
        }
        auto* remote = dynamic_cast<sclRemoteProgramTask*>(&task);
        relayedRequest request(event->code, *event);
        session->execute(request, remote ? remote->callNumber : 0);
    }

    std::unique_ptr<glinkEvent> event;
    const bool relayed;
};

// What the command's console will send about a dialog passed on: an origin older than 600
// ends an update's values nowhere, so their number is the one its description had.
void remember(gremoteStation& origin, const glinkDialogDescriptionRequest& description)
{
    if (description.argument != 0)
        origin.call().noteRelayedDialog(description.dialogHandle, static_cast<int32_t>(description.values.size()) - 1);
}

void remember(gremoteStation& origin, const glinkDialogUpdateRequest& update)
{
    // Closed or cancelled there: the dialog is gone.
    if (update.closeFlag != 0 || update.argument == 0)
        origin.call().noteRelayedDialog(update.handle, -1);
}

// A dialog request of the command (a description, or an update or close of a dialog already
// passed on), for the calling task to pass on to the computer it runs for under its own call
// number, as it passes on the command's boxes. The answer, or the cancel of a dialog that
// could not be passed on, goes back to the command's link; a close has none.
template <class request_t>
class relayedDialog : public sclRemoteEvent {
public:
    explicit relayedDialog(std::unique_ptr<request_t> request) : request(std::move(request)) {}

    void process(sclTask& task) override
    {
        sclLinkSession* session = task.getLinkSession();
        if (session) {
            auto* remote = dynamic_cast<sclRemoteProgramTask*>(&task);
            const int32_t number = remote ? remote->callNumber : 0;
            passedOn asked(*request);
            if (request->isOneWay())
                session->send(asked, number);
            else
                session->execute(asked, number);
        } else {
            request->onFailure();
        }
        answerOrigin();
    }
    // Nobody to pass it on to: the origin hears that its dialog was cancelled.
    void notPassedOn()
    {
        request->onFailure();
        answerOrigin();
    }

private:
    class passedOn : public sclLinkRequest {
    public:
        explicit passedOn(request_t& relayed) : sclLinkRequest(relayed.code), relayed(relayed) {}
        void writePayload(gbyteStream& stream) override { relayed.writePassedOn(stream); }
        void readAnswer(gbyteStream& stream) override { relayed.onReply(stream); }
        void failed() override { relayed.onFailure(); }

    private:
        request_t& relayed;
    };

    void answerOrigin()
    {
        gremoteStation* origin = request->origin.station;
        // Before the answer leaves: the origin's next update may follow it at once.
        remember(*origin, *request);
        if (!request->isOneWay())
            origin->post([&](gbyteStream& stream) { request->writeAnswer(stream); });
    }

    std::unique_ptr<request_t> request;
};

std::unique_ptr<glinkEvent> eventFor(gremoteStation* station, int32_t code)
{
    if (code == linkCode::olderMessage)
        return std::make_unique<glinkMessageEvent>(station, linkCode::plainMessage - linkCode::informationMessage);
    if (code >= linkCode::informationMessage && code <= linkCode::stopMessage)
        return std::make_unique<glinkMessageEvent>(station, code - linkCode::informationMessage);
    if (code == linkCode::textInput)
        return std::make_unique<glinkInputEvent>(station);
    if (code == linkCode::yesNoQuestion || code == linkCode::okCancelQuestion)
        return std::make_unique<glinkConfirmationEvent>(station, code == linkCode::yesNoQuestion);
    return nullptr;
}

gstr readText(gbyteStream& stream)
{
    gstr s;
    s.readFrom(stream, gbadData::throws);
    return s;
}

}

void gremoteCall::begin(sclTask* task, const gstr& command)
{
    gmutexLock hold(callerLock);
    commandName = command;
    callingTask = task;
    startedTask = task;
    relayHandler = task ? task->getLinkSession() : nullptr;
}

bool gremoteCall::callerWaits() const
{
    gmutexLock hold(callerLock);
    return callingTask != nullptr;
}

void gremoteCall::leave()
{
    // A link thread waiting for the task's mailbox holds callerLock: it gives up first.
    callerLeft.set();
    gmutexLock hold(callerLock);
    callingTask = nullptr;
}

void gremoteCall::complete(int32_t result)
{
    gmutexLock hold(callerLock);
    sclTask* task = callingTask;
    if (!task)
        return;
    // The slot must be empty before the wake, or the task would take the wake for the last
    // event it has not yet seen and wait on.
    if (!task->remoteMailbox().waitForSlot(callerLeft))
        return;
    callingTask = nullptr;
    task->remoteMailbox().postResult(result);
}

std::unique_ptr<sclRemoteEvent> gremoteCall::deliver(std::unique_ptr<sclRemoteEvent> event)
{
    gmutexLock hold(callerLock);
    sclTask* task = callingTask;
    if (!task)
        return event;
    if (!task->remoteMailbox().waitForSlot(callerLeft))
        return event;
    task->remoteMailbox().deliver(event.release());
    return nullptr;
}

bool gremoteCall::serveVariable(gbyteStream& stream, int32_t code, gmutex& stationLock)
{
    gmutexLock caller(callerLock);
    if (!callingTask)
        return false;
    gmutexLock hold(stationLock);
    callingTask->serveRemoteVariable(stream, code);
    return true;
}

void gremoteCall::relayError(int32_t number, int32_t line, const gstr& program, uint32_t address, uint8_t errorCode)
{
    gmutexLock hold(callerLock);
    if (!callingTask || !relayHandler)
        return;
    relayHandler->post(glinkConnection::anyLiveState, [&](gbyteStream& stream) {
        stream.writeByte(linkCode::relayedProgramFailure);
        stream.writeInt32(number);
        stream.writeInt32(line);
        program.writeTo(stream);
        stream.writeUInt32(address);
        stream.writeByte(errorCode);
    });
}

bool gremoteCall::handOver(std::unique_ptr<glinkEvent>& event, bool relayed)
{
    std::unique_ptr<sclRemoteEvent> kept = deliver(std::make_unique<callerEvent>(std::move(event), relayed));
    if (!kept)
        return true;
    event = static_cast<callerEvent&>(*kept).takeEvent();
    return false;
}

int gremoteCall::relay(gremoteStation& station, gbyteStream& stream, int32_t code)
{
    if (auto event = eventFor(&station, code)) {
        event->readFrom(stream);
        if (!handOver(event, true))
            station.answerNotShown(*event);
        return 1;
    }
    auto passOn = [this](auto request) {
        using event_t = relayedDialog<typename decltype(request)::element_type>;
        if (auto kept = deliver(std::make_unique<event_t>(std::move(request))))
            static_cast<event_t&>(*kept).notPassedOn();
    };
    if (code == linkCode::dialogDescription) {
        auto request = std::make_unique<glinkDialogDescriptionRequest>(nullptr, &station, glinkRequest::newId());
        request->readRequest(stream);
        passOn(std::move(request));
        return 1;
    }
    if (code == linkCode::dialogUpdate) {
        auto request = std::make_unique<glinkDialogUpdateRequest>(nullptr, &station);
        request->valueCountOf = [this](int32_t handle) { return relayedDialogValues(handle); };
        request->readRequest(stream);
        passOn(std::move(request));
        return 1;
    }
    if (code == linkCode::programFailed || code == linkCode::relayedProgramFailure) {
        const int32_t number = stream.readInt32();
        const int32_t line = stream.readInt32();
        const gstr program = readText(stream);
        const uint32_t address =
            code == linkCode::relayedProgramFailure ? stream.readUInt32() : station.computers().firstAddress();
        const uint8_t errorCode = stream.readByte();
        relayError(number, line, program, address, errorCode);
        if (code == linkCode::relayedProgramFailure)
            return 1;
        // The third computer hears of the error before the calling program learns that its
        // command failed.
        gevent pause{true, false};
        pause.wait(gtimeout(relayErrorDelay));
        throw fsocketError::linkEnded;
    }
    return 0;
}

void gremoteCall::noteRelayedDialog(int32_t handle, int32_t valueCount)
{
    gmutexLock hold(relayedDialogsLock);
    std::erase_if(relayedDialogs, [&](const auto& d) { return d.first == handle; });
    if (valueCount < 0)
        return;
    // A program closes its dialogs; one that never does must not grow the list without end.
    if (relayedDialogs.size() >= maximumRelayedDialogs)
        relayedDialogs.erase(relayedDialogs.begin());
    relayedDialogs.emplace_back(handle, valueCount);
}

int32_t gremoteCall::relayedDialogValues(int32_t handle)
{
    gmutexLock hold(relayedDialogsLock);
    for (const auto& d : relayedDialogs)
        if (d.first == handle)
            return d.second;
    return -1;
}
