#pragma once
// The status bar: a bar along the bottom of a frame divided into panes. Pane 0 (id 0) is the
// message pane, which takes the width the others leave; every other pane shows the text of
// its id's string until its update handler (asked through the frame, as for a command, at
// each idle moment) gives another text or disables it. A disabled pane keeps its width and
// shows no text.
#include <cstdint>
#include <vector>

#include "base/gstr.h"
#include "ui/qt/controlbar.h"

// Pane styles.
constexpr uint32_t sbpsNormal = 0x0000;
constexpr uint32_t sbpsNoBorders = 0x0100;
constexpr uint32_t sbpsPopout = 0x0200;
constexpr uint32_t sbpsDisabled = 0x04000000;
constexpr uint32_t sbpsStretch = 0x08000000;

constexpr uint32_t idwStatusBar = 59393;

class gstatusBar : public gcontrolBar {
public:
    gstatusBar();
    ~gstatusBar() override;

    bool create(gwindow* parent, uint32_t style = wsChild | wsVisible | cbrsAlignBottom, uint32_t id = idwStatusBar);
    // One pane per id, each as wide as its id's text; the first one with id 0 is the message
    // pane and stretches. False when an id other than 0 has no text.
    bool setIndicators(const uint32_t* ids, int count);

    int paneCount() const { return static_cast<int>(panes.size()); }
    // The pane of the id, or -1.
    int commandToIndex(uint32_t id) const;
    uint32_t itemId(int index) const;
    // width: of the pane's text area, without its borders.
    void setPaneInfo(int index, uint32_t id, uint32_t style, int32_t width);
    void getPaneInfo(int index, uint32_t& id, uint32_t& style, int32_t& width) const;
    uint32_t paneStyle(int index) const;
    void setPaneStyle(int index, uint32_t style);
    int32_t paneWidth(int index) const;
    bool setPaneText(int index, const gstr& text, bool update = true);
    gstr paneText(int index) const;
    // Whether the pane shows its text now (it is not disabled).
    bool paneShowsText(int index) const;
    // The pane's rectangle in the bar's client area, borders included.
    grect itemRect(int index) const;
    // The width of the text in the bar's font.
    int32_t textWidth(const gstr& text) const;

    // The panes' texts and states from the update handlers of their ids; a pane that no
    // handler takes is disabled. Runs at every idle moment.
    void updatePanes();

    gsize CalcFixedLayout(bool stretch, bool horz) override;
    void DoPaint(gdeviceContext& dc) override;
    void OnSize(uint32_t type, int32_t cx, int32_t cy) override;

private:
    struct pane {
        uint32_t id = 0;
        uint32_t style = 0;
        int32_t width = 0;
        gstr text;
    };
    std::vector<pane> panes;
    int idleTask = 0;
};
