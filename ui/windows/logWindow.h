#pragma once
// The log window: the newest journal entries as the journal writes them. It keeps a ring of
// the last N lines (the profile's "LogWindowSize", 1 to 400, default 100) and paints them
// itself: the date and time in a column whose characters line up from line to line, then the
// message in the colour of its entry kind (kinds 1, 5 and 8 also bold). Each new line brings
// the view back to the newest line at the bottom and to the left edge.
//
// The journal, on any thread, hands each entry over with postLogWindowText: a copy of the text
// joins the waiting lines of the registered main frame's log window, and the first line to wait
// posts msgLogWindowText. The window takes every waiting line at once, at most once a frame, and
// paints once for them all: a flood of entries costs the user-interface thread a paint a frame,
// not one a line. No more lines wait than the largest ring holds; older ones could never show.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "base/gstr.h"
#include "base/gwindowMessages.h"
#include "ui/qt/framePacer.h"
#include "ui/qt/window.h"

class plogDisplay;

constexpr uint32_t idLogWindow = 111;
constexpr int32_t defaultLogWindowSize = 100;
constexpr int32_t mostLogWindowLines = 400;

// Posts the entry to the main frame's log window; nothing while no main frame is registered.
void postLogWindowText(const gstr& text, int32_t kind);
// The journal's view of the windows: entries go to postLogWindowText, the journal's
// nearly-full notice to the main frame as a message box.
plogDisplay& logWindowDisplay();
// "LogWindowSize" of the profile's "Settings", brought within 1 to 400.
int32_t logWindowSizeSetting();

struct glogWindowLine {
    gstr dateColumn; // the first characters, as wide as the date and time with " - "
    gstr message;
    int32_t kind = 0;
    int32_t width = 0; // pixels, both columns and a margin
};

class CLogWindow : public gwindow {
public:
    CLogWindow();
    ~CLogWindow() override;

    // The window (class of its own), a child of the bar.
    bool create(gwindow* parent, uint32_t id = idLogWindow);

    int32_t getCapacity() const { return capacity; }
    // Keeps the newest lines that fit and stores the size as "LogWindowSize".
    void setCapacity(int32_t n);
    // Adds a line at once.
    void addLine(const gstr& text, int32_t kind);
    // Any thread: the line waits for the window, which shows the waiting lines together.
    void queueLine(const gstr& text, int32_t kind);

    // What the window holds, oldest first.
    int32_t lineCount() const { return count; }
    const glogWindowLine& line(int32_t index) const;
    int32_t lineHeight() const { return rowHeight; }
    int32_t dateColumnWidth() const { return dateWidth; }
    // The colour of a kind's message (0: the window text colour) and whether it is bold.
    static gcolour kindColour(int32_t kind);
    static bool kindIsBold(int32_t kind);

    int OnCreate() override;
    void OnPaint(gdeviceContext& dc, const grect& area) override;
    void OnSize(uint32_t type, int32_t cx, int32_t cy) override;
    void OnHScroll(uint32_t code, int32_t position) override;
    void OnVScroll(uint32_t code, int32_t position) override;
    int64_t OnMessage(gwindowMessage& message) override;
    void OnTimer(uint32_t timerId) override;

private:
    struct waitingLine {
        gstr text;
        int32_t kind = 0;
    };
    // Adds the lines in order, then scrolls and marks what changed once.
    void addLines(const std::deque<waitingLine>& lines);
    // Shows the waiting lines now, or at the frame's end when the last showing was this frame.
    void showWaitingLinesPaced();
    void showWaitingLines();

    std::unique_ptr<glogWindowLine> makeLine(const gstr& text, int32_t kind) const;
    void drawLine(gdeviceContext& dc, int32_t index, int32_t y);
    void eraseBackground(gdeviceContext& dc, const grect& area);
    void updateScrollBars(bool redraw);
    void scroll(int bar, uint32_t code, int32_t position);
    int32_t messageWidth(const gstr& message, int32_t kind) const;

    gfontObject boldFont;
    std::vector<int32_t> advances; // of each character of the date column
    int32_t dateChars = 0;         // characters of the date column
    int32_t dateWidth = 0;
    int32_t rowHeight = 1;
    int32_t horzPageStep = 1;
    int32_t vertPageStep = 1;
    int32_t contentWidth = 0;
    std::vector<std::unique_ptr<glogWindowLine>> ring;
    int32_t capacity = 0;
    int32_t head = 0;
    int32_t count = 0;
    bool updatingBars = false;

    std::mutex waitingLock; // guards waiting and wakePosted
    std::deque<waitingLine> waiting;
    bool wakePosted = false;
    gframePacer pacer;
    bool showTimerSet = false;
};
