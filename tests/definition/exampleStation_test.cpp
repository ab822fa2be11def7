// The example station of examples/, opened headless against a simulated pump: the first station
// that runs from its file to an alarm and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/grequest.h"
#include "definition/gstationAlarms.h"
#include "definition/gstationState.h"
#include "examples/pumpReplies.h"
#include "drivers/gportTable.h"
#include "drivers/gserialDevice.h"
#include "drivers/jserialPortTable.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterStringSupplement.h"
#include "registers/gregisterTable.h"
#include "screens/gindAnalogValue.h"
#include "screens/gindBistateObject.h"
#include "screens/gindDigitalValue.h"
#include "screens/gindStringValue.h"
#include "screens/gscreen.h"
#include "screens/gscreenAlarmLists.h"
#include "screens/gscreenTable.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "stationobjects/gdriverDefinitionTable.h"
#include "stationobjects/gmaskTable.h"
#include "support/deviceSimulator.h"
#include "support/drainRequests.h"
#include "support/exampleStation.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {

// Carries an acknowledgement onto the request queue, so that the register is changed there and not
// on the test's own thread. It holds only a reference, so the register must still exist when
// execute() runs; the test makes sure of that by queuing it with senderWaits.
class acknowledgeRequest : public grequest {
public:
    explicit acknowledgeRequest(gregister& reg) : reg(reg) {}
    void execute() override { reg.acknowledge(); }

private:
    gregister& reg;
};

// Runs the example station with the journal as its main witness: a test sets the pump's replies,
// waits for the line they should cause, then looks at registers and screens. The pump keeps
// polling being answered meanwhile, so values read after opening can change unless the test leaves
// the replies alone.
class exampleStationTest : public ::testing::Test {
protected:
    // The journal's texts, without kind, date and time.
    std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        // Cuts after the first " - ", so a text that holds the same separator further on stays
        // whole. Each line is expected to have that separator before its text.
        for (const std::string& l : journal.lines())
            out.push_back(l.substr(l.find(" - ") + 3));
        return out;
    }
    // The text journaled right after the first line of that text, once there is one.
    std::string textAfter(const std::string& text)
    {
        std::string next;
        // The text has to have a successor: with i + 1 < size, a text that is still the last line
        // counts as not there yet and the wait goes on. If none comes in time, next stays empty
        // and the caller's comparison fails.
        waitUntil([&] {
            const std::vector<std::string> all = texts();
            for (size_t i = 0; i + 1 < all.size(); ++i)
                if (all[i] == text) {
                    next = all[i + 1];
                    return true;
                }
            return false;
        });
        return next;
    }
    // Reads the journal afresh at each try and compares whole texts, not parts. A line from
    // earlier in the test matches too, so a text that was already journaled cannot show that
    // something happened again; the tests then wait for another line.
    bool journaled(const std::string& text)
    {
        return waitUntil([&] {
            for (const std::string& t : texts())
                if (t == text)
                    return true;
            return false;
        });
    }

    // The example station on the pump, which answers its four polls with its state (no fault by
    // default), a level of 50 %, its message "En service" and mode 2.
    int openExampleStation(bool fault = false)
    {
        // The replies are in place before the station opens, so that the first round of polls
        // already finds them.
        pump.respond("S?\r", pumpReplies::state(fault));
        pump.respond("N?\r", pumpReplies::level(50));
        pump.respond("T?\r", pumpReplies::message(false));
        pump.respond("M?\r", pumpReplies::mode(2));
        const std::string path = journal.folder().write("pompe.stn", exampleStation(pump.devicePath()));
        return openStationFile(gstr(path.c_str()));
    }

    // The indicator of that kind on the pump's screen that shows the supplement, or null.
    template <class indicatorType, class supplementType>
    static indicatorType* shownOnPumpScreen(const supplementType* supplement)
    {
        // The screen is looked up by name at each call, and an indicator matches only if it has
        // the wanted class and points to the very supplement given. An indicator of the right
        // class on another register is passed over.
        gscreen* screen = screenTable.findElement(gstr("POMPE"));
        if (!screen)
            return nullptr;
        for (const auto& indicator : screen->indicators)
            if (auto* value = dynamic_cast<indicatorType*>(indicator.get()); value && value->supplement == supplement)
                return value;
        return nullptr;
    }

    // Members are built in this order and destroyed in reverse, so the environment is there before
    // the journal and the pump, and goes last.
    isolatedEnvironment env;
    testJournal journal;
    deviceSimulator pump;
};

} // namespace

