#include "network/glinkEvent.h"

#include <cstring>

#include "base/gdigest.h"
#include "network/glinkAnswer.h"
#include "network/gmainWindowMessages.h"
#include "network/gremoteStation.h"
#include "network/gstationDialogue.h"
#include "platform/messagebox.h"

namespace {
gstr readString(gbyteStream& stream)
{
    gstr s;
    s.readFrom(stream, gbadData::throws);
    return s;
}

void wipe(gstr& secret)
{
    if (secret.data && secret.length > 0)
        secureWipe(secret.data, static_cast<size_t>(secret.length));
}

// "Quelqu'un avec autorisation inférieure est déjà entré à ^1. ..."
constexpr int forceSignOnQuestion = 59013;

// The sign-on repeated as forced: 20, the name, then the digest or the password text, as the
// conflict brought them.
class forcedSignOn : public glinkAnswer {
public:
    static constexpr uint8_t code = 20;

    explicit forcedSignOn(const gsignOnConflict& conflict)
        : userName(conflict.userName), password(conflict.password), hasDigest(conflict.hasDigest)
    {
        std::memcpy(digest, conflict.digest, sizeof digest);
    }
    ~forcedSignOn() override
    {
        wipe(password);
        secureWipe(digest, sizeof digest);
    }
    void writeTo(gbyteStream& link) override
    {
        link.writeByte(code);
        userName.writeTo(link);
        if (hasDigest)
            link.writeBytes(digest, sizeof digest);
        else
            password.writeTo(link);
    }

private:
    gstr userName;
    gstr password;
    bool hasDigest;
    uint8_t digest[gsignOnConflict::digestSize];
};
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

bool glinkEvent::isStale() const { return station.isRemote() && station.linkGeneration != station.station->linkEstablishments(); }

void glinkEvent::process()
{
    gremoteStation* s = station.station;
    // A remote station's link is marked up under its lock.
    const bool stale =
        s && s != localStation ? s->withTables([&](const gremoteStation::constTables&) { return isStale(); }) : isStale();
    if (stale)
        return;
    perform();
    if (station.isRemote())
        s->post([&](gbyteStream& out) { writeReply(out); }, station.linkGeneration);
}

void glinkMessageEvent::perform() { gshowMessage(caption, code - linkCode::informationMessage, text, station.station); }

void glinkConfirmationEvent::perform()
{
    answer = gaskConfirmation(caption, code == linkCode::yesNoQuestion, text, station.station) == 1 ? 0 : 1;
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

void glinkInputEvent::perform() { answer = gaskInput(caption, text, value, station.station) == 1 ? 0 : 1; }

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

gsignOnConflict::~gsignOnConflict()
{
    wipe(password);
    secureWipe(digest, sizeof digest);
}

void gsignOnConflict::ask()
{
    if (!station.isRemote())
        return;
    gremoteStation& s = *station.station;
    // The state and the serial are atomics: read without the lock, which a writer may hold
    // while its peer does not read. A link that went while the conflict waited is not asked
    // about; one that goes while the question shows is left to the writer's own check.
    if (getStationLinkState(&s) != gremoteStation::linkConnected || s.linkEstablishments() != station.linkGeneration)
        return;
    gstr question;
    question.appendFormat(gstr::loaded(forceSignOnQuestion), s.name);
    const messageAnswer answer = showMessage(question.c_str(), messageStyle::okCancel | messageStyle::iconExclamation);
    if (answer == messageAnswer::ok)
        handLinkAnswer(station, std::make_unique<forcedSignOn>(*this));
    else if (hasDigest)
        postToMainWindow(msgSignOnAnswer, 0);
}
