/*
 * Checks how composeSerialTermios turns a serialSettings into termios flags and speeds, with no
 * device opened. Each test takes the termios from start(), applies the result of settings() to it
 * and reads the flags or speeds back. The call changes the termios it is given, so a second call
 * on the same one shows what survives from the first.
 */
#include <gtest/gtest.h>

#include "platform/serialtermios.h"

namespace {
termios start()
{
    // These flags are set so that the zero checks prove the call clears them. IXON is among them:
    // a case without XON/XOFF passes only if the call removes it.
    termios t{};
    t.c_iflag = ICRNL | IXON | ISTRIP | INPCK | PARMRK;
    t.c_oflag = OPOST;
    t.c_lflag = ICANON | ECHO | ISIG;
    t.c_cflag = CS8;
    return t;
}

serialSettings settings(int32_t baud, int32_t bits, int32_t parity, int32_t stop, int32_t flow)
{
    // The casts let a test give raw codes, such as the parity 3 and flow 4 used below.
    serialSettings s;
    s.baudRate = baud;
    s.dataBits = bits;
    s.parity = static_cast<serialParity>(parity);
    s.stopBits = stop;
    s.flowControl = static_cast<serialFlowControl>(flow);
    return s;
}
}

TEST(serialTermios, MapsEachSettingCode)
{
    struct mapCase {
        serialSettings s;
        tcflag_t size;
        bool parityOn, odd, twoStops, rtsCts, xon;
    };
    // By its last number, flow 1 sets CRTSCTS, 2 sets IXON and IXOFF together, and 0 and 3 set
    // none of them.
    const mapCase cases[] = {
        {settings(9600, 8, 0, 1, 0), CS8, false, false, false, false, false},
        {settings(9600, 7, 1, 1, 0), CS7, true, false, false, false, false}, // 1 is even parity
        {settings(9600, 7, 2, 2, 0), CS7, true, true, true, false, false},   // 2 is odd parity
        {settings(9600, 5, 0, 2, 1), CS5, false, false, true, true, false},
        {settings(9600, 6, 0, 1, 2), CS6, false, false, false, false, true},
        {settings(9600, 8, 0, 1, 3), CS8, false, false, false, false, false},
    };
    for (const mapCase& c : cases) {
        termios t = start();
        ASSERT_TRUE(composeSerialTermios(t, c.s));
        EXPECT_EQ(c.size, t.c_cflag & CSIZE);
        EXPECT_EQ(c.parityOn, (t.c_cflag & PARENB) != 0);
        EXPECT_EQ(c.odd, (t.c_cflag & PARODD) != 0);
        EXPECT_EQ(c.twoStops, (t.c_cflag & CSTOPB) != 0);
        EXPECT_EQ(c.rtsCts, (t.c_cflag & CRTSCTS) != 0);
        EXPECT_EQ(c.xon, (t.c_iflag & IXON) != 0);
        EXPECT_EQ(c.xon, (t.c_iflag & IXOFF) != 0);
        // Raw line: no translation, stripping, parity check or marking, echo or output processing.
        EXPECT_EQ(0u, t.c_iflag & (ICRNL | ISTRIP | INPCK | PARMRK));
        EXPECT_EQ(0u, t.c_oflag & OPOST);
        EXPECT_EQ(0u, t.c_lflag & (ICANON | ECHO | ISIG));
        EXPECT_EQ(B9600, cfgetospeed(&t));
    }
}

TEST(serialTermios, OtherCodesKeepTheLinesOwnSettings)
{
    termios t = start();
    ASSERT_TRUE(composeSerialTermios(t, settings(2400, 7, 2, 2, 1)));
    // Parity 3, stop 0 and flow 4 must leave alone the odd parity, two stop bits and RTS/CTS of
    // the call before.
    ASSERT_TRUE(composeSerialTermios(t, settings(2400, 7, 3, 0, 4)));
    EXPECT_TRUE(t.c_cflag & PARENB);
    EXPECT_TRUE(t.c_cflag & PARODD);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
}

TEST(serialTermios, RefusesRatesAndSizesWithoutATermiosForm)
{
    termios t = start();
    // 14400 has no B constant, and termios has sizes for 5 to 8 bits only, so 4 and 9 are refused.
    EXPECT_FALSE(composeSerialTermios(t, settings(14400, 8, 0, 1, 0)));
    EXPECT_FALSE(composeSerialTermios(t, settings(9600, 4, 0, 1, 0)));
    EXPECT_FALSE(composeSerialTermios(t, settings(9600, 9, 0, 1, 0)));
    EXPECT_TRUE(composeSerialTermios(t, settings(115200, 8, 0, 1, 0)));
    EXPECT_EQ(B115200, cfgetispeed(&t));
}

TEST(serialTermios, BaudRatesReadBackFromTheirCodes)
{
    for (int32_t rate : {50, 300, 9600, 115200, 921600, 4000000}) {
        termios t = start();
        ASSERT_TRUE(composeSerialTermios(t, settings(rate, 8, 0, 1, 0))) << rate;
        EXPECT_EQ(rate, serialBaudRateOf(cfgetospeed(&t)));
    }
    EXPECT_EQ(0, serialBaudRateOf(B0));
}