TEST_F(exampleStationTest, PollsRaisesAcknowledgesAndClearsTheAlarmThenClosesWhole)
{
    // The pump reports its fault from the first poll on, so the alarm comes without a change of
    // reply.
    ASSERT_EQ(stationResult::opened, openExampleStation(true));

    ASSERT_TRUE(journaled("Alarme Défaut pompe")) << testing::PrintToString(texts());
    // The journal line alone does not show that the requests behind it have run. The queue is
    // drained first, as the register, the count and the screen are read below directly from the
    // test's thread.
    drainRequests();
    gregister* reg = gregisterTable.findElement(gstr("DEFAUT_POMPE"));
    ASSERT_NE(nullptr, reg);
    EXPECT_TRUE(reg->isUnacknowledgedAlarm());
    EXPECT_EQ(1, gstationUnacknowledgedCount);
    gscreen* screen = screenTable.findElement(gstr("POMPE"));
    ASSERT_NE(nullptr, screen);
    // front() on an empty vector is undefined, hence the test for empty first. An indicator of
    // another class gives null as well, so the assertion below covers both cases.
    auto* lamp = screen->indicators.empty() ? nullptr : dynamic_cast<gindBistateObject*>(screen->indicators.front().get());
    ASSERT_NE(nullptr, lamp) << "the pump's lamp";
    EXPECT_EQ(reg, lamp->reg);
    bool listed = false;
    // The screen chains its alarm indicators through nextAlarm. The walk goes to the end of the
    // chain, so the lamp may stand anywhere in it.
    for (gindBlinkableObject* i = screen->alarmIndicators; i; i = i->nextAlarm)
        listed = listed || i == lamp;
    EXPECT_TRUE(listed) << "in its screen's alarm indicators";
    EXPECT_EQ(1, lamp->isAlarmPending());
    // The link's owner is the list that the screen stands in, and null once it stands in none,
    // which is what is checked after the fault has gone.
    EXPECT_EQ(&alarmListOf(*screen), screen->alarmLink.owner) << "the screen stands in the list of screens in alarm";

    // senderWaits makes queue() return after the request has run, so the fault is cleared below
    // only once the alarm is acknowledged. In the other order the alarm would end unacknowledged
    // and the test would follow another path.
    ASSERT_EQ(grequestResult::ran, (new acknowledgeRequest(*reg))->queue(grequestWait::senderWaits));
    ASSERT_TRUE(journaled("Alarme Défaut pompe acquittée"));

    // Only the reply to S? changes; the next poll brings the normal state, and with it the end of
    // the alarm.
    pump.respond("S?\r", pumpReplies::state(false));
    ASSERT_TRUE(journaled("Alarme Défaut pompe normale"));
    drainRequests();
    EXPECT_EQ(0, gstationAlarmCount);
    EXPECT_EQ(nullptr, screen->alarmLink.owner) << "and leaves it with the fault";
    // One full round in the order S, N, T, M and the start of the next: an alarm raised and
    // cleared meanwhile does not upset the order of the polls.
    EXPECT_TRUE(pump.waitForText("S?\rN?\rT?\rM?\rS?\rN?\r", 10000)) << pump.received();

    // Closing empties the tables, as checked below, so reg, lamp and screen must not be used from
    // here on. The port threads and the request queue have ended too, so the counts can be read
    // directly.
    closeStation();
    EXPECT_EQ(0, portThreadCounter());
    EXPECT_FALSE(isRequestQueueRunning());
    EXPECT_EQ(0, gstationIsOpen.load());
    EXPECT_EQ(0, gregisterTable.countEntries());
    EXPECT_EQ(0, gportTable.countEntries());
    EXPECT_EQ(0, driverTable.countEntries());
    EXPECT_EQ(0, maskTable.countEntries());
    EXPECT_EQ("Opérations terminées, station fermée", texts().back());
}

