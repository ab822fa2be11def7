/*
 * Exercises integer settings kept per station, port and device, through one function that reads
 * and one that writes. The fixture fixes the station path that goes into the registry key; the
 * tests then store and read back, and some checks open the same key directly to see what was
 * really stored. Calls that the store refuses are followed through the journal.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/gregistryKey.h"
#include "base/gstationPath.h"
#include "platform/registry.h"
#include "stationobjects/gdeviceSettings.h"
#include "support/tempdir.h"
#include "support/testJournal.h"

namespace {

class deviceSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        registryClose();
        gstationPath::set("/srv/stations/Nord.stn");
    }
    void TearDown() override
    {
        // The station path and the record of failures outlive a test, so both are reset here;
        // otherwise a later test could miss its first journal line.
        forgetDeviceSettingFailures();
        gstationPath::set(gstr());
        registryClose();
    }
    size_t faultLines()
    {
        size_t n = 0;
        for (const std::string& l : journal.lines())
            n += l.find("n'a pas pu être") != std::string::npos;
        return n;
    }

    isolatedEnvironment env;
    testJournal journal;
};

} // namespace

TEST_F(deviceSettings, AFlagWhoseDefaultIsOne)
{
    const gstr port("LINE"), device("METER");
    EXPECT_STREQ("Devices\\Nord.stn\\LINE", deviceSettingKeyPath(port).c_str());
    EXPECT_EQ(1, readDeviceSetting(port, device)) << "nothing stored";
    EXPECT_TRUE(writeDeviceSetting(0, port, device));
    EXPECT_EQ(0, readDeviceSetting(port, device));
    // The fallback 7 is neither of the values written, so a 0 here can only have come from the
    // registry.
    EXPECT_EQ(0, gregistryKey(gstr("Devices\\Nord.stn\\LINE")).readInt(device, 7));
    EXPECT_TRUE(writeDeviceSetting(1, port, device));
    EXPECT_EQ(1, readDeviceSetting(port, device));
    EXPECT_EQ(0, gregistryKey(gstr("Devices\\Nord.stn\\LINE")).valueExists(device)) << "the default is not stored";
    EXPECT_TRUE(writeDeviceSetting(1, gstr("NOWHERE"), device)) << "restoring under a missing key";

    // What another program stored is read as it is; anything but a number is the default.
    gregistryKey key(gstr("Devices\\Nord.stn\\LINE"));
    ASSERT_TRUE(key.writeInt(device, 7));
    EXPECT_EQ(7, readDeviceSetting(port, device));
    // The text "0" is not converted: it counts as no number, so the default 1 comes back instead
    // of 0.
    ASSERT_TRUE(key.writeString(device, gstr("0")));
    EXPECT_EQ(1, readDeviceSetting(port, device));
    EXPECT_EQ(0u, faultLines());
}

TEST_F(deviceSettings, EachStationFileKeepsItsOwnSettings)
{
    const gstr port("LINE"), device("METER");
    ASSERT_TRUE(writeDeviceSetting(0, port, device));
    gstationPath::set("/srv/stations/Sud.stn");
    EXPECT_EQ(1, readDeviceSetting(port, device));
    // Only the last part of the path enters the key, so this gives Devices\Nord.stn\LINE again and
    // finds the 0 written first.
    gstationPath::set("/autre/dossier/Nord.stn");
    EXPECT_EQ(0, readDeviceSetting(port, device)) << "the file's name, not its folder";
}

TEST_F(deviceSettings, RefusalsAreJournaledOncePerStationSession)
{
    // A key of an empty name cannot be held by the store.
    gstationPath::set(gstr());
    const gstr port("LINE"), device("METER");
    EXPECT_FALSE(writeDeviceSetting(0, port, device));
    EXPECT_EQ(1, readDeviceSetting(port, device));
    EXPECT_FALSE(writeDeviceSetting(1, port, device));
    // Two writes and a read were refused, yet only the first call left a line, and it speaks of
    // the write.
    ASSERT_EQ(1u, faultLines());
    EXPECT_NE(std::string::npos,
              journal.lines().back().find("Le réglage «\u00a0METER\u00a0» de Devices\\\\LINE n'a pas pu être enregistré"))
        << journal.lines().back();

    forgetDeviceSettingFailures();
    EXPECT_EQ(1, readDeviceSetting(port, device));
    EXPECT_EQ(2u, faultLines()) << "a new session hears of it again";
    EXPECT_NE(std::string::npos, journal.lines().back().find("n'a pas pu être lu")) << journal.lines().back();
}
