/*
 * Builds a screen from its definition block, holds its indicators and controls, and ties them to a
 * window, to alarm acknowledgement and to a station. setAttribute takes one keyword at a time; a
 * keyword with lines of its own leaves its new object in openChild. Station and security levels
 * are set together and decide what is drawn, which controls are usable and where an
 * acknowledgement goes. Changed areas are collected under a mutex and posted to the window by its
 * handle, while button work goes through the attached window itself.
 */
#include "screens/gscreen.h"

#include <algorithm>
#include <utility>

#include "base/glinkCode.h"
#include "base/grequest.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gstationBounds.h"
#include "network/gremoteStation.h"
#include "registers/gactionAuthor.h"
#include "registers/gregister.h"
#include "registers/gregisterSupplement.h"
#include "registers/gregisterTable.h"
#include "screens/gblinkThread.h"
#include "screens/gdrawContext.h"
#include "screens/gindObject.h"
#include "screens/gindRegisterObject.h"
#include "screens/gindValueText.h"
#include "screens/gindicatorKinds.h"
#include "screens/gscreenTable.h"
#include "screens/gshape.h"
#include "script/gprogramStart.h"
#include "screens/gscreenAlarmLists.h"
#include "screens/gscreenControls.h"
#include "screens/gscreenKeywordValues.h"
#include "definition/gsignOnState.h"
#include "screens/gstationScreenWindow.h"
#include "stationobjects/gargumentList.h"

namespace {
// The request-queue thread hands the screens' areas to their windows after every request.
[[maybe_unused]] const bool handOverInstalled = (setChangedScreensHook(&gscreen::postChangedScreens), true);

// The operator at this console acknowledges the screen's alarms; who names them in the journal.
class gscreenAcknowledgeRequest : public grequest {
public:
    gscreenAcknowledgeRequest(gscreen& screen, gstr who) : screen(screen), who(std::move(who)) {}
    void execute() override
    {
        // Stays in scope for the whole loop, so the acknowledgements below run while it exists.
        gactionAuthor author(who);
        for (gindBlinkableObject* i = screen.alarmIndicators; i; i = i->nextAlarm)
            i->acknowledge();
    }

private:
    // Held by reference: the screen must still exist when the queued request runs.
    gscreen& screen;
    gstr who;
};

// Null for a keyword that names no control kind; setAttribute reports that as a bad value.
std::unique_ptr<gwindowDefinition> createControl(int32_t kind, gscreen& owner)
{
    switch (kind) {
    case kwNETWORK: return std::make_unique<gstationScreenWindow>(owner);
    case kwPROGRAM: return std::make_unique<gscreenControlProgram>(owner);
    case kwSCREEN: return std::make_unique<gscreenControlScreen>(owner);
    default: return nullptr;
    }
}

// A control's place in its window: its bounds less the screen's first corner and the window's
// scroll position, right and bottom made exclusive.
grect placeOf(const gwindowDefinition& control, const gscreen& screen)
{
    // With the screen's corner at x 100 and a scroll position of 20, a control at x 150 lands at
    // 30 in the window.
    grectangle at =
        control.bounds.normalised().offset(-screen.bounds.x1 - screen.window.originX, -screen.bounds.y1 - screen.window.originY);
    grect r = at.toRect();
    ++r.right;
    ++r.bottom;
    return r;
}
}

// A new screen belongs to the local station and its security levels until setStation says
// otherwise.
gscreen::gscreen() : station(localStation), levels(&localSecurityLevels()) {}

gscreen::~gscreen()
{
    // Done first, while the indicators and their chain are still whole.
    removeFromAlarmLists(*this);
    // Out of the blinking list before any indicator starts to go: a blink step calls them
    // through their virtual functions, which must never meet a destructor under way (each
    // indicator's own leaving comes only after its derived parts are gone). Waits for a blink
    // step that may still be handing this screen's areas over.
    for (const auto& indicator : indicators)
        if (auto* blinkable = dynamic_cast<gindBlinkableObject*>(indicator.get()))
            setLinkBlinking(blinkable->blinkLink, 0);
    indicators.clear();
    // The chain consists of plain pointers into the indicators just destroyed, so its head must
    // not outlive them.
    alarmIndicators = nullptr;
    controls.clear();
}

gdatabaseTableType* gscreen::getClass() const { return &screenType; }

// ---- keyword block ----