// Takes the level through 50, 95, 5 and 50 again: normal, in alarm above, in alarm below, normal.
TEST_F(exampleStationTest, PollsTheTankLevelJournalsItAndRaisesItsLimitAlarm)
{
    ASSERT_EQ(stationResult::opened, openExampleStation());

    ASSERT_TRUE(journaled("Niveau cuve : 50,0 %")) << testing::PrintToString(texts());
    gregister* reg = gregisterTable.findElement(gstr("NIVEAU"));
    ASSERT_NE(nullptr, reg);
    // The port keeps polling: the register is read where the replies change it.
    std::vector<double> values;
    std::vector<int8_t> statuses;
    // No expected state is -1, so a read that never ran on the queue cannot pass for a good one.
    int32_t state = -1;
    onRequestQueue([&] {
        reg->getAnalogSupplement()->copyValues(values, statuses);
        state = reg->state;
    });
    EXPECT_EQ(std::vector<double>{50.0}, values);
    EXPECT_EQ(0, state);
    EXPECT_NE(nullptr, shownOnPumpScreen<gindAnalogValue>(reg->getAnalogSupplement())) << "the level on the pump's screen";

    // The level is changed while the station polls. The alarm and the new value are two separate
    // lines, and each is waited for without regard to which comes first.
    pump.respond("N?\r", pumpReplies::level(95));
    ASSERT_TRUE(journaled("Alarme Niveau cuve")) << testing::PrintToString(texts());
    ASSERT_TRUE(journaled("Niveau cuve : 95,0 %"));
    int32_t alarms = -1;
    onRequestQueue([&] {
        state = reg->state;
        alarms = gstationAlarmCount;
    });
    EXPECT_EQ(1, state);
    EXPECT_EQ(1, alarms);

    // From 95 to 5 the register passes from one limit to the other without a normal reading
    // between.
    pump.respond("N?\r", pumpReplies::level(5));
    ASSERT_TRUE(journaled("Niveau cuve : 5,0 %")) << "below MINIMUM, still in alarm";
    pump.respond("N?\r", pumpReplies::level(50));
    // The wait is for the end of the alarm and not for "Niveau cuve : 50,0 %", which has stood in
    // the journal since the first poll and would match at once.
    ASSERT_TRUE(journaled("Alarme Niveau cuve normale"));
    closeStation();
    EXPECT_EQ(0, gregisterTable.countEntries());
}

// Follows one text register from its normal message to the one that raises the alarm and back, and
// checks that repeated polls do not repeat the line.
TEST_F(exampleStationTest, PollsThePumpsMessageJournalsItsTextsAndRaisesTheAlarmItsTriggerNames)
{
    ASSERT_EQ(stationResult::opened, openExampleStation());

    ASSERT_TRUE(journaled("Message pompe : En service")) << testing::PrintToString(texts());
    gregister* reg = gregisterTable.findElement(gstr("MESSAGE"));
    ASSERT_NE(nullptr, reg);
    std::string text;
    int32_t state = -1;
    onRequestQueue([&] {
        const gstr t = reg->getStringSupplement()->getText();
        // The text is copied out by its length while still on the queue, so that the comparison
        // below works on a string of the test's own and would also see a NUL byte inside it.
        text.assign(t.c_str(), static_cast<size_t>(t.length));
        state = reg->state;
    });
    EXPECT_EQ("En service", text);
    EXPECT_EQ(0, state);
    EXPECT_NE(nullptr, shownOnPumpScreen<gindStringValue>(reg->getStringSupplement())) << "the message on the pump's screen";

    // The simulator's «t».
    pump.respond("T?\r", pumpReplies::message(true));
    ASSERT_TRUE(journaled("Message pompe : Maintenance requise")) << testing::PrintToString(texts());
    ASSERT_TRUE(journaled("Alarme Message pompe")) << testing::PrintToString(texts());
    int32_t alarms = -1;
    onRequestQueue([&] {
        state = reg->state;
        alarms = gstationAlarmCount;
    });
    EXPECT_EQ(1, state);
    EXPECT_EQ(1, alarms);
    // Counts exact matches, since journaled() would be content with one line or with many.
    size_t lines = 0;
    for (const std::string& t : texts())
        lines += t == "Message pompe : Maintenance requise" ? 1 : 0;
    EXPECT_EQ(1u, lines) << "a text journaled once, however often it is polled";

    // "En service" was journaled at the first poll already, so the alarm's return to normal is the
    // line that shows the change.
    pump.respond("T?\r", pumpReplies::message(false));
    ASSERT_TRUE(journaled("Alarme Message pompe normale")) << testing::PrintToString(texts());
    closeStation();
    EXPECT_EQ(0, gregisterTable.countEntries());
}

