#pragma once
// What the value processor tests share: a G2DRIVER read line by line as the station file gives
// it, with a command READ (parameter CH) whose replies are "<", a DATA block BLK, ">"; a device
// that runs the driver; and recorders of what reaches the data objects.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "stationobjects/g2serialObject.h"
#include "definition/g2serialObjectSourceData.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/g2replyMatcher.h"
#include "drivers/g2serialTransaction.h"
#include "stationobjects/g2device.h"
#include "stationobjects/gdriver.h"

using line = std::pair<int32_t, const char*>;
using strings = std::vector<std::string>;

// What a processor delivers, as text: "on", "off", a number, "1.5/0 2/255" (value/status per
// element), "«text»", "lost", "mask 1". A value clears the record's noValue as a data object's
// leaf does, so that the next loss is told again.
class recordingSink : public gvalueSink {
public:
    explicit recordingSink(g2serialObject& object) : object(object) {}
    g2serialObject& object;
    strings calls;

    g2deviceDataObject* dataObjectOf(g2serialObjectSourceData&) override { return nullptr; }
    g2serialObject* getDescriptor() override { return &object; }
    g2serialObject* getDriverContext() override { return &object; }
    void autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable&) override
    {
        calls.push_back(std::string("mask ") + (holder.hasFlag(g2serialObjectSourceData::autoMask) ? "1" : "0"));
    }
    void reportNoValue(g2serialObjectSourceData&, const g2driverParameterValueHashtable&) override { calls.push_back("lost"); }
    void setBistate(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable&, int32_t on) override
    {
        value(holder, on ? "on" : "off");
    }
    void setDigital(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable&, uint32_t n) override
    {
        value(holder, std::to_string(n));
    }
    void setValueArrays(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable&, const garray<double>& values,
                        const garray<int8_t>& states) override;
    void pushAnalog(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable&, double v, int8_t s) override
    {
        value(holder, "push " + number(v) + "/" + std::to_string(static_cast<uint8_t>(s)));
    }
    void setString(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable&, const gstr& text) override
    {
        value(holder, std::string("«") + text.c_str() + "»");
    }

    static std::string number(double v);

private:
    void value(g2serialObjectSourceData& holder, std::string text)
    {
        holder.setFlag(g2serialObjectSourceData::noValue, false);
        calls.push_back(std::move(text));
    }
};

// The values that reach the data objects of a device, as "NAME value" (the sink's words).
class recordingListener : public g2dataObjectListener {
public:
    strings calls;
    void valueChanged(g2serialObjectParameterValueTreeLeaf& leaf, const g2driverParameterValueHashtable&) override;
    // The leaf's value in the sink's words.
    static std::string text(const g2serialObjectParameterValueTreeLeaf& leaf);
};

class driverProcessors : public ::testing::Test {
protected:
    gdriver driver;
    g2device device;
    recordingListener heard;
    g2driverParameterValueHashtable none;

    void SetUp() override;
    void TearDown() override { undefinedReferenceCount = 0; }

    // Feeds the lines to the driver as the reader does; the answer to the last one.
    int feed(std::initializer_list<line> lines);
    int feed(const std::vector<line>& lines);
    // An OBJECT block: the OBJECT line, then the lines up to and with the object's own END.
    void define(const char* nameAndType, std::initializer_list<line> lines);
    // The driver's END (which resolves the sources); the device gets its entries for READ.
    void finish();
    // The device's entry of the object, started; what its leaves store is heard.
    g2deviceDataObject& start(const char* name);
    // A run of READ with these CH values whose reply is "<" reply ">": its subscribers hear it.
    void reply(const char* block, uint32_t ch = 0);
    // A run of READ that ended without a valid reply.
    void noReply(uint32_t ch = 0);
    g2driverParameterValueHashtable channel(uint32_t ch);
    // A processor built for a recording sink from SOURCE value and its lines with END; the owner
    // is an object of that type (named before, or made now).
    gvalueProcessor* build(recordingSink& sink, const char* source, std::initializer_list<line> lines);
    std::vector<std::unique_ptr<gvalueProcessor>> built;
};
