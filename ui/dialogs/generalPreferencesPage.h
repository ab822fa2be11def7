#pragma once
// The "Générales" page of the preferences (dialog 265): resizing the window with the screen,
// the speaker for the alarm sound, bringing the console forward on an alarm, and how fast
// alarms blink, on a track bar from "Basse" (2000 ms) to "Haute" (100 ms) in steps of 100 ms,
// beside a sample that blinks at the chosen pace. Applying sets the blink interval and the
// speaker at once and stores the four values in the profile's "Settings".
//
// "&Sons..." opens the dialog in which the operator chooses the sound file of each event
// (soundsDialog.h). User-interface thread.
#include <cstdint>

#include "base/gwindowMessages.h"
#include "ui/qt/propertysheet.h"
#include "ui/controls/imageListPicture.h"

class gslider;

constexpr uint32_t iddGeneralPreferences = 265;

class CGeneralPreferencesPage : public gpropertyPage {
public:
    enum : uint32_t {
        idResizeWindow = 1197,
        idUseSpeaker = 1198,
        idActivateOnAlarm = 1204,
        idBlinkRate = 1200,
        idBlinkSample = 1203,
        idSounds = 1230,
    };
    // The track bar's ends: "Basse" on the left, "Haute" on the right.
    static constexpr int32_t slowestPosition = 0;
    static constexpr int32_t fastestPosition = 19;
    // The sample's clock: one tick each 100 ms, and a blink after as many ticks as the
    // interval holds steps of 100 ms.
    static constexpr uint32_t sampleTimer = timerPreferencesSample;
    static constexpr uint32_t sampleTick = 100;

    CGeneralPreferencesPage();
    ~CGeneralPreferencesPage() override;

    // A blink interval's place on the track bar (an interval beyond either end at that end),
    // and the interval of a place.
    static int32_t positionOfInterval(uint32_t milliseconds);
    static uint32_t intervalOfPosition(int32_t position);

    gslider* blinkRate() const { return slider; }
    const CImageListPicture& sample() const { return picture; }
    // What one tick of the sample's clock does.
    void sampleTicked();

protected:
    bool OnInitDialog() override;
    void OnApply() override;
    void OnTimer(uint32_t timerId) override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    void openSoundSettings();

    CImageListPicture picture;
    gslider* slider = nullptr;
    int32_t ticks = 0;
};