int gscreen::setAttribute(int32_t token, const gstr& value)
{
    // Indicator keywords are looked up before the switch and without a look at groupDepth, so they
    // are taken inside a GROUP as well.
    if (findIndicatorKeyword(token))
        return addIndicator(token, value);
    switch (token) {
    case kwACK_CONTROL: {
        // Inside a GROUP this keyword is not handled here: the break passes it to the base class.
        // BACKGROUND, BOUNDS and CONTROL do the same.
        if (groupDepth)
            break;
        if (acknowledgeProgram)
            return setter::givenTwice;
        gstr programName;
        if (!programName.interpret(value.c_str()))
            return setter::badValue;
        auto call = std::make_unique<gargumentList>();
        if (programName.isEmpty()) {
            // Its own PROGRAM and ARGUMENT lines follow, up to its END.
            openChild = call.get();
        } else if (call->setAttribute(kwPROGRAM, value) != setter::accepted) {
            return setter::badValue;
        }
        // The move hands over ownership and leaves the object where it is, so openChild stays
        // valid.
        acknowledgeProgram = std::move(call);
        return setter::accepted;
    }
    case kwBACKGROUND: {
        if (groupDepth)
            break;
        if (background.given)
            return setter::givenTwice;
        gcolor colour;
        const char* next = nullptr;
        // The result must be 1, the text ending after the colour; anything behind it is refused.
        if (colour.parse(value.c_str(), next) != 1)
            return setter::badValue;
        background = colour;
        return setter::accepted;
    }
    case kwBOUNDS: {
        if (groupDepth)
            break;
        // Null bounds stand for "not given", which isComplete relies on too.
        if (!bounds.isNull())
            return setter::givenTwice;
        grectangle given;
        if (const int result = parseBoundsOnce(value, given, false); result != setter::accepted)
            return result;
        // The window paints from a picture of the whole screen.
        if (!isScreenSizeAcceptable(given))
            return refuseBeyond(gstationBound::screenSize);
        bounds = given;
        return setter::accepted;
    }
    case kwCONTROL:
    case kwCONTROL2: {
        // CONTROL is taken outside groups, CONTROL2 inside them as well.
        if (token == kwCONTROL && groupDepth)
            break;
        int32_t kind = -1;
        if (parseKeyword(value.c_str(), kind) != 1)
            return setter::badValue;
        std::unique_ptr<gwindowDefinition> control = createControl(kind, *this);
        if (!control)
            return setter::badValue;
        // CONTROL2 belongs to the indicator added last. With no indicator yet it stays unbound,
        // and its face is then painted beneath the indicators like that of a CONTROL.
        if (token == kwCONTROL2 && !indicators.empty()) {
            control->boundIndicator = indicators.back().get();
            indicators.back()->hasControl = 1;
        }
        openChild = control.get();
        controls.insert(controls.begin(), std::move(control));
        return setter::accepted;
    }
    case kwEND:
        // Closes the innermost GROUP. With none open, END goes to the base class instead.
        if (!groupDepth)
            break;
        if (!value.isEmpty())
            return setter::badValue;
        --groupDepth;
        return setter::accepted;
    // Taken whatever its value is, and nothing is stored.
    case kwGRID: return setter::accepted;
    case kwGROUP:
        if (!value.isEmpty())
            return setter::badValue;
        // Groups leave no object behind, just this depth, so they can nest; each needs its own END
        // before the screen counts as complete.
        ++groupDepth;
        return setter::accepted;
    case kwIN_MENU: return parseYesNo(value, inMenu);
    case kwLOCAL: return parseYesNo(value, local);
    case kwSHOW: return parseYesNo(value, showAtOpen);
    default: break;
    }
    return gdefinitionObject::setAttribute(token, value);
}

void gscreen::setDefaults()
{
    settleYesNo(showAtOpen, gyesNo::no);
    settleYesNo(local, gyesNo::no);
    // The list holds the newest control first, so controls with equal corners end in reverse
    // order of definition.
    std::stable_sort(controls.begin(), controls.end(), [](const auto& a, const auto& b) {
        return a->bounds.y1 != b->bounds.y1 ? a->bounds.y1 < b->bounds.y1 : a->bounds.x1 < b->bounds.x1;
    });
    gdefinitionObject::setDefaults();
}

// A GROUP without its END leaves the depth above 0 and the screen incomplete.
int gscreen::isComplete() { return groupDepth == 0 && !bounds.isNull(); }

