// The register requests run on the request-queue thread: each changes its register there, and
// the bulk mask applies its slots in order.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/gexception.h"
#include "registerFixture.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterRequests.h"
#include "registers/grequestBulkMask.h"

namespace {
using strings = std::vector<std::string>;

// Notes every call, and whether one ever came from another thread than the request queue's.
class workerIndicator : public recordingIndicator {
public:
    // Set but never cleared, so one call from another thread stays visible until the test looks.
    // It is atomic because the thread that makes the call may not be the one that reads the flag.
    std::atomic<bool> offWorker{false};
    void markChanged() override
    {
        note();
        recordingIndicator::markChanged();
    }
    void setRange(gregister* reg, double low, double high) override
    {
        note();
        recordingIndicator::setRange(reg, low, high);
    }
    void resetRange(gregister* reg) override
    {
        note();
        recordingIndicator::resetRange(reg);
    }

private:
    void note()
    {
        if (!isRequestQueueThread())
            offWorker = true;
    }
};

class gregisterRequests : public registerTest {
protected:
    // Runs before the base fixture is torn down. The thread stops first, so it takes nothing from
    // the queue while that is being flushed.
    ~gregisterRequests() override
    {
        stopRequestQueue();
        flushRequestQueue();
    }
    // Defined with the queue stopped (as a station file is read); the queue then runs.
    gregister& make(gdatabaseTableType& type, const char* name, const std::string& lines)
    {
        // A second call in one test finds the thread running from the first, so it is stopped
        // again before the tables change.
        stopRequestQueue();
        gregister* reg = nullptr;
        EXPECT_EQ(setter::complete, define(type, name, lines, &reg)) << name;
        // What the definition itself queued is executed here on the test's thread, before the
        // queue's own thread takes over.
        runQueuedRequests();
        EXPECT_TRUE(startRequestQueue());
        return *reg;
    }
};
}

TEST_F(gregisterRequests, UpdateRequestsCallTheirTargetsOnTheRequestQueueThread)
{
    gregister& b = make(bistateRegisterType, "B", "LEVEL ALARM\nEND\n");
    gregister& a = make(analogRegisterType, "A", "ELEMENTS 3\nEND\n");
    workerIndicator onB, onA;
    b.attachIndicator(&onB);
    a.attachIndicator(&onA);

    // With senderWaits the answer "ran" comes after the request has executed, so the register can
    // be read on the next line without another wait.
    EXPECT_EQ(grequestResult::ran, (new grequestBistateState(*b.getBistateSupplement(), 5))->queue(grequestWait::senderWaits));
    EXPECT_EQ(1, b.state.load()) << "any non-zero state is the set state";
    EXPECT_EQ(grequestResult::ran, (new grequestInterruptMask(b, maskState::masked))->queue(grequestWait::senderWaits));
    EXPECT_EQ(1, b.interruptMasked.load());
    EXPECT_EQ(grequestResult::ran, (new grequestInterruptMask(b, maskState::unmasked))->queue(grequestWait::senderWaits));
    EXPECT_EQ(grequestResult::ran, (new grequestSetRegisterError(b))->queue(grequestWait::senderWaits));
    EXPECT_EQ(1, b.error.load());

    gregisterAnalogSupplement& s = *a.getAnalogSupplement();
    EXPECT_EQ(grequestResult::ran, (new grequestAnalogValues(s, {1, 2, 3}, {0, 0, 0}))->queue(grequestWait::senderWaits));
    // With no index the value is appended. The register holds 3 elements, so 1 drops out and {1,
    // 2, 3} becomes {2, 3, 5}; the mark -3 reads back as -1.
    EXPECT_EQ(grequestResult::ran,
              (new grequestAnalogValue(s, grequestAnalogValue::noIndex, 5, -3))->queue(grequestWait::senderWaits));
    std::vector<double> values;
    std::vector<int8_t> marks;
    s.copyValues(values, marks);
    EXPECT_EQ((std::vector<double>{2, 3, 5}), values) << "appended as the newest";
    EXPECT_EQ((std::vector<int8_t>{0, 0, -1}), marks);
    // Index 0 is the oldest element: 2 becomes 7 and the other two keep their places.
    EXPECT_EQ(grequestResult::ran, (new grequestAnalogValue(s, 0, 7, 0))->queue(grequestWait::senderWaits));
    s.copyValues(values, marks);
    EXPECT_EQ((std::vector<double>{7, 3, 5}), values) << "the element at the index replaced";

    // Without at least one recorded call, the thread checks below would pass with nothing tested.
    EXPECT_FALSE(onB.calls.empty());
    EXPECT_FALSE(onA.calls.empty());
    EXPECT_FALSE(onB.offWorker.load());
    EXPECT_FALSE(onA.offWorker.load());
    // The indicators are locals of the test and end before the fixture does, so the registers must
    // not keep pointers to them.
    b.detachIndicator(&onB);
    a.detachIndicator(&onA);
}

