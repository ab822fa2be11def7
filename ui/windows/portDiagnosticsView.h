#pragma once
// The view of a port's capture window: the port's captured lines, coloured by the kind of each
// piece, on a head-line or data-line background, with the selection and the focus line that the
// port keeps. It binds itself to the port's window link when it is set up, takes each posted
// entry into the port's ring, and runs every capture command of the window.
//
// Scrolling: a view at the last line follows new lines; a view scrolled up keeps showing the
// same lines while old ones leave a full ring. New data always shows from the left edge.
//
// Saving writes every byte or says why it could not: a file that cannot be made, a write that
// fails part way or a close that fails each show their cause, and the file dialog comes back.
#include <cstdint>
#include <vector>

#include "base/gwindowMessages.h"
#include "drivers/jport.h"
#include "ui/qt/window.h"

class CPortDiagnosticsFrame;
class gprinter;
class jserialPort;

namespace captureCommand {
constexpr uint32_t saveAs = 57604;
constexpr uint32_t saveSelection = 32906;
constexpr uint32_t printSetup = 57606;
constexpr uint32_t print = 32892;
constexpr uint32_t close = 32891;
constexpr uint32_t copy = 57634;
constexpr uint32_t selectAll = 57642;
constexpr uint32_t clear = 32895;
constexpr uint32_t numeric = 32901;
constexpr uint32_t text = 32902;
constexpr uint32_t start = 32893;
constexpr uint32_t stop = 32894;
constexpr uint32_t suspend = 32897;
constexpr uint32_t resume = 32898;
constexpr uint32_t sendOne = 32896;
constexpr uint32_t helpContents = 57667;
constexpr uint32_t help = 32907;
constexpr uint32_t about = 57664;
constexpr uint32_t helpContext = 1040;
}

class CPortDiagnosticsView : public gwindow, private gcaptureView {
public:
    static constexpr int32_t ringLines = 20000;
    static constexpr uint32_t dragTimer = timerPortViewDrag;
    static constexpr uint32_t dragInterval = 10;
    static constexpr int32_t leftMargin = 2;
    static const char className[];

    CPortDiagnosticsView(jserialPort& port, CPortDiagnosticsFrame& frame);
    ~CPortDiagnosticsView() override;

    // Registers the window class unless it exists; throws gresourceException when it cannot.
    static void registerClass();

    jserialPort& port() { return shown; }
    CPortDiagnosticsFrame& frame() { return owner; }
    int32_t lineHeight() const { return rowHeight; }
    int32_t characterWidth() const { return columnWidth; }
    // The first line shown and the first column.
    int32_t topLine() const;
    int32_t leftColumn() const;
    int32_t focusLine() const;

    // Commands.
    void copy();
    // Every line held is shown, and every new one composed, as hexadecimal numbers or as text.
    void showHexadecimal(bool on);
    // Asks for a file and writes the lines (all of them, or the selected ones) to it.
    void saveText(bool selectedOnly);
    // Writes the lines, each ended by CR LF, to the file; false, with the cause shown, when a
    // byte could not be written.
    bool writeText(const gstr& path, bool selectedOnly);
    void clear();
    // Releases the commands that wait on the suspended port now, and no later one.
    void sendOneCommand();

    // Printing: the lines (the selected ones only, when asked) wrapped to the columns of the
    // page, at a blank where the piece has one; a line that would cross the bottom starts the
    // next page unless it is the first on its page (a line longer than a page is cut there).
    struct printedLine {
        int32_t line = 0;
        int32_t row = 0; // of the page
        std::vector<gstr> pieces;
    };
    using printedPage = std::vector<printedLine>;
    std::vector<printedPage> layoutPrint(int32_t columns, int32_t rowsPerPage, bool selectedOnly) const;
    // Prints on the printer (a file in tests); false when it cannot start.
    bool printTo(gprinter& printer, bool selectedOnly);
    // "Courier New" 10 points for a printer of that many pixels per inch down.
    static gfontObject printFont(int32_t pixelsPerInch);

    // The initial update, once the frame has made the view: the ring, capture on, the link bound.
    void OnInitialUpdate();

protected:
    void OnDestroy() override;
    void OnPaint(gdeviceContext& dc, const grect& area) override;
    void OnSize(uint32_t type, int32_t cx, int32_t cy) override;
    void OnTimer(uint32_t timerId) override;
    bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void OnLButtonDown(uint32_t flags, gpoint at) override;
    void OnLButtonUp(uint32_t flags, gpoint at) override;
    void OnMouseMove(uint32_t flags, gpoint at) override;
    void OnRButtonDown(uint32_t flags, gpoint at) override;
    void OnContextMenu(gpoint screenAt) override;
    void OnHScroll(uint32_t code, int32_t position) override;
    void OnVScroll(uint32_t code, int32_t position) override;
    int64_t OnMessage(gwindowMessage& message) override;

private:
    void redrawLine(int32_t line) override;
    void receive(std::unique_ptr<gmessagePayload> payload, int32_t count);
    void updateScrollBars();
    void scrollBy(int bar, uint32_t code, int32_t position);
    void scrollTo(int bar, int32_t position);
    void focusMoved(int32_t line);
    void trackSelection(gpoint at, bool fromTimer);
    void endDrag();
    void showMenu(gpoint screenAt);
    void print();
    void drawLine(gdeviceContext& dc, const gcaptureLine& line, const grect& row);
    void registerCommands();

    jserialPort& shown;
    CPortDiagnosticsFrame& owner;
    gfontObject font;
    int32_t columnWidth = 8;
    int32_t rowHeight = 16;
    int32_t horizontalStep = 1;
    int32_t verticalStep = 1;
    // Set until the view is set up, and while the scroll bars are recomputed.
    bool guard = true;
    bool autoScrolling = false;
    bool bound = false;
    gpoint lastMouse;
};
