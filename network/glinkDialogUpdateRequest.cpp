#include "network/glinkDialogUpdateRequest.h"

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "script/sclDialogList.h"

glinkDialogUpdateRequest::glinkDialogUpdateRequest(glinkChannel* relayHandler, gremoteStation* origin)
    : glinkObjectRequest(relayHandler, origin, newId(), requestCode)
{
}

glinkDialogUpdateRequest::~glinkDialogUpdateRequest() = default;

void glinkDialogUpdateRequest::readRequest(gbyteStream& stream)
{
    glinkObjectRequest::readRequest(stream);
    handle = stream.readInt32();
    closeFlag = stream.readByte();
    if (closeFlag)
        return;
    for (;;) {
        sclValue value;
        value.readFrom(stream);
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
        if ((type != sclDialogItem::listType && type != sclDialogItem::menuType) || lineChanges.size() >= maximumEntries)
            throw fsocketError::badData;
        std::unique_ptr<sclDialogItem> made = sclDialogItem::create(type);
        std::unique_ptr<sclDialogLineItem> item(static_cast<sclDialogLineItem*>(made.release()));
        item->lines.changed = item->lines.readBlock(stream, true);
        lineChanges.push_back(std::move(item));
    }
}

void glinkDialogUpdateRequest::writeValues(gbyteStream& stream) const
{
    for (const sclValue& value : values)
        value.writeTo(stream);
    if (stream.version >= endMarkVersion)
        stream.writeInt32(0);
}

void glinkDialogUpdateRequest::transmitState(gbyteStream& stream)
{
    glinkRequest::transmitState(stream);
    stream.writeInt32(handle);
    stream.writeByte(closeFlag ? 1 : 0);
    if (closeFlag)
        return;
    writeValues(stream);
    stream.writeInt32(focus);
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
    handle = stream.readInt32();
    argument = stream.readInt32();
    if (argument == 0)
        return;
    for (sclValue& value : values)
        value.readFrom(stream);
    if (stream.version >= endMarkVersion && stream.readInt32() != 0)
        throw fsocketError::badData;
}

void glinkDialogUpdateRequest::writeAnswer(gbyteStream& stream)
{
    glinkObjectRequest::writeAnswer(stream);
    stream.writeInt32(handle);
    stream.writeInt32(argument);
    if (argument != 0)
        writeValues(stream);
}
