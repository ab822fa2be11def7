#pragma once
// The docking frame: its bars dock in the library's dock bars, float in the library's
// floating frames, and are docked, floated, shown and hidden through its operations, which
// keep the dock bars' sizing bookkeeping in step. What it has so far is its docking side: the
// document area of the multiple-document frame is not in it yet.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/gstr.h"
#include "platform/qt/controlbar.h"

class DKDockBar;
class DKMiniDockFrameWnd;

// The main window's status line, where the drag tracker shows its prompts.
class DKMessageLine {
public:
    virtual ~DKMessageLine() = default;
    virtual void setMessageText(const gstr& text) = 0;
};

constexpr uint32_t idsPrompt = 51500; // the prompt while a bar is dragged
constexpr uint32_t idsIdleMessage = 57345; // "Prêt"

class DKMDIFrameWnd : public gframeWindow {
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

    // Shows the string of that id in the status line (empty when the table has none).
    void SetMessageString(uint32_t stringId);
    void setMessageLine(DKMessageLine* line) { messageLine = line; }
    // The dock bar of the side (a dock bar id) or the floating frames' dock bars, if any.
    gdockBar* dockBarOf(uint32_t id) const;

    // The rectangle left for the documents after the last layout (client coordinates).
    grect freeArea;

    // The floating frames made so far that still exist.
    int floatingFrameCount() const;

private:
    void reapFloatingFrames();
    DKMessageLine* messageLine = nullptr;
    std::vector<std::unique_ptr<DKDockBar>> dockBars;
    std::vector<std::unique_ptr<DKMiniDockFrameWnd>> floatingFrames;
};
