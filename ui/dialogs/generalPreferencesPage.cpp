/*
 * Loads the preferences into the controls, runs the blinking sample and writes the choices back.
 * The blink interval passes through two opposite conversions: positionOfInterval places the track
 * bar when the page opens, and intervalOfPosition reads it on applying. A timer drives
 * sampleTicked, which reads the bar's current position, so the sample changes pace before anything
 * is applied. A click on a check box only marks the page modified; OnApply does the writing.
 */
#include "ui/dialogs/generalPreferencesPage.h"

#include <algorithm>

#include "base/gsettings.h"
#include "ui/qt/slider.h"
#include "registers/gsoundEvents.h"
#include "resources/bitmaps.h"
#include "resources/dialogs.h"
#include "ui/dialogs/soundsDialog.h"

namespace {
// Two images side by side, each this wide; blue shows the page behind them.
constexpr int bitmapBlinkSample = 264;
constexpr int32_t sampleImageWidth = 25;
constexpr gcolour sampleTransparent = rgbColour(0, 0, 255);

constexpr uint32_t intervalStep = 100;

constexpr const gsetting& activateOnAlarm = setting(gsettingPlace::profile, "ActivateOnAlarm");
constexpr const gsetting& useSpeaker = setting(gsettingPlace::profile, "UseSpeaker");
constexpr const gsetting& resizeWindow = setting(gsettingPlace::profile, "ResizeWindow");
}

CGeneralPreferencesPage::CGeneralPreferencesPage() : gpropertyPage(dialogTemplateOrEmpty(iddGeneralPreferences)) {}

CGeneralPreferencesPage::~CGeneralPreferencesPage() = default;

// 500 ms is 5 steps, so 19 + 1 - 5 gives position 15. The division drops a remainder: 550 ms also
// lands on 15 and reads back as 500. The cast to a signed type matters: 3000 ms gives -10, which
// clamps to the slow end, where unsigned arithmetic would wrap to the fast one.
int32_t CGeneralPreferencesPage::positionOfInterval(uint32_t milliseconds)
{
    const int64_t position = fastestPosition + 1 - static_cast<int64_t>(milliseconds / intervalStep);
    return static_cast<int32_t>(std::clamp<int64_t>(position, slowestPosition, fastestPosition));
}

uint32_t CGeneralPreferencesPage::intervalOfPosition(int32_t position)
{
    // Clamping first keeps the result within 100 to 2000 ms; a position of 20 would otherwise give
    // an interval of 0.
    position = std::clamp(position, slowestPosition, fastestPosition);
    return static_cast<uint32_t>(fastestPosition + 1 - position) * intervalStep;
}

bool CGeneralPreferencesPage::OnInitDialog()
{
    if (picture.subclassDlgItem(idBlinkSample, *this)) {
        picture.setImageList(findBitmap(bitmapBlinkSample), sampleImageWidth, sampleTransparent);
        picture.setImage(0);
    }
    slider = new gslider();
    if (!replaceItem(idBlinkRate, slider)) {
        // A null slider is the sign that there is no track bar; sampleTicked and OnApply both test
        // for it.
        delete slider;
        slider = nullptr;
    } else {
        slider->enableTabStop();
        slider->setRange(slowestPosition, fastestPosition);
        slider->setPos(positionOfInterval(getBlinkInterval()));
        // Connected after setPos, so placing the bar at its starting position cannot mark the page
        // modified.
        slider->onChange = [this](int32_t) { setModified(); };
    }
    ticks = 0;
    setTimer(sampleTimer, sampleTick);
    checkItem(idActivateOnAlarm, readSetting(activateOnAlarm) != 0);
    checkItem(idUseSpeaker, readSetting(useSpeaker) != 0);
    checkItem(idResizeWindow, readSetting(resizeWindow) != 0);
    return true;
}

void CGeneralPreferencesPage::OnTimer(uint32_t timerId)
{
    if (timerId == sampleTimer)
        sampleTicked();
}

void CGeneralPreferencesPage::sampleTicked()
{
    if (!slider)
        return;
    // At position 15 the picture changes every fifth tick. The test is "at least", not "equal",
    // because the bar can move while ticks are counted: with 4 ticks gone, a jump to position 19
    // lowers the threshold to 1.
    if (++ticks >= fastestPosition + 1 - slider->pos()) {
        picture.toggle();
        ticks = 0;
    }
}

void CGeneralPreferencesPage::OnApply()
{
    const bool speaker = isChecked(idUseSpeaker);
    // Without a track bar the interval in force is kept and stored again.
    const uint32_t interval = slider ? intervalOfPosition(slider->pos()) : getBlinkInterval();
    setEventSoundSettings(speaker ? 1 : 0, interval);
    writeSetting(useSpeaker, speaker ? 1 : 0);
    writeSetting(setting(gsettingPlace::profile, "BlinkInterval"), static_cast<int32_t>(interval));
    writeSetting(activateOnAlarm, isChecked(idActivateOnAlarm) ? 1 : 0);
    writeSetting(resizeWindow, isChecked(idResizeWindow) ? 1 : 0);
}

bool CGeneralPreferencesPage::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (code != notifyClicked)
        return gpropertyPage::OnControlNotify(controlId, code);
    switch (controlId) {
    case idResizeWindow:
    case idUseSpeaker:
    case idActivateOnAlarm: setModified(); return true;
    case idSounds: openSoundSettings(); return true;
    default: return gpropertyPage::OnControlNotify(controlId, code);
    }
}

void CGeneralPreferencesPage::openSoundSettings()
{
    CSoundsDialog sounds(this);
    sounds.doModal();
}