TEST_F(gregisterRequests, IndicatorRangeReachesEveryIndicatorAndPeersOf600AndLater)
{
    gregister& a = make(analogRegisterType, "A", "END\n");
    // The two peers lie on either side of the limit: 599 must receive nothing, 600 is the first to
    // be told.
    recordingSession before600(599), at600(600);
    calls.others = {&before600, &at600};
    workerIndicator first, second;
    a.attachIndicator(&first);
    a.attachIndicator(&second);
    gregisterAnalogSupplement& s = *a.getAnalogSupplement();
    calls.calls.clear();

    EXPECT_EQ(grequestResult::ran, (new grequestIndicatorRange(s, 10, -10))->queue(grequestWait::senderWaits));
    EXPECT_TRUE(s.hasRange);
    EXPECT_EQ(10, s.rangeLow);
    EXPECT_EQ(-10, s.rangeHigh) << "the ends are not put in order";
    for (workerIndicator* i : {&first, &second})
        EXPECT_EQ((strings{"range 10.000000 -10.000000"}), i->calls);
    EXPECT_EQ((strings{"link 86 A"}), calls.calls);
    EXPECT_TRUE(before600.out.flushes.empty());
    EXPECT_EQ(1u, at600.out.flushes.size());

    EXPECT_EQ(grequestResult::ran, (new grequestRevertIndicatorRange(s))->queue(grequestWait::senderWaits));
    EXPECT_FALSE(s.hasRange);
    for (workerIndicator* i : {&first, &second}) {
        EXPECT_EQ("range reset", i->calls.back());
        EXPECT_FALSE(i->offWorker.load());
    }
    // The lists were not cleared after the first request, so the revert shows as a second message
    // and a second flush.
    EXPECT_EQ((strings{"link 86 A", "link 87 A"}), calls.calls);
    EXPECT_TRUE(before600.out.flushes.empty());
    EXPECT_EQ(2u, at600.out.flushes.size());
    // The list holds pointers to two sessions that end with this test.
    calls.others.clear();
    a.detachIndicator(&first);
    a.detachIndicator(&second);
}

TEST_F(gregisterRequests, BistateDelayIsKeptAsTheRegistersSetting)
{
    gregister& b = make(bistateRegisterType, "B", "LEVEL ALARM\nDELAY 2\nEND\n");
    // The request's value takes the place of the block's DELAY 2 and is also written to the
    // register's settings as ResponseTime.
    EXPECT_EQ(grequestResult::ran, (new grequestBistateDelay(*b.getBistateSupplement(), 1500))->queue(grequestWait::senderWaits));
    EXPECT_EQ(1500, b.getBistateSupplement()->getEffectiveDelay());
    EXPECT_TRUE(hasSetting("B", "ResponseTime"));
}

TEST_F(gregisterRequests, BulkMaskAppliesItsSlotsInOrderAndSkipsEmptyOnes)
{
    gregister& x = make(bistateRegisterType, "X", "LEVEL ALARM\nEND\n");
    gregister& y = make(bistateRegisterType, "Y", "LEVEL ALARM\nEND\n");
    // Y is masked beforehand so that unmasking it through the bulk request is a real change. The
    // journal is measured after this.
    EXPECT_EQ(grequestResult::ran,
              (new grequestRegisterMask(y, maskState::masked, registerNews::quiet))->queue(grequestWait::senderWaits));
    const size_t before = journalLines().size();

    auto* bulk = new grequestBulkMask(4, gstr("Jean"));
    bulk->set(0, &x, maskState::masked);
    bulk->set(2, &y, maskState::unmasked);
    // Slot 1 and 3 never set: skipped.
    EXPECT_EQ(grequestResult::ran, bulk->queue(grequestWait::senderWaits));
    EXPECT_EQ(1, x.operatorMasked.load());
    EXPECT_EQ(0, y.operatorMasked.load());
    strings lines = journalLines();
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
    // The text "démasqué" contains "masqué", so one search keeps both kinds of line and leaves
    // them in journal order.
    strings masks;
    for (const std::string& l : lines)
        if (l.find("masqué") != std::string::npos)
            masks.push_back(l);
    EXPECT_EQ((strings{"4 X masqué par Jean", "4 Y démasqué par Jean"}), masks) << "in slot order";

    // Two slots accept the indexes 0 and 1, so 2 is the first one refused above them and -1 the
    // first below.
    grequestBulkMask two(2, gstr());
    try {
        two.set(2, &x, maskState::masked);
        ADD_FAILURE() << "no exception";
    } catch (const gtextException& e) {
        EXPECT_STREQ("index out of range in grequestBulkMask::set()", e.what());
    }
    EXPECT_THROW(two.set(-1, &x, maskState::masked), gtextException);
}
