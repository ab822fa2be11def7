/*
 * Supplies the fallback behaviour of a register supplement and the two services its kinds share.
 * Operations a kind leaves out either do nothing or throw, while the shared services work through
 * the owning register, stamping and broadcasting a new value or starting its control program.
 */
#include "registers/gregisterSupplement.h"

#include "base/gexception.h"
#include "platform/clock.h"
#include "registers/gregister.h"

namespace {
// Being noreturn lets the getters below end without returning a value. The message carries the
// operation's name, as in "gregisterSupplement::getUnits() was called".
[[noreturn]] void notForThisKind(const char* operation)
{
    throw gtextException(std::string("gregisterSupplement::") + operation + "() was called");
}
}

void gregisterSupplement::readImage(gbyteStream&) {}

int32_t gregisterSupplement::getPolarity() { notForThisKind("getPolarity"); }
void gregisterSupplement::setPolarity(int32_t) { notForThisKind("setPolarity"); }
gstr gregisterSupplement::getUnits() { notForThisKind("getUnits"); }
void gregisterSupplement::setUnits(const gstr&) { notForThisKind("setUnits"); }
void gregisterSupplement::deleteUnits() { notForThisKind("deleteUnits"); }
int32_t gregisterSupplement::getDecimals() { notForThisKind("getDecimals"); }
void gregisterSupplement::setDecimals(int32_t) { notForThisKind("setDecimals"); }
void gregisterSupplement::updateChangedUserData() { notForThisKind("updateChangedUserData"); }

void gregisterSupplement::writeRemoteRequest(gbyteStream&) {}

void gregisterSupplement::transmitState(gbyteStream&, int32_t)
{
    throw gtextException("illegal opcode in gregisterSupplement::transmitState()");
}

void gregisterSupplement::receiveState(gbyteStream&, int32_t)
{
    throw gtextException("illegal opcode in gregisterSupplement::receiveState()");
}

void gregisterSupplement::sendValueToLinks()
{
    // The time is stamped before the broadcast, so that anything reading valueSince while the
    // change is sent finds the new value's time.
    owner.valueSince = static_cast<uint64_t>(getSystemFileTime());
    owner.broadcastChange(linkCode::registerValue);
}

void gregisterSupplement::startValueControlProgram() { owner.startTask(owner.valueControl); }
