#pragma once
// The picture shown over the main window while it starts: "Morvik.bmp" of the console's data
// folder when that is an 8-bit bitmap with 256 colours, else the program's own picture. It
// goes after showTime, or at the first key or mouse button pressed anywhere in the program
// (the press still reaches its target), and the main window's palette then takes effect.
// While it shows, message boxes are owned by the main window rather than by the picture.
// At most one exists; the object deletes itself with its window. User-interface thread.
#include <cstdint>
#include <string>

#include "base/gwindowMessages.h"
#include "ui/qt/window.h"
#include "screens/gdibBitmap.h"

class CSplashWindow : public gwindow {
public:
    static constexpr uint32_t closeTimer = timerSplashClose;
    static constexpr uint32_t showTime = 10000;
    static constexpr char pictureFile[] = "Morvik.bmp";
    static constexpr char windowClass[] = "MORVIK_Splash";

    // The command line's choice; off until the start-up says.
    static void enable(bool on);
    static bool isEnabled();
    // When enabled and none shows: the picture over the parent (the main window being made).
    static void show(gwindow* parent);
    // Closes the picture, if one shows.
    static void hide();
    // Once the window it belongs to is placed and shown (after the picture was made): centred
    // over it again and above it, where a window manager would have put the window shown last.
    static void followOwner();
    // The picture's window while it exists.
    static CSplashWindow* current();
    // Where the picture file is looked for.
    static std::string picturePath();

    const gdibBitmap& picture() const { return dib; }

protected:
    int OnCreate() override;
    void OnPaint(gdeviceContext& dc, const grect& area) override;
    void OnTimer(uint32_t timerId) override;
    void PostNcDestroy() override;

private:
    CSplashWindow() = default;
    bool create(gwindow* parent);
    void centre();
    // The wait until the next look at the clock.
    uint32_t nextCheck() const;

    gdibBitmap dib;
    gwindow* parentWindow = nullptr;
    uint32_t shownAt = 0;
};