int gscreen::addIndicator(int32_t token, const gstr& value)
{
    const gindicatorKind* kind = findIndicatorKeyword(token);
    if (!kind)
        return setter::unknown;
    std::unique_ptr<gshape> shape;
    // A kind that takes a shape needs exactly one known shape word; for the others the value must
    // be empty.
    if (kind->takesShape) {
        int32_t word = -1;
        if (parseKeyword(value.c_str(), word) != 1)
            return setter::badValue;
        shape = createShapeForKeyword(word);
        if (!shape)
            return setter::badValue;
    } else if (!value.isEmpty()) {
        return setter::badValue;
    }
    // A kind that is not built yet is a keyword this screen does not take.
    if (!kind->create)
        return setter::unknown;
    std::unique_ptr<gindObject> made = kind->create(*this, std::move(shape));
    if (!made)
        return setter::badValue;
    // The lines that follow belong to the new indicator, which the screen already owns at this
    // point.
    openChild = &appendIndicator(std::move(made));
    return setter::accepted;
}

gindObject& gscreen::appendIndicator(std::unique_ptr<gindObject> indicator)
{
    if (indicator->isAlarmCapable()) {
        // The cast is unchecked: an indicator may report itself alarm-capable only if it derives
        // from gindBlinkableObject.
        auto* alarm = static_cast<gindBlinkableObject*>(indicator.get());
        // New links go in at the head, so the chain runs from the newest indicator to the oldest.
        // Its pointers stay good when the vector grows, since the vector moves the owners and not
        // the indicators.
        alarm->nextAlarm = alarmIndicators;
        alarmIndicators = alarm;
    }
    indicators.push_back(std::move(indicator));
    return *indicators.back();
}

// ---- windows ----

gscreen* gscreen::show()
{
    gscreenPresenter* presenter = gscreenPresenter::current();
    // A menu screen is brought forward or opened, which ends the loop and returns it. Another
    // screen runs modally, and the screen that its run returns is shown next; null ends the chain.
    for (gscreen* screen = this; screen;) {
        // Anything but an explicit no counts as in the menu; setDefaults does not settle this
        // value.
        if (screen->inMenu != gyesNo::no) {
            if (screen->window.window)
                screen->window.window->activate();
            else if (presenter)
                presenter->openDocument(*screen);
            else
                return nullptr;
            return screen;
        }
        if (!presenter)
            return nullptr;
        screen = presenter->runModal(*screen);
    }
    return nullptr;
}

void gscreen::attachWindow(gscreenWindow* view, int32_t originX, int32_t originY)
{
    // The origin must be stored before the buttons are made, because placeOf subtracts it.
    window.window = view;
    window.originX = originX;
    window.originY = originY;
    window.handle = view ? view->handle() : noWindow;
    // A null view just clears the reference; no buttons are created.
    if (!view)
        return;
    for (auto& control : controls)
        control->button = view->createControlButton(*control, placeOf(*control, *this), control->isAllowed(*levels));
}

void gscreen::detachWindow()
{
    gscreenWindow* view = window.window;
    // From here on handOverChangedAreas finds no window and drops the areas it takes. The view is
    // kept in a local because its buttons are destroyed after the references have been cleared.
    window.handle = noWindow;
    window.window = nullptr;
    for (auto& control : controls)
        control->button = noWindow;
    if (view)
        view->destroyControlButtons();
}

void gscreen::updateControlAccess()
{
    gscreenWindow* view = window.window;
    if (!view)
        return;
    // Redrawing is held back while the buttons change, and the whole screen area is then redrawn
    // in one go.
    view->setRedraw(false);
    for (auto& control : controls)
        view->showControlButton(*control, control->isAllowed(*levels));
    view->setRedraw(true);
    grectangle n = bounds.normalised();
    // Moves the area to the screen's own corner, the coordinates redrawRect expects; redrawRect
    // takes off the scroll position itself.
    window.redrawRect(n.offset(-bounds.x1, -bounds.y1));
}

void gwindowRef::redraw() const
{
    if (window)
        window->redraw(nullptr);
}

void gwindowRef::redrawRect(const grectangle& area) const
{
    if (!window || area.isNull())
        return;
    // An area from x 10 to 20 with a scroll position of 5 becomes 5 to 15, and right is then
    // raised to 16 because the window takes it as exclusive.
    grectangle at = area.normalised().offset(-originX, -originY);
    grect r = at.toRect();
    ++r.right;
    ++r.bottom;
    window->redraw(&r);
}

namespace {
// Not owned; null until a presenter is installed, which show has to allow for.
gscreenPresenter* installedPresenter = nullptr;
}

gscreenPresenter* gscreenPresenter::current() { return installedPresenter; }

