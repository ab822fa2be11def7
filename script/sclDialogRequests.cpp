/*
 * Puts a script dialog and its values on the link stream and takes back the pressed button, with
 * edited values only after a button other than 0.
 */
#include "script/sclDialogRequests.h"

#include "base/fsocketError.h"
#include "script/sclDialog.h"

namespace {

// The button of an answer: 0, or one the dialog shows there.
int32_t readButton(gbyteStream& stream, const sclDialog& dialog)
{
    const int32_t button = stream.readInt32();
    // With three buttons shown, 0 to 3 pass while -1 and 4 throw.
    if (button < 0 || button > dialog.shownButtonCount())
        throw fsocketError::badData;
    return button;
}

}

void sclDialogShowRequest::writePayload(gbyteStream& stream)
{
    dialog.writeTo(stream);
    dialog.writeValues(stream);
}

void sclDialogShowRequest::readAnswer(gbyteStream& stream)
{
    token = stream.readInt32();
    const int32_t pressed = readButton(stream, dialog);
    if (pressed != 0)
        dialog.readValues(stream);
    // Set last, so a throw while the values are read leaves the earlier button.
    button = pressed;
}

void sclDialogUpdateRequest::writePayload(gbyteStream& stream)
{
    stream.writeInt32(token);
    stream.writeByte(closing ? 1 : 0);
    if (closing)
        return;
    dialog.writeValues(stream);
    dialog.writeUpdate(stream);
}

void sclDialogUpdateRequest::readAnswer(gbyteStream& stream)
{
    // Taken off the stream because the button follows it.
    stream.readInt32();
    const int32_t pressed = readButton(stream, dialog);
    if (pressed != 0)
        dialog.readValues(stream);
    button = pressed;
}
