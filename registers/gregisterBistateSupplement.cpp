#include "registers/gregisterBistateSupplement.h"

#include "base/grequest.h"
#include "base/gbyteStream.h"
#include "registers/gregister.h"

namespace {
class grequestBistateState : public grequest {
public:
    grequestBistateState(gregisterBistateSupplement& supplement, int32_t state) : supplement(supplement), state(state) {}
    void execute() override { supplement.setState(state, 0, 1); }

private:
    gregisterBistateSupplement& supplement;
    int32_t state;
};
}

int gregisterBistateSupplement::setAttribute(int32_t, const gstr&)
{
    return setter::unknown;
}

void gregisterBistateSupplement::writeImage(gbyteStream& stream)
{
    stream.writeByte(static_cast<uint8_t>(gregisterKind::bistate));
}

void gregisterBistateSupplement::getValueLogText(gstr& text, int32_t& kind)
{
    text = gstr();
    if (owner.level < 3)
        kind = 0;
    else
        kind = owner.isMasked() || owner.error || !owner.state ? 2 : 1;
}

void gregisterBistateSupplement::writeRemoteValue(gbyteStream& stream)
{
    stream.writeByte(owner.state && !owner.isMasked() && !owner.error ? 1 : 0);
}

void gregisterBistateSupplement::readRemoteValue(gbyteStream& stream)
{
    int32_t state = stream.readByte() != 0 ? 1 : 0;
    (new grequestBistateState(*this, state))->queue(false);
}

void gregisterBistateSupplement::setState(int32_t newState, int32_t forced, int32_t notifySource)
{
    (void)forced;
    (void)notifySource;
    int32_t wasInError = owner.error;
    owner.error = 0;
    if (!wasInError && newState == owner.state && !(owner.retrigger && newState))
        return;
    owner.setState(newState, wasInError, 0);
    sendValueToLinks();
    if (!owner.isMasked())
        startValueControlProgram();
}