// Goes through modes 2, 0 and 1, so that the status value 0 is entered once and left once.
TEST_F(exampleStationTest, PollsTheModeJournalsEachNewModeByItsNameAndShowsIt)
{
    ASSERT_EQ(stationResult::opened, openExampleStation());

    ASSERT_TRUE(journaled("Mode : Automatique")) << testing::PrintToString(texts());
    gregister* reg = gregisterTable.findElement(gstr("MODE"));
    ASSERT_NE(nullptr, reg);
    gindDigitalValue* shown = shownOnPumpScreen<gindDigitalValue>(reg->getDigitalSupplement());
    ASSERT_NE(nullptr, shown) << "the mode on the pump's screen";
    std::string text;
    // The indicator is formatted on the queue, where the register changes. The three strings live
    // only inside the lambda, so the first is copied into text before they go.
    onRequestQueue([&] {
        gstr first, second, third;
        shown->formatText(first, second, third);
        text = first.c_str();
    });
    EXPECT_EQ("Automatique", text);

    // Stopped is the status value (ALARM_VALUES 0): the line after each mode says whether the
    // status signal came or went, in words a night operator cannot take for the pump's mode.
    EXPECT_EQ("Signalisation Mode disparue", textAfter("Mode : Automatique"));
    // textAfter() takes the first line of a text, which is enough here because no mode is entered
    // twice: 0 gives "apparue", then 1 gives "disparue".
    pump.respond("M?\r", pumpReplies::mode(0));
    ASSERT_TRUE(journaled("Mode : Arrêt")) << testing::PrintToString(texts());
    EXPECT_EQ("Signalisation Mode apparue", textAfter("Mode : Arrêt"));
    pump.respond("M?\r", pumpReplies::mode(1));
    ASSERT_TRUE(journaled("Mode : Manuel")) << testing::PrintToString(texts());
    EXPECT_EQ("Signalisation Mode disparue", textAfter("Mode : Manuel"));
    onRequestQueue([&] {
        gstr first, second, third;
        shown->formatText(first, second, third);
        text = first.c_str();
    });
    EXPECT_EQ("Manuel", text);
    int lines = 0;
    for (const std::string& t : texts())
        lines += t == "Mode : Manuel" ? 1 : 0;
    EXPECT_EQ(1, lines) << "journaled once, though polled again and again";

    pump.respond("M?\r", "M=x\r");
    // Each try goes through the queue to read the error. It starts from 0 each time, so a try that
    // reads nothing counts as not yet and never as success.
    EXPECT_TRUE(waitUntil([&] {
        int32_t error = 0;
        onRequestQueue([&] { error = reg->error; });
        return error == 1;
    })) << "a reply that is no mode";
    closeStation();
    EXPECT_EQ(0, gregisterTable.countEntries());
}

