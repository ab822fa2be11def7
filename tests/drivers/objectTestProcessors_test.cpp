/*
 * Checks the processors that turn a tested value into on or off: value lists, patterns and limits.
 * Most tests build a processor for the OWNER object, set a leaf of the device by hand and pass it
 * to the processor, then take the last call heard by a recording sink as the result. The last test
 * goes through complete objects instead, started on the device and fed by their leaves. A
 * processor keeps what it has received in its record, so tests with a limit object must reuse one
 * record from call to call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "drivers/gbindingProcessor.h"
#include "drivers/glimitProcessor.h"
#include "processorFixture.h"

namespace {

// Objects to test: N digital, S string, A analog of 3 elements, A6 of 6, L4 of 4; each fed by
// PARAMETER and set by hand on the device.
class objectTests : public driverProcessors {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the definitions below go into its driver.
        driverProcessors::SetUp();
        // The first kwEND closes the source, the second the object.
        define("N, DIGITAL", {{kwSOURCE, "PARAMETER"}, {kwEND, ""}, {kwEND, ""}});
        define("S, STRING", {{kwSOURCE, "PARAMETER"}, {kwEND, ""}, {kwEND, ""}});
        define("A, ANALOG", {{kwELEMENTS, "3"}, {kwSOURCE, "PARAMETER"}, {kwEND, ""}, {kwEND, ""}});
        define("A6, ANALOG", {{kwELEMENTS, "6"}, {kwSOURCE, "PARAMETER"}, {kwEND, ""}, {kwEND, ""}});
        define("L4, ANALOG", {{kwELEMENTS, "4"}, {kwSOURCE, "PARAMETER"}, {kwEND, ""}, {kwEND, ""}});
        define("OWNER, BISTATE", {{kwSOURCE, "PARAMETER"}, {kwEND, ""}, {kwEND, ""}});
        // findElement() is dereferenced at once, so OWNER has to be defined before this line.
        owner = std::make_unique<recordingSink>(*driver.dataObjects.findElement(gstr("OWNER")));
    }

    std::unique_ptr<recordingSink> owner;

    // The leaf of the object on the device, holding a usable value.
    g2serialObjectParameterValueTreeLeaf& leaf(const char* name)
    {
        g2serialObjectParameterValueTreeLeaf& l = enterDataObject(device, gstr(name)).leafFor(none);
        // The device keeps one leaf for each object, and each call returns it again. Clearing the
        // flags removes a noValue left by an earlier step; references obtained before see the
        // change too.
        l.state->flags = 0;
        return l;
    }
    g2serialObjectParameterValueTreeLeaf& digital(uint32_t n)
    {
        g2serialObjectParameterValueTreeLeaf& l = leaf("N");
        l.digital = n;
        return l;
    }
    g2serialObjectParameterValueTreeLeaf& analog(const char* name, std::vector<double> values, std::vector<int8_t> states = {})
    {
        g2serialObjectParameterValueTreeLeaf& l = leaf(name);
        // Elements without a given state get 0, which clears an out-of-range mark left by an
        // earlier call. Elements past the end of values keep what they had.
        for (size_t i = 0; i < values.size(); ++i) {
            l.analogValues[static_cast<int32_t>(i)] = values[i];
            l.analogStates[static_cast<int32_t>(i)] = i < states.size() ? states[i] : 0;
        }
        return l;
    }
    // What the processor delivers for the tested value: its record is the first of the
    // instance's group, or the instance's own.
    std::string test(gvalueProcessor& p, const g2serialObjectParameterValueTreeLeaf& tested, int32_t position = 0)
    {
        // A new record for each call: nothing delivered earlier can influence the result.
        std::unique_ptr<g2serialObjectSourceData> record(p.createSourceData());
        return test(p, *record, tested, position);
    }
    // Takes the caller's record, so that values delivered one after another are remembered
    // together. position chooses which element of the record receives the value.
    std::string test(gvalueProcessor& p, g2serialObjectSourceData& record, const g2serialObjectParameterValueTreeLeaf& tested,
                     int32_t position = 0)
    {
        // Cleared first, so that an empty answer means this value led to no call, and not that an
        // old one was found.
        owner->calls.clear();
        g2serialObjectSourceData* target = record.element(position) ? record.element(position) : &record;
        // The cast to a reference throws std::bad_cast when the processor does not take bound
        // values, so a wrong processor fails the test at once.
        dynamic_cast<g2driverObjectBindingOwner&>(p).onValue(*target, none, tested);
        return owner->calls.empty() ? "" : owner->calls.back();
    }
};

TEST_F(objectTests, ValueListIsOnForAListedNumber)
{
    gvalueProcessor* list = build(*owner, "VALUE LIST", {{kwOBJECT, "N"}, {kwVALUES, "1, 3"}});
    gvalueProcessor* inverted = build(*owner, "VALUE LIST", {{kwOBJECT, "N"}, {kwVALUES, "1, 3"}, {kwINVERT, "YES"}});
    EXPECT_EQ("on", test(*list, digital(3)));
    EXPECT_EQ("off", test(*list, digital(2)));
    EXPECT_EQ("off", test(*inverted, digital(3)));
    g2serialObjectParameterValueTreeLeaf& lost = digital(3);
    // The leaf still holds 3, a listed number. The result is off because the flag outranks the
    // content, and 0 is not in the list.
    lost.state->setFlag(g2serialObjectSourceData::noValue, true);
    EXPECT_EQ("off", test(*list, lost)) << "a value that cannot be read counts as 0";
    EXPECT_EQ("on", test(*inverted, lost));
}

TEST_F(objectTests, PatternIsOnForAWholeMatch)
{
    gvalueProcessor* pattern = build(*owner, "PATTERN", {{kwOBJECT, "S"}, {kwPATTERN, "A*"}});
    gvalueProcessor* inverted = build(*owner, "PATTERN", {{kwOBJECT, "S"}, {kwPATTERN, "A*"}, {kwINVERT, "YES"}});
    g2serialObjectParameterValueTreeLeaf& s = leaf("S");
    s.setString(none, gstr("AA"), 0);
    EXPECT_EQ("on", test(*pattern, s));
    EXPECT_EQ("off", test(*inverted, s));
    // "A*" would match the first two characters, but the B that remains makes the match fail.
    s.setString(none, gstr("AAB"), 0);
    EXPECT_EQ("off", test(*pattern, s)) << "whole, not a prefix";
    s.state->setFlag(g2serialObjectSourceData::noValue, true);
    EXPECT_EQ("on", test(*pattern, s)) << "a text that cannot be read is empty, which the pattern accepts";
}

TEST_F(objectTests, DigitalLimitsByType)
{
    struct row {
        const char* type;
        const char* results; // for 9, 10, 15, 20, 21
    } rows[] = {
        {"INSIDE", "off on on on off"},
        {"STRICTLY INSIDE", "off off on off off"},
        {"OUTSIDE", "on on off on on"},
        {"STRICTLY OUTSIDE", "on off off off on"},
    };
    // The plain types include the bounds and the strict ones do not, so 10 and 20 are on for both
    // INSIDE and OUTSIDE. INSIDE is the exact opposite of STRICTLY OUTSIDE, and OUTSIDE that of
    // STRICTLY INSIDE.
    for (const row& r : rows) {
        gvalueProcessor* limit =
            build(*owner, "LIMIT, DIGITAL", {{kwOBJECT, "N"}, {kwMIN_VALUE, "10"}, {kwMAX_VALUE, "20"}, {kwLIMIT_TYPE, r.type}});
        std::string results;
        for (uint32_t v : {9u, 10u, 15u, 20u, 21u})
            results += (results.empty() ? "" : " ") + test(*limit, digital(v));
        EXPECT_EQ(r.results, results) << r.type;
    }
    // As a signed number 4294967295 would be -1, below 100, and the result would be off. With no
    // minimum, nothing can be outside on the low side.
    gvalueProcessor* unsignedLimit =
        build(*owner, "LIMIT, DIGITAL", {{kwOBJECT, "N"}, {kwMAX_VALUE, "100"}, {kwLIMIT_TYPE, "OUTSIDE"}});
    EXPECT_EQ("on", test(*unsignedLimit, digital(4294967295u))) << "compared unsigned";
    EXPECT_EQ("off", test(*unsignedLimit, digital(0))) << "below the only bound is inside";
}

TEST_F(objectTests, AnalogLimitsLookAtEveryElement)
{
    // One element that satisfies the type is enough. With bounds 2 and 6, element 3 answers for
    // the inside types, and 1 and 7 for the outside ones.
    for (const char* type : {"INSIDE", "STRICTLY INSIDE", "OUTSIDE", "STRICTLY OUTSIDE"}) {
        gvalueProcessor* limit =
            build(*owner, "LIMIT, ANALOG", {{kwOBJECT, "A"}, {kwMIN_VALUE, "2"}, {kwMAX_VALUE, "6"}, {kwLIMIT_TYPE, type}});
        EXPECT_EQ("on", test(*limit, analog("A", {1, 7, 3}))) << type << ": one element inside, one outside";
    }
    gvalueProcessor* inside = build(*owner, "LIMIT, ANALOG", {{kwOBJECT, "A"}, {kwMAX_VALUE, "5"}, {kwLIMIT_TYPE, "INSIDE"}});
    // The state of an element outranks its number: 0 is not above 5 and yet is off here, while 9
    // marked as under range is on below. No minimum is given, so being below counts as inside.
    EXPECT_EQ("off", test(*inside, analog("A", {0, 0, 0}, {1, 1, 1}))) << "over range is above every bound";
    EXPECT_EQ("on", test(*inside, analog("A", {9, 9, 9}, {-1, -1, -1}))) << "under range is below every bound";
    EXPECT_EQ("on", test(*inside, analog("A", {NAN, NAN, NAN}))) << "what does not compare is below";
}

TEST_F(objectTests, AnalogElementsBeyondTheLimitsMeetItsLastElement)
{
    auto* limit = dynamic_cast<glimitProcessor*>(
        build(*owner, "LIMIT, ANALOG",
              {{kwOBJECT, "A6"}, {kwMIN_OBJECT, ""}, {kwOBJECT, "L4"}, {kwEND, ""}, {kwLIMIT_TYPE, "STRICTLY OUTSIDE"}}));
    ASSERT_NE(nullptr, limit);
    // One record for all four calls. The limit's value has to be remembered from the second call
    // on; with a new record it would be awaited each time.
    std::unique_ptr<g2serialObjectSourceData> instance(limit->createSourceData());
    EXPECT_EQ("", test(*limit, *instance, analog("A6", {5, 5, 5, 11, 9, 9}))) << "the limit is awaited";
    EXPECT_EQ("on", test(*limit, *instance, analog("L4", {0, 0, 0, 10}), glimitProcessor::minimumPosition))
        << "the limit's value, once the tested value is there, gives a state";
    EXPECT_EQ("on", test(*limit, *instance, analog("A6", {5, 5, 5, 11, 9, 9})))
        << "elements 4 and 5 lie below the limit's element 3";
    // Only elements 4 and 5 have changed, from 9 to 11, and the result turns off. They are
    // compared with 10, the limit's last value, and not with the 0 of its other elements.
    EXPECT_EQ("off", test(*limit, *instance, analog("A6", {5, 5, 5, 11, 11, 11})));
}

TEST_F(objectTests, ALimitObjectHoldsTheResultBackUntilItDeliversAndLeavesWhenMasked)
{
    define("L, DIGITAL", {{kwSOURCE, "PARAMETER"}, {kwEND, ""}, {kwEND, ""}});
    define("LIM, BISTATE", {{kwSOURCE, "LIMIT, DIGITAL"},
                            {kwOBJECT, "N"},
                            {kwMIN_OBJECT, ""},
                            {kwOBJECT, "L"},
                            {kwEND, ""},
                            {kwLIMIT_TYPE, "INSIDE"},
                            {kwEND, ""},
                            {kwEND, ""}});
    finish();
    g2deviceDataObject& n = enterDataObject(device, gstr("N"));
    g2deviceDataObject& l = enterDataObject(device, gstr("L"));
    start("LIM");
    n.start();
    l.start();
    // Unlike the tests above, this goes through setDigital(), which passes the value on to the
    // processor of LIM by itself.
    auto set = [&](g2deviceDataObject& entry, uint32_t v) {
        g2serialObjectParameterValueTreeLeaf& leaf = entry.leafFor(none);
        leaf.setDigital(leaf.key, v, 0);
    };
    set(n, 5);
    EXPECT_TRUE(heard.calls.empty()) << "L has not delivered";
    set(l, 3);
    set(n, 2);
    set(n, 4);
    // With L at 3 as minimum: N at 5 is on as soon as L arrives, 2 is off and 4 is on. N stays at
    // 4 for the steps below.
    EXPECT_EQ((strings{"LIM on", "LIM off", "LIM on"}), heard.calls);

    heard.calls.clear();
    g2serialObjectParameterValueTreeLeaf& leafL = l.leafFor(none);
    g2serialObject* objectL = driver.dataObjects.findElement(gstr("L"));
    leafL.state->setFlag(g2serialObjectSourceData::autoMask, true);
    // The flag is set first and the object told afterwards, so that listeners find the new state.
    // LIM goes off although N has not changed.
    objectL->autoMaskChanged(*leafL.state, leafL.key);
    leafL.state->setFlag(g2serialObjectSourceData::autoMask, false);
    // The unmasked limit has no value yet, so LIM is lost until L delivers 3 again, and 4 is then
    // inside once more.
    leafL.state->setFlag(g2serialObjectSourceData::noValue, true);
    objectL->autoMaskChanged(*leafL.state, leafL.key);
    set(l, 3);
    EXPECT_EQ((strings{"LIM off", "LIM lost", "LIM on"}), heard.calls)
        << "a masked limit takes no part (no bound: no mark, off); unmasked it is awaited again";
}

}
