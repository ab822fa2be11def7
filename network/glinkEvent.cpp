#include "network/glinkEvent.h"

#include "network/gremoteStation.h"
#include "network/gstationDialogue.h"

namespace {
// Holds a remote station's lock; nothing for this computer.
class stationLock {
public:
    explicit stationLock(gremoteStation* s) : station(s && s != localStation ? s : nullptr)
    {
        if (station)
            station->lock.lock();
    }
    ~stationLock()
    {
        if (station)
            station->lock.release();
    }
    stationLock(const stationLock&) = delete;
    stationLock& operator=(const stationLock&) = delete;

private:
    gremoteStation* station;
};

gstr readString(gbyteStream& stream)
{
    gstr s;
    s.readFrom(stream, true);
    return s;
}
}

void glinkEvent::readFrom(gbyteStream& stream)
{
    requestNumber = stream.readInt32();
    const gstr title = readString(stream);
    text = readString(stream);
    gremoteStation* s = station.isRemote() ? station.station : nullptr;
    if (s && !s->name.isNull()) {
        caption = s->name;
        caption.append(" - ");
        if (!title.isNull())
            caption.append(title);
    } else {
        caption = title;
    }
}

void glinkEvent::writeReply(gbyteStream& stream)
{
    stream.writeByte(static_cast<uint8_t>(code & 0xff));
    stream.writeInt32(requestNumber);
}

bool glinkEvent::isStale() const
{
    return station.isRemote() && station.linkGeneration != station.station->linkEstablishments.load();
}

void glinkEvent::process()
{
    gremoteStation* s = station.station;
    {
        stationLock hold(s);
        if (isStale())
            return;
    }
    perform();
    stationLock hold(s);
    if (isStale() || !station.isRemote() || !s->linkStream)
        return;
    writeReply(*s->linkStream);
    s->linkStream->flush();
}

void glinkMessageEvent::perform()
{
    gshowMessage(caption, code - linkCodeMessage, text, station.station);
}

void glinkConfirmationEvent::perform()
{
    answer = gaskConfirmation(caption, code == linkCodeYesNoQuestion, text, station.station) == 1 ? 0 : 1;
}

void glinkConfirmationEvent::writeReply(gbyteStream& stream)
{
    glinkEvent::writeReply(stream);
    stream.writeByte(answer == 0 ? 0 : 1);
}

void glinkInputEvent::readFrom(gbyteStream& stream)
{
    glinkEvent::readFrom(stream);
    value = readString(stream);
}

void glinkInputEvent::perform()
{
    answer = gaskInput(caption, text, value, station.station) == 1 ? 0 : 1;
}

void glinkInputEvent::writeReply(gbyteStream& stream)
{
    glinkConfirmationEvent::writeReply(stream);
    if (answer == 0)
        value.writeTo(stream);
}

void gsignOnConflict::readFrom(gbyteStream& stream)
{
    userName = readString(stream);
    hasDigest = stream.version >= digestVersion;
    if (hasDigest)
        stream.readRaw(digest, digestSize);
    else
        password = readString(stream);
}
