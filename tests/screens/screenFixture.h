#pragma once
// What the screen tests share: an isolated settings store and journal, a recording window
// poster, blocks read line by line through the station file's keyword reader, and a small
// register-bound indicator that stands for the kinds built on gindBlinkableObject.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gbyteStream.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gparseObject.h"
#include "registers/gregister.h"
#include "screens/gindObject.h"
#include "screens/gscreen.h"
#include "support/recordingPoster.h"
#include "support/tempdir.h"
#include "support/testJournal.h"

class gscreenWindow;

// Bound to a register of any kind; draws its name as text at its bounds.
class testIndicator : public gindBlinkableObject {
public:
    testIndicator(gscreen& owner, const char* name, gregister* reg = nullptr, grectangle area = {0, 0, 9, 9});

    std::string name;
    gregister* reg;
    int32_t capabilityBits = 0;
    int32_t visible = 1;

    void draw(gdrawContext& context) override;
    int isVisible() override { return visible; }
    gregister* getCapabilities(int32_t& bits) override;
    void acknowledge() override;
    int isInAlarm() override;
    int isAlarmPending() override;
    void refresh() override { queueRedraw(0); }
};

// A window that notes what the screen asks of it.
class recordingScreenWindow : public gscreenWindow {
public:
    explicit recordingScreenWindow(gwindowHandle h) : h(h) {}
    gwindowHandle handle() const override { return h; }
    bool isDocumentView() const override { return true; }
    void activate() override { calls.push_back("activate"); }
    void redraw(const grect* area) override;
    void setRedraw(bool on) override { calls.push_back(on ? "redraw on" : "redraw off"); }
    gwindowHandle createControlButton(gwindowDefinition& control, const grect& place, bool visible) override;
    void showControlButton(gwindowDefinition& control, bool visible) override;
    void destroyControlButtons() override { calls.push_back("destroy buttons"); }

    gwindowHandle h;
    std::vector<std::string> calls;
};

class screenTest : public ::testing::Test {
protected:
    screenTest();
    ~screenTest() override;

    // Reads the lines into the object through the keyword reader, up to the first answer that
    // is not 0 (returned), or to the end (0).
    int feed(gparseObject& object, const std::string& lines);
    // A new screen of the station's table and the answer to its block.
    int define(const char* name, const std::string& lines, gscreen** made = nullptr);
    // A screen whose block must be complete.
    gscreen& screen(const char* name, const std::string& lines = "BOUNDS 0,0,100,100\nEND\n");
    // A bistate register of level ALARM.
    gregister& alarmRegister(const char* name);
    // The areas of every msgRedrawAreas posted so far, a list per post.
    std::vector<std::vector<grectangle>> postedAreas(gwindowHandle window);
    // Runs every request queued so far.
    void runQueuedRequests();
    // The texts one draw of the indicator shows.
    static std::vector<std::string> drawn(gindObject& indicator);

    isolatedEnvironment env;
    testJournal journal;
    recordingPoster poster;
    std::vector<recordingPoster::posted> kept;
};

std::string text(const grectangle& r);
