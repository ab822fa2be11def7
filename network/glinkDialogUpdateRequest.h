#pragma once
// A run-time dialog's update passed on by a console in the middle: a program on a third
// computer updates or closes the dialog that it showed on the computer this console's task runs
// for. The update is read whole from the third computer's link (the origin), sent on to the
// relay handler, and the button that comes back is answered to the origin under its own id.
// The relay knows nothing of the dialog's items: the values travel as values, and the items'
// line changes as the blocks they are.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "network/glinkRequest.h"
#include "definition/sclValue.h"

class sclDialogLineItem;

class glinkDialogUpdateRequest : public glinkObjectRequest {
public:
    // From this version values end with a word 0 and the line changes follow the focus.
    static constexpr int32_t endMarkVersion = 600;
    // As many values and line changes as a dialog has items.
    static constexpr size_t maximumEntries = 254;

    glinkDialogUpdateRequest(glinkChannel* relayHandler, gremoteStation* origin);
    ~glinkDialogUpdateRequest() override;

    bool isOneWay() override { return closeFlag != 0; }
    // The origin's id, the handle, the close flag; unless closing, the values to their end
    // marker, the focus and the line changes to their byte 0. An origin older than 600 marks
    // no end and sends no line changes: it sends as many values as its dialog has, which only
    // valueCountOf knows. Too many values or changes, a change of an item that has no lines, or
    // from an older origin a dialog that valueCountOf does not know: fsocketError::badData.
    void readRequest(gbyteStream& stream) override;
    // To the relay handler, in the form its version reads.
    void transmitState(gbyteStream& stream) override;
    // What follows the code and the number when passed on.
    void writePassedOn(gbyteStream& stream) const;
    // The handle and the button; after a button as many values as were passed on.
    void onReply(gbyteStream& stream) override;
    void onFailure() override { argument = 0; }
    // To the origin: code, its id, the handle, the button, and after a button the values.
    void writeAnswer(gbyteStream& stream) override;

    // The number of values of the dialog a handle names, or -1 when none is known.
    std::function<int32_t(int32_t handle)> valueCountOf;

    int32_t handle = 0;
    int32_t closeFlag = 0;
    int32_t focus = -1;
    std::vector<sclValue> values;
    std::vector<std::unique_ptr<sclDialogLineItem>> lineChanges;
    // The answer, read apart from what is passed on: the sending thread may still be writing
    // that out when the answer comes. Until one comes, the handle is the origin's.
    int32_t argument = 0;
    int32_t answeredHandle = 0;
    std::vector<sclValue> answered;

private:
    static void writeValues(gbyteStream& stream, const std::vector<sclValue>& list);
};
