/*
 * Sets up in memory the driver and device that the processor tests run against, and turns what
 * comes out of them into short text to compare. SetUp leaves the driver's block open after
 * template T and command READ, so a test adds its objects with define, closes the driver with
 * finish, starts the objects it wants to hear, then sends replies with reply or noReply. Building
 * a processor with build needs none of these steps, since it is attached directly to a recording
 * sink.
 */
#include "processorFixture.h"

#include <cstdio>
#include <cstring>

#include "drivers/gvalueProcessor.h"
#include "stationobjects/g2deviceCommand.h"
#include "stationobjects/g2serialObjectParameterValueTreeLeaf.h"

std::string recordingSink::number(double v)
{
    char text[32];
    // Six significant digits without trailing zeros, so 50.0 reads "50" and -5.0 reads "-5";
    // expected texts must be written that way.
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

void recordingSink::setValueArrays(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable&,
                                   const garray<double>& values, const garray<int8_t>& states)
{
    std::string text;
    // The length comes from values alone, so states must have at least as many elements. A status
    // of -1 is printed through uint8_t as 255: values -5 and -1 with states -1 and 0 give "-5/255
    // -1/0".
    for (int32_t i = 0; i < values.count; ++i)
        text += (i ? " " : "") + number(values[i]) + "/" + std::to_string(static_cast<uint8_t>(states[i]));
    value(holder, text);
}

std::string recordingListener::text(const g2serialObjectParameterValueTreeLeaf& leaf)
{
    // Tested before the type, because the leaf's value fields say nothing about whether the value
    // is current.
    if (leaf.state->hasFlag(g2serialObjectSourceData::noValue))
        return "lost";
    switch (leaf.owner.definition ? leaf.owner.definition->valueType : valueKind::none) {
    case valueKind::bistate: return leaf.isOn() ? "on" : "off";
    case valueKind::digital: return std::to_string(leaf.digital);
    case valueKind::analog: {
        std::string t;
        for (int32_t i = 0; i < leaf.analogValues.count; ++i)
            t += (i ? " " : "") + recordingSink::number(leaf.analogValues[i]) + "/" +
                 std::to_string(static_cast<uint8_t>(leaf.analogStates[i]));
        return t;
    }
    case valueKind::string: return std::string("«") + leaf.getString().c_str() + "»";
    default: return "?";
    }
}

void recordingListener::valueChanged(g2serialObjectParameterValueTreeLeaf& leaf, const g2driverParameterValueHashtable&)
{
    calls.push_back(std::string(leaf.owner.name.c_str()) + " " + text(leaf));
}

void driverProcessors::SetUp()
{
    // A global count that outlives the fixture, so each test starts it from zero.
    undefinedReferenceCount = 0;
    // The last two END lines close T and READ. The driver itself gets none here, which is what
    // lets define add OBJECT blocks afterwards.
    ASSERT_EQ(setter::accepted, feed({{kwCR_TEMPLATE, "T"},
                                      {kwRESPONSE_ELEMENT, "REGEXP"},
                                      {kwPATTERN, "\"<\""},
                                      {kwEND, ""},
                                      {kwRESPONSE_ELEMENT, "DATA"},
                                      {kwNAME, "BLK"},
                                      {kwPATTERN, "~*"},
                                      {kwEND, ""},
                                      {kwRESPONSE_ELEMENT, "REGEXP"},
                                      {kwPATTERN, "\">\""},
                                      {kwEND, ""},
                                      {kwBUFFER_SIZE, "64"},
                                      {kwDELAY, "1"},
                                      {kwEND, ""},
                                      {kwCOMMAND, "READ"},
                                      {kwCR_TEMPLATE, "T"},
                                      {kwPARAMETER, "CH, DIGITAL"},
                                      {kwEND, ""}}));
    device.driver = &driver;
}

int driverProcessors::feed(std::initializer_list<line> lines) { return feed(std::vector<line>(lines)); }

int driverProcessors::feed(const std::vector<line>& lines)
{
    int result = setter::accepted;
    for (const line& l : lines) {
        // Stops at the first answer other than accepted and returns it. That includes complete,
        // which is how finish sees the driver's answer to its own END.
        result = driver.parseAttribute(l.first, gstr(l.second));
        if (result != setter::accepted)
            break;
    }
    return result;
}

void driverProcessors::define(const char* nameAndType, std::initializer_list<line> lines)
{
    std::vector<line> all{{kwOBJECT, nameAndType}};
    all.insert(all.end(), lines.begin(), lines.end());
    ASSERT_EQ(setter::accepted, feed(all)) << nameAndType;
    // An object left open would take the lines meant for the driver, so a missing END in the
    // caller's list is caught here.
    ASSERT_EQ(nullptr, driver.openChild) << nameAndType << ": the object's block is not closed";
}

void driverProcessors::finish()
{
    ASSERT_EQ(setter::complete, feed({{kwEND, ""}}));
    enterDeviceCommand(device, gstr("READ"));
}

g2deviceDataObject& driverProcessors::start(const char* name)
{
    g2deviceDataObject& entry = enterDataObject(device, gstr(name));
    // Set before start, so that anything delivered while starting is noted as well.
    entry.listener = &heard;
    entry.start();
    return entry;
}

g2driverParameterValueHashtable driverProcessors::channel(uint32_t ch)
{
    g2driverParameterValueHashtable values;
    gtypedValue v(gtypedValue::digital);
    v.name = "CH";
    v.integer = ch;
    values.setValue(v);
    return values;
}

void driverProcessors::reply(const char* block, uint32_t ch)
{
    g2serialTransaction run;
    const g2commandResponseTemplate* crTemplate = driver.templates.findElement(gstr("T"));
    ASSERT_NE(nullptr, crTemplate);
    // The limit equals T's BUFFER_SIZE. Bytes go in one at a time and only the outcome after the
    // closing ">" is checked, so the reply must become valid on its last byte.
    g2replyMatcher matcher(run, *crTemplate, 64);
    matcher.reset();
    std::string bytes = std::string("<") + block + ">";
    exchangeOutcome outcome = exchangeOutcome::pending;
    for (char c : bytes)
        outcome = matcher.take(c);
    ASSERT_EQ(exchangeOutcome::validReply, outcome) << block;
    // The run is a local of this method, so subscribers can use it only during this call.
    enterDeviceCommand(device, gstr("READ")).notifySubscribers(channel(ch), &run);
}

// A null run in place of a transaction is what tells the subscribers that no valid reply came.
void driverProcessors::noReply(uint32_t ch) { enterDeviceCommand(device, gstr("READ")).notifySubscribers(channel(ch), nullptr); }

gvalueProcessor* driverProcessors::build(recordingSink& sink, const char* source, std::initializer_list<line> lines)
{
    gvalueProcessor* made = createValueProcessor(gstr(source), sink, true);
    // A gtest ASSERT can't be used in a function that returns a value, hence EXPECT and a separate
    // return.
    EXPECT_NE(nullptr, made) << source;
    if (!made)
        return nullptr;
    // The fixture owns the processor; the pointer returned is good until the fixture is destroyed.
    built.emplace_back(made);
    for (const line& l : lines)
        EXPECT_EQ(setter::accepted, made->parseAttribute(l.first, gstr(l.second))) << source << ": " << l.second;
    EXPECT_EQ(setter::complete, made->parseAttribute(kwEND, gstr(""))) << source;
    return made;
}
