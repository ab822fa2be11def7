#pragma once
// The docking library's control bar: its size is a stored value per state (docked
// horizontally, docked vertically, floating) and, in a row of a dock bar, a share of the row.
#include <cstdint>
#include <memory>

#include "base/gstr.h"
#include "ui/qt/controlbar.h"

class DKBarTracker;

// Library style bits given to Create.
constexpr uint32_t dkInnerMargin = 0x10; // the client area keeps 10 pixels free on every side

class DKControlBar : public gcontrolBar {
public:
    DKControlBar();
    ~DKControlBar() override;

    // Makes the bar's window (empty rectangle, shown without activation when the style has
    // wsVisible) and sets the three sizes to the default bar size.
    bool Create(gwindow* parent, const gstr& title, uint32_t barStyle, uint32_t libraryStyle, uint32_t id);
    // The sides the bar may dock on; makes its drag tracker.
    void EnableDocking(uint32_t dockStyle);

    gsize CalcDynamicLayout(int32_t length, uint32_t mode) override;
    void GetInsideRect(grect& rect) const;
    void DoPaint(gdeviceContext& dc) override;
    // A command the bar does not take goes to the frame that holds it.
    bool OnCmdMsg(uint32_t id, gcommandCode code, gcommandUi* ui) override;
    void OnSize(uint32_t type, int32_t cx, int32_t cy) override;

    uint32_t libraryStyle() const { return libraryStyleBits; }

    gsize horzDockedSize{300, 180};
    gsize vertDockedSize{300, 180};
    gsize floatingSize{300, 180};
    float stretchFactor = 0.25f;

    // A press starts a drag of a docked or floating bar, a double-click floats or re-docks
    // it; while its tracker tracks, the mouse and keys go to the tracker.
    void OnLButtonDown(uint32_t flags, gpoint at) override;
    void OnLButtonDblClk(uint32_t flags, gpoint at) override;
    void OnLButtonUp(uint32_t flags, gpoint at) override;
    void OnMouseMove(uint32_t flags, gpoint at) override;
    void OnRButtonDown(uint32_t flags, gpoint at) override;
    bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    bool OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void OnDestroy() override;

    // The bar's drag tracker (made by EnableDocking), if any.
    DKBarTracker* tracker() const;

protected:
    virtual std::unique_ptr<gdockContext> makeDragTracker();

private:
    uint32_t libraryStyleBits = 0;
};
