#pragma once
// The supplement of a bistate register: a state that is on or off. This is the part that the
// register block and the state changes rely on: the kind's place in the register and its
// immediate state path. The bistate keywords (DELAY, SET_DELAY, SET_POLARITY, SOURCE), the
// polarity, the reaction delay and its timer, and the state sources are not built yet: a
// bistate block that uses them is refused as an unknown keyword.
#include "registers/gregisterSupplement.h"

class gregisterBistateSupplement : public gregisterSupplement {
public:
    explicit gregisterBistateSupplement(gregister& owner) : gregisterSupplement(owner) {}

    gregisterKind kind() const override { return gregisterKind::bistate; }
    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override { return 1; }
    void writeImage(gbyteStream& stream) override;
    void getValueLogText(gstr& text, int32_t& kind) override;
    void startValueControl() override { startValueControlProgram(); }
    int sourceNeedsRefresh() override { return 0; }
    void setSourceMasked(int32_t) override {}
    void writeRemoteValue(gbyteStream& stream) override;
    void readRemoteValue(gbyteStream& stream) override;
    // The state travels in the register's own bytes.
    void writeLinkValue(gbyteStream&) override {}
    void readLinkValue(gbyteStream&) override {}

    // A new state for the register (on the request-queue thread): a register in error leaves
    // its error quietly and reports the state whatever it was; then the linked computers get
    // the value and, unmasked, the VALUE_CONTROL program starts. forced and notifySource
    // concern the polarity, the delay and the source, which are not built yet.
    void setState(int32_t newState, int32_t forced, int32_t notifySource);
};
