#pragma once
// An operator mimic diagram of a station: a SCREEN block. The screen holds its definition and
// what happens to it while the station runs: its indicators in drawing order, its controls,
// its place in the lists of screens in alarm, the areas of its window that wait to be redrawn,
// and the window that shows it. Screens of the open station live in screenTable; screens that
// a linked computer sent live in that station's table and refer to it.
//
// Threads. The keyword setter runs on the reader's thread before the screen is shared. The
// request-queue thread changes alarms and queues areas; the blink thread and link threads queue
// areas too; drawing, showing and the window's attach and detach run on the user-interface
// thread. The screen's mutex guards its changed areas; the alarm lists have their own mutex
// (gscreenAlarmLists.h).
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/glockOrder.h"
#include "base/gqueue.h"
#include "base/grectangle.h"
#include "base/gsyncObjects.h"
#include "base/gyesNo.h"
#include "definition/gcolor.h"
#include "definition/gdefinitionObject.h"
#include "screens/gscreenWindows.h"

class gargumentList;
class gbyteStream;
class gdrawContext;
class gindBlinkableObject;
class gindObject;
class gregister;
class gremoteStation;
class gsignOnState;
class gwindowDefinition;

class gscreen : public gdefinitionObject {
public:
    gscreen();
    ~gscreen() override;

    // The screen's place in a list of screens in alarm; owner null when in none.
    gqueueObject alarmLink{this};
    gwindowRef window;
    // The linked computer's station the screen came from, or localStation.
    gremoteStation* station;
    // The record of every user-level decision of this screen: this computer's, or the one of
    // the station the screen came from.
    gsignOnState* levels;
    // BOUNDS; its first corner is the origin of the window's coordinates.
    grectangle bounds;
    gcolor background;
    gyesNo showAtOpen = gyesNo::notGiven; // SHOW; NO after END when not given
    gyesNo inMenu = gyesNo::notGiven;     // IN_MENU; not given stays so and counts as YES
    gyesNo local = gyesNo::notGiven;      // LOCAL; NO after END when not given
    // The alarm-capable indicators, newest first, chained through their nextAlarm.
    gindBlinkableObject* alarmIndicators = nullptr;
    // Sorted by (y1, x1) at END; a received screen keeps the order of its record.
    std::vector<std::unique_ptr<gwindowDefinition>> controls;
    // In definition order, which is drawing order.
    std::vector<std::unique_ptr<gindObject>> indicators;
    int32_t groupDepth = 0;
    // ACK_CONTROL: started after the screen's alarms are acknowledged; null until given.
    std::unique_ptr<gargumentList> acknowledgeProgram;
    // The result of the last collectCapabilitiesAt: each register once, with its bits.
    std::vector<std::pair<gregister*, int32_t>> capabilities;

    gdatabaseTableType* getClass() const override;

    // ---- keyword block ----
    int setAttribute(int32_t token, const gstr& value) override;
    // SHOW and LOCAL not given become NO (IN_MENU stays not given, which counts as YES); the
    // controls are sorted by the first corner of their bounds, y first.
    void setDefaults() override;
    // Complete when no GROUP is open and BOUNDS was given.
    int isComplete() override;
    // An indicator keyword and its value; the indicator becomes the open nested object.
    int addIndicator(int32_t token, const gstr& value);
    // Appends an indicator the screen now owns (an alarm-capable one also joins the front of the
    // alarm-indicator chain); returns it.
    gindObject& appendIndicator(std::unique_ptr<gindObject> indicator);

    // ---- windows ----
    // Brings the screen before the user: a screen in the menu in its document window (made
    // when it has none), one without a menu entry as a modal dialog, followed by the screen
    // that dialog asked for, and so on. The screen finally shown in a document, or null.
    gscreen* show();
    // The window that shows the screen, scrolled to (originX, originY), with a push button per
    // control (shown when the control is allowed); and the window going away.
    void attachWindow(gscreenWindow* view, int32_t originX, int32_t originY);
    void detachWindow();
    // After the signed-on user changed: buttons shown or hidden by their controls' rights, then
    // the whole screen repainted.
    void updateControlAccess();

    // ---- changed areas ----
    // The area (screen coordinates) joins the areas that wait to be redrawn, normalised and
    // moved into the window's coordinates; a null area stands for nothing.
    void queueChangedArea(const grectangle& area);
    // Moves the waiting areas out and posts them to the window, or drops them when the screen
    // has no window. Any thread.
    void handOverChangedAreas();
    // Every screen of the open station; the request-queue thread runs it after each request.
    static void postChangedScreens();
    // The areas waiting now (for those who look without handing over).
    std::vector<grectangle> changedAreas();

    // ---- alarms ----
    // 1 joins the screen's list of screens in alarm (as its newest entry), 0 leaves it once no
    // alarm indicator keeps it there. Request-queue thread.
    void setAlarm(int32_t flag);
    int hasAlarmState();
    int hasIndicatorInAlarm();
    // 1 when an indicator shows a register of alarm level: the screen's dialog then offers
    // to acknowledge.
    int hasAlarmIndicators() const;
    int canAcknowledge();
    // The acknowledge command (F4): nothing below the ACKNOWLEDGE level; for a screen of this
    // station a request acknowledges the alarm indicators on the request-queue thread and the
    // ACK_CONTROL program starts.
    void acknowledgeAlarms();
    // Request 23 with the screen's name on its station's link, while that link is up.
    void sendRemoteAcknowledge();

    // ---- drawing (user-interface thread) ----
    // Every indicator after the given one (all with null) that the user may see.
    void drawIndicators(gdrawContext& context, const gindObject* after = nullptr);
    // The screen as an image: the faces of the allowed controls that no indicator carries,
    // the indicators, and after an indicator that carries controls the faces of those.
    void drawWithControlFaces(gdrawContext& context);
    // Each allowed control as a push button with its caption.
    void drawControlButtons(gdrawContext& context);

    // ---- operator actions ----
    // The registers under a point and what the context menu may do with each (screens of this
    // station only; others keep the previous result).
    void collectCapabilitiesAt(int32_t x, int32_t y);
    void reloadImages();

    // The register of that name in the table of the screen's station, entered there when it
    // is not yet (a name the station file or image defines further down).
    gregister* crossReferenceRegister(const gstr& registerName) const;
    // While the screen's linked station reads its image, an indicator whose register is the
    // last field of its record is bound once every record has come (gstationImageReader::
    // bindOnceRead): true then; false otherwise, and the caller binds at once.
    bool bindOnceRead(gindBlinkableObject& indicator, const gstr& registerName,
                      bool (*bind)(gindBlinkableObject& indicator, gregister& reg)) const;

    // ---- the link ----
    // Binds a screen received from a linked computer to that computer's station and levels.
    void setStation(gremoteStation* remote);
    // What the screen adds to the items of the station image: 0 for a LOCAL screen, else its
    // indicators and controls that are sent.
    int32_t countTransmittedItems();
    // The screen record; nothing for a LOCAL screen. The stream is not flushed.
    void transmitState(gbyteStream& stream);
    // A record from its title on, into a screen the station-image reader found or made in the
    // remote station's table and bound with setStation. Throws fsocketError::badData for a
    // malformed record; what was appended before stays until the station's tables go.
    void receiveState(gbyteStream& stream);

private:
    std::vector<grectangle> areas;
    gmutex areasMutex{glockRank::screenAreas};
};
