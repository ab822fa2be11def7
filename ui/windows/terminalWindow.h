#pragma once
// The text window of the serial terminal ("MORVIK_Terminal", in dialog 289): 80 columns by 25
// lines of what the device sent and the operator typed, over 500 lines of history drawn on the
// button-face colour. It reads the port every 25 ms and sends what is typed, pasted or entered.
//
// The window uses the port's device on the user-interface thread while the terminal's thread
// holds the port's worker at its check point. Reads never wait: each tick takes at most the
// ring's read limit. When the device fails (unplugged, hung up) the window stops using it for
// good and calls onDeviceLost once, so that the hold can end while the window stays open.
//
// Keys: Ctrl+A selects all, Ctrl+C copies (lines joined by CR LF), Ctrl+V pastes; Up and Down
// scroll a line, Page Up and Page Down 24, End goes to the first line and Home to the last, as
// the terminal always did; Tab moves the focus on. Every other character goes to the port,
// unless line input is on.
#include <cstdint>
#include <functional>

#include "base/gwindowMessages.h"
#include "definition/gtextRing.h"
#include "ui/qt/window.h"

class gdialog;
class jserialPort;

// Context menu 212's commands.
constexpr uint32_t idEditCopy = 57634;
constexpr uint32_t idEditPaste = 57637;
constexpr uint32_t idEditSelectAll = 57642;

class CTerminalWindow : public gwindow, private gtextRingView {
public:
    static constexpr int32_t screenLines = 25;
    static constexpr int32_t historyLines = 500;
    static constexpr uint32_t receiveTimer = timerTerminalReceive;
    static constexpr uint32_t receiveInterval = 25;
    static constexpr uint32_t autoScrollTimer = timerTerminalAutoScroll;
    static constexpr uint32_t autoScrollInterval = 10;
    static constexpr int32_t margin = 2;
    static const char className[];

    explicit CTerminalWindow(jserialPort& port);
    ~CTerminalWindow() override;

    // Registers the window class unless it exists; throws gresourceException when it cannot.
    static void registerClass();

    // The outer size that shows 80 columns and 25 lines with the scroll bar.
    gsize getIdealSize() const;
    void setLocalEcho(bool on) { ring.setLocalEcho(on); }
    void setLineInput(bool on);
    bool lineInput() const { return lineInputOn; }
    // Sends the text and a carriage return, as typed.
    void sendLine(const gstr& text);
    // Sends the characters as typed (CR is the line end).
    void sendText(const gstr& text);
    void copy();
    void paste();
    void selectAll();
    // The device failed: nothing is read or written any more.
    bool deviceLost() const { return lost; }

    const gtextRing& text() const { return ring; }
    int32_t lineHeight() const { return rowHeight; }
    int32_t characterWidth() const { return columnWidth; }
    // The first line shown.
    int32_t topLine() const;

    std::function<void()> onDeviceLost;

protected:
    void PreSubclassWindow() override;
    void OnDestroy() override;
    void OnPaint(gdeviceContext& dc, const grect& area) override;
    void OnTimer(uint32_t timerId) override;
    bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    bool OnChar(uint32_t character, uint32_t repeat, uint32_t flags) override;
    void OnLButtonDown(uint32_t flags, gpoint at) override;
    void OnLButtonDblClk(uint32_t flags, gpoint at) override;
    void OnLButtonUp(uint32_t flags, gpoint at) override;
    void OnMouseMove(uint32_t flags, gpoint at) override;
    void OnContextMenu(gpoint screenAt) override;
    void OnVScroll(uint32_t code, int32_t position) override;
    void OnSetFocus() override;
    void OnKillFocus() override;

private:
    // The port as the ring sees it: the device's ready bytes without waiting, writes whose
    // errors are not reported, and a failure that is remembered.
    class portLink : public gterminalPort {
    public:
        explicit portLink(jserialPort& port) : port(port) {}
        int32_t lineTermination() const override;
        int32_t readReady(unsigned char* buffer, int32_t maximum) override;
        void write(const char* bytes, int32_t count) override;
        bool failed = false;

    private:
        jserialPort& port;
    };

    // The view before a change of the text, for transfer.
    struct viewState {
        int32_t position = 0;
        bool following = false;
        int32_t count = 0;
    };

    void invalidateLine(int32_t line, int32_t column) override;
    viewState before() const;
    // After sending or receiving changed the text: the bar's range, the position (kept on the
    // same lines unless it followed the end) and the lines that became history.
    void transfer(const viewState& was, int32_t dropped);
    void receive();
    void typed(unsigned char c);
    void scroll(uint32_t code, int32_t position);
    void scrollTo(int32_t wanted);
    gtextPosition positionAt(gpoint at) const;
    void trackSelection(gpoint at, bool fromTimer);
    void drawLine(gdeviceContext& dc, int32_t index, int32_t y, int32_t right);
    void checkDevice();
    // The caret stands after the last character of the last line while that line shows.
    void drawCaret(gdeviceContext& dc);
    void invalidateCaret();

    jserialPort& port;
    portLink link;
    gtextRing ring;
    gfontObject font;
    int32_t columnWidth = 8;
    int32_t rowHeight = 16;
    bool lineInputOn = false;
    bool dragging = false;
    bool autoScrolling = false;
    bool lost = false;
    gpoint lastMouse;
};