// Puts off the modal run until run() is called. The result refers to both the presenter and the
// screen, so they must outlive it.
std::unique_ptr<gscreenDialogRun> gscreenPresenter::prepareModal(gscreen& screen)
{
    class deferredRun : public gscreenDialogRun {
    public:
        deferredRun(gscreenPresenter& presenter, gscreen& screen) : presenter(presenter), screen(screen) {}
        gscreen* run() override { return presenter.runModal(screen); }

    private:
        gscreenPresenter& presenter;
        gscreen& screen;
    };
    return std::make_unique<deferredRun>(*this, screen);
}

// Returns the presenter installed before, so a caller can put it back later.
gscreenPresenter* gscreenPresenter::install(gscreenPresenter* presenter) { return std::exchange(installedPresenter, presenter); }

// ---- changed areas ----

void gscreen::queueChangedArea(const grectangle& area)
{
    if (area.isNull())
        return;
    // Stored relative to the screen's corner and without the scroll position, which may change
    // before the window gets the area.
    grectangle at = area.normalised().offset(-bounds.x1, -bounds.y1);
    gmutexLock lock(areasMutex);
    areas.push_back(at);
}

void gscreen::handOverChangedAreas()
{
    // The swap empties the queue under the lock, and the posting happens after its release, so
    // threads that queue areas do not wait for it.
    std::vector<grectangle> taken;
    {
        gmutexLock lock(areasMutex);
        if (areas.empty())
            return;
        taken.swap(areas);
    }
    // Read once, so the handle that is tested is the one posted to even if the window detaches
    // meanwhile. Without a window the areas taken are dropped.
    const gwindowHandle to = window.handle.load();
    if (to == noWindow)
        return;
    // A window that has gone in the meantime frees them.
    postWindowMessage(to, msgRedrawAreas, 0, 0, std::make_unique<gchangedAreasPayload>(std::move(taken)));
}

void gscreen::postChangedScreens()
{
    jhashIterator it(screenTable);
    gobject* element = nullptr;
    while (it.get(element))
        jhashTypedTable<gscreen>::elementOf(element)->handOverChangedAreas();
}

// Returns a copy made under the lock; the areas stay queued for the hand-over.
std::vector<grectangle> gscreen::changedAreas()
{
    gmutexLock lock(areasMutex);
    return areas;
}

// ---- alarms ----

int gscreen::hasAlarmState()
{
    for (gindBlinkableObject* i = alarmIndicators; i; i = i->nextAlarm)
        if (i->isInAlarm())
            return 1;
    return 0;
}

int gscreen::hasIndicatorInAlarm()
{
    // Asks for pending alarms, where hasAlarmState asks for indicators in alarm; canAcknowledge
    // depends on this one.
    for (gindBlinkableObject* i = alarmIndicators; i; i = i->nextAlarm)
        if (i->isAlarmPending())
            return 1;
    return 0;
}

int gscreen::hasAlarmIndicators() const
{
    for (gindBlinkableObject* i = alarmIndicators; i; i = i->nextAlarm) {
        // Judges by the level of the bound register, not by its present state. An indicator
        // without a binding leaves this null and does not count.
        const gregister* reg = nullptr;
        if (auto* r = dynamic_cast<gindRegisterObject*>(i))
            reg = r->bound();
        else if (auto* t = dynamic_cast<gindValueText*>(i); t && t->getBinding())
            reg = &t->getBinding()->owner;
        if (reg && reg->level >= gregister::levelAlarm)
            return 1;
    }
    return 0;
}

// A screen with its own acknowledge program can be acknowledged even when no alarm is pending.
int gscreen::canAcknowledge() { return acknowledgeProgram || hasIndicatorInAlarm(); }

void gscreen::acknowledgeAlarms()
{
    // Checked before the station is looked at, against the levels that setStation chose for it.
    if (!levels->allows(actionAcknowledge))
        return;
    // A linked computer's screen is acknowledged there: its server checks its own sign-on and
    // runs its own ACK_CONTROL program.
    if (station != localStation) {
        sendRemoteAcknowledge();
        return;
    }
    // The levels allowed it: the user they name, if any, is the operator at this console.
    gstr who;
    {
        // The lock covers just the copying of the name, so it is free again before the request is
        // queued.
        gmutexLock hold(levels->signOnLock);
        who = levels->userName;
    }
    (new gscreenAcknowledgeRequest(*this, std::move(who)))->queue(grequestWait::senderGoesOn);
    // The program runs in addition to the request above, not in place of it.
    if (acknowledgeProgram)
        startProgramTask(*acknowledgeProgram, 0, threadHolder::operatorProgram);
}

