#pragma once
// A script dialog that a computer this console runs a remote command on (the origin) describes
// while the command runs for a third computer: the description is not shown here but passed on
// to that computer, whose operator answers it, and the answer goes back to the origin under
// the origin's number.
//
// Read whole from the origin before anything is passed on, and bounded as every peer record is
// (items, buttons and values by the counts a dialog holds, lines by the items' own readers).
// The values keep an end marker (a value of no kind, written as the int32 0) as their last
// element: peers from 600 on carry it after the values, older ones do not, so it is added to
// what an older origin sends and left out of what an older peer gets.
//
// Threads: the origin's receive thread reads the description; the calling task's thread
// relays it; the relay link's reader reads the answer into it while that task waits.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/gstr.h"
#include "network/glinkRequest.h"
#include "script/gruntimeDialog.h"
#include "script/sclDialogItem.h"
#include "definition/sclValue.h"

class glinkDialogDescriptionRequest : public glinkObjectRequest {
public:
    // One value per item, and the end marker.
    static constexpr int32_t maximumValues = gruntimeDialog::maximumItems + 1;

    // id: this console's number for the request on the relay link.
    glinkDialogDescriptionRequest(glinkChannel* relayHandler, gremoteStation* origin, int32_t id)
        : glinkObjectRequest(relayHandler, origin, id, linkCode::dialogDescription)
    {}

    // The origin's number, then the description (code 50's payload). An unknown item kind, a
    // bad text, a button kind above 2, more items, buttons or values than a dialog holds, or
    // a non-zero end word are fsocketError::badData.
    void readRequest(gbyteStream& stream) override;
    // Code 50 with this console's number and the description as the relay link's peer reads it.
    void transmitState(gbyteStream& stream) override;
    // The description alone, after the code and the number, in the stream peer's form.
    void writePassedOn(gbyteStream& stream) const;
    // The handle and the button (0: none, no values follow), then the values in place. A
    // non-zero end word is fsocketError::badData.
    void onReply(gbyteStream& stream) override;
    // Nothing came: the origin hears that its dialog was cancelled.
    void onFailure() override { argument = 0; }
    // Code 51, the origin's number, the handle, the button and, after a button, the values.
    void writeAnswer(gbyteStream& stream) override;

    gstr title;
    int32_t dialogHandle = 0;
    std::vector<std::unique_ptr<sclDialogItem>> items;
    std::vector<gruntimeDialog::button> buttons;
    int32_t argument = 0;
    std::vector<sclValue> values;
    // The values of the answer to a button, marker last; empty until one came whole.
    std::vector<sclValue> answered;

private:
    // Every value but the end marker; the marker itself when the stream's peer expects it.
    static void writeValues(gbyteStream& stream, const std::vector<sclValue>& list);
};
