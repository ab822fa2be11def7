/*
 * Checks how a driver's response counts the commands that expect it, tells its fields whether it
 * is live, hands them received text and picks its patterns. A response of kind response is live
 * while its device is enabled and at least one command is counted; one of kind message ignores the
 * count and follows setActive instead. Fields hang in a chain through nextField, and a recording
 * field in the tests notes each call it gets, so that missing and repeated calls both show.
 */
#include <gtest/gtest.h>

#include "base/gexception.h"
#include <string>
#include <utility>
#include <vector>

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "drivers/gtextDevice.h"
#include "stationobjects/gdriverDefinition.h"
#include "drivers/gdriverResponse.h"
#include "stationobjects/gmessageField.h"

TEST(gdriverResponse, CountsEnabledCommandsOfAResponseButNotOfAMessage)
{
    struct kindCase {
        int32_t kind;
        int32_t afterTwoAdds;
    } cases[] = {{gdriverResponse::unbound, 2}, {gdriverResponse::response, 2}, {gdriverResponse::message, 0}};
    for (const kindCase& c : cases) {
        gdriverResponse r;
        r.kind = c.kind;
        r.addCommand();
        r.addCommand();
        EXPECT_EQ(c.afterTwoAdds, r.enabledCommands) << c.kind;
        // For a message the count stays 0 throughout, and yet removing must not throw as it does
        // for a response at zero.
        r.removeCommand();
        r.removeCommand();
        EXPECT_EQ(0, r.enabledCommands) << c.kind;
    }
}

TEST(gdriverResponse, RemovingWhenNoneIsCountedThrowsAndKeepsZero)
{
    gdriverResponse r;
    r.kind = gdriverResponse::response;
    EXPECT_THROW(r.removeCommand(), gtextException);
    EXPECT_EQ(0, r.enabledCommands);
}

namespace {

// Records what a response tells it.
class recordingField : public gmessageField {
public:
    std::vector<std::string> heard;
    void fieldFound(const char* bytes, int32_t length) override
    {
        heard.push_back("text " + std::string(bytes, static_cast<size_t>(length)));
    }
    void setResponseActivity(int32_t flag) override { heard.push_back("stale " + std::to_string(flag)); }
    void fieldMissing() override { heard.push_back("failure"); }
    // Hands over the calls and empties the list, so each check sees only what came since the one
    // before.
    std::vector<std::string> take() { return std::exchange(heard, {}); }
};

using heard = std::vector<std::string>;

} // namespace

TEST(gdriverResponse, FieldsHearLivenessChangesOnly)
{
    gtextDevice device;
    gdriverResponse r;
    r.kind = gdriverResponse::response;
    r.device = &device;
    recordingField f;
    r.addListener(&f);

    r.addCommand();
    // Flag 0 says that the response is live, 1 that it is stale. The first command brings it to
    // life; a second one changes nothing, and only removing the last makes it stale again.
    EXPECT_EQ(heard{"stale 0"}, f.take());
    r.addCommand();
    r.removeCommand();
    EXPECT_EQ(heard{}, f.take()); // one command still expects it
    r.removeCommand();
    EXPECT_EQ(heard{"stale 1"}, f.take());
    r.addCommand();
    f.take();
    // A disabled device: the device tells 1 before its flag changes, then the response is dead.
    r.notifyListeners(1);
    device.enabled = 0;
    EXPECT_EQ(heard{"stale 1"}, f.take());
    r.notifyListeners(1);
    EXPECT_EQ(heard{}, f.take());
    // Coming back works the same way round: the fields are told 0 while the device still counts as
    // disabled, and the flag changes after that. With the flag set first, the response would
    // already count as live and no change would be seen.
    r.notifyListeners(0);
    device.enabled = 1;
    EXPECT_EQ(heard{"stale 0"}, f.take());
    r.setActive(0); // a RESPONSE ignores it
    EXPECT_EQ(1, r.active);

    gdriverResponse m;
    m.kind = gdriverResponse::message;
    m.device = &device;
    recordingField g;
    m.addListener(&g);
    m.setActive(0);
    // The second call changes nothing and must stay silent, so one "stale 1" is heard for two
    // calls.
    m.setActive(0);
    EXPECT_EQ(heard{"stale 1"}, g.take());
    m.setActive(1);
    EXPECT_EQ(heard{"stale 0"}, g.take());
}

TEST(gdriverResponse, DeliversNewestFieldFirst)
{
    gdriverResponse r;
    recordingField a, b, c;
    for (recordingField* f : {&a, &b, &c})
        r.addListener(f);
    r.applyToCommands(gstr("42"));
    r.finishCommands();
    for (recordingField* f : {&a, &b, &c})
        EXPECT_EQ((heard{"text 42", "failure"}), f->take());
    // Each added field becomes the head of the chain: a, b, c added in this order are linked c, b,
    // a.
    EXPECT_EQ(&c, r.firstListener());
    EXPECT_EQ(&b, c.nextField);
    EXPECT_EQ(&a, b.nextField);
}

TEST(gdriverResponse, PatternsFallBackFromMaskToDriver)
{
    gdriverDefinition driver;
    gmaskDefinition mask;
    gdriverResponse r;
    r.driver = &driver;
    r.mask = &mask;
    EXPECT_EQ(nullptr, r.getSuffix());
    // With 0 an unset pattern gives null; with 1 the driver's own pattern object comes back
    // although nothing is set in it.
    EXPECT_EQ(nullptr, r.getErrorPattern(0));
    EXPECT_EQ(&driver.errorPattern, r.getErrorPattern(1));
    ASSERT_EQ(setter::accepted, driver.setAttribute(kwSUFFIX, gstr("\\r")));
    ASSERT_EQ(setter::accepted, driver.setAttribute(kwPREFIX, gstr(">")));
    EXPECT_EQ(&driver.suffix, r.getSuffix());
    ASSERT_EQ(setter::accepted, mask.setAttribute(kwSUFFIX, gstr("\\n")));
    ASSERT_EQ(setter::accepted, mask.setAttribute(kwERROR_PATTERN, gstr("NAK")));
    EXPECT_EQ(&mask.suffix, r.getSuffix());
    // Each pattern falls back by itself: the mask now has a suffix but no prefix, so the prefix
    // still comes from the driver.
    EXPECT_EQ(&driver.prefix, r.getPrefix());
    EXPECT_EQ(&mask.errorPattern, r.getErrorPattern(0));
}
