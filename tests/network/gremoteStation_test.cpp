/*
 * Exercises a remote station from its stored settings to the bytes of its sign-on request.
 * Computer entries are first checked as plain text, then written to and read from the user hive
 * under "Remote Stations", one subkey per station name. A load either fills the station's computer
 * list or reports why it did not, and the start-up list holds the stations that load. The last
 * tests join a station's link to a scripted loopback peer, which sees the link shut or receives
 * the request bytes.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <vector>

#include "base/gregistryKey.h"
#include "base/gstrBytes.h"
#include "network/gremoteStation.h"
#include "platform/registry.h"
#include "support/loopbackLink.h"
#include "support/stationLinkDoor.h"
#include "support/tempdir.h"

namespace {

// Registry state must not pass from one test to the next, so it is closed on both sides of each.
// The environment is a member, so it exists before SetUp runs and outlives TearDown.
class remoteStationSettings : public ::testing::Test {
protected:
    void SetUp() override { registryClose(); }
    void TearDown() override { registryClose(); }
    gregistryKey key(const char* name)
    {
        return gregistryKey(gstr((std::string("Remote Stations\\") + name).c_str()), registryHive::user);
    }
    isolatedEnvironment env;
};

}

TEST(remoteStationEntries, AComputerEntryIsTheAddressInHexThenTheName)
{
    // inet_pton leaves the bytes C0 A8 01 02 in memory. Read as a little-endian number they are
    // 0x0201A8C0, so the entry shows the address with its bytes reversed.
    uint32_t address = 0;
    ASSERT_EQ(1, inet_pton(AF_INET, "192.168.1.2", &address));
    EXPECT_EQ("0201A8C0: Nord", bytesOf(gremoteComputerList::computerEntry(address, gstr("Nord"))));
    EXPECT_EQ("0201A8C0: ", bytesOf(gremoteComputerList::computerEntry(address, gstr(""))));
}

TEST(remoteStationEntries, EntriesThatReadAndEntriesThatDoNot)
{
    // An entry needs exactly eight hex digits, in either case, then a colon and a space with
    // nothing between. The name may be empty but the space may not be dropped: "0201A8C0: " reads,
    // "0201A8C0:" does not.
    const struct {
        const char* entry;
        bool usable;
        uint32_t address;
        const char* name;
    } rows[] = {
        {"0201A8C0: Nord", true, 0x0201A8C0, "Nord"},
        {"0201A8C0: ", true, 0x0201A8C0, ""},
        {"0201a8c0: poste 2", true, 0x0201A8C0, "poste 2"},
        {"0201A8C0:Nord", false, 0, ""},
        {"0201A8C0 Nord", false, 0, ""},
        {"201A8C0: Nord", false, 0, ""},
        {"0x01A8C0: Nord", false, 0, ""},
        {"0201A8C0 : Nord", false, 0, ""},
        {"0201A8C0:", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const auto& row : rows) {
        uint32_t address = 0;
        gstr name;
        EXPECT_EQ(row.usable, gremoteComputerList::parseComputerEntry(gstr(row.entry), address, name)) << row.entry;
        // For a refused entry only the return value is checked, so callers should not count on
        // what address and name then hold.
        if (row.usable) {
            EXPECT_EQ(row.address, address) << row.entry;
            EXPECT_EQ(row.name, bytesOf(name)) << row.entry;
        }
    }
}

TEST_F(remoteStationSettings, SettingsRoundTripAndConnectNowStandsAlone)
{
    gremoteStation station;
    station.name = gstr("Usine");
    station.computers().setComputerCount(2);
    station.computers().setAddresses({htonl(0x7F000002), htonl(0x7F000003)});
    station.computers().setComputerName(0, gstr("A"));
    station.saveSettings({3, 1, 0, 1});
    EXPECT_TRUE(station.isRemembered());
    EXPECT_EQ("0200007F: A", bytesOf(key("Usine").readString(gstr("0"), gstr(""))));
    // Saving the settings leaves ConnectNow alone; saveConnectNow writes it separately.
    EXPECT_FALSE(key("Usine").valueExists(gstr("ConnectNow")));

    gremoteStation back;
    // The other case is deliberate: a station's key is found whatever the case of its name.
    back.name = gstr("usine");
    gremoteStationSettings values;
    // Starts at false so that the true expected below can only come from the load.
    bool connectNow = false;
    ASSERT_EQ(gremoteStation::settingsLoad::loaded, back.loadSettings(values, connectNow));
    EXPECT_EQ(station.computers().addressList(), back.computers().addressList());
    EXPECT_EQ("A", bytesOf(back.computers().computerNameList()[0]));
    EXPECT_EQ("", bytesOf(back.computers().computerNameList()[1]));
    EXPECT_EQ(3, values.disconnectLevel);
    EXPECT_EQ(1, values.useCachedStation);
    EXPECT_EQ(0, values.useLocalImages);
    EXPECT_EQ(1, values.logOnlyAlarms);
    EXPECT_TRUE(connectNow) << "missing means connect";

    // The default of -1 tells a stored 0 from a value that was never written.
    for (bool v : {false, true}) {
        back.saveConnectNow(v);
        EXPECT_EQ(v ? 1 : 0, back.settingsKey().readInt(gstr("ConnectNow"), -1)) << "stored as before";
        ASSERT_EQ(gremoteStation::settingsLoad::loaded, back.loadSettings(values, connectNow));
        EXPECT_EQ(v, connectNow);
    }
    back.deleteSettings();
    EXPECT_FALSE(back.isRemembered());
    EXPECT_EQ(gremoteStation::settingsLoad::noComputers, back.loadSettings(values, connectNow));
}

TEST_F(remoteStationSettings, StationsWhoseSettingsDoNotLoadAreNotMadeAtStartUp)
{
    using enum gremoteStation::settingsLoad;
    // n says how many entries to read, and they are named "0", "1" and so on. One bad or absent
    // entry fails the whole load: "TropPeu" announces 2 and has only "0". When n is 0, negative or
    // missing the answer is noComputers, even though entry "0" is well formed.
    const struct {
        const char* station;
        int32_t n; // -1: missing
        std::vector<const char*> entries;
        gremoteStation::settingsLoad load;
    } rows[] = {
        {"Bonne", 1, {"0200007F: A"}, loaded},
        {"Deux", 2, {"0200007F: A", "0300007F: B"}, loaded},
        {"SansDeuxPoints", 2, {"0200007F: A", "0300007F B"}, badComputer},
        {"TropPeu", 2, {"0200007F: A"}, badComputer},
        {"Zero", 0, {"0200007F: A"}, noComputers},
        {"SansN", -1, {"0200007F: A"}, noComputers},
        {"Negatif", -3, {"0200007F: A"}, noComputers},
        {"SeptChiffres", 1, {"200007F: A"}, badComputer},
        {"BlancAvant", 1, {"0200007F : A"}, badComputer},
    };
    for (const auto& row : rows) {
        gregistryKey k = key(row.station);
        k.createKey();
        // Since -1 stands for a missing n in this table, the negative case uses -3.
        if (row.n != -1)
            k.writeInt(gstr("n"), row.n);
        for (size_t i = 0; i < row.entries.size(); ++i)
            k.writeString(gstr(std::to_string(i).c_str()), gstr(row.entries[i]));
    }
    // "Deux" alone is told not to connect; "Bonne" has no ConnectNow value and so connects.
    key("Deux").writeInt(gstr("ConnectNow"), 0);
    for (const auto& row : rows) {
        gremoteStation station;
        station.name = gstr(row.station);
        gremoteStationSettings values;
        bool connectNow = false;
        EXPECT_EQ(row.load, station.loadSettings(values, connectNow)) << row.station;
        // The first entry of "SansDeuxPoints" is good and its second is bad, so a load that stored
        // computers as it parsed them would leave one behind here.
        EXPECT_EQ(row.load == loaded, station.computers().computerCount() > 0) << "a failed load leaves the station as it was";
    }

    std::vector<std::string> made;
    for (const auto& station : loadRememberedStations()) {
        made.push_back(bytesOf(station->name));
        EXPECT_TRUE(station->isRemembered());
        const bool idle = bytesOf(station->name) == "Deux";
        // A station told not to connect is still made, but its try entry is -1; the others start
        // at 0, their first address.
        EXPECT_EQ(idle, station->link().staysDisconnected()) << bytesOf(station->name);
        EXPECT_EQ(idle ? -1 : 0, station->link().tryEntry()) << bytesOf(station->name);
    }
    EXPECT_EQ((std::vector<std::string>{"Bonne", "Deux"}), made);
}

TEST_F(remoteStationSettings, DisconnectKeepsTheChoiceOfARememberedStationAndWakesItsLink)
{
    gremoteStation station;
    station.name = gstr("Usine");
    station.computers().setAddresses({htonl(0x7F000002)});
    // The station must be remembered before disconnect is called, because disconnect stores its
    // choice only for a station that has a key.
    station.saveSettings({});

    // The argument says whether the link may connect again, and it is what ConnectNow receives.
    station.disconnect(false);
    EXPECT_EQ(0, key("Usine").readInt(gstr("ConnectNow"), -1));
    EXPECT_TRUE(station.link().staysDisconnected());
    EXPECT_TRUE(station.link().requestRaised());
    EXPECT_TRUE(station.link().woken());

    // Takes the first request and moves the try entry off 0, so that the checks below see what
    // disconnect(true) does and not what the first call left.
    station.link().takeRequest();
    station.link().setTryEntry(-1);
    station.disconnect(true);
    EXPECT_EQ(1, key("Usine").readInt(gstr("ConnectNow"), -1));
    EXPECT_FALSE(station.link().staysDisconnected());
    EXPECT_TRUE(station.link().requestRaised());
    EXPECT_EQ(0, station.link().tryEntry()) << "starts again from the first address";

    gremoteStation forgotten;
    forgotten.name = gstr("Autre");
    forgotten.disconnect(false);
    // The one subkey is "Usine"; "Autre" must not have added its own.
    EXPECT_EQ(1u, gregistryKey(gstr("Remote Stations"), registryHive::user).subkeyNames().size())
        << "a station that is not remembered writes nothing";
}

TEST(remoteStationState, LinkStateAndProgress)
{
    gremoteStation station;
    EXPECT_EQ(gremoteStation::linkDown, getStationLinkState(&station));
    showLinkProgress(station, 1, 1, 40, 12);
    EXPECT_EQ(gremoteStation::linkConnected, getStationLinkState(&station));

    // A connected link hides the try index and the counts, and an idle one hides the counts. While
    // trying, received is capped at a known total, so 12 of 10 shows as 10 of 10. With a total of
    // -1 there is no cap and 12 stays 12.
    const struct {
        const char* name;
        int32_t connected, tried, total, received;
        glinkProgress expected;
    } rows[] = {
        {"connected: nothing is being tried or loaded", 1, 1, 40, 12, {1, -1, 0, 0}},
        {"trying, received counted past the total", -1, 0, 10, 12, {-1, 0, 10, 10}},
        {"trying the second address", -1, 1, 40, 12, {-1, 1, 40, 12}},
        {"total unknown", -1, 0, -1, 12, {-1, 0, -1, 12}},
        {"idle", -1, -1, 40, 12, {-1, -1, 0, 0}},
    };
    for (const auto& row : rows) {
        showLinkProgress(station, row.connected, row.tried, row.total, row.received);
        glinkProgress p = station.getLinkProgress();
        EXPECT_EQ(row.expected.connectedIndex, p.connectedIndex) << row.name;
        EXPECT_EQ(row.expected.tryIndex, p.tryIndex) << row.name;
        EXPECT_EQ(row.expected.totalItems, p.totalItems) << row.name;
        EXPECT_EQ(row.expected.receivedItems, p.receivedItems) << row.name;
    }
}

namespace {
// A scripted peer on 127.0.0.3 that the station's link reaches from 127.0.0.2.
struct linkedPeer {
    // served comes from door, and members are initialised in the order they are declared, so door
    // must stay declared before served.
    explicit linkedPeer(gremoteStation& station) : door(station, 0x7F000003, 0x7F000002), served(door.peer()) {}
    std::vector<unsigned char> take(int32_t n)
    {
        std::vector<unsigned char> b(static_cast<size_t>(n));
        served->readRaw(b.data(), n);
        return b;
    }
    stationLinkDoor door;
    fsocketStream* served;
};

using bytes = std::vector<unsigned char>;
}

TEST(remoteStationState, RemovalEndsTheStationAndShutsItsLink)
{
    gremoteStation station;
    // Declared after the station, so the peer goes first when the test ends, while the station it
    // refers to still exists.
    linkedPeer peer(station);
    ASSERT_TRUE(peer.served);
    // Marking the end changes only what is reported: the state and progress read as ended while
    // the socket stays open. It is remove() that asks the link to shut.
    station.markEnded();
    EXPECT_EQ(gremoteStation::linkEnded, getStationLinkState(&station)) << "even with its socket open";
    EXPECT_TRUE(station.link().socket.isOpen());
    glinkProgress p = station.getLinkProgress();
    EXPECT_EQ(-1, p.connectedIndex);
    EXPECT_EQ(-1, p.tryIndex);
    EXPECT_EQ(0, p.totalItems);
    EXPECT_EQ(0, p.receivedItems);

    station.remove();
    EXPECT_TRUE(station.link().requestRaised());
    EXPECT_TRUE(station.link().woken());
    try {
        // The peer was sent nothing, so its read can end only by the error that the closing link
        // causes.
        peer.served->readByte();
        ADD_FAILURE() << "nothing thrown";
    } catch (fsocketError e) {
        EXPECT_EQ(fsocketError::connectionLost, e);
    }
}

TEST_F(remoteStationSettings, SignOnRequestsByPeerVersion)
{
    // The peer's version picks the form of the request. From 511 only the name travels and the
    // password is kept as the pending session key. At 510 both travel, provided
    // AllowClearTextSignOn is present and not 0; otherwise nothing is sent and no key is kept.
    const struct {
        const char* name;
        int32_t version;
        int32_t allowClearText; // -1: missing
        gremoteStation::signOnSent result;
        bytes sent;
        const char* sessionKey;
    } rows[] = {
        {"511: the name alone, the password kept",
         511,
         0,
         gremoteStation::signOnSent::written,
         {55, 0x55, 0x56, 0, 3, 'b', 'o', 'b'},
         "mdp"},
        {"510 allowed: name and password in clear",
         510,
         1,
         gremoteStation::signOnSent::written,
         {19, 0x55, 0x56, 0, 3, 'b', 'o', 'b', 0x55, 0x56, 0, 3, 'm', 'd', 'p'},
         ""},
        {"510 not allowed", 510, 0, gremoteStation::signOnSent::refusedHere, {}, ""},
        {"510 setting missing", 510, -1, gremoteStation::signOnSent::refusedHere, {}, ""},
        {"510 setting 2, a switch set",
         510,
         2,
         gremoteStation::signOnSent::written,
         {19, 0x55, 0x56, 0, 3, 'b', 'o', 'b', 0x55, 0x56, 0, 3, 'm', 'd', 'p'},
         ""},
    };
    for (const auto& row : rows) {
        gregistryKey security(gstr("Security"));
        // The value outlives a row, so the missing case has to delete the 0 written by the row
        // before it.
        if (row.allowClearText < 0)
            security.deleteValue(gstr("AllowClearTextSignOn"));
        else
            security.writeInt(gstr("AllowClearTextSignOn"), row.allowClearText);
        gremoteStation station;
        linkedPeer peer(station);
        ASSERT_TRUE(peer.served);
        station.link().version = row.version;
        EXPECT_EQ(row.result, station.signOn().sendSignOnRequest(gstr("bob"), gstr("mdp"))) << row.name;
        station.link().writeByte(0xEE); // a marker: what came before it is the request
        station.link().flush();
        // For a refused row the marker is all that is expected, so any byte of a request would
        // arrive in its place and fail the comparison.
        bytes expected = row.sent;
        expected.push_back(0xEE);
        EXPECT_EQ(expected, peer.take(static_cast<int32_t>(expected.size()))) << row.name;
        EXPECT_EQ(row.sessionKey, bytesOf(station.signOn().pendingSessionKey())) << row.name;
    }
}
