#pragma once
// A question or message that another computer asks this one to put before the user: read from
// the station's link on its receive thread, performed on the user-interface thread, answered
// over the same link. An event remembers the station's connection serial when it was read: once
// the link has been re-established since, the answer would reach a session that never asked,
// so a stale event shows nothing and sends nothing. The reply is written under the station's
// lock, never while a box is open.
#include <cstdint>

#include "base/gbyteStream.h"
#include "base/glinkCode.h"
#include "base/gstr.h"
#include "network/gremoteStationRef.h"

class gremoteStation;

class glinkEvent {
public:
    glinkEvent(gremoteStation* station, int32_t code) : station(station), code(code) {}
    virtual ~glinkEvent() = default;
    glinkEvent(const glinkEvent&) = delete;
    glinkEvent& operator=(const glinkEvent&) = delete;

    // The request number, the title and the text; throws fsocketError on a short stream or a
    // malformed string.
    virtual void readFrom(gbyteStream& stream);
    // Puts the event before the user and keeps the answer (user-interface thread).
    virtual void perform() = 0;
    // The code byte and the request number, then what the kind answers.
    virtual void writeReply(gbyteStream& stream);

    // The link was re-established since the event was read.
    bool isStale() const;
    // Performs the event and answers it over the station's link, unless stale before or
    // after the user answered (then nothing is sent).
    void process();

    gremoteStationRef station;
    int32_t code;
    int32_t requestNumber = 0;
    gstr caption;
    gstr text;
};

class glinkMessageEvent : public glinkEvent {
public:
    glinkMessageEvent(gremoteStation* station, int32_t kind) : glinkEvent(station, linkCode::informationMessage + kind) {}
    void perform() override;
};

class glinkConfirmationEvent : public glinkEvent {
public:
    glinkConfirmationEvent(gremoteStation* station, int32_t yesNo)
        : glinkEvent(station, yesNo ? linkCode::yesNoQuestion : linkCode::okCancelQuestion)
    {}
    void perform() override;
    void writeReply(gbyteStream& stream) override;

    // 0 accepted, 1 refused.
    int32_t answer = 0;
};

class glinkInputEvent : public glinkConfirmationEvent {
public:
    explicit glinkInputEvent(gremoteStation* station) : glinkConfirmationEvent(station, 0) { code = linkCode::textInput; }
    void readFrom(gbyteStream& stream) override;
    void perform() override;
    void writeReply(gbyteStream& stream) override;

    // The text offered, then the text entered.
    gstr value;
};

// This console's sign-on at another computer would force out a user of a lower level there:
// the computer (code 28) sends back the name and, from peers of protocol 511 on, the password's
// 20-byte digest, else the password text, for this console to repeat should the operator force
// the sign-on. The secret is wiped when the object goes.
class gsignOnConflict {
public:
    static constexpr int32_t digestVersion = 511;
    static constexpr int32_t digestSize = 20;

    explicit gsignOnConflict(gremoteStation* station) : station(station) {}
    ~gsignOnConflict();
    gsignOnConflict(const gsignOnConflict&) = delete;
    gsignOnConflict& operator=(const gsignOnConflict&) = delete;

    // Throws fsocketError on a short stream or a malformed string.
    void readFrom(gbyteStream& stream);
    // User-interface thread. Asks the operator, unless the link that brought the conflict is
    // no longer up (dropped, or up again since). OK hands the forced sign-on (code 20, the name,
    // the digest or the password text) to the link side (network/glinkAnswer.h), which sends
    // it only while that link is still up. Cancel lets the waiting sign-on dialog take another
    // try, for peers of 511 on; an older peer expects nothing. Never waits for the station's
    // lock: a writer may hold it for as long as the peer does not read.
    void ask();

    gremoteStationRef station;
    gstr userName;
    gstr password;
    bool hasDigest = false;
    uint8_t digest[digestSize] = {};
};
