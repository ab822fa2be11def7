#pragma once
// SOURCE NETWORK2 of a register of any kind: the register follows a register of the same kind
// on another computer, reached by address (REGISTER and ADDRESS, gregisterReference). The
// remote-value connection asks for the register with the kind byte, the name and the kind's
// request part, then hands every answer here: a value goes to the kind's readRemoteValue (which
// applies it through a request), a masked remote register masks this one automatically, an
// error and a lost connection put it in error. A value or an error clears the automatic mask.
//
// The value is pushed, never polled, so an unmasked register need not wait for a fresh one.
#include <memory>

#include "base/gbyteStream.h"
#include "base/glockOrder.h"
#include "base/grequest.h"
#include "registers/gregister.h"
#include "registers/gregisterReference.h"
#include "registers/gvalueField.h"

// A register's answers on their way to the request-queue thread. The connection reads as fast
// as the other computer sends, which may be faster than the queue is served: the answers that
// came meanwhile wait here as one state, the latest (the last value, an error that came after
// it, the automatic mask as the last answer left it), and one request at most waits in the
// queue to apply it. A flood costs this slot, never a queue that grows.
class gremoteAnswers {
public:
    explicit gremoteAnswers(gregister& reg) : reg(reg) {}
    gremoteAnswers(const gremoteAnswers&) = delete;
    gremoteAnswers& operator=(const gremoteAnswers&) = delete;

    // From the connection's thread: the answer's code and, for a value, the kind's request that
    // applies it (not queued; it runs inside the register's one request).
    void receive(int32_t code, std::unique_ptr<grequest> value);

private:
    class applyRequest;
    // On the request-queue thread: what waits, applied; later answers queue the next request.
    void apply();
    // The close disposes of the request unrun: what waited goes with it.
    void drop();

    gregister& reg;
    // Held only to read or change what waits: nothing is called under it.
    gmutex lock{glockRank::remoteRegisterSource};
    bool requestQueued = false;
    std::unique_ptr<grequest> value;
    bool errorAfterValue = false;
    maskState mask = maskState::unmasked;
};

template <typename ownerType>
class gremoteRegisterSource : public gvalueField<ownerType>, public gregisterReference {
public:
    explicit gremoteRegisterSource(ownerType& owner) : gvalueField<ownerType>(owner), answers(owner.owner) {}

    int setAttribute(int32_t token, const gstr& value) override
    {
        const int result = gregisterReference::setAttribute(token, value);
        return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
    }
    // A complete reference joins its connection.
    void setDefaults() override
    {
        if (hasTarget())
            crossReference();
        gparseObject::setDefaults();
    }
    int isComplete() override { return hasTarget() && gparseObject::isComplete() ? 1 : 0; }

    gregisterKind referenceKind() const override { return this->owner.kind(); }
    const gstr& fedRegisterName() const override { return this->owner.owner.name; }
    void writeSubscription(gbyteStream& stream) override
    {
        stream.writeByte(static_cast<uint8_t>(this->owner.kind()));
        registerName.writeTo(stream);
        this->owner.writeRemoteRequest(stream);
    }
    void receiveUpdate(int32_t code, gbyteStream& stream) override
    {
        if (code != linkCode::registerValue && code != linkCode::registerError && code != linkCode::operatorMask)
            throw fsocketError::badData;
        // The value first: one that cannot be read leaves the register as it was.
        std::unique_ptr<grequest> value;
        if (code == linkCode::registerValue)
            value = this->owner.readRemoteValue(stream);
        answers.receive(code, std::move(value));
    }
    void linkLost() override { this->owner.owner.setError(registerError::raised, registerNews::told); }

private:
    gremoteAnswers answers;
};
