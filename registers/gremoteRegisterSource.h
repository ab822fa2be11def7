#pragma once
// SOURCE NETWORK2 of a register of any kind: the register follows a register of the same kind
// on another computer, reached by address (REGISTER and ADDRESS, gregisterReference). The
// remote-value connection asks for the register with the kind byte, the name and the kind's
// request part, then hands every answer here: a value goes to the kind's readRemoteValue (which
// applies it through a request), a masked remote register masks this one automatically, an
// error and a lost connection put it in error. A value or an error clears the automatic mask.
//
// The value is pushed, never polled, so an unmasked register need not wait for a fresh one.
#include "base/gbyteStream.h"
#include "registers/gregister.h"
#include "registers/gregisterReference.h"
#include "registers/gvalueField.h"

// Queues the request that applies an answer without a value (or clears the automatic mask
// before a value): on the request-queue thread.
void queueRemoteAnswer(gregister& reg, int32_t code);

template <typename ownerType>
class gremoteRegisterSource : public gvalueField<ownerType>, public gregisterReference {
public:
    explicit gremoteRegisterSource(ownerType& owner) : gvalueField<ownerType>(owner) {}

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
        if (code == linkCode::registerValue)
            this->owner.readRemoteValue(stream);
        queueRemoteAnswer(this->owner.owner, code);
    }
    void linkLost() override { this->owner.owner.setError(registerError::raised, registerNews::told); }
};
