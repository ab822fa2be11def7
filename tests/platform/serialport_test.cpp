// The port's refusal of a terminal that its link, left as it was, leads to once the device's own
// has gone: the pseudo-terminal of another program that took the device's number.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/serialport.h"
#include "support/deviceSimulator.h"
#include "support/tempdir.h"

// The port closed while the device stayed, so nothing was gone at the close; then the device went
// and another program took its terminal's number. The node that the link leads to has the
// remembered number: only its change time tells that it was made since.
TEST(serialPort, ATerminalMadeOnTheNumberAfterTheCloseIsAnotherPrograms)
{
    tempDir dir;
    auto device = std::make_unique<deviceSimulator>();
    const std::string terminal = device->terminalPath();
    const std::string link = dir.file("ligne");
    pointLinkAt(link, terminal);
    heldTerminalNumber held(terminal);
    serialPort port;
    const serialSettings settings;
    ASSERT_EQ(serialOpenResult::opened, port.open(link, settings));
    port.close();

    device.reset();
    const std::vector<std::unique_ptr<deviceSimulator>> others = held.take();
    ASSERT_FALSE(others.empty()) << "another program took " << terminal;

    EXPECT_STREQ(serialPort::describe(serialOpenResult::anotherTerminal), serialPort::describe(port.open(link, settings)));
    EXPECT_EQ(terminal, port.refusedTarget());
    EXPECT_NE(settings.baudRate, others.back()->lineSettings().baudRate) << "the other program's line was set";
}
