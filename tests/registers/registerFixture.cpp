/*
 * Gives register tests a known starting state and puts it back afterwards. The constructor
 * installs one registerCalls object as the receiver of task starts, link messages, counter updates
 * and console activation, and the destructor takes it out again once timers, tables and queued
 * requests are gone. In between, define builds a register from text lines, and runQueuedRequests
 * serves what registers have queued. The counters, tables and installed receivers are
 * process-wide, so a step left out here would carry over into the next test.
 */
#include "registerFixture.h"

#include <algorithm>

#include "registers/gbistateDelayTimer.h"

#include "stationobjects/gargumentList.h"
#include "registers/registerData.h"
#include "script/sclSource.h"
#include "platform/textcodec.h"
#include "support/keywordFeed.h"

void recordingStream::writeRaw(const void* bytes, int32_t count)
{
    // The failure comes before the recording, so a failed write leaves no entry in flushes.
    if (failing)
        throw fsocketError::connectionLost;
    const auto* b = static_cast<const uint8_t*>(bytes);
    flushes.emplace_back(b, b + count);
    if (onFlush)
        onFlush(flushes.back());
}

registerCalls::registerCalls()
{
    // The callback holds this, so a copied or moved registerCalls would go on writing into the
    // object it came from.
    link.out.onFlush = [this](const std::vector<uint8_t>& m) {
        // The code byte, then the name in its wire form (a 32-bit header, low 16 bits the length).
        std::string line = "link " + std::to_string(m.at(0));
        if (m.size() >= 5) {
            // Bytes 3 and 4 hold the length, high byte first: 0 and 5 mean five characters from
            // byte 5 on. The smaller of that length and the bytes present is used, so a short
            // message is not read past its end.
            size_t length = static_cast<size_t>(m[3]) << 8 | m[4];
            line += " " + std::string(m.begin() + 5, m.begin() + 5 + static_cast<std::ptrdiff_t>(std::min(length, m.size() - 5)));
        }
        calls.push_back(line);
    };
}

void registerCalls::forEachSession(const std::function<void(gregisterLinkSession&)>& visit)
{
    visit(link);
    for (gregisterLinkSession* s : others)
        visit(*s);
}

void registerCalls::startRegisterTask(const gargumentList& call, gregister& owner)
{
    calls.push_back("task " + text(call.program->getName()) + " for " + text(owner.name));
}

registerTest::registerTest()
{
    registryClose();
    gstationPath::set("/srv/Nord.stn");
    gregisterTaskStarter::install(&calls);
    gregisterLinkSessions::install(&calls);
    gstationAlarmCounters::install(&calls);
    gconsoleActivation::install(&calls);
    alarmSoundFlag = 0;
    clearStationFeatures();
    gstationAlarmCount = 0;
    gstationUnacknowledgedCount = 0;
}

std::string registerTest::counts()
{
    return std::to_string(gstationAlarmCount) + "/" + std::to_string(gstationUnacknowledgedCount);
}

registerTest::~registerTest()
{
    // The timer stops before the tables are emptied, so it cannot reach a register that is being
    // destroyed. The recorders stay installed until the end, because calls outlives this body.
    gbistateDelayTimer::stop();
    emptyStationTables();
    undefinedReferenceCount = 0;
    clearStationFeatures();
    gstationAlarmCount = 0;
    gstationUnacknowledgedCount = 0;
    // Requests still queued point at registers that are gone.
    stopRequestQueue();
    flushRequestQueue();
    gregisterTaskStarter::install(nullptr);
    gregisterLinkSessions::install(nullptr);
    gstationAlarmCounters::install(nullptr);
    gconsoleActivation::install(nullptr);
    gstationPath::set(gstr());
    registryClose();
}

int registerTest::define(gdatabaseTableType& type, const char* name, const std::string& lines, gregister** made)
{
    auto* reg = dynamic_cast<gregister*>(type.createObject(gstr(name)));
    EXPECT_NE(nullptr, reg) << name;
    // Handed out before the lines are fed, so the caller has the register even when a line is
    // refused.
    if (made)
        *made = reg;
    return reg ? feedKeywords(*reg, lines, env.dir()) : -1;
}

// A block that does not complete is reported as a failure, yet the register is still returned,
// since it exists from the moment its type creates it.
gregister& registerTest::bistate(const char* name, const std::string& lines)
{
    gregister* reg = nullptr;
    EXPECT_EQ(setter::complete, define(bistateRegisterType, name, lines, &reg)) << name;
    return *reg;
}

namespace {
// Does nothing when run; waiting for it is what counts.
class doneRequest : public grequest {
public:
    void execute() override {}
};
}

void registerTest::runQueuedRequests()
{
    ASSERT_TRUE(startRequestQueue());
    // Requests run in order: once this one has run, everything queued before it has too.
    EXPECT_EQ(grequestResult::ran, (new doneRequest)->queue(grequestWait::senderWaits));
    // Stopped again, so that whatever a test queues afterwards waits for the next call.
    stopRequestQueue();
    flushRequestQueue();
}

std::vector<std::string> registerTest::journalLines()
{
    std::vector<std::string> out;
    for (const auto& e : journal.links.entries())
        out.push_back(std::to_string(plogKindNumber(e.kind)) + " " + cp1252ToUtf8(e.message));
    return out;
}

void registerTest::storeSetting(const char* registerName, const char* valueName, const registryValue& v)
{
    // Works on a copy, because the name is part of the value and the caller's object stays as it
    // was.
    registryValue named = v;
    named.name = valueName;
    gstr path = registerDataKeyPath(registerName);
    ASSERT_EQ(0, registrySetValue(registryHive::machine, std::string(path.c_str(), static_cast<size_t>(path.length)), named));
}

bool registerTest::hasSetting(const char* registerName, const char* valueName)
{
    registryValue v;
    gstr path = registerDataKeyPath(registerName);
    return registryQueryValue(registryHive::machine, std::string(path.c_str(), static_cast<size_t>(path.length)), valueName, v) ==
           0;
}