void gscreen::sendRemoteAcknowledge()
{
    // A null station also differs from localStation, so acknowledgeAlarms can arrive here with
    // one.
    if (!station)
        return;
    station->post([&](gbyteStream& link) {
        // The code goes first, then the screen's name, which tells the other end which screen is
        // meant.
        link.writeByte(linkCode::acknowledgeScreen);
        name.writeTo(link);
    });
}

// ---- drawing ----

void gscreen::drawIndicators(gdrawContext& context, const gindObject* after)
{
    // Draws in order of definition, so later indicators cover earlier ones. Given an indicator,
    // drawing starts behind it; one that is not on this screen leaves nothing to draw.
    auto from = indicators.begin();
    if (after) {
        from = std::find_if(indicators.begin(), indicators.end(), [after](const auto& i) { return i.get() == after; });
        if (from != indicators.end())
            ++from;
    }
    for (auto it = from; it != indicators.end(); ++it)
        (*it)->drawIfAllowed(context, *levels);
}

void gscreen::drawWithControlFaces(gdrawContext& context)
{
    const uint32_t colour = background.word();
    auto fillFaces = [&](const gindObject* carrier) {
        for (auto& control : controls)
            if (control->boundIndicator == carrier && control->isAllowed(*levels))
                context.fillBackground(control->bounds.toRect(), control->screenColour != gyesNo::no, colour);
    };
    // Faces bound to no indicator go beneath everything. A bound face is filled right after its
    // carrier, so it covers that one and is covered by those defined later.
    fillFaces(nullptr);
    for (auto& indicator : indicators) {
        indicator->drawIfAllowed(context, *levels);
        // Holds even when the levels kept the carrier itself from being drawn: the face depends on
        // its own control's access.
        if (indicator->hasControl)
            fillFaces(indicator.get());
    }
}

void gscreen::drawControlButtons(gdrawContext& context)
{
    for (auto& control : controls)
        if (control->isAllowed(*levels))
            context.drawButton(control->bounds.toRect(), control->caption.c_str(), control->caption.length);
}

// ---- operator actions ----

void gscreen::collectCapabilitiesAt(int32_t x, int32_t y)
{
    // Returns before the clear, so a linked station's screen keeps its list as it was.
    if (station != localStation)
        return;
    capabilities.clear();
    for (auto& indicator : indicators) {
        if (!indicator->bounds.contains(x, y))
            continue;
        int32_t bits = 0;
        gregister* reg = indicator->getCapabilities(bits);
        if (!bits)
            continue;
        // Keeps one entry per register and joins the bits: 1 from one indicator and 4 from another
        // give 5. Indicators that return a null register share an entry in the same way.
        auto found =
            std::find_if(capabilities.rbegin(), capabilities.rend(), [reg](const auto& pair) { return pair.first == reg; });
        if (found == capabilities.rend()) {
            capabilities.emplace_back(reg, bits);
            continue;
        }
        found->second |= bits;
    }
}

void gscreen::reloadImages()
{
    for (auto& indicator : indicators)
        indicator->reloadImages();
}

gregister* gscreen::crossReferenceRegister(const gstr& registerName) const
{
    // A null station counts as local here. Other screens get their register from the image of
    // their station, not from this program's table.
    if (station == localStation || !station)
        return gregisterTable.crossReferenceElement(registerName, undefinedReferenceCount);
    return station->image().referToRegister(registerName);
}

bool gscreen::bindOnceRead(gindBlinkableObject& indicator, const gstr& registerName,
                           bool (*bind)(gindBlinkableObject& indicator, gregister& reg)) const
{
    // False at once for a local screen or a null station, without the binding function being
    // handed on.
    return station && station != localStation && station->image().bindOnceRead(indicator, registerName, bind);
}

// ---- the link ----

void gscreen::setStation(gremoteStation* remote)
{
    station = remote;
    // Just a pointer is kept, so a remote station's sign-on must live as long as the screen uses
    // it. Null and the local station both give the local levels.
    levels = remote && remote != localStation ? &remote->signOn().levels() : &localSecurityLevels();
}

int32_t gscreen::countTransmittedItems()
{
    // A screen marked LOCAL has no items to transmit, whatever its indicators and controls say.
    if (isYes(local))
        return 0;
    int32_t count = 0;
    for (auto& indicator : indicators)
        count += indicator->isTransmitted() ? 1 : 0;
    for (auto& control : controls)
        count += control->isTransmitted() ? 1 : 0;
    return count;
}
