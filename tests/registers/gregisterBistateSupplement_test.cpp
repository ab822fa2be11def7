#include <gtest/gtest.h>

#include "base/gexception.h"
#include "base/gbyteStream.h"
#include "network/gremoteStation.h"
#include "registerFixture.h"
#include "registers/gregisterBistateSupplement.h"
#include "stationobjects/gprogramDefinition.h"

namespace {
using strings = std::vector<std::string>;
using gregisterBistateSupplement_ = registerTest;
}

TEST_F(gregisterBistateSupplement_, FirstValueLeavesTheErrorAndReportsTheState)
{
    programTable.crossReferenceElement(gstr("Valeur"), undefinedReferenceCount)->defined = 1;
    gregister& reg = bistate("X", "LEVEL STATUS\nVALUE_CONTROL\nPROGRAM Valeur\nEND\nEND\n");
    gregisterBistateSupplement* b = reg.getBistateSupplement();
    ASSERT_NE(nullptr, b);

    b->setState(0, 0, 1);
    EXPECT_EQ(0, reg.error);
    EXPECT_EQ((strings{"0 X remis"}), journalLines()) << "the first value is reported even when it is the reset";
    EXPECT_EQ((strings{"value X", "task Valeur for X"}), calls.calls);

    calls.calls.clear();
    b->setState(0, 0, 1);
    EXPECT_TRUE(calls.calls.empty()) << "no change, nothing sent";

    reg.operatorMasked = 1;
    b->setState(1, 0, 1);
    EXPECT_EQ((strings{"value X"}), calls.calls) << "masked: sent, but no VALUE_CONTROL program";
}

TEST_F(gregisterBistateSupplement_, ValueSentOnlyForLinkedRegistersOfThisStation)
{
    gregister& local = bistate("L", "LOCAL YES\nEND\n");
    local.getBistateSupplement()->setState(1, 0, 1);
    gregister& mirror = bistate("M", "END\n");
    gremoteStation remote;
    mirror.station = &remote;
    mirror.getBistateSupplement()->setState(1, 0, 1);
    EXPECT_TRUE(calls.calls.empty());
}

TEST_F(gregisterBistateSupplement_, OperationsOfOtherKindsRefused)
{
    gregister& reg = bistate("X", "END\n");
    gregisterSupplement& s = *reg.supplement;
    EXPECT_EQ(gregisterKind::bistate, s.kind());
    EXPECT_EQ(0, s.canSetUnits());
    EXPECT_EQ(0, s.canSetDecimals());
    try {
        s.getUnits();
        ADD_FAILURE() << "getUnits on a bistate register";
    } catch (const gtextException& e) {
        EXPECT_STREQ("gregisterSupplement::getUnits() was called", e.what());
    }
    gmemoryStream stream;
    try {
        s.transmitState(stream, 79);
        ADD_FAILURE() << "opcode 79 on a bistate register";
    } catch (const gtextException& e) {
        EXPECT_STREQ("illegal opcode in gregisterSupplement::transmitState()", e.what());
    }

    gstr text("x");
    int32_t kind = -1;
    s.getValueLogText(text, kind);
    EXPECT_TRUE(text.isNull()) << "unmasking journals no value line";
    EXPECT_EQ(0, kind);

    s.writeImage(stream);
    reg.error = 0;
    reg.state = 1;
    s.writeRemoteValue(stream);
    reg.autoMasked = 1;
    s.writeRemoteValue(stream);
    stream.flush();
    ASSERT_EQ(3u, stream.size());
    EXPECT_EQ(0, stream.bytes()[0]) << "the kind byte";
    EXPECT_EQ(1, stream.bytes()[1]);
    EXPECT_EQ(0, stream.bytes()[2]) << "a masked register is not on for others";
}
