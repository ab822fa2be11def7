#pragma once
// The kind-dependent half of a register: bistate, digital, analog or string. The register,
// the station-file reader, the station image, the computer link, the operator dialogs and the
// remote-value connections reach what is particular to a kind only through these operations.
// The register owns its supplement; the supplement never outlives it.
//
// Operations a kind does not implement either do nothing (readImage, setDefaults,
// forgetLastValues, writeRemoteRequest), answer 0 (the canSet... questions) or throw the
// text "gregisterSupplement::<operation>() was called": a caller asks canSetPolarity,
// canSetUnits or canSetDecimals first. transmitState and receiveState of a kind without
// opcodes of its own throw "illegal opcode in gregisterSupplement::transmitState()" (or
// receiveState).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/gobjectArena.h"
#include "base/gstr.h"
#include "base/plogKind.h"
#include "registers/gregisterFlags.h"

class gbyteStream;
class gregister;
class grequest;
struct gregisterStoredSettings;

// The kind byte of the station image.
enum class gregisterKind : uint8_t { bistate = 0, digital = 1, analog = 2, string = 3 };

class gregisterSupplement {
public:
    // Made by the thousand with a linked station's image, side by side in its arena
    // (base/gobjectArena.h).
    static void* operator new(std::size_t size) { return takeObjectMemory(size); }
    static void operator delete(void* object) noexcept { giveObjectMemory(object); }

    explicit gregisterSupplement(gregister& owner) : owner(owner) {}
    gregisterSupplement(const gregisterSupplement&) = delete;
    gregisterSupplement& operator=(const gregisterSupplement&) = delete;
    virtual ~gregisterSupplement() = default;

    gregister& owner;

    virtual gregisterKind kind() const = 0;

    // The kind's keywords of the register block (the keyword setter answers); 2 for others.
    virtual int setAttribute(int32_t token, const gstr& value) = 0;
    // Runs last at the register's "END", with the register's stored settings (read once for
    // the register and its supplement).
    virtual void setDefaults(const gregisterStoredSettings&) {}
    virtual int isComplete() = 0;

    // The kind byte, then what the kind describes of itself for the station image.
    virtual void writeImage(gbyteStream& stream) = 0;
    // What writeImage wrote after the kind byte.
    virtual void readImage(gbyteStream& stream);
    // The memory the supplement holds, itself and what its record sized (the elements of an
    // analog register, the value names of a digital one): what a linked station pays for it.
    virtual size_t footprint() = 0;

    // The journal text of the current value (may be null: nothing is journaled) and its entry
    // kind (gregister::journalKindFor): leaving an alarm when the register is masked, in error or
    // off, else entering it.
    // It only reads: a linked console's viewer asks for it too, from its session's thread.
    virtual void getValueLogText(gstr& text, plogKind& kind) = 0;
    // The text getValueLogText gave was journaled here: the next change is measured from it.
    virtual void valueJournaled(const gstr&) {}
    // Starts the VALUE_CONTROL program as the kind decides (called when the register is unmasked).
    virtual void startValueControl() = 0;
    // 1 when the value the source gave must count as stale after an unmask.
    virtual int sourceNeedsRefresh() = 0;
    virtual void setSourceMasked(int32_t masked) = 0;
    virtual void forgetLastValues() {}

    virtual int canSetPolarity() { return 0; }
    virtual int canSetUnits() { return 0; }
    virtual int canSetDecimals() { return 0; }
    virtual int32_t getPolarity();
    virtual void setPolarity(int32_t polarity);
    virtual gstr getUnits();
    virtual void setUnits(const gstr& units);
    virtual void deleteUnits();
    virtual int32_t getDecimals();
    virtual void setDecimals(int32_t decimals);
    // Stores the operator settings changed through the dialog setters and publishes them.
    // Called by the register's commitUserData after it has released its data mutex; a kind
    // takes that mutex itself, briefly, to read and clear what changed, and never holds it
    // while it writes the settings, queues requests or sends messages.
    virtual void updateChangedUserData();

    virtual void writeRemoteRequest(gbyteStream& stream);
    virtual void writeRemoteValue(gbyteStream& stream) = 0;
    // What writeRemoteValue wrote, read on the connection's thread: the request that applies it
    // on the request-queue thread, for the caller to queue or to replace with a newer one.
    virtual std::unique_ptr<grequest> readRemoteValue(gbyteStream& stream) = 0;
    virtual void writeLinkValue(gbyteStream& stream) = 0;
    virtual void readLinkValue(gbyteStream& stream) = 0;
    virtual void transmitState(gbyteStream& stream, int32_t opcode);
    virtual void receiveState(gbyteStream& stream, int32_t opcode);
    virtual void writeLinkState(gbyteStream& stream) { writeLinkValue(stream); }
    virtual void readLinkState(gbyteStream& stream) { readLinkValue(stream); }

    // Sends the owner's value message to every linked computer; nothing for a register that
    // mirrors another computer's station.
    void sendValueToLinks();

protected:
    // Starts the owner's VALUE_CONTROL program as a register event task when it names a
    // program and script tasks may start.
    void startValueControlProgram();
};
