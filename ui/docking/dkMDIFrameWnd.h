#pragma once
// The docking frame: the multiple-document frame whose bars dock in the library's dock bars,
// float in the library's floating frames, and are docked, floated, shown and hidden through its
// operations, which keep the dock bars' sizing bookkeeping in step. It saves and restores where
// its bars are (the bar state) in a section of the application profile.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/gstr.h"
#include "ui/qt/mdi.h"
#include "resources/stringIds.h"

class DKDockBar;
class DKMiniDockFrameWnd;

// The main window's status line, where the drag tracker shows its prompts.
class DKMessageLine {
public:
    virtual ~DKMessageLine() = default;
    virtual void setMessageText(const gstr& text) = 0;
};

constexpr uint32_t idsPrompt = 51500; // the prompt while a bar is dragged
constexpr uint32_t idsIdleMessage = stringId::idleMessage;

class DKMDIFrameWnd : public gmdiFrameWindow {
public:
    DKMDIFrameWnd();
    ~DKMDIFrameWnd() override;

    // Makes the dock bars of the sides named (alignment bits) that the frame has not yet.
    void EnableDocking(uint32_t dockStyle);
    // Docks the bar in the dock bar with that id (0: the one of the bar's side); dropRect in
    // screen coordinates, none appends a new last row.
    void DockControlBar(gcontrolBar* bar, uint32_t dockBarId = 0, const grect* dropRect = nullptr);
    void DockControlBar(gcontrolBar* bar, gdockBar* dockBar, const grect* dropRect = nullptr);
    // Puts a floating bar back at its remembered docked place.
    void ReDockControlBar(gcontrolBar* bar, gdockBar* dockBar, const grect* dropRect = nullptr);
    // Floats the bar with its floating frame's top-left at the screen point; style is the bar
    // style of the floating dock bar.
    void FloatControlBar(gcontrolBar* bar, gpoint at, uint32_t style);
    // Shows or hides the bar now or, with delay, at the next idle layout.
    void ShowControlBar(gcontrolBar* bar, bool show, bool delay);
    void RecalcLayout(bool notify = true) override;
    // The library's colours follow the desktop's.
    void OnSysColorChange() override;

    // Shows the string of that id in the status line, up to its line break (empty when the
    // table has none).
    void SetMessageString(uint32_t stringId);
    void SetMessageText(const gstr& text) override;
    void setMessageLine(DKMessageLine* line) { messageLine = line; }
    // The dock bar of the side (a dock bar id) or the floating frames' dock bars, if any.
    gdockBar* dockBarOf(uint32_t id) const;

    // The rectangle left for the documents after the last layout (client coordinates).
    grect freeArea;

    // The floating frames made so far that still exist.
    int floatingFrameCount() const;
    // Hides every floating frame (the program is going).
    void hideFloatingFrames();

    // The bar state under the profile section (for example "Control Bars\0000"): in the section
    // "<section>-Summary" the number of bars ("Bars") and the screen's size ("ScreenCX",
    // "ScreenCY"); in "<section>-Bar<n>" for each bar, the dock bars of the sides first (in the
    // order the sides are made), then the bars that docked or floated here (in the order they
    // first did): "BarID" and "Visible"; for a dock bar its entries ("Entries", "Entry<k>": a
    // bar's id, 0 for the end of a row, a placeholder's id plus 0x10000); for a bar "Floating"
    // with the floating frame's place ("FloatX", "FloatY") and side ("FloatStyle"), and where
    // it last docked and floated ("MRUDockID", "MRUFloatX", "MRUFloatY", "MRUFloatStyle").
    void SaveBarState(const gstr& section);
    // Puts the bars back as SaveBarState left them, floating frames fitted onto the screens
    // present now. A state that names a bar the frame does not have, puts a bar on a side it
    // may not dock on, or is cut short changes nothing: false.
    bool LoadBarState(const gstr& section);
    // The bars of the bar state, in its order.
    std::vector<gcontrolBar*> stateBars() const;

private:
    void reapFloatingFrames();
    void remember(gcontrolBar* bar);
    // Bars that docked or floated here, in that order, with their windows' handles: a bar found
    // under its handle still exists.
    std::vector<std::pair<gcontrolBar*, gwindowHandle>> knownBars;
    DKMessageLine* messageLine = nullptr;
    std::vector<std::unique_ptr<DKDockBar>> dockBars;
    std::vector<std::unique_ptr<DKMiniDockFrameWnd>> floatingFrames;
};
