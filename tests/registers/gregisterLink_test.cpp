/*
 * Sends registers of this station to peers and reads the same bytes back as the registers of
 * another station. A record first creates a mirror in the remote station, then messages, each led
 * by a code byte, change it; the layout of both depends on the version set on the stream. Other
 * tests watch who receives a change: broadcast sessions, subscribers, followers, indicators and a
 * peer that has just logged on. Sessions and followers are local objects that the fixture or a
 * register points to, so the tests detach them before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

#include "base/gbyteStream.h"
#include "base/gdateTime.h"
#include "base/gqueue.h"
#include "base/plog.h"
#include "network/gremoteRegisterLink.h"
#include "network/gremoteStation.h"
#include "platform/clock.h"
#include "platform/textcodec.h"
#include "registerFixture.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterFollower.h"
#include "registers/gregisterStringSupplement.h"
#include "registers/gregisterTable.h"

namespace {
using strings = std::vector<std::string>;
using bytes = std::vector<uint8_t>;

// Holds both ends of a link: registers defined here act as the source, and remote collects their
// mirrors. Bytes pass between the two by hand, so a test can alter or cut them on the way.
class gregisterLink : public registerTest {
protected:
    // A register of this station, with its first value received.
    gregister& local(const char* name, const std::string& lines, int32_t state = 0)
    {
        // END is added here, so the lines passed in must not close the block themselves.
        gregister& reg = bistate(name, lines + "END\n");
        reg.getBistateSupplement()->setState(state, 0, 1);
        // The calls made by the definition and the first value are dropped, so a test sees only
        // what it causes itself.
        calls.calls.clear();
        return reg;
    }
    // The version is set before writing, because the writer chooses the fields of the message by
    // it.
    static bytes message(gregister& reg, int32_t code, int32_t version = gbyteStream::ownVersion)
    {
        gmemoryStream out;
        out.version = version;
        reg.writeChange(out, code);
        out.flush();
        return bytes(out.bytes(), out.bytes() + out.size());
    }
    // The whole record, with its kind byte in front. The result is empty for a register that is
    // kept off the link.
    static bytes record(gregister& reg, int32_t version)
    {
        gmemoryStream out;
        out.version = version;
        reg.write(out);
        out.flush();
        return bytes(out.bytes(), out.bytes() + out.size());
    }
    // Reads a record (its kind byte first) into a mirror of the remote station.
    gregister& mirrorOf(const bytes& image, int32_t version) { return mirrorOf(image, version, remote); }
    // The kind byte is taken here and handed on, as readRegisterRecord expects the stream to stand
    // just behind it. The station is a parameter so that the same register can be mirrored in
    // several stations.
    static gregister& mirrorOf(const bytes& image, int32_t version, gremoteStation& station)
    {
        gmemoryStream in;
        in.version = version;
        in.setBytes(image.data(), image.size());
        int32_t kind = in.readByte();
        return readRegisterRecord(station, in, kind);
    }
    // Applies one message (its code byte first) to the remote station's mirrors.
    void receive(const bytes& m, int32_t version = gbyteStream::ownVersion)
    {
        gmemoryStream in;
        in.version = version;
        in.setBytes(m.data(), m.size());
        // One buffer can hold several messages: for a peer of version 519, code 10 that ends an
        // interrupt mask is followed by a code 8. The loop goes on until everything is used up.
        while (in.readPosition() < in.size()) {
            int32_t code = in.readByte();
            receiveRegisterMessage(remote, in, code);
        }
    }
    // Gives the error code as a number, or 0 when nothing was thrown. An exception of another type
    // is not caught here and goes on to the test.
    static int badDataOf(const std::function<void()>& run)
    {
        try {
            run();
        } catch (fsocketError e) {
            return static_cast<int>(e);
        }
        return 0;
    }

    gremoteStation remote;
};

// Stands for a register that follows another one and writes down each state it is given.
class recordingFollower : public gregisterFollower {
public:
    explicit recordingFollower(gregister& reg) : reg(reg) {}
    gregister& followingRegister() override { return reg; }
    void applyRegisterState(int32_t live, int32_t acknowledged, int32_t error, int32_t masked, int32_t value) override
    {
        // The five numbers are joined in the order of the parameters: "10001" is live 1,
        // acknowledged 0, error 0, masked 0 and value 1.
        calls.push_back(std::to_string(live) + std::to_string(acknowledged) + std::to_string(error) + std::to_string(masked) +
                        std::to_string(value));
    }
    gregister& reg;
    strings calls;
};
}

TEST_F(gregisterLink, RecordRoundTripsForEachPeerVersion)
{
    gregister& reg = local("R1", "TITLE Pompe\nLEVEL LATCHING ALARM\nAUTO_MASK NO\nMASK NO\n");
    reg.retrigger = 1;
    // Each text takes four bytes in front of its letters: 4 + 2 for R1 and 4 + 5 for Pompe.
    // Version 508 thus has 1 + 6 + 9 + 3 + 1 = 20 bytes, 517 has 21 with the retrigger byte, and
    // 518 has 22 with MASK as well. A setting the version does not carry stays at its default in
    // the mirror.
    struct row {
        int32_t version;
        uint8_t kind;
        size_t size; // kind, name, title, level, latching, AUTO_MASK [, MASK] [, retrigger], class
        gyesNo maskAllowed;
        int32_t retrigger;
    } rows[] = {
        {508, 1, 1 + 6 + 9 + 3 + 1, gyesNo::notGiven, 0},   {517, 3, 1 + 6 + 9 + 3 + 1 + 1, gyesNo::notGiven, 1},
        {518, 3, 1 + 6 + 9 + 3 + 1 + 1 + 1, gyesNo::no, 1}, {519, 3, 1 + 6 + 9 + 3 + 1 + 1 + 1, gyesNo::no, 1},
        {600, 3, 1 + 6 + 9 + 3 + 1 + 1 + 1, gyesNo::no, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.version);
        bytes image = record(reg, r.version);
        ASSERT_EQ(r.size, image.size());
        EXPECT_EQ(r.kind, image[0]);
        // A new station for each version, so that no mirror from an earlier turn can supply a
        // setting missing from this record.
        gremoteStation station;
        gregister& mirror = mirrorOf(image, r.version, station);
        EXPECT_EQ(&station, mirror.station);
        EXPECT_EQ("Pompe", registerCalls::text(mirror.title));
        EXPECT_EQ(gregister::levelAlarm, mirror.level);
        EXPECT_EQ(1, mirror.latch);
        EXPECT_EQ(gyesNo::no, mirror.autoMaskAllowed);
        EXPECT_EQ(r.maskAllowed, mirror.maskAllowed);
        EXPECT_EQ(r.retrigger, mirror.retrigger);
        EXPECT_EQ(gyesNo::no, mirror.local);
        EXPECT_NE(nullptr, mirror.getBistateSupplement());
    }
    gregister& hidden = local("L", "LOCAL YES\n");
    EXPECT_TRUE(record(hidden, 600).empty()) << "a LOCAL register is not in the image";
}

TEST_F(gregisterLink, MessagesByteForByte)
{
    gregister& reg = local("R1", "LEVEL ALARM\nTITLE P\n", 1);
    // The rows build on each other: a step in "before" changes the same register, and its effect
    // stays. The acknowledgement set for code 7 and the operator mask set for code 9 are still in
    // the bytes of code 11, so the order of the rows must be kept.
    struct row {
        const char* what;
        std::function<void()> before;
        int32_t code;
        int32_t version;
        bytes expected;
    } rows[] = {
        {"6 value", nullptr, 6, 601, {6, 0x55, 0x57, 0, 2, 'R', '1', 0, 1, 0, 0}},
        {"7 acknowledged", [&] { reg.acknowledged = 1; }, 7, 601, {7, 0x55, 0x57, 0, 2, 'R', '1', 0, 1, 0, 1}},
        {"8 error", [&] { reg.error = 1; }, 8, 601, {8, 0x55, 0x57, 0, 2, 'R', '1', 1}},
        {"9 masked", [&] { reg.error = 0, reg.operatorMasked = 1; }, 9, 601, {9, 0x55, 0x57, 0, 2, 'R', '1', 1}},
        {"10 with the error byte", [&] { reg.interruptMasked = 1; }, 10, 520, {10, 0x55, 0x57, 0, 2, 'R', '1', 1, 0}},
        {"10 masked, old peer", nullptr, 10, 519, {10, 0x55, 0x57, 0, 2, 'R', '1', 1}},
        {"10 unmasked, old peer: then 8",
         [&] { reg.interruptMasked = 0; },
         10,
         519,
         {10, 0x55, 0x57, 0, 2, 'R', '1', 0, 8, 0x55, 0x57, 0, 2, 'R', '1', 0}},
        {"11 full state", [&] { reg.hidden = gyesNo::yes; }, 11, 519, {11, 0x55, 0x57, 0, 2, 'R', '1', 1, 1, 0, 0, 1, 0, 1}},
        {"11 without hidden", nullptr, 11, 518, {11, 0x55, 0x57, 0, 2, 'R', '1', 1, 0, 0, 1, 0, 1}},
        {"35 the title", nullptr, 35, 601, {35, 0x55, 0x57, 0, 2, 'R', '1', 0x55, 0x54, 0, 1, 'P'}},
        {"35 the override", [&] { reg.nameOverride = "Q"; }, 35, 601, {35, 0x55, 0x57, 0, 2, 'R', '1', 0x55, 0x54, 0, 1, 'Q'}},
        {"82 hidden", nullptr, 82, 601, {82, 0x55, 0x57, 0, 2, 'R', '1', 1}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.before)
            r.before();
        // From version 520 on, code 10 carries an error byte of its own. An older peer gets the
        // mask flag alone, and when the mask ends, a message 8 with the error follows in the same
        // bytes.
        EXPECT_EQ(r.expected, message(reg, r.code, r.version));
    }
}

TEST_F(gregisterLink, MirrorFollowsTheMessages)
{
    gregister& reg = local("R1", "LEVEL ALARM\n");
    gregister& mirror = mirrorOf(record(reg, 601), 601);
    gregister& follower = local("F", "");
    recordingFollower follows(follower);
    // Followers hear of the mirror only while the open station's links are resolved.
    registerLinksResolved = 1;
    mirror.addFollower(&follows);
    recordingIndicator indicator;
    mirror.attachIndicator(&indicator);
    // Setting up the mirror and its listeners may leave calls behind. They are dropped so that the
    // counters below begin with the first message.
    calls.calls.clear();

    reg.getBistateSupplement()->setState(1, 0, 1);
    // The mirror is fed with the bytes the source has just sent over the recorded link, so the
    // writer and the reader are tested against each other.
    receive(calls.link.out.flushes.back());
    EXPECT_EQ(1, mirror.state);
    EXPECT_EQ(0, mirror.error);
    EXPECT_EQ(1, alarmSoundFlag.load()) << "a new alarm of the other station sounds here";
    EXPECT_EQ((strings{"changed", "blink 1", "screen 1"}), indicator.calls);

    // Told, and not quiet, since the change has to go out on the link for the mirror to receive
    // it.
    reg.setOperatorMask(maskState::masked, registerNews::told);
    receive(calls.link.out.flushes.back());
    EXPECT_EQ(1, mirror.operatorMasked);
    reg.setOperatorMask(maskState::unmasked, registerNews::told);
    receive(calls.link.out.flushes.back());
    EXPECT_EQ(0, mirror.operatorMasked);
    reg.acknowledge();
    receive(calls.link.out.flushes.back());
    EXPECT_EQ(1, mirror.acknowledged);
    reg.rename("Pompe");
    receive(calls.link.out.flushes.back());
    EXPECT_EQ("Pompe", registerCalls::text(mirror.title));
    EXPECT_EQ("redraw", indicator.calls.back());

    // The calls also hold other entries, so the counter lines are picked out first.
    strings counters;
    for (const std::string& c : calls.calls)
        if (c.rfind("counters", 0) == 0)
            counters.push_back(c);
    // Each entry has the figures before and after the message, so the end of one is the start of
    // the next: 00 to 11 when the alarm comes, back to 00 while masked, 11 again, and 10 once it
    // is acknowledged.
    EXPECT_EQ((strings{"counters 00 11", "counters 11 00", "counters 00 11", "counters 11 10"}), counters)
        << "the other station's counters: on, masked, unmasked, acknowledged";
    // Followers are told through queued requests. The five messages are long past when these run,
    // yet the four entries still show the state at each message, and the new title brought none.
    runQueuedRequests();
    // live, acknowledged, error, masked, and 1 when it was not live (not an unacknowledged
    // alarm for message 7) before.
    EXPECT_EQ((strings{"10001", "00010", "10001", "11000"}), follows.calls) << "its state as each message left it";
    // The follower is a local object and the flag is global, so both are undone before the test
    // ends.
    mirror.clearFollowers();
    registerLinksResolved = 0;
}

TEST_F(gregisterLink, OldPeersMirrorInErrorOnAnAutomaticMaskUntilTheFollowingErrorMessage)
{
    gregister& reg = local("R1", "LEVEL STATUS\n", 1);
    gregister& mirror = mirrorOf(record(reg, 519), 519);
    // The full state comes first, to take the mirror out of the error it starts with. Otherwise
    // the error that comes with the mask could not be seen.
    receive(message(reg, 11, 519), 519);
    EXPECT_EQ(0, mirror.error);
    // An interrupt mask at the source appears in the mirror as an automatic mask; the mirror does
    // not tell the two apart.
    reg.setInterruptMasked(maskState::masked);
    receive(message(reg, 10, 519), 519);
    EXPECT_EQ(1, mirror.autoMasked);
    EXPECT_EQ(1, mirror.error);
    reg.setInterruptMasked(maskState::unmasked);
    // These bytes hold two messages, and receive applies both. Code 10 takes the mask away and
    // code 8 the error.
    receive(message(reg, 10, 519), 519);
    EXPECT_EQ(0, mirror.autoMasked);
    EXPECT_EQ(0, mirror.error) << "the message 8 that follows takes it out";

    reg.setHidden(1);
    receive(message(reg, 82, 519), 519);
    EXPECT_EQ(gyesNo::yes, mirror.hidden);
    EXPECT_EQ(0, mirror.isMasked()) << "hiding touches nothing else";
}

TEST_F(gregisterLink, FailingSessionIsDroppedWhileTheOthersStillGetTheMessage)
{
    gregister& reg = local("R1", "");
    recordingSession broken, fine, following(601, gregisterLinkSession::following);
    broken.out.failing = true;
    // The failing session stands in front of the others, so the loop has to get past its failure
    // to reach them.
    calls.others = {&broken, &fine, &following};
    reg.setError(registerError::raised, registerNews::told);
    EXPECT_EQ(gregisterLinkSession::dropped, broken.state.load());
    EXPECT_TRUE(broken.closed);
    EXPECT_EQ(1u, fine.out.flushes.size());
    EXPECT_TRUE(following.out.flushes.empty()) << "broadcasts go to logged-on sessions only";
    EXPECT_EQ((strings{"link 8 R1"}), calls.calls);
    // A second change goes to the session that works, although the first one met a failure on the
    // way.
    reg.setError(registerError::cleared, registerNews::told);
    EXPECT_EQ(2u, fine.out.flushes.size());
    // The sessions end with this test while the list belongs to the fixture, so the pointers are
    // taken out.
    calls.others.clear();
}

TEST_F(gregisterLink, SubscribersGetTheValueOnlyWhileItIsValid)
{
    gregister& reg = local("R1", "", 1);
    recordingSession follower(601, gregisterLinkSession::following), loggedOn, broken(601, gregisterLinkSession::following);
    broken.out.failing = true;
    // A subscription joins a session to a register through a link in the register's own list. The
    // three cover a session that follows, one that is merely logged on and one whose stream fails.
    gregisterSubscription a(follower), b(loggedOn), c(broken);
    {
        // The list of subscribers is changed under its mutex. The block gives the lock back before
        // notifySubscribers goes through the list.
        gmutexLock lock(reg.subscribers.mutex);
        c.link.queue(reg.subscribers);
        a.link.queue(reg.subscribers);
        b.link.queue(reg.subscribers);
    }
    reg.notifySubscribers();
    reg.setOperatorMask(maskState::masked, registerNews::quiet);
    reg.setOperatorMask(maskState::unmasked, registerNews::quiet);
    reg.setError(registerError::raised, registerNews::told);
    // The four messages in turn: the value when asked for, 9 without a value at the mask, the
    // value again at the unmask, and 8 without a value at the error. The masks were set quietly
    // and still reached the subscriber.
    EXPECT_EQ((std::vector<bytes>{{6, 0x55, 0x57, 0, 2, 'R', '1', 1},
                                  {9, 0x55, 0x57, 0, 2, 'R', '1'},
                                  {6, 0x55, 0x57, 0, 2, 'R', '1', 1},
                                  {8, 0x55, 0x57, 0, 2, 'R', '1'}}),
              follower.out.flushes);
    EXPECT_TRUE(loggedOn.out.flushes.empty()) << "not following";
    EXPECT_TRUE(broken.closed);
    // The subscriptions are local and the register's list refers to them, so they are taken out
    // under the same lock before they go.
    gmutexLock lock(reg.subscribers.mutex);
    a.link.remove();
    b.link.remove();
    c.link.remove();
}

TEST_F(gregisterLink, AllRegistersAtLogOnWithTheirJournalTexts)
{
    local("A", "LEVEL ALARM\n", 1);
    local("B", "LEVEL ALARM\n", 0);
    local("C", "LEVEL STATUS\n", 1).setOperatorMask(maskState::masked, registerNews::quiet);
    local("L", "LOCAL YES\n", 1);
    // In alarm and acknowledged before the viewer came: it hears the alarm as it stands.
    local("K", "LEVEL ALARM\n", 1).acknowledged = 1;
    // Masked by its disabled device or an interrupt: the station journals no mask of theirs,
    // and neither does the list a new viewer gets.
    local("M", "LEVEL ALARM\n", 1).setAutoMasked(maskState::masked);
    local("I", "LEVEL STATUS\n", 1).setInterruptMasked(maskState::masked);
    ASSERT_TRUE(gregisterTable.findElement(gstr("M"))->isMasked());
    // With alarms only, the line for B going back to normal and the one for the masked C are left
    // out. The registers themselves are still sent, and L, being LOCAL, appears in no row.
    struct row {
        const char* what;
        int32_t journal, alarmsOnly;
        strings sent; // registers by name, journal entries as "kind text"
    } rows[] = {
        {"states only", 0, 0, {"A", "B", "C", "K", "M", "I"}},
        {"with the journal",
         1,
         0,
         {"A", "1 Alarme A", "B", "2 Alarme B normale", "C", "0 C masqué", "K", "3 Alarme K (acquittée)", "M", "I"}},
        {"alarms only", 1, 1, {"A", "1 Alarme A", "B", "C", "K", "3 Alarme K (acquittée)", "M", "I"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        recordingSession peer;
        ASSERT_TRUE(sendAllRegisters(peer, r.journal, r.alarmsOnly));
        // The flushes are joined before reading, so the test does not depend on where one ends and
        // the next begins.
        bytes all;
        for (const bytes& f : peer.out.flushes)
            all.insert(all.end(), f.begin(), f.end());
        gmemoryStream in;
        in.setBytes(all.data(), all.size());
        strings sent;
        while (in.readPosition() < in.size()) {
            uint8_t code = in.readByte();
            gstr text;
            if (code == linkCode::registerFullState) {
                text.readFrom(in, gbadData::throws);
                // Steps over the rest of the full state, which for an on/off register is seven
                // bytes after the name. A digital, analog or string register would add its value
                // here, so the loop suits only the kind used in this test.
                for (int i = 0; i < 3 + 4; ++i)
                    in.readByte();
                sent.push_back(registerCalls::text(text));
                continue;
            }
            ASSERT_EQ(linkCode::journalEntry, code);
            int32_t kind = in.readByte();
            in.readByte();
            gdateTime time;
            time.readFrom(in);
            text.readFrom(in, gbadData::throws);
            // The text arrives in code page 1252 and is turned into UTF-8, so that "masqué" can
            // match the text written in this source.
            sent.push_back(std::to_string(kind) + " " + cp1252ToUtf8(registerCalls::text(text)));
        }
        // Both lists are sorted, so the test checks what is sent and not in which order the
        // registers come.
        std::sort(sent.begin(), sent.end());
        strings expected = r.sent;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, sent);
    }

    // A session already dropped is answered with false, and nothing is written to it.
    recordingSession dropped(601, gregisterLinkSession::dropped);
    EXPECT_FALSE(sendAllRegisters(dropped, 1, 0));
    EXPECT_TRUE(dropped.out.flushes.empty());
}

TEST_F(gregisterLink, TheLinesAtLogOnCarryTheTimeOfWhatTheyTell)
{
    // The registers must take their times from this clock, so it is installed before they are
    // defined.
    gmanualClock clock;
    clock.wall = fileTimeFromUnix(1700000000, 0);
    gclock* previous = gclock::install(&clock);
    const gfileTime valuesCame = clock.now();
    local("A", "LEVEL ALARM\n", 1);
    local("B", "LEVEL ALARM\n", 0);
    // The mask comes one minute after the values and the log-on an hour after the mask. With three
    // different times, a line that carries the wrong one shows at once.
    clock.advance(60000);
    const gfileTime masked = clock.now();
    local("C", "LEVEL STATUS\n", 1).setOperatorMask(maskState::masked, registerNews::quiet);
    clock.advance(3600000);
    recordingSession peer;
    ASSERT_TRUE(sendAllRegisters(peer, 1, 0));
    // The clock is a local object, so the one before it is put back as soon as the messages have
    // been written.
    gclock::install(previous);

    bytes all;
    for (const bytes& f : peer.out.flushes)
        all.insert(all.end(), f.begin(), f.end());
    gmemoryStream in;
    in.setBytes(all.data(), all.size());
    // Keyed by the text, so the order in which the lines arrive does not matter.
    std::map<std::string, gdateTime> times;
    while (in.readPosition() < in.size()) {
        gstr text;
        if (in.readByte() == linkCode::registerFullState) {
            text.readFrom(in, gbadData::throws);
            for (int i = 0; i < 3 + 4; ++i)
                in.readByte();
            continue;
        }
        in.readByte();
        in.readByte();
        gdateTime time;
        time.readFrom(in);
        text.readFrom(in, gbadData::throws);
        times[cp1252ToUtf8(registerCalls::text(text))] = time;
    }
    // Not the log-on's hour later: the alarm's and the mask's own times.
    const auto at = [](gfileTime t) { return gdateTime::fromFileTimeOrNow(static_cast<uint64_t>(t)); };
    EXPECT_EQ((std::map<std::string, gdateTime>{
                  {"Alarme A", at(valuesCame)}, {"Alarme B normale", at(valuesCame)}, {"C masqué", at(masked)}}),
              times);
}

TEST_F(gregisterLink, EveryKindReachesItsMirrorWithItsValue)
{
    gregister* digital = nullptr;
    gregister* analog = nullptr;
    gregister* text = nullptr;
    ASSERT_EQ(setter::complete, define(digitalRegisterType, "D", "LEVEL ALARM\nALARM_VALUES 7\nEND\n", &digital));
    ASSERT_EQ(setter::complete, define(analogRegisterType, "A", "ELEMENTS 2\nEND\n", &analog));
    ASSERT_EQ(setter::complete, define(stringRegisterType, "S", "END\n", &text));
    // The records go over before any value is set. What the mirrors show later must therefore have
    // come with the full state message.
    for (gregister* reg : {digital, analog, text})
        mirrorOf(record(*reg, 601), 601);
    // 7 is listed in ALARM_VALUES, so the one message has to bring both the value 7 and state 1.
    digital->getDigitalSupplement()->setValue(7, valueChange::fresh);
    // One value and one status for each of the two ELEMENTS. The statuses differ so that a mix-up
    // of their order would show.
    analog->getAnalogSupplement()->setValues({1.5, -2}, {0, 1}, valueChange::fresh);
    text->getStringSupplement()->setValue(gstr("marche"), valueChange::fresh);
    for (gregister* reg : {digital, analog, text})
        receive(message(*reg, linkCode::registerFullState));

    gregister& d = *remote.findRegister(gstr("D"));
    EXPECT_EQ(7u, d.getDigitalSupplement()->value.load());
    EXPECT_EQ(1, d.state);
    EXPECT_EQ(0, d.error);
    std::vector<double> values;
    std::vector<int8_t> statuses;
    remote.findRegister(gstr("A"))->getAnalogSupplement()->copyValues(values, statuses);
    EXPECT_EQ((std::vector<double>{1.5, -2}), values) << "the element count came with the record";
    EXPECT_EQ((std::vector<int8_t>{0, 1}), statuses);
    EXPECT_EQ("marche", registerCalls::text(remote.findRegister(gstr("S"))->getStringSupplement()->getText()));
}

TEST_F(gregisterLink, MalformedInputEndsOnlyThatConnection)
{
    gregister& reg = local("R1", "LEVEL ALARM\n");
    bytes image = record(reg, 601);
    // A good mirror is made first, so the bad input has something it could spoil. It has received
    // no message yet and is therefore still in error.
    mirrorOf(image, 601);
    reg.operatorMasked = 1; // what a message stored too early would show
    bytes badClass = image;
    // The class is the last byte of the record, as this register has nothing to write behind it.
    badClass.back() = 4;
    bytes cut(image.begin(), image.end() - 2);
    bytes badLatch = message(reg, 7);
    // Code, four bytes and the two letters of the name fill places 0 to 6, so place 9 is the third
    // byte after the name.
    badLatch[9] = 3;
    bytes badFlag = message(reg, 9);
    badFlag.back() = 2;
    bytes unknown = message(reg, 9);
    // Changes the second letter of the name, which turns R1 into R2, a register the remote station
    // does not have.
    unknown[6] = '2';
    bytes cutMessage = message(reg, 11);
    // One byte short at the very end: the fields before it are valid, so a reader that stored them
    // as it went would be caught by the checks below.
    cutMessage.pop_back();
    struct row {
        const char* what;
        std::function<void()> run;
    } rows[] = {
        {"class byte 4", [&] { mirrorOf(badClass, 601); }}, {"record cut short", [&] { mirrorOf(cut, 601); }},
        {"latch byte 3", [&] { receive(badLatch); }},       {"flag byte 2", [&] { receive(badFlag); }},
        {"unknown register", [&] { receive(unknown); }},    {"message cut short", [&] { receive(cutMessage); }},
    };
    gregister& mirror = *remote.findRegister(gstr("R1"));
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(static_cast<int>(fsocketError::badData), badDataOf(r.run));
        EXPECT_EQ(1, mirror.error) << "nothing stored";
        EXPECT_EQ(0, mirror.operatorMasked);
        EXPECT_EQ(0, mirror.latch);
    }
    // A message for a name that is not there is refused and does not create a register.
    EXPECT_EQ(nullptr, remote.findRegister(gstr("R2")));
}

TEST_F(gregisterLink, AnOpcodeNoAnalogRegisterKnowsReachesTheReaderAsItsText)
{
    gregister* analog = nullptr;
    ASSERT_EQ(setter::complete, define(analogRegisterType, "A", "END\n", &analog));
    mirrorOf(record(*analog, 601), 601);
    // A valid message in which only the code is changed, so the code alone can be the reason for
    // the refusal.
    bytes m = message(*analog, linkCode::analogRangeCleared);
    ASSERT_EQ(linkCode::analogRangeCleared, m.at(0));
    m[0] = 83;
    // The text goes to the thread that reads the link, which holds the peer's connection.
    try {
        receive(m);
        // Reached only if nothing was thrown. Without this line, a reader that accepted the code
        // would pass unnoticed.
        ADD_FAILURE() << "opcode 83 was taken";
    } catch (const gtextException& e) {
        EXPECT_STREQ("illegal opcode in gregisterSupplement::receiveState()", e.what());
    }
    // The message was written as one about the range, so a range in the mirror would mean it had
    // been applied in spite of its code.
    EXPECT_FALSE(remote.findRegister(gstr("A"))->getAnalogSupplement()->hasRange);
}

TEST_F(gregisterLink, AChangeBroadcastFromInsideAnotherKeepsEachSessionsBytesWhole)
{
    gregister& outer = local("R1", "");
    gregister& inner = local("R2", "");
    recordingSession second, third;
    // Another change on the same thread while the first is still going out to the sessions:
    // made between two sessions' posts, where no connection's lock is held (two of them are
    // never held together).
    struct changingBetweenSessions : gregisterLinkSessions {
        // Passes each visit on to the fixture's own sessions and runs one extra change after the
        // first of them.
        explicit changingBetweenSessions(registerCalls& calls) : calls(calls) {}
        void forEachSession(const std::function<void(gregisterLinkSession&)>& visit) override
        {
            calls.forEachSession([&](gregisterLinkSession& session) {
                visit(session);
                // The function is taken out before it is called. The change it makes is a
                // broadcast too and comes through here again, so leaving it in place would start
                // it over and over.
                if (between)
                    std::exchange(between, nullptr)();
            });
        }
        registerCalls& calls;
        std::function<void()> between;
    } sessions(calls);
    sessions.between = [&] { inner.setError(registerError::raised, registerNews::told); };
    gregisterLinkSessions::install(&sessions);
    calls.others = {&second, &third};
    outer.setError(registerError::raised, registerNews::told);
    calls.others.clear();
    // The fixture's sessions are put back because the wrapper is a local object and must not stay
    // installed.
    gregisterLinkSessions::install(&calls);

    auto names = [](const std::vector<uint8_t>& bytes, const char* name) {
        // The register names here are two letters long, so two bytes are looked for.
        return std::search(bytes.begin(), bytes.end(), name, name + 2) != bytes.end();
    };
    // The first session visited is neither of these two. The inner change is made right after that
    // visit, goes to all the sessions, and only then does the outer one go on to them, so R2 comes
    // before R1.
    for (recordingSession* s : {&second, &third}) {
        ASSERT_EQ(2u, s->out.flushes.size());
        EXPECT_TRUE(names(s->out.flushes[0], "R2")) << "the inner change first";
        EXPECT_TRUE(names(s->out.flushes[1], "R1")) << "then the outer one, its own bytes";
    }
    EXPECT_EQ(second.out.flushes, third.out.flushes);
}
