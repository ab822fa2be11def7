/*
 * Relays a dialog update between two links whose peers may differ in version. The update is read
 * whole from the origin, written out in the receiving peer's form, and the button that comes back
 * is returned to the origin. Each read and write goes by the version of its own stream, so an end
 * mark may be present on one side and absent on the other.
 */
#include "network/glinkDialogUpdateRequest.h"

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "script/sclDialogList.h"

glinkDialogUpdateRequest::glinkDialogUpdateRequest(glinkChannel* relayHandler, gremoteStation* origin)
    : glinkObjectRequest(relayHandler, origin, newId(), linkCode::dialogUpdate)
{}

glinkDialogUpdateRequest::~glinkDialogUpdateRequest() = default;

void glinkDialogUpdateRequest::readRequest(gbyteStream& stream)
{
    glinkObjectRequest::readRequest(stream);
    handle = stream.readInt32();
    answeredHandle = handle;
    closeFlag = stream.readByte();
    // A close ends here: reading on would take bytes of the next message.
    if (closeFlag)
        return;
    if (stream.version < endMarkVersion) {
        // The count must be exact, since one value too few would leave the next value to be read
        // as the focus.
        const int32_t count = valueCountOf ? valueCountOf(handle) : -1;
        if (count < 0 || static_cast<size_t>(count) > maximumEntries)
            throw fsocketError::badData;
        values.resize(static_cast<size_t>(count));
        for (sclValue& value : values)
            value.readFrom(stream);
        focus = stream.readInt32();
        return;
    }
    for (;;) {
        sclValue value;
        value.readFrom(stream);
        // Tested before the bound, so 254 values and their mark pass while a 255th value is
        // refused. The mark is not stored.
        if (value.kind == 0)
            break;
        if (values.size() >= maximumEntries)
            throw fsocketError::badData;
        values.push_back(std::move(value));
    }
    focus = stream.readInt32();
    for (;;) {
        const uint8_t type = stream.readByte();
        if (type == 0)
            break;
        // The cast below is unchecked, so the type must be settled first.
        if ((type != sclDialogItem::listType && type != sclDialogItem::menuType) || lineChanges.size() >= maximumEntries)
            throw fsocketError::badData;
        std::unique_ptr<sclDialogItem> made = sclDialogItem::create(type);
        std::unique_ptr<sclDialogLineItem> item(static_cast<sclDialogLineItem*>(made.release()));
        item->lines.changed = item->lines.readBlock(stream, true);
        lineChanges.push_back(std::move(item));
    }
}

void glinkDialogUpdateRequest::writeValues(gbyteStream& stream, const std::vector<sclValue>& list)
{
    for (const sclValue& value : list)
        value.writeTo(stream);
    if (stream.version >= endMarkVersion)
        stream.writeInt32(0);
}

void glinkDialogUpdateRequest::transmitState(gbyteStream& stream)
{
    glinkRequest::transmitState(stream);
    writePassedOn(stream);
}

void glinkDialogUpdateRequest::writePassedOn(gbyteStream& stream) const
{
    stream.writeInt32(handle);
    stream.writeByte(closeFlag ? 1 : 0);
    if (closeFlag)
        return;
    writeValues(stream, values);
    stream.writeInt32(focus);
    // An older peer would take line changes, or even their closing byte 0, for its next message.
    if (stream.version < endMarkVersion)
        return;
    for (const auto& item : lineChanges) {
        // Written as read: the change stays marked for the origin's next update too.
        const bool changed = item->lines.changed;
        item->writeLineChanges(stream);
        item->lines.changed = changed;
    }
    stream.writeByte(0);
}

void glinkDialogUpdateRequest::onReply(gbyteStream& stream)
{
    const int32_t answeringHandle = stream.readInt32();
    const int32_t pressed = stream.readInt32();
    if (pressed != 0) {
        // The reply carries no count: after 3 values passed on, 3 are read. A throw midway leaves
        // the answer fields untouched.
        std::vector<sclValue> read(values.size());
        for (sclValue& value : read)
            value.readFrom(stream);
        if (stream.version >= endMarkVersion && stream.readInt32() != 0)
            throw fsocketError::badData;
        answered = std::move(read);
    }
    answeredHandle = answeringHandle;
    argument = pressed;
}

void glinkDialogUpdateRequest::writeAnswer(gbyteStream& stream)
{
    glinkObjectRequest::writeAnswer(stream);
    stream.writeInt32(answeredHandle);
    stream.writeInt32(argument);
    // The origin's version decides the end word, whether or not the reply had one.
    if (argument != 0)
        writeValues(stream, answered);
}
