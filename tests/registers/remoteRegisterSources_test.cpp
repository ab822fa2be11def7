/*
 * Exercises registers whose value comes from a register on another computer (SOURCE NETWORK2),
 * with the test playing that computer. References with the same ordered address list share one
 * connection; an answer is written into a memory stream, handed to that connection, turned into
 * queued requests and applied to the registers when the queue runs. Connections, queue and tables
 * are process-wide, so teardown has an order: the queue stops first, then the connections end,
 * then the registers go. The last test takes a whole station file through open and close and
 * checks that its network sources leave nothing behind.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/gbyteStream.h"
#include "base/gintervalTimer.h"
#include "base/grequest.h"
#include "definition/gdatabaseTableType.h"
#include "network/gremoteRegisterLink.h"
#include "network/gremoteStation.h"
#include "network/gremoteValueConnections.h"
#include "registerFixture.h"
#include "registers/ghostProbe.h"
#include "registers/gpingSource.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterStringSupplement.h"
#include "registers/gremoteRegisterSource.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/drainRequests.h"

namespace {

std::string text(const gstr& s) { return std::string(s.c_str(), static_cast<size_t>(s.length)); }

// Registers whose NETWORK2 sources file themselves with the process-wide connections; the
// connections end before the registers go.
class remoteRegisterSources : public registerTest {
protected:
    // This body runs before the one of registerTest, which empties the station tables, so the
    // connections let go of references that still exist.
    ~remoteRegisterSources() override { stopRemoteValueConnections(); }

    static gregisterReference& reference(gregister& reg)
    {
        // The reference is the register's source object seen through another base class, and each
        // kind's supplement holds it under a different type, so the kinds are tried in turn. A
        // register without a bistate source falls through to the next kind. A source that is not a
        // NETWORK2 one makes the cast throw std::bad_cast.
        gvalueField<gregisterBistateSupplement>* b =
            reg.getBistateSupplement() ? reg.getBistateSupplement()->source.get() : nullptr;
        if (b)
            return dynamic_cast<gregisterReference&>(*b);
        if (reg.getDigitalSupplement())
            return dynamic_cast<gregisterReference&>(*reg.getDigitalSupplement()->source);
        if (reg.getAnalogSupplement())
            return dynamic_cast<gregisterReference&>(*reg.getAnalogSupplement()->source);
        return dynamic_cast<gregisterReference&>(*reg.getStringSupplement()->source);
    }
    gregister& remote(gdatabaseTableType& type, const char* name, const std::string& lines)
    {
        gregister* reg = nullptr;
        EXPECT_EQ(setter::complete, define(type, name, lines, &reg)) << name;
        return *reg;
    }
    static gremoteStation& connectionOf(gregisterReference& r)
    {
        // Compares addresses of objects, so two registers that follow the same remote name stay
        // distinct. Ended connections are still listed and are searched too.
        for (gremoteStation* c : listRemoteValueConnections())
            for (gregisterReference* served : c->values().served())
                if (served == &r)
                    return *c;
        throw std::runtime_error("not served");
    }
};

TEST_F(remoteRegisterSources, ReferenceKeywords)
{
    const struct {
        const char* name;
        const char* lines;
        int expected;
    } rows[] = {
        {"complete", "ADDRESS 10.0.0.1\nREGISTER Pompe\nEND\nEND\n", setter::complete},
        {"two addresses", "ADDRESS 10.0.0.1\nADDRESS 10.0.0.2\nREGISTER \"Pompe 2\"\nEND\nEND\n", setter::complete},
        {"the loopback computer", "ADDRESS 127.0.0.1\nREGISTER Pompe\nEND\nEND\n", setter::complete},
        {"no ADDRESS", "REGISTER Pompe\nEND\n", setter::incomplete},
        {"no REGISTER", "ADDRESS 10.0.0.1\nEND\n", setter::incomplete},
        {"0.1.2.3", "ADDRESS 0.1.2.3\n", setter::badValue},
        {"multicast", "ADDRESS 224.0.0.1\n", setter::badValue},
        {"other loopback", "ADDRESS 127.0.0.2\n", setter::badValue},
        {"with a port", "ADDRESS 10.0.0.1:8700\n", setter::badValue},
        {"a host name", "ADDRESS serveur\n", setter::badValue},
        {"a trailing item", "ADDRESS 10.0.0.1, 10.0.0.2\n", setter::badValue},
        {"REGISTER twice", "REGISTER A\nREGISTER B\n", setter::givenTwice},
        {"REGISTER empty", "REGISTER \"\"\n", setter::badValue},
        {"REGISTER of two items", "REGISTER A, B\n", setter::badValue},
    };
    // The bistate blocks go without a LEVEL line, the other three kinds start with LEVEL NONE.
    const std::pair<gdatabaseTableType*, const char*> kinds[] = {{&bistateRegisterType, ""},
                                                                 {&digitalRegisterType, "LEVEL NONE\n"},
                                                                 {&analogRegisterType, "LEVEL NONE\n"},
                                                                 {&stringRegisterType, "LEVEL NONE\n"}};
    // Counts on across the kinds: 4 kinds with 14 rows give R0 to R55, so no name is defined
    // twice.
    int n = 0;
    for (auto [type, head] : kinds) {
        for (const auto& r : rows) {
            const std::string name = "R" + std::to_string(n++);
            EXPECT_EQ(r.expected, define(*type, name.c_str(), std::string(head) + "SOURCE NETWORK2\n" + r.lines))
                << type->name.c_str() << ": " << r.name;
        }
    }
}

TEST_F(remoteRegisterSources, OneConnectionPerOrderedAddressList)
{
    // A and B differ in kind and remote name but share a connection, because the address list
    // alone decides. C lists the same two computers the other way round and gets its own, which
    // makes two connections for three registers.
    gregister& a =
        remote(bistateRegisterType, "A", "SOURCE NETWORK2\nADDRESS 10.0.0.1\nADDRESS 10.0.0.2\nREGISTER X\nEND\nEND\n");
    gregister& b = remote(digitalRegisterType, "B",
                          "LEVEL NONE\nSOURCE NETWORK2\nADDRESS 10.0.0.1\nADDRESS 10.0.0.2\nREGISTER Y\nEND\nEND\n");
    gregister& c =
        remote(bistateRegisterType, "C", "SOURCE NETWORK2\nADDRESS 10.0.0.2\nADDRESS 10.0.0.1\nREGISTER X\nEND\nEND\n");
    EXPECT_EQ(&connectionOf(reference(a)), &connectionOf(reference(b))) << "the same addresses in the same order";
    EXPECT_NE(&connectionOf(reference(a)), &connectionOf(reference(c))) << "the other order is another computer list";
    ASSERT_EQ(2u, listRemoteValueConnections().size());
    EXPECT_EQ(2u, connectionOf(reference(a)).values().served().size());

    // An ended connection serves no new reference.
    connectionOf(reference(a)).markEnded();
    // Same addresses as A, but A's connection has ended, so D opens a third one. The ended
    // connection stays listed with A and B.
    gregister& d =
        remote(bistateRegisterType, "D", "SOURCE NETWORK2\nADDRESS 10.0.0.1\nADDRESS 10.0.0.2\nREGISTER X\nEND\nEND\n");
    EXPECT_NE(&connectionOf(reference(a)), &connectionOf(reference(d)));
    EXPECT_EQ(3u, listRemoteValueConnections().size());

    // The subscriptions: kind byte, name, the kind's request part, then the end mark.
    gmemoryStream stream;
    // Written for A's connection, which serves A and then B: kind 0 and "X", kind 1 and "Y", then
    // the end mark 4. For these two kinds the next item follows directly after the name.
    writeRemoteValueSubscriptions(connectionOf(reference(a)), stream);
    stream.flush();
    gmemoryStream back;
    back.setBytes(stream.bytes(), stream.size());
    EXPECT_EQ(0, back.readByte());
    gstr name;
    ASSERT_TRUE(name.readFrom(back, gbadData::throws));
    EXPECT_EQ("X", text(name));
    EXPECT_EQ(1, back.readByte());
    ASSERT_TRUE(name.readFrom(back, gbadData::throws));
    EXPECT_EQ("Y", text(name));
    EXPECT_EQ(4, back.readByte());
    // Nothing may follow the end mark.
    EXPECT_EQ(back.size(), back.readPosition());

    // Removes all three connections, the ended one included. The fixture's destructor calls this
    // again, so a second call with nothing left has to be harmless.
    stopRemoteValueConnections();
    EXPECT_TRUE(listRemoteValueConnections().empty()) << "the station's model is destroyed: nothing is left";
}

// One register of each kind on one connection, answered by a test that stands in for it.
class remoteAnswers : public remoteRegisterSources {
protected:
    // The station tables own the registers; registerTest empties them, so nothing is deleted here.
    gregister* b = nullptr;
    gregister* d = nullptr;
    gregister* a = nullptr;
    gregister* s = nullptr;
    gremoteStation* connection = nullptr;

    remoteAnswers()
    {
        // The four blocks name the same single address, so one connection serves them all and
        // looking it up through B is enough. B and D have AUTO_MASK YES for the mask answers, and
        // A has two elements, so its value arrives as two pairs.
        const std::string target = "ADDRESS 10.0.0.5\nREGISTER ";
        b = &remote(bistateRegisterType, "B", "AUTO_MASK YES\nSOURCE NETWORK2\n" + target + "X\nEND\nEND\n");
        d = &remote(digitalRegisterType, "D", "LEVEL NONE\nAUTO_MASK YES\nSOURCE NETWORK2\n" + target + "Y\nEND\nEND\n");
        a = &remote(analogRegisterType, "A", "LEVEL NONE\nELEMENTS 2\nSOURCE NETWORK2\n" + target + "Z\nEND\nEND\n");
        s = &remote(stringRegisterType, "S", "LEVEL NONE\nSOURCE NETWORK2\n" + target + "W\nEND\nEND\n");
        connection = &connectionOf(reference(*b));
        EXPECT_TRUE(startRequestQueue());
    }
    ~remoteAnswers() override
    {
        // The queue stops before the base destructors end the connections and destroy the
        // registers that waiting requests refer to.
        stopRequestQueue();
        flushRequestQueue();
    }
    // The answer's code and name have been read by the connection; fill writes what follows.
    // True when the references read exactly what was written. The requests it queued wait.
    template <typename fillType>
    bool receive(int32_t code, const char* name, fillType fill)
    {
        // Written through one stream and read through another, so the read position starts at 0
        // and can be compared with the size to show that the whole answer was consumed. An
        // fsocketError from the reader passes through to the caller.
        gmemoryStream out;
        fill(out);
        out.flush();
        gmemoryStream in;
        in.setBytes(out.bytes(), out.size());
        receiveRemoteValueUpdate(*connection, code, gstr(name), in);
        return in.readPosition() == in.size();
    }
    // As receive, the requests it queued then served.
    template <typename fillType>
    bool answer(int32_t code, const char* name, fillType fill)
    {
        // If receive throws, the queue is not drained; a test that expects the throw has to call
        // drainRequests itself.
        const bool whole = receive(code, name, fill);
        drainRequests();
        return whole;
    }
    bool answer(int32_t code, const char* name)
    {
        // For answers that consist of code and name alone, such as a mask or an error.
        return answer(code, name, [](gbyteStream&) {});
    }
    std::vector<double> analogValues()
    {
        std::vector<double> values;
        std::vector<int8_t> statuses;
        a->getAnalogSupplement()->copyValues(values, statuses);
        return values;
    }
};

TEST_F(remoteAnswers, AValueGoesToTheKindsReader)
{
    // The form of a value depends on the kind that reads it: one byte for a bistate, 32 bits for a
    // digital register, a double and a status byte per element for an analog one, and a gstr for a
    // string.
    EXPECT_TRUE(answer(linkCode::registerValue, "X", [](gbyteStream& o) { o.writeByte(1); }));
    EXPECT_EQ(1, b->state);
    EXPECT_EQ(0, b->error);
    EXPECT_TRUE(answer(linkCode::registerValue, "y", [](gbyteStream& o) { o.writeUInt32(42); }))
        << "the other computer spells the name as it pleases";
    EXPECT_EQ(42u, d->getDigitalSupplement()->value);
    // No element count is sent. The register's own ELEMENTS 2 decides that two pairs are read.
    EXPECT_TRUE(answer(linkCode::registerValue, "Z", [](gbyteStream& o) {
        o.writeDouble(1.5);
        o.writeByte(0);
        o.writeDouble(-2.5);
        o.writeByte(0);
    }));
    EXPECT_EQ((std::vector<double>{1.5, -2.5}), analogValues());
    EXPECT_TRUE(answer(linkCode::registerValue, "W", [](gbyteStream& o) { gstr("marche").writeTo(o); }));
    EXPECT_EQ("marche", text(s->getStringSupplement()->getText()));
}

TEST_F(remoteAnswers, MaskErrorAndLostLink)
{
    EXPECT_TRUE(answer(linkCode::registerValue, "X", [](gbyteStream& o) { o.writeByte(1); }));
    EXPECT_TRUE(answer(linkCode::operatorMask, "X"));
    EXPECT_EQ(1, b->autoMasked) << "a masked remote register masks this one automatically";
    // A value lifts the automatic mask as well as setting the state.
    EXPECT_TRUE(answer(linkCode::registerValue, "X", [](gbyteStream& o) { o.writeByte(0); }));
    EXPECT_EQ(0, b->autoMasked);
    EXPECT_EQ(0, b->state);

    EXPECT_TRUE(answer(linkCode::registerValue, "Y", [](gbyteStream& o) { o.writeUInt32(7); }));
    EXPECT_TRUE(answer(linkCode::operatorMask, "Y"));
    // The error arrives while Y is masked, so it has to set the error and drop the mask together.
    EXPECT_TRUE(answer(linkCode::registerError, "Y"));
    EXPECT_EQ(1, d->error);
    EXPECT_EQ(0, d->autoMasked) << "an error is no mask";

    EXPECT_TRUE(answer(linkCode::registerValue, "W", [](gbyteStream& o) { gstr("x").writeTo(o); }));
    EXPECT_EQ(0, s->error);
    // One report reaches the four registers on the connection, whatever state they were in.
    reportRemoteValueLinkLost(*connection);
    for (gregister* r : {b, d, a, s})
        EXPECT_EQ(1, r->error) << r->name.c_str() << ": the lost link puts every register in error";

    connection->markEnded(); // ended on purpose: its loss is no news
    // Values are still delivered after markEnded. This one clears the error from the lost link, so
    // the check that follows shows that the second report did nothing.
    EXPECT_TRUE(answer(linkCode::registerValue, "W", [](gbyteStream& o) { gstr("y").writeTo(o); }));
    reportRemoteValueLinkLost(*connection);
    EXPECT_EQ(0, s->error);
}

TEST_F(remoteAnswers, AnswersThatCannotBeReadChangeNothing)
{
    // Puts B at 1; the refused answers below carry a byte 0, which would show as state 0 if it
    // were applied.
    EXPECT_TRUE(answer(linkCode::registerValue, "X", [](gbyteStream& o) { o.writeByte(1); }));
    // A second reference that follows X as a digital register: the answer's form is unknown.
    gregister& other = remote(digitalRegisterType, "E", "LEVEL NONE\nSOURCE NETWORK2\nADDRESS 10.0.0.5\nREGISTER X\nEND\nEND\n");
    ASSERT_EQ(connection, &connectionOf(reference(other)));
    const struct {
        const char* name;
        int32_t code;
        const char* registerName;
    } rows[] = {
        {"a register of another kind", linkCode::registerValue, "X"},
        {"a register nobody follows", linkCode::registerValue, "Inconnu"},
        {"an acknowledgement code", linkCode::registerAcknowledgement, "Y"},
    };
    for (const auto& r : rows) {
        try {
            // Must throw before anything is applied. X is followed by a bistate and a digital
            // register, which read different numbers of bytes, so no single reading suits both.
            answer(r.code, r.registerName, [](gbyteStream& o) { o.writeByte(0); });
            ADD_FAILURE() << r.name << ": accepted";
        } catch (fsocketError e) {
            EXPECT_EQ(fsocketError::badData, e) << r.name;
        }
        // Serves whatever may have been queued before the throw, so that a partial effect would be
        // seen by the checks.
        drainRequests();
        EXPECT_EQ(1, b->state) << r.name;
        EXPECT_EQ(0, b->error) << r.name;
        EXPECT_EQ(1, other.error) << r.name << ": no value yet";
    }

    // A value cut short: the link fails, the register stays masked.
    EXPECT_TRUE(answer(linkCode::operatorMask, "Y"));
    ASSERT_EQ(1, d->autoMasked);
    // A digital value takes four bytes and gets one. The read fails before the value could lift
    // the mask set above.
    EXPECT_THROW(answer(linkCode::registerValue, "Y", [](gbyteStream& o) { o.writeByte(1); }), fsocketError);
    drainRequests();
    EXPECT_EQ(1, d->autoMasked);
}

TEST_F(remoteAnswers, ReferencesOfOneRegisterEachGetTheValue)
{
    gregister& twin = remote(bistateRegisterType, "B2", "SOURCE NETWORK2\nADDRESS 10.0.0.5\nREGISTER X\nEND\nEND\n");
    // The byte is in the stream once, but B and its twin both need it. answer returning true shows
    // that it was read a single time for the two of them.
    EXPECT_TRUE(answer(linkCode::registerValue, "X", [](gbyteStream& o) { o.writeByte(1); }));
    EXPECT_EQ(1, b->state);
    EXPECT_EQ(1, twin.state);
}

// A server that flooded values grew the console's memory without end: each answer queued its
// own requests, and the connection reads faster than the request-queue thread serves them. Here
// the thread serves nothing while the answers come: each register has one request waiting at
// most, and it applies the state that the answers one by one would have left.
TEST_F(remoteAnswers, AFloodWaitsAsOneRequestPerRegisterThatAppliesTheLatestState)
{
    // With the queue stopped, requests pile up and can be counted.
    stopRequestQueue();
    flushRequestQueue();
    auto nothing = [](gbyteStream&) {};
    constexpr uint32_t flood = 1000;
    for (uint32_t i = 1; i <= flood; ++i) {
        // X alternates between 1 and 0; the last round is 1000, which is even, so 0 must remain.
        receive(linkCode::registerValue, "X", [&](gbyteStream& o) { o.writeByte(static_cast<uint8_t>(i % 2)); });
        receive(linkCode::operatorMask, "Y", nothing);
        receive(linkCode::registerValue, "Y", [&](gbyteStream& o) { o.writeUInt32(i); });
        receive(linkCode::registerValue, "Z", [&](gbyteStream& o) {
            o.writeDouble(i);
            o.writeByte(0);
            o.writeDouble(-1.0 * i);
            o.writeByte(0);
        });
        receive(linkCode::registerError, "W", nothing);
        receive(linkCode::registerValue, "W", [&](gbyteStream& o) { gstr(std::to_string(i).c_str()).writeTo(o); });
        // A round brings six answers for four registers. The mask and the value for Y share one
        // request, as do the error and the value for W, so the count stays at 4 from the first
        // round to the last.
        ASSERT_EQ(4, countQueuedRequests()) << "after answer " << i;
    }
    ASSERT_TRUE(startRequestQueue());
    drainRequests();
    EXPECT_EQ(0, b->state) << "the last value of X was 0";
    EXPECT_EQ(flood, d->getDigitalSupplement()->value);
    EXPECT_EQ(0, d->autoMasked) << "a value after the mask unmasks";
    EXPECT_EQ((std::vector<double>{1000.0, -1000.0}), analogValues());
    EXPECT_EQ("1000", text(s->getStringSupplement()->getText()));
    EXPECT_EQ(0, s->error) << "a value after the error clears it";

    // What the answers leave, whatever the order: a value clears an error before it, an error or
    // a value clears the automatic mask, and the register keeps its last value through both.
    const struct {
        const char* name;
        std::vector<std::pair<int32_t, uint32_t>> answers;
        uint32_t value;
        int32_t error;
        int32_t masked;
    } rows[] = {
        {"values", {{linkCode::registerValue, 1}, {linkCode::registerValue, 2}}, 2, 0, 0},
        {"a value, then a mask", {{linkCode::registerValue, 3}, {linkCode::operatorMask, 0}}, 3, 0, 1},
        {"a value, then an error", {{linkCode::registerValue, 4}, {linkCode::registerError, 0}}, 4, 1, 0},
        {"an error, then a value", {{linkCode::registerError, 0}, {linkCode::registerValue, 5}}, 5, 0, 0},
        {"an error, then a mask",
         {{linkCode::registerValue, 6}, {linkCode::registerError, 0}, {linkCode::operatorMask, 0}},
         6,
         1,
         1},
        {"a mask, then an error", {{linkCode::operatorMask, 0}, {linkCode::registerError, 0}}, 6, 1, 0},
    };
    for (const auto& r : rows) {
        // Stopped for each row, so that all its answers wait together and have to merge into one
        // request.
        stopRequestQueue();
        flushRequestQueue();
        for (auto [code, value] : r.answers)
            receive(code, "Y", [&](gbyteStream& o) {
                // Mask and error answers carry no body; extra bytes would be left unread.
                if (code == linkCode::registerValue)
                    o.writeUInt32(value);
            });
        EXPECT_EQ(1, countQueuedRequests()) << r.name;
        ASSERT_TRUE(startRequestQueue());
        drainRequests();
        EXPECT_EQ(r.value, d->getDigitalSupplement()->value) << r.name;
        EXPECT_EQ(r.error, d->error) << r.name;
        EXPECT_EQ(r.masked, d->autoMasked) << r.name;
    }
}

// The sources that wait for the link, through a whole station's open and close.
TEST_F(remoteRegisterSources, AStationOpensAndClosesWithItsNetworkSources)
{
    // Nothing leaves the machine: the PING source's echoes are answered here.
    struct answeringPinger : ghostPinger {
        int ping(uint32_t, uint32_t) override { return 1; }
    } pinger;
    // Puts the previous pinger back on whatever way the test ends, a failed ASSERT included, since
    // that returns from the function. It is declared after pinger and so destroyed before it,
    // which means the installed pointer does not outlive its object.
    struct restorePinger {
        ghostPinger* previous;
        ~restorePinger() { ghostPinger::install(previous); }
    } restore{ghostPinger::install(&pinger)};
    // Distant and Texte share an address and so one connection with two references. Routeur needs
    // the timer service for its interval, and Nord's SOURCE NETWORK opens the one register link.
    const std::string path = env.dir().write("Usine.stn", R"(BISTATE_REG Distant
    SOURCE NETWORK2
        ADDRESS 10.0.0.7
        REGISTER Pompe
    END
END
STRING_REG Texte
    LEVEL NONE
    SOURCE NETWORK2
        ADDRESS 10.0.0.7
        REGISTER Message
    END
END
BISTATE_REG Routeur
    SOURCE PING
        ADDRESS 10.0.0.1
        INTERVAL 10
    END
END
BISTATE_REG Nord
    LEVEL ALARM
    SOURCE NETWORK
        STATION Nord
    END
END
)");
    ASSERT_EQ(stationResult::opened, openStationFile(gstr(path.c_str())))
        << "line " << lastStationReadFault().line << ", " << lastStationReadFault().text.c_str();
    ASSERT_EQ(1u, listRemoteValueConnections().size());
    EXPECT_EQ(2u, listRemoteValueConnections().front()->values().served().size());
    EXPECT_EQ(1u, listNetworkRegisterLinks().size());
    EXPECT_TRUE(isTimerServiceRunning()) << "the PING source's timer";
    closeStation();
    // Closing the station has to undo what its sources started: the connection, the link and the
    // timer service.
    EXPECT_TRUE(listRemoteValueConnections().empty());
    EXPECT_TRUE(listNetworkRegisterLinks().empty());
    EXPECT_FALSE(isTimerServiceRunning());
}

}
