/*
 * Implements a button that shows a piece of its screen as its face and starts a control's program
 * when clicked. Mouse and space bar releases meet in runAround, which presses the control,
 * releases the button and then runs the control, stopping if the button's window has gone in
 * between. The field shown, set by setControl, drives painting and clicking, and alive tells a
 * click in progress whether the window still exists. OnPaint draws from back to front: frame,
 * background, indicators, caption, focus dots.
 */
#include "ui/controls/screenControlButton.h"

#include <algorithm>

#include "screens/gdrawContext.h"
#include "screens/gpenCache.h"
#include "screens/gscreen.h"
#include "screens/gwindowDefinition.h"
#include "ui/qt/runtimedialog.h"

namespace {
constexpr uint32_t captionLayout = dtNoPrefix | dtExpandTabs | dtWordBreak | dtCenter;

void shrink(grect& r, int32_t by) { r.inflate(-by, -by); }

gbrushObject solidBrush(gcolour colour) { return gbrushObject{gbrushKind::solid, colour, {}}; }

// The dotted frame of the keyboard focus: alternate pixels in the text and background colours.
void drawFocusFrame(gdeviceContext& dc, const grect& r)
{
    gbrushObject dots{gbrushKind::pattern, 0, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    const gcolour text = dc.setTextColour(rgbColour(0, 0, 0));
    const gcolour back = dc.setBackgroundColour(rgbColour(255, 255, 255));
    dc.frameRect(r, dots);
    dc.setTextColour(text);
    dc.setBackgroundColour(back);
}

// The units are 0 until the font metrics are read, so the first call reads them. With units of 6
// by 13, a button under 28 wide or 17 high is small; OnPaint then leaves out the dotted focus
// frame.
bool isSmall(int32_t width, int32_t height)
{
    gdialogUnits units = dialogUnits();
    if (units.x == 0) {
        readDialogFontMetrics();
        units = dialogUnits();
    }
    return width < 4 * units.x + 4 || height < units.y + 4;
}
}

CScreenControlButton::~CScreenControlButton() = default;

// Only a pointer is kept, so the control must outlive its use by the button. Without a control the
// keyboard is off, and mayRun and OnPaint do nothing with the null pointer.
void CScreenControlButton::setControl(gwindowDefinition* control)
{
    shown = control;
    keyboard = control && control->owner.inMenu == gyesNo::no ? 1 : 0;
}

// Dropping the sole shared reference makes the weak pointer held in runAround expire.
void CScreenControlButton::OnDestroy() { alive.reset(); }

bool CScreenControlButton::mayRun() const { return shown && !shown->isBusy() && shown->isAllowed(*shown->owner.levels); }

template <class releaseType>
void CScreenControlButton::runAround(releaseType&& release)
{
    // The control and the weak pointer are copied to the stack because press or release may
    // destroy this object, after which no member may be read. The release callback uses the button
    // too, so it is called only while the window is alive.
    gwindowDefinition* control = shown;
    std::weak_ptr<int> stillHere = alive;
    control->press();
    if (stillHere.expired())
        return;
    release();
    // The click may have closed the screen, and the control with it.
    if (stillHere.expired())
        return;
    control->run();
}

void CScreenControlButton::OnLButtonUp(uint32_t, gpoint at)
{
    // The pushed state is tested before the release. A release outside the button, or one the
    // control does not allow, still goes to releaseMouse but runs nothing.
    if (isPushed() && clientRect().contains(at.x, at.y) && mayRun())
        runAround([&] { releaseMouse(at); });
    else
        releaseMouse(at);
}

bool CScreenControlButton::handleKeyDown(uint32_t key)
{
    // Without the keyboard the space bar never pushes the button.
    if (key == vkSpace && !keyboard)
        return true;
    return CForwardingButton::handleKeyDown(key);
}

// Only the space bar with the keyboard on is handled here, and it runs the control under the same
// conditions as a mouse click, save for the position.
bool CScreenControlButton::handleKeyUp(uint32_t key)
{
    if (key != vkSpace || !keyboard)
        return CForwardingButton::handleKeyUp(key);
    if (isPushed() && mayRun())
        runAround([&] { releaseKey(); });
    else
        releaseKey();
    return true;
}

void CScreenControlButton::OnSetFocus()
{
    invalidate();
    if (!keyboard || !shown)
        return;
    // The cast gives null when the parent is not such a host, and then the focus changes only the
    // look of the button.
    if (auto* host = dynamic_cast<gdefaultControlHost*>(parent()))
        host->setDefaultControl(shown);
}

void CScreenControlButton::OnPaint(gdeviceContext& dc, const grect&)
{
    if (!shown)
        return;
    gscreen& screen = shown->owner;
    const grect client = clientRect();
    const int32_t width = client.width();
    const int32_t height = client.height();
    const bool pushed = isPushed() || shown->isBusy();

    // The face: the dialog face, or with SCREEN_COLOR the screen's background (the window's
    // colour for a screen of its own without one).
    gcolour face = dc.systemColour(gsystemColour::buttonFace);
    bool fillFace = shown->screenColour != gyesNo::no;
    if (fillFace) {
        const uint32_t word = screen.background.word();
        if (colourWordGiven(word))
            face = colourOfWord(word);
        else if (screen.inMenu != gyesNo::no)
            face = dc.systemColour(gsystemColour::window);
    }
    const bool focusFrame = keyboard && hasFocus();
    const bool small = isSmall(width, height);

    grect r{0, 0, width, height};
    if (focusFrame) {
        dc.frameRect(r, solidBrush(dc.systemColour(gsystemColour::windowFrame)));
        shrink(r, 1);
        if (!pushed) {
            // The adjust option shrinks r to the inside of the drawn frame, and the content below
            // is laid out in what remains. A small button gets one pixel back on each side.
            dc.drawFrameControl(r, dfcButton, dfcsButtonPush | dfcsAdjustRect);
            if (small)
                shrink(r, -1);
        } else {
            dc.frameRect(r, solidBrush(dc.systemColour(gsystemColour::buttonShadow)));
            shrink(r, 1);
            // In this state only outlines were drawn, so the inside has to be filled even without
            // SCREEN_COLOR.
            fillFace = true;
        }
    } else {
        dc.drawFrameControl(r, dfcButton, dfcsButtonPush | dfcsAdjustRect | (pushed ? dfcsPushed : 0));
    }

    // The screen under the button, moved one pixel right and down when pushed.
    const grectangle at = shown->bounds.normalised();
    const int32_t shift = pushed ? 1 : 0;
    // The origin maps screen coordinates onto the button. For a control at 100, 40 it is -100,
    // -40, so that corner falls on the client's 0, 0; pushed, it is -99, -39 and the corner falls
    // on 1, 1. inScreen is r converted back, since drawing under this origin takes screen
    // coordinates.
    const gpoint origin{shift - at.x1, shift - at.y1};
    dc.setViewportOrigin(origin.x, origin.y);
    const grect inScreen{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
    if (fillFace)
        dc.fillSolidRect(inScreen, face);
    if (!inScreen.isEmpty()) {
        const gregion faceArea(inScreen);
        gdrawContext context(dc, &faceArea);
        dc.intersectClipRect(inScreen);
        screen.drawIndicators(context, shown->boundIndicator);
    }
    // The caption is laid out in client coordinates, so the origin and the clip of the indicators
    // are undone first, and the clip is then set to r.
    dc.setViewportOrigin(0, 0);
    dc.selectClipRegion(nullptr);
    dc.intersectClipRect(r);

    if (shown->caption.length > 0) {
        grect text = r;
        if (pushed)
            text = {r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
        const gfontObject* displaced = dc.selectFont(defaultGuiFont());
        dc.setTextColour(dc.systemColour(gsystemColour::buttonText));
        dc.setBackgroundMode(gbackgroundMode::transparent);
        grect measured = text;
        dc.drawText(shown->caption.c_str(), shown->caption.length, measured, captionLayout | dtCalcRect);
        // Vertical centring is done by hand because the text may wrap onto several lines. A face
        // from 2 to 32 with text measured from 2 to 15 gives (2 + 32 + 2 - 15) / 2 = 10.
        text.top = static_cast<int32_t>((int64_t{text.top} + text.bottom + measured.top - measured.bottom) / 2);
        dc.drawText(shown->caption.c_str(), shown->caption.length, text, captionLayout);
        dc.selectFont(displaced);
    }

    if (focusFrame && !small) {
        // The dots are measured from the whole client rectangle, not from r, so the clip to r is
        // lifted. A button of 80 by 24 gets them from 4, 4 to 76, 20.
        dc.selectClipRegion(nullptr);
        grect dots{0, 0, width, height};
        shrink(dots, 4);
        drawFocusFrame(dc, dots);
    }
}

std::unique_ptr<CScreenControlButton> createScreenControlButton(gwindow& parent, gwindowDefinition& control, const grect& place,
                                                                bool visible)
{
    auto button = std::make_unique<CScreenControlButton>();
    // The control is known before the window shows and paints.
    button->setControl(&control);
    const uint32_t style = wsChild | wsTabStop | (visible ? wsVisible : 0);
    // On failure the unique pointer frees the button; on success the caller owns it.
    if (!button->create(CForwardingButton::className, gstr(), style, place, &parent, CScreenControlButton::controlId))
        return nullptr;
    return button;
}