// A pump that stalled answers the requests that waited meanwhile all at once, once it is back:
// the reply that the console awaits comes after late replies to other requests. Each is
// recognised by its own mask only, so that no register takes another's value.
TEST_F(exampleStationTest, ALateReplyToAnotherRequestIsNeverTakenForTheOneAwaited)
{
    const struct {
        const char* request;
        std::string reply;
    } polls[] = {{"S?\r", pumpReplies::state(false)},
                 {"N?\r", pumpReplies::level(50)},
                 {"T?\r", pumpReplies::message(false)},
                 {"M?\r", pumpReplies::mode(2)}};
    // Builds one burst for each request, with the awaited reply last. For N? the pump sends the
    // replies to S?, T? and M?, then the level, so a station that took the first reply to arrive
    // would take the state.
    for (const auto& awaited : polls) {
        std::string burst;
        // The pointers can be compared instead of the texts, because both references run over the
        // same array.
        for (const auto& late : polls)
            if (late.request != awaited.request)
                burst += late.reply;
        pump.respond(awaited.request, burst + awaited.reply);
    }
    const std::string path = journal.folder().write("pompe.stn", exampleStation(pump.devicePath()));
    ASSERT_EQ(stationResult::opened, openStationFile(gstr(path.c_str())));
    // Each reply whole, so that nothing is left over for the next request: two rounds of polls.
    ASSERT_TRUE(pump.waitForText("S?\rN?\rT?\rM?\rS?\rN?\rT?\rM?\rS?\r", 20000)) << pump.received();
    drainRequests();

    std::string message;
    double level = -1;
    int32_t mode = -1, fault = -1;
    // The four registers are read in one go on the queue, so that no reply can change one of them
    // between two reads. The starting values of -1 differ from those expected.
    onRequestQueue([&] {
        const gstr t = gregisterTable.findElement(gstr("MESSAGE"))->getStringSupplement()->getText();
        message.assign(t.c_str(), static_cast<size_t>(t.length));
        std::vector<double> values;
        std::vector<int8_t> statuses;
        gregisterTable.findElement(gstr("NIVEAU"))->getAnalogSupplement()->copyValues(values, statuses);
        // An empty set of values gives -1, which fails the comparison with 50, instead of calling
        // front() on nothing.
        level = values.empty() ? -1 : values.front();
        mode = static_cast<int32_t>(gregisterTable.findElement(gstr("MODE"))->getDigitalSupplement()->value.load());
        fault = gregisterTable.findElement(gstr("DEFAUT_POMPE"))->state;
    });
    EXPECT_EQ("En service", message);
    EXPECT_EQ(50.0, level);
    EXPECT_EQ(2, mode);
    EXPECT_EQ(0, fault);
    // rfind(..., 0) finds the prefix only at the very start. The final text could be right
    // although a wrong one was taken for a moment; the journal would still show that line.
    for (const std::string& t : texts())
        EXPECT_TRUE(t.rfind("Message pompe : ", 0) != 0 || t == "Message pompe : En service") << t;
    closeStation();
}

TEST(examplePump, ARequestTypedKeyByKeyIsKeptUntilItIsWholeAndAnswered)
{
    // The pump forgets what it answered as it goes; a request typed in a terminal comes a key
    // at a time and must survive that.
    deviceSimulator pump;
    pump.respond("N?\r", pumpReplies::level(45.5));
    gserialDevice line;
    ASSERT_EQ(1, line.open(gstr(pump.devicePath().c_str()), 9600, 8, 0, 1, 0));
    // Collects up to and including the carriage return that ends a reply. If no byte comes within
    // the read's wait it returns what it has, so a missing or cut reply fails the comparison
    // instead of blocking the test.
    const auto reply = [&] {
        std::string got;
        unsigned char byte;
        while (line.readByte(byte, 2000) == 1) {
            got += static_cast<char>(byte);
            if (byte == '\r')
                break;
        }
        return got;
    };
    ASSERT_TRUE(line.write("N?\r", 3));
    EXPECT_EQ(pumpReplies::level(45.5), reply());
    pump.forgetAnswered();
    ASSERT_TRUE(line.write("N", 1));
    // The N must have arrived before the pump forgets, or forgetAnswered() would run on nothing
    // and the test would prove nothing.
    ASSERT_TRUE(pump.waitForReceived(1, 2000));
    pump.forgetAnswered();
    ASSERT_TRUE(line.write("?\r", 2));
    EXPECT_EQ(pumpReplies::level(45.5), reply()) << "the N typed first is kept";

    // Bytes that nothing answers do not pile up without end.
    ASSERT_TRUE(line.write(std::string(1000, 'x').c_str(), 1000));
    // Nothing has been forgotten since the lone N was kept, so the count is 1 for N, 2 for "?\r"
    // and 1000 for the x's: 1003.
    ASSERT_TRUE(pump.waitForReceived(1003, 2000));
    pump.forgetAnswered();
    // The unanswered rest is cut down to keptUnread bytes, not emptied, as a request might have
    // begun in it.
    EXPECT_EQ(deviceSimulator::keptUnread, pump.received().size());
    // The request now follows a run of x's still held by the pump and has to be recognised behind
    // them.
    ASSERT_TRUE(line.write("N?\r", 3));
    EXPECT_EQ(pumpReplies::level(45.5), reply());
}
