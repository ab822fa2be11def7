/*
 * Gives every screen test the same starting state and clears the process-wide state again
 * afterwards. Screens and registers are created through the station's object types and fed keyword
 * lines, as a station file would do it. What they then do is read back as text: the window class
 * records its calls, the test indicator draws its own name, and posted redraw areas are collected
 * per window. Requests are only carried out when a test runs the queue explicitly.
 */
#include "screenFixture.h"

#include <algorithm>

#include "base/gfile.h"
#include "base/grequest.h"
#include "base/gstationPath.h"
#include "definition/gdatabaseTableType.h"
#include "definition/glexicon.h"
#include "platform/registry.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gsoundEvents.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gdrawContext.h"
#include "screens/gscreenWindows.h"
#include "definition/gsignOnState.h"
#include "screens/gwindowDefinition.h"
#include "support/keywordFeed.h"
#include "support/recordingContext.h"

std::string text(const grectangle& r)
{
    if (r.isNull())
        return "null";
    return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," + std::to_string(r.y2);
}

// The bounds belong to a base class and are therefore set in the body. The register may be null;
// if there is one, the indicator attaches itself to it.
testIndicator::testIndicator(gscreen& owner, const char* name, gregister* reg, grectangle area)
    : gindBlinkableObject(owner), name(name), reg(reg)
{
    bounds = area;
    if (reg)
        reg->attachIndicator(this);
}

// Draws the name as text, which is how drawn recognises the indicator afterwards.
void testIndicator::draw(gdrawContext& context)
{
    grect r = bounds.toRect();
    context.deviceContext().drawText(name.c_str(), static_cast<int32_t>(name.size()), r, 0);
}

gregister* testIndicator::getCapabilities(int32_t& bits)
{
    bits = capabilityBits;
    return reg;
}

void testIndicator::acknowledge()
{
    if (reg)
        reg->acknowledge();
}

// The register must have at least the alarm level and also be active; without a register the
// answer is 0.
int testIndicator::isInAlarm() { return reg && reg->level >= gregister::levelAlarm && reg->isActive(); }

int testIndicator::isAlarmPending() { return reg && reg->isUnacknowledgedAlarm(); }

// A null area stands for the whole window.
void recordingScreenWindow::redraw(const grect* area)
{
    calls.push_back(area ? "redraw " + std::to_string(area->left) + "," + std::to_string(area->top) + "," +
                               std::to_string(area->right) + "," + std::to_string(area->bottom)
                         : std::string("redraw all"));
}

gwindowHandle recordingScreenWindow::createControlButton(gwindowDefinition& control, const grect& place, bool visible)
{
    calls.push_back("button " + std::string(control.caption.c_str()) + " " + std::to_string(place.left) + "," +
                    std::to_string(place.top) + "," + std::to_string(place.right) + "," + std::to_string(place.bottom) +
                    (visible ? " shown" : " hidden"));
    // No real button is made. The handle is derived from the window's own, so all buttons of one
    // window share it.
    return h + 1000;
}

void recordingScreenWindow::showControlButton(gwindowDefinition& control, bool visible)
{
    calls.push_back("show " + std::string(control.caption.c_str()) + (visible ? " 1" : " 0"));
}

screenTest::screenTest()
{
    registryClose();
    // The name of this computer's station, Nord, is taken from this path.
    gstationPath::set("/srv/Nord.stn");
    alarmSoundFlag = 0;
    gsignOnState& levels = localSecurityLevels();
    levels.userLevel = 1;
    // A test may change the levels, so the defaults are copied in again for each one.
    for (int32_t i = 0; i < gsignOnState::actionCount; ++i)
        levels.levels[static_cast<size_t>(i)] = gsignOnState::defaultLevels[static_cast<size_t>(i)];
}

screenTest::~screenTest()
{
    // The queue is stopped and emptied before the tables, so that no waiting request can meet
    // elements that have been deleted.
    stopRequestQueue();
    flushRequestQueue();
    emptyStationTables();
    imageLibrary.empty();
    clearImageLibraryPath();
    undefinedReferenceCount = 0;
    localSecurityLevels().userLevel = 1;
    gstationPath::set(gstr());
    registryClose();
}

int screenTest::feed(gparseObject& object, const std::string& lines) { return feedKeywords(object, lines, env.dir()); }

int screenTest::define(const char* name, const std::string& lines, gscreen** made)
{
    auto* s = dynamic_cast<gscreen*>(screenType.createObject(gstr(name)));
    EXPECT_NE(nullptr, s) << name;
    // Set before the lines are fed, so the caller gets the screen even when a line is refused.
    if (made)
        *made = s;
    return s ? feed(*s, lines) : -1;
}

gscreen& screenTest::screen(const char* name, const std::string& lines)
{
    gscreen* s = nullptr;
    // The lines must run up to the screen's own END, as anything less is not answered with
    // complete.
    EXPECT_EQ(setter::complete, define(name, lines, &s)) << name;
    return *s;
}

gregister& screenTest::alarmRegister(const char* name)
{
    auto* reg = dynamic_cast<gregister*>(bistateRegisterType.createObject(gstr(name)));
    EXPECT_EQ(setter::complete, feed(*reg, "LEVEL ALARM\nEND\n"));
    return *reg;
}

std::vector<std::vector<grectangle>> screenTest::postedAreas(gwindowHandle window)
{
    // Taking the messages empties the poster. They are moved to kept, so a later call, also for
    // another window, still finds them and the result covers the whole test.
    for (auto& p : poster.take())
        kept.push_back(std::move(p));
    std::vector<std::vector<grectangle>> out;
    // The payload's type is known only from the message number, so the number must be checked
    // before the cast.
    for (const auto& p : kept)
        if (p.window == window && p.message.message == msgRedrawAreas)
            out.push_back(static_cast<gchangedAreasPayload*>(p.message.payload.get())->value);
    return out;
}

namespace {
// Does nothing itself; it only marks the point up to which the queue has been worked off.
class doneRequest : public grequest {
public:
    void execute() override {}
};
}

void screenTest::runQueuedRequests()
{
    ASSERT_TRUE(startRequestQueue());
    // Queued behind the waiting requests with the sender waiting, so the call comes back once they
    // have had their turn.
    EXPECT_EQ(grequestResult::ran, (new doneRequest)->queue(grequestWait::senderWaits));
    stopRequestQueue();
    flushRequestQueue();
}

std::vector<std::string> screenTest::drawn(gindObject& indicator)
{
    recordingContext dc;
    {
        gdrawContext context(dc);
        indicator.draw(context);
    }
    std::vector<std::string> out;
    for (const std::string& c : dc.calls)
        if (c.rfind("drawText \"", 0) == 0)
            out.push_back(c.substr(10, c.find('"', 10) - 10));
    return out;
}
