#include "network/glinkDialogDescriptionRequest.h"

#include "base/fsocketError.h"

namespace {

// From this version on, values end with the word 0.
constexpr int32_t endWordVersion = 600;

bool isEndMarker(const sclValue& v) { return v.kindOf() == sclValue::noKind; }

}

void glinkDialogDescriptionRequest::readRequest(gbyteStream& stream)
{
    glinkObjectRequest::readRequest(stream);
    title.readFrom(stream, gbadData::throws);
    int32_t valued = 0;
    for (;;) {
        const uint8_t kind = stream.readByte();
        if (kind == 0)
            break;
        std::unique_ptr<sclDialogItem> item = sclDialogItem::create(kind);
        if (!item || static_cast<int32_t>(items.size()) >= gruntimeDialog::maximumItems)
            throw fsocketError::badData;
        item->readFrom(stream);
        if (item->hasValue())
            ++valued;
        items.push_back(std::move(item));
    }
    for (;;) {
        gstr text;
        text.readFrom(stream, gbadData::throws);
        if (text.isNull())
            break;
        const uint8_t kind = stream.readByte();
        if (kind > gruntimeDialog::cancelButton || static_cast<int32_t>(buttons.size()) >= gruntimeDialog::maximumButtons)
            throw fsocketError::badData;
        buttons.push_back({std::move(text), kind, 0});
    }
    if (stream.version < endWordVersion) {
        // An older origin sends one value per item that has one and no end word: the marker
        // is this console's, so that the values end alike whatever the origin's version.
        values.resize(static_cast<size_t>(valued) + 1);
        for (int32_t i = 0; i < valued; ++i)
            values[static_cast<size_t>(i)].readFrom(stream);
        return;
    }
    for (;;) {
        if (static_cast<int32_t>(values.size()) >= maximumValues)
            throw fsocketError::badData;
        values.emplace_back();
        values.back().readFrom(stream);
        if (isEndMarker(values.back()))
            break;
    }
}

void glinkDialogDescriptionRequest::writeValues(gbyteStream& stream, const std::vector<sclValue>& list)
{
    const size_t count = stream.version >= endWordVersion || list.empty() ? list.size() : list.size() - 1;
    for (size_t i = 0; i < count; ++i)
        list[i].writeTo(stream);
}

void glinkDialogDescriptionRequest::transmitState(gbyteStream& stream)
{
    glinkRequest::transmitState(stream);
    writePassedOn(stream);
}

void glinkDialogDescriptionRequest::writePassedOn(gbyteStream& stream) const
{
    title.writeTo(stream);
    for (const auto& item : items)
        item->writeTo(stream);
    stream.writeByte(0);
    for (const gruntimeDialog::button& b : buttons) {
        b.text.writeTo(stream);
        stream.writeByte(static_cast<uint8_t>(b.kind));
    }
    gstr().writeTo(stream);
    writeValues(stream, values);
}

void glinkDialogDescriptionRequest::onReply(gbyteStream& stream)
{
    dialogHandle = stream.readInt32();
    const int32_t pressed = stream.readInt32();
    if (pressed != 0 && !values.empty()) {
        // Read apart from the description's values, which the sending thread may still be
        // writing out when the answer comes.
        std::vector<sclValue> read(values.size());
        const size_t count = stream.version >= endWordVersion ? read.size() : read.size() - 1;
        for (size_t i = 0; i < count; ++i)
            read[i].readFrom(stream);
        // The answer's own end word took the marker's place.
        if (!isEndMarker(read.back()))
            throw fsocketError::badData;
        answered = std::move(read);
    }
    argument = pressed;
}

void glinkDialogDescriptionRequest::writeAnswer(gbyteStream& stream)
{
    // Not through the request's code, which the sending thread reads while the answer may
    // already be read on the receiving one.
    stream.writeByte(codeByteFor(linkCode::dialogUpdate, stream.version));
    stream.writeInt32(peerId);
    stream.writeInt32(dialogHandle);
    stream.writeUInt32(static_cast<uint32_t>(argument));
    if (argument != 0)
        writeValues(stream, answered.empty() ? values : answered);
}
