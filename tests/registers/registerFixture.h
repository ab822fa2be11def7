#pragma once
// What the register tests share: an isolated settings store and journal, recorders in place of
// the script tasks, the links, the station counters and the main window, and the reading of a
// register block line by line through the station file's keyword reader.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/gbyteStream.h"
#include "base/gfile.h"
#include "base/grequest.h"
#include "base/gstationPath.h"
#include "definition/gdatabaseTableType.h"
#include "definition/glexicon.h"
#include "definition/gstationAlarms.h"
#include "definition/gstationFeatures.h"
#include "platform/registry.h"
#include "registers/gregister.h"
#include "registers/gregisterIndicator.h"
#include "registers/gregisterLinkSession.h"
#include "registers/gregisterNeighbours.h"
#include "registers/gregisterSummaryInterface.h"
#include "registers/gsoundEvents.h"
#include "registers/registerData.h"
#include "support/testJournal.h"

// A stream that keeps each flush as one message and can be made to fail.
class recordingStream : public gbyteStream {
public:
    void writeRaw(const void* bytes, int32_t count) override;
    void readRaw(void*, int32_t) override { throw fsocketError::badData; }

    std::vector<std::vector<uint8_t>> flushes;
    bool failing = false;
    std::function<void(const std::vector<uint8_t>&)> onFlush;
};

// A linked computer's connection.
class recordingSession : public gregisterLinkSession {
public:
    explicit recordingSession(int32_t peerVersion = gbyteStream::ownVersion, int32_t initialState = loggedOn)
    {
        out.version = peerVersion;
        state = initialState;
    }
    gbyteStream& stream() override { return out; }
    void closeSocket() override { closed = true; }

    recordingStream out;
    bool closed = false;
};

// Every call the register makes outside its subsystem, as one line each, in order; the
// messages to the linked computers as "link <code> <name>" (one logged-on session, "link").
class registerCalls : public gregisterTaskStarter,
                      public gregisterLinkSessions,
                      public gstationAlarmCounters,
                      public gconsoleActivation {
public:
    registerCalls();

    std::vector<std::string> calls;
    bool tasksMayStart = true;
    recordingSession link;
    // Sessions of further computers, visited after link.
    std::vector<gregisterLinkSession*> others;

    bool mayStart() override { return tasksMayStart; }
    void startRegisterTask(const gargumentList& call, gregister& owner) override;
    void forEachSession(const std::function<void(gregisterLinkSession&)>& visit) override;
    void update(gremoteStation*, int32_t oa, int32_t ou, int32_t na, int32_t nu) override
    {
        calls.push_back("counters " + std::to_string(oa) + std::to_string(ou) + " " + std::to_string(na) + std::to_string(nu));
    }
    void activateConsole() override { calls.push_back("activate"); }

    static std::string text(const gstr& s) { return std::string(s.c_str(), static_cast<size_t>(s.length)); }
};

// An indicator that notes what it was told.
class recordingIndicator : public gregisterIndicator {
public:
    std::vector<std::string> calls;
    void markChanged() override { calls.push_back("changed"); }
    void setBlinking(int32_t flag) override { calls.push_back("blink " + std::to_string(flag)); }
    void setScreenAlarm(int32_t flag) override { calls.push_back("screen " + std::to_string(flag)); }
    void redraw() override { calls.push_back("redraw"); }
    void setRange(gregister*, double low, double high) override
    {
        calls.push_back("range " + std::to_string(low) + " " + std::to_string(high));
    }
    void resetRange(gregister*) override { calls.push_back("range reset"); }
};

class registerTest : public ::testing::Test {
protected:
    registerTest();
    ~registerTest() override;

    // Defines a register by a block of that type, reading the lines through the station file's
    // keyword reader; the answer to the last line fed (1 when "END" closed the block).
    int define(gdatabaseTableType& type, const char* name, const std::string& lines, gregister** made = nullptr);
    gregister& bistate(const char* name, const std::string& lines);
    // Runs what the registers queued (the stored mask requests).
    void runQueuedRequests();

    // The local station's alarm counts, "active/unacknowledged".
    static std::string counts();
    // The journal lines as "kind text".
    std::vector<std::string> journalLines();
    void storeSetting(const char* registerName, const char* valueName, const registryValue& v);
    bool hasSetting(const char* registerName, const char* valueName);

    isolatedEnvironment env;
    testJournal journal;
    registerCalls calls;
};

// A summary whose register side does nothing: tests override the operations they watch.
class bareSummary : public gregisterSummaryInterface {
public:
    void applySummary(int32_t) override {}
    void applyProcessorResult(sclProcessorTask&) override {}
    void setRegisterAutoMasked(int32_t) override {}
    void setRegisterError() override {}
    void acknowledgeRegister() override {}
    void setRegisterRetrigger() override {}
    void setOpenChild(gparseObject&) override {}
};
