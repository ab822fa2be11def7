/*
 * Checks registers whose value is worked out from other registers: summaries of bistate, digital,
 * analog and string kind, and the grand summary of the whole station. Members are plain alarms
 * that a test switches with set(), acknowledges, masks or puts in error; the summary follows their
 * reports, and the test reads its state, value, text or counts. An ordinary summary is read right
 * after the change. The grand summary has to be read after runQueuedRequests(), since it catches
 * up only then. The later tests compare the counts a summary keeps with a recount over its
 * members.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "registerFixture.h"
#include "base/grequest.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterStringSupplement.h"
#include "registers/gregisterSummaryInterface.h"
#include "registers/gregisterTable.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"
#include "support/collationLocale.h"

namespace {
// Registers are looked up by name in the global table at each call, so a test can name a member
// without keeping a reference to it.
class summarySources : public registerTest {
protected:
    // Members A to D, alarms, each first off.
    void members(std::initializer_list<const char*> names)
    {
        // The first value 0 makes a later set(name, 1) a change from off to on, which is what
        // raises the alarm.
        for (const char* n : names) {
            gregister& r = bistate(n, "LEVEL ALARM\nEND\n");
            set(r, 0);
        }
    }
    // The result of the lookup is dereferenced at once, so the name must already be defined.
    gregister& reg(const char* name) { return *gregisterTable.findElement(gstr(name)); }
    static void set(gregister& r, int32_t state) { r.getBistateSupplement()->setState(state, 1, 1); }
    void set(const char* name, int32_t state) { set(reg(name), state); }
    gregister& defineOf(gdatabaseTableType& type, const char* name, const std::string& lines)
    {
        gregister* made = nullptr;
        EXPECT_EQ(setter::complete, define(type, name, lines, &made)) << name;
        return *made;
    }
    static gregisterSummaryInterface& summaryOf(gregister& r)
    {
        // Serves digital and bistate registers only: whatever has no digital supplement is taken
        // for bistate. Analog and string summaries are checked through their own supplements
        // instead.
        if (gregisterDigitalSupplement* digital = r.getDigitalSupplement())
            return *dynamic_cast<gregisterSummaryInterface*>(digital->source.get());
        return *dynamic_cast<gregisterSummaryInterface*>(r.getBistateSupplement()->source.get());
    }

    static gprogramDefinition& program(const char* name, const char* code)
    {
        gprogramDefinition* p = programTable.defineElement(gstr(name), undefinedReferenceCount);
        // Feeds two lines: the code as CODE, then an empty line, which is turned into END and
        // closes the program. The code must therefore not be empty.
        for (const char* l : {code, ""})
            p->parseAttribute(l[0] ? kwCODE : kwEND, gstr(l));
        return *p;
    }
};

TEST_F(summarySources, ABistateSummaryFollowsItsMembersMasksAndAcknowledgements)
{
    members({"A", "B"});
    gregister& s = bistate("S", "LEVEL ALARM\nSOURCE SUMMARY\nREGISTER A\nREGISTER B\nEND\nEND\n");
    EXPECT_EQ(1, s.retrigger);

    set("A", 1);
    EXPECT_EQ(1, s.state) << "on with an active member";
    EXPECT_TRUE(s.isUnacknowledgedAlarm());
    set("B", 1);
    // Both alarms wait at this point. Acknowledging B leaves A, so S still waits; acknowledging A
    // releases S, although nobody acknowledged S itself.
    reg("B").acknowledge();
    EXPECT_TRUE(s.isUnacknowledgedAlarm()) << "A still waits";
    reg("A").acknowledge();
    EXPECT_FALSE(s.isUnacknowledgedAlarm()) << "acknowledged with its last member alarm";
    EXPECT_EQ(1, s.state);
    set("A", 0);
    set("B", 0);
    EXPECT_EQ(0, s.state);

    // With two members the unmasked count goes 2, 1, 0 and back to 1. The summary is masked only
    // while it is 0, so one unmasked member is enough to keep it in service.
    reg("A").setInterruptMasked(maskState::masked);
    EXPECT_EQ(0, s.autoMasked);
    reg("B").setInterruptMasked(maskState::masked);
    EXPECT_EQ(1, s.autoMasked) << "every member masked";
    EXPECT_EQ(0, summaryOf(s).unmaskedCount);
    reg("B").setInterruptMasked(maskState::unmasked);
    EXPECT_EQ(0, s.autoMasked) << "the first member back";
    EXPECT_EQ(1, summaryOf(s).unmaskedCount);
}

TEST_F(summarySources, WithAProgramItsResultDecidesAndMembersNeverAcknowledgeIt)
{
    members({"A"});
    // The result is always true, so S going on together with A proves nothing yet; the check after
    // A goes off shows that the program decides.
    program("Synthese", "10 RESULT% = TRUE%");
    gregister& s = bistate("S", "LEVEL ALARM\nSOURCE SUMMARY\nREGISTER A\nPROGRAM Synthese\nEND\nEND\n");
    EXPECT_EQ(0, s.retrigger);
    set("A", 1);
    EXPECT_EQ(1, s.state);
    set("A", 0);
    EXPECT_EQ(1, s.state) << "the program's result, not the member";
    set("A", 1);
    // A is the only member, so without a program this would acknowledge S too. With one, S keeps
    // waiting, and its retrigger is 0 instead of 1.
    reg("A").acknowledge();
    EXPECT_TRUE(s.isUnacknowledgedAlarm());
}

TEST_F(summarySources, EachKindHasItsRule)
{
    members({"A", "B", "C", "D"});
    gregister& count = defineOf(digitalRegisterType, "N",
                                "LEVEL NONE\nSOURCE SUMMARY\nREGISTER A\nREGISTER B\n"
                                "REGISTER C\nREGISTER D\nEND\nEND\n");
    gregister& part = defineOf(analogRegisterType, "F",
                               "LEVEL NONE\nSOURCE SUMMARY\nREGISTER A\nREGISTER B\n"
                               "REGISTER C\nREGISTER D\nEND\nEND\n");
    // C is masked before its alarm, then B and C go on. The digital summary counts B alone and
    // gives 1; the analog one divides that 1 by all 4 members and gives 0.25.
    reg("C").setInterruptMasked(maskState::masked);
    set("B", 1);
    set("C", 1);
    EXPECT_EQ(1u, count.getDigitalSupplement()->value.load()) << "the masked one does not count";
    std::vector<double> values;
    std::vector<int8_t> statuses;
    part.getAnalogSupplement()->copyValues(values, statuses);
    EXPECT_DOUBLE_EQ(0.25, values.at(0)) << "over all four, the masked one included";

    // A list holding nothing but the masked C is handed straight to both calculations. With no
    // usable member there is no value to give, so each register goes into error instead of showing
    // 0.
    std::vector<gregister*> masked = {&reg("C")};
    part.getAnalogSupplement()->setSummaryFraction(masked);
    EXPECT_EQ(1, part.error) << "nothing left to count";
    count.getDigitalSupplement()->applySummary(masked);
    EXPECT_EQ(1, count.error);

    gregister& beta = bistate("beta", "LEVEL ALARM\nEND\n");
    gregister& alpha = bistate("Alpha", "LEVEL ALARM\nEND\n");
    set(beta, 0);
    set(alpha, 0);
    // The members are listed as beta, Alpha but the text gives Alpha first: names are sorted, not
    // kept in REGISTER order. They are joined by "\r", with none after the last, so a single
    // active member gives just its name.
    gregister& names = defineOf(stringRegisterType, "T",
                                "LEVEL NONE\nSOURCE SUMMARY\nREGISTER beta\n"
                                "REGISTER Alpha\nEND\nEND\n");
    set(beta, 1);
    set(alpha, 1);
    EXPECT_EQ("Alpha\rbeta", registerCalls::text(names.getStringSupplement()->getText()));
    set(alpha, 0);
    EXPECT_EQ("beta", registerCalls::text(names.getStringSupplement()->getText()));
}

TEST_F(summarySources, AStringSummaryIsInTheSameOrderUnderEveryLocale)
{
    // Its text is a value (journaled, sent, read by programs): the C library's case-blind order,
    // not the user's collation, which would put "Été" between "abc" and "Zone" in French.
    for (const char* name : {"Zone", "\xC9t\xE9", "abc", "ab", "_x"})
        set(bistate(name, "LEVEL ALARM\nEND\n"), 0);
    gregister& names = defineOf(stringRegisterType, "T",
                                "LEVEL NONE\nSOURCE SUMMARY\nREGISTER Zone\n"
                                "REGISTER \xC9t\xE9\nREGISTER abc\nREGISTER ab\n"
                                "REGISTER _x\nEND\nEND\n");
    // Switching ab off and on makes the register build its text again under the locale in force at
    // that moment. Without it the second check would only read the text made before the locale
    // changed.
    auto summary = [&] {
        set("ab", 0);
        set("ab", 1);
        return registerCalls::text(names.getStringSupplement()->getText());
    };
    // ab is left out because summary() switches it on itself.
    for (const char* name : {"Zone", "\xC9t\xE9", "abc", "_x"})
        set(name, 1);
    // Letters compare as lower case and the rest by byte value: "_" (0x5F) comes before "a"
    // (0x61), "Zone" sorts as z (0x7A), and 0xC9 comes after them all. "ab" precedes "abc" as the
    // shorter of two equal beginnings.
    const std::string expected = "_x\rab\rabc\rZone\r\xC9t\xE9";
    EXPECT_EQ(expected, summary()) << "the environment's locale";
    collationLocaleScope french;
    // Where the locale is missing only this second half is skipped; the check under the
    // environment's locale has already run.
    if (!french.active())
        GTEST_SKIP() << "no French locale on this machine";
    EXPECT_EQ(expected, summary()) << "French";
}

TEST_F(summarySources, CountReportsOutOfRangeAreJournaledAndChangeNothing)
{
    members({"A"});
    gregister& s = bistate("S", "SOURCE SUMMARY\nREGISTER A\nEND\nEND\n");
    gregisterSummaryInterface& summary = summaryOf(s);
    // Carries one report to the summary from inside a queued request. The two reports that go past
    // a limit are made this way, while the one within range is called directly.
    struct reporting : grequest {
        explicit reporting(gregisterSummaryInterface& summary, bool unmasked) : summary(summary), unmasked(unmasked) {}
        gregisterSummaryInterface& summary;
        bool unmasked;
        void execute() override
        {
            if (unmasked)
                summary.addUnmaskedRegister();
            else
                summary.removeUnmaskedRegister();
        }
    };
    (new reporting(summary, true))->queue(grequestWait::senderGoesOn);
    // The request does its work only when the queue is run. With one member the count may be 0 or
    // 1: it is already 1, so adding must leave it there.
    runQueuedRequests();
    EXPECT_EQ(1, summary.unmaskedCount);
    summary.removeUnmaskedRegister();
    EXPECT_EQ(0, summary.unmaskedCount);
    (new reporting(summary, false))->queue(grequestWait::senderGoesOn);
    runQueuedRequests();
    EXPECT_EQ(0, summary.unmaskedCount);
    const std::vector<std::string> lines = journal.lines();
    // Looks for the text anywhere in a line, so whatever the journal puts before or after it does
    // not matter.
    auto has = [&](const char* text) {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    };
    // The messages are compared letter for letter, spelling included; changing the wording in the
    // register code means changing it here.
    EXPECT_TRUE(has("all registers allready unmasked in gregisterSummaryInterface::addUnmaskedRegister()"));
    EXPECT_TRUE(has("all registers allready masked in gregisterSummaryInterface::removeUnmaskedRegister()"));
}

TEST_F(summarySources, BadSummaryBlocks)
{
    members({"A"});
    // Each row ends at the line that is refused. REGISTER may be repeated, so naming the same
    // member again is a bad value, whereas a second PROGRAM or VALUES is refused as a keyword
    // given twice.
    struct row {
        const char* what;
        const char* lines;
        int answer;
    } rows[] = {
        {"no REGISTER", "SOURCE SUMMARY\nEND\n", setter::incomplete},
        {"a member twice", "SOURCE SUMMARY\nREGISTER A\nREGISTER A\n", setter::badValue},
        {"PROGRAM twice", "SOURCE SUMMARY\nREGISTER A\nPROGRAM P\nPROGRAM Q\n", setter::givenTwice},
        {"VALUES twice", "SOURCE SUMMARY\nREGISTER A\nVALUES YES\nVALUES NO\n", setter::givenTwice},
        {"two members on one line", "SOURCE SUMMARY\nREGISTER A, B\n", setter::badValue},
    };
    int n = 0;
    for (const row& r : rows) {
        // A name of its own for each row, so that a definition refused earlier cannot affect the
        // next.
        const std::string name = "D" + std::to_string(++n);
        EXPECT_EQ(r.answer, define(digitalRegisterType, name.c_str(), std::string("LEVEL NONE\n") + r.lines)) << r.what;
    }
}
} // namespace

namespace {
TEST_F(summarySources, AGrandSummaryFollowsTheWholeStationButNotItself)
{
    members({"A", "B"});
    gregister& g = bistate("G", "LEVEL ALARM\nSOURCE GRAND SUMMARY\nEND\nEND\n");
    EXPECT_EQ(1, g.retrigger);
    EXPECT_EQ(0, g.countsInTotals);
    // Empties the queue before the first alarm, so that what is left from the definitions does not
    // mix with the reports checked below.
    runQueuedRequests();

    set("A", 1);
    runQueuedRequests();
    EXPECT_EQ(1, g.state) << "on with the first alarm";
    EXPECT_TRUE(g.isUnacknowledgedAlarm());
    // G is on and unacknowledged as well at this point, but A alone makes up the totals. If G were
    // counted, it would be feeding on its own alarm.
    EXPECT_EQ("1/1", counts()) << "the grand summary is not counted";

    reg("A").acknowledge();
    runQueuedRequests();
    EXPECT_FALSE(g.isUnacknowledgedAlarm()) << "acknowledged with the last acknowledgement";
    EXPECT_EQ(1, g.state) << "A is still active";

    set("B", 1);
    // A is acknowledged, so B takes the number of waiting alarms from 0 to 1. That crossing raises
    // G again even though G never went off.
    runQueuedRequests();
    EXPECT_TRUE(g.isUnacknowledgedAlarm()) << "raised again by a new alarm while none waited";
    // Acknowledges G only; B goes on waiting. A's new alarm then takes the waiting number from 1
    // to 2, which is not a crossing from 0, so G stays acknowledged.
    g.acknowledge();
    set("A", 0);
    set("A", 1);
    runQueuedRequests();
    EXPECT_FALSE(g.isUnacknowledgedAlarm()) << "B still waits: no new crossing";

    set("A", 0);
    set("B", 0);
    runQueuedRequests();
    EXPECT_EQ(0, g.state) << "nothing active";
}
} // namespace

namespace {
// The counts a summary keeps from its members' reports, against a fresh look at the members.
std::string countsOf(gregisterSummaryInterface& s)
{
    // The order is usable/active/unacknowledged; recount() and the expected strings of the tests
    // use the same one.
    return std::to_string(s.usableMembers()) + "/" + std::to_string(s.activeMembers()) + "/" +
           std::to_string(s.unacknowledgedMembers());
}

std::string recount(const gregisterSummaryInterface& s)
{
    size_t usable = 0, active = 0, unacknowledged = 0;
    for (const gregister* m : s.members) {
        // Usable means neither masked nor in error. The other two figures rely on the member's own
        // answers, which already leave out a masked member or one in error. Each bool adds 0 or 1.
        usable += !m->isMasked() && !m->error;
        active += m->isActive();
        unacknowledged += m->isUnacknowledgedAlarm();
    }
    return std::to_string(usable) + "/" + std::to_string(active) + "/" + std::to_string(unacknowledged);
}

TEST_F(summarySources, CountsFollowEveryMaskErrorAlarmAndAcknowledgement)
{
    members({"A", "B", "C"});
    // A latching alarm stays active after its state returns to 0 until it is acknowledged, so
    // switching L off leaves the counts at 3/3/2 and only the acknowledgement brings them to
    // 3/2/1.
    bistate("L", "LEVEL LATCHING ALARM\nEND\n");
    set("L", 0);
    // S and N, of different kinds, watch the same four members, so each step checks that both
    // kinds of summary keep the same counts.
    gregister& s = bistate("S", "LEVEL ALARM\nSOURCE SUMMARY\nREGISTER A\nREGISTER B\nREGISTER C\n"
                                "REGISTER L\nEND\nEND\n");
    gregister& n = defineOf(digitalRegisterType, "N",
                            "LEVEL NONE\nSOURCE SUMMARY\nREGISTER A\nREGISTER B\n"
                            "REGISTER C\nREGISTER L\nEND\nEND\n");
    gregisterSummaryInterface& summary = summaryOf(s);

    // Each step starts from what the one before left, so none can be moved or dropped alone. Note
    // the two ways back from a mask: lifting the operator's mask returns C's alarm at once (2/1/1
    // to 3/2/2), while after an automatic mask A stays unusable until its next value.
    struct step {
        const char* what;
        std::function<void()> act;
        // For example, B is acknowledged when its error comes, so 3/2/1 becomes 2/1/1: one fewer
        // usable, one fewer active, the same number waiting. Its next value, 1, counts as a fresh
        // alarm and adds one to all three figures, 3/1/1 to 4/2/2.
        const char* counts; // usable/active/unacknowledged after it
    } story[] = {
        {"A in alarm", [&] { set("A", 1); }, "4/1/1"},
        {"B in alarm", [&] { set("B", 1); }, "4/2/2"},
        {"B acknowledged", [&] { reg("B").acknowledge(); }, "4/2/1"},
        {"C masked by the operator", [&] { reg("C").setOperatorMask(maskState::masked, registerNews::told); }, "3/2/1"},
        {"C in alarm while masked", [&] { set("C", 1); }, "3/2/1"},
        {"B in error", [&] { reg("B").setError(registerError::raised, registerNews::told); }, "2/1/1"},
        {"C unmasked, still in alarm", [&] { reg("C").setOperatorMask(maskState::unmasked, registerNews::told); }, "3/2/2"},
        {"A acknowledged", [&] { reg("A").acknowledge(); }, "3/2/1"},
        {"L in alarm", [&] { set("L", 1); }, "3/3/2"},
        {"L off, latched until acknowledged", [&] { set("L", 0); }, "3/3/2"},
        {"L acknowledged: the latched alarm is over", [&] { reg("L").acknowledge(); }, "3/2/1"},
        {"A masked automatically", [&] { reg("A").setAutoMasked(maskState::masked); }, "2/1/1"},
        {"A back, waiting for a value", [&] { reg("A").setAutoMasked(maskState::unmasked); }, "2/1/1"},
        {"A's next value", [&] { set("A", 0); }, "3/1/1"},
        {"B's next value clears its error", [&] { set("B", 1); }, "4/2/2"},
        {"everything interrupt-masked",
         [&] {
             // Masking all four brings every count to 0. C kept its alarm underneath, so lifting
             // its mask gives 1/1/1 without a new value.
             for (const char* m : {"A", "B", "C", "L"})
                 reg(m).setInterruptMasked(maskState::masked);
         },
         "0/0/0"},
        {"C back", [&] { reg("C").setInterruptMasked(maskState::unmasked); }, "1/1/1"},
    };
    for (const step& st : story) {
        st.act();
        EXPECT_EQ(st.counts, countsOf(summary)) << st.what;
        // The written figures catch a wrong rule; the recount catches a report that was missed or
        // counted twice, and is made for N as well.
        EXPECT_EQ(recount(summary), countsOf(summary)) << st.what;
        EXPECT_EQ(recount(summaryOf(n)), countsOf(summaryOf(n))) << st.what;
    }
    EXPECT_EQ(1, s.state) << "C is active";
    EXPECT_EQ(1u, n.getDigitalSupplement()->value.load());
}

// Another summary of A, told after S, whose reaction turns A off again while A cannot tell.
class turningBack : public bareSummary {
public:
    // Keeps a reference only, so the member must outlive this object.
    explicit turningBack(gregister& member) : member(member) {}
    void recompute(int32_t setOn) override
    {
        // Runs while the member is still reporting that it went on, so its state changes a second
        // time before the outer setState() has returned. Acting only on 1 limits this to the
        // report of going on.
        if (setOn == 1)
            member.getBistateSupplement()->setState(0, 1, 1);
    }
    // There is no register behind this summary, so it answers with the member itself.
    gregister& getRegister() override { return member; }
    gregister& member;
};

TEST_F(summarySources, AMemberChangedByASummarysReactionIsStillCounted)
{
    members({"A", "B"});
    turningBack back(reg("A"));
    reg("A").addSummary(&back); // added first, told last
    gregister& s = bistate("S", "LEVEL ALARM\nSOURCE SUMMARY\nREGISTER A\nREGISTER B\nEND\nEND\n");
    gregister& n = defineOf(digitalRegisterType, "N",
                            "LEVEL NONE\nSOURCE SUMMARY\nREGISTER A\nREGISTER B\n"
                            "END\nEND\n");
    set("A", 1);
    EXPECT_EQ(0, reg("A").state) << "turned back";
    // S and N were told that A went on and then, inside that report, that it went off. Both
    // members stay usable and nothing may remain counted as active; a lost or misordered report
    // would leave a 1 here.
    EXPECT_EQ("2/0/0", countsOf(summaryOf(s)));
    EXPECT_EQ("2/0/0", countsOf(summaryOf(n)));
    set("B", 1);
    // A count left over from A would make this 2.
    EXPECT_EQ(1u, n.getDigitalSupplement()->value.load()) << "B alone";
    std::vector<gregisterSummaryInterface*>& told = reg("A").summaries;
    // back is a local object while A keeps a plain pointer to it, so it has to leave A's list
    // before the test ends, or A would be left pointing at a destroyed summary.
    told.erase(std::find(told.begin(), told.end(), &back));
}
} // namespace
