// The serial port data capture window: one per port, raised when opened again; the view that
// follows or keeps its lines as data arrive and old lines leave a full ring; the selection by
// keys and mouse, also while the ring wraps; copy, save (every write checked) and print; the
// port's suspension; and its end when the station closes.
#include <QApplication>
#include <QCoreApplication>
#include <QStyle>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/gdateTime.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "drivers/jserialPortTable.h"
#include "ui/qt/clipboard.h"
#include "ui/qt/helpviewer.h"
#include "ui/qt/printer.h"
#include "platform/uithread.h"
#include "support/deviceSimulator.h"
#include "support/unprivileged.h"
#include "platform/textcodec.h"
#include "ui/windows/pageLayoutDialog.h"
#include "ui/windows/portDiagnosticsFrame.h"
#include "ui/windows/portDiagnosticsThread.h"
#include "ui/windows/registerDialogFixture.h"

namespace {
// Data reaches the view through posts handled on the user-interface thread, so a test waits here
// instead of sleeping. The limit of 10000 makes a condition that never comes true return false,
// and callers whose next lines depend on it wrap the call in ASSERT_TRUE.
bool eventually(const std::function<bool()>& done) { return guiThread::current().waitUntil(done, 10000); }

// A null string gives an empty one. The length comes from the string itself, not from a
// terminator, so text with a zero byte in it is compared whole.
std::string textOf(const gstr& s) { return s.isNull() ? std::string() : std::string(s.data, static_cast<size_t>(s.length)); }

// Binary mode keeps the line ends as they are on disk. A file that cannot be opened gives an empty
// string, so tests compare the content or check that it is not empty.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test works on one port held by the fixture itself, outside the station's table, with a
// simulated device behind it. Line numbers in the helpers are positions in the ring counted from
// the oldest line kept, so the same line gets a lower number when older ones leave.
struct portCapture : registerDialogFixture {
    void SetUp() override
    {
        registerDialogFixture::SetUp();
        port.name = "P1";
        port.title = "Ligne A";
        port.devicePath = gstr(device.devicePath().c_str());
    }
    void TearDown() override
    {
        // The window refers to the port, a member of this fixture, so it has to go first, also
        // when a test stopped halfway. A test that closed its window itself finds none here.
        if (CPortDiagnosticsFrame* frame = CPortDiagnosticsFrame::findFor(port))
            frame->destroyWindow();
        // The selected port is kept outside the fixture. Left set, it would point at a port that
        // no longer exists when the next test runs.
        setSelectedPort(nullptr);
        registerDialogFixture::TearDown();
    }

    // The fixed size gives the scrolling tests a known extent: 100 lines do not fit in its height,
    // nor 300 characters in its width. The events are handled before returning, so the view has
    // its size when a test reads its scroll limits.
    CPortDiagnosticsFrame& openWindow()
    {
        EXPECT_TRUE(CPortDiagnosticsThread::open(port));
        CPortDiagnosticsFrame* frame = CPortDiagnosticsFrame::findFor(port);
        frame->moveWindow({40, 40, 640, 400});
        QCoreApplication::processEvents();
        return *frame;
    }
    // Looked up at each call, so it also serves tests that close the window and open it again. A
    // window must be open for the port.
    CPortDiagnosticsView& view() { return CPortDiagnosticsFrame::findFor(port)->view(); }
    // A head line and a data line per entry, as the port posts them.
    void deliver(int from, int to, const std::string& data = "41 42 43 ")
    {
        for (int i = from; i < to; ++i) {
            auto entry = std::make_unique<gcaptureEntry>(2);
            entry->lines[0].addPart(gstr(("12:00:00.000 - commande " + std::to_string(i)).c_str()), captureKind::header);
            entry->lines[1].addPart(gstr(data.c_str()), captureKind::sent);
            // One at a time: the link holds no more than its limit.
            ASSERT_TRUE(port.windowLink.post(std::move(entry), 2));
            // A failed ASSERT here returns from this helper only; the test that called it goes on.
            ASSERT_TRUE(eventually([&] { return port.windowLink.pendingCount() == 0; }));
        }
    }
    std::string lineText(int32_t n) { return textOf(port.line(n).text()); }
    std::vector<int32_t> selectedLines()
    {
        std::vector<int32_t> out;
        for (int32_t n = 0; n < port.lineCount(); ++n)
            if (port.line(n).selected)
                out.push_back(n);
        return out;
    }
    void clickLine(int32_t n, Qt::KeyboardModifiers keys = {})
    {
        const int32_t y = (n - view().topLine()) * view().lineHeight() + view().lineHeight() / 2;
        QTest::mouseClick(view().qwidget(), Qt::LeftButton, keys, QPoint(20, y));
    }
    bool enabled(uint32_t command) { return view().queryCommand(command).enabled; }

    // Declared before the port and so destroyed after it: the device is there for as long as the
    // port that names its path.
    deviceSimulator device;
    jserialPort port;
};
}

TEST_F(portCapture, ASecondOpenRaisesTheFirstRestoredWhenMinimised)
{
    CPortDiagnosticsFrame& frame = openWindow();
    // The title is compared as Windows-1252 bytes. The literal is split after \xe9 because a hex
    // escape takes every hex digit that follows, and the next letter, e, is one.
    EXPECT_EQ("Ligne A (" + device.devicePath() +
                  ") - Capture de donn\xe9"
                  "es s\xe9rie M.O.R.V.I.K.",
              textOf(frame.windowText()));
    EXPECT_TRUE(port.windowLink.isBound());
    EXPECT_EQ(1, port.capturing.load()) << "capture runs from the start";
    EXPECT_EQ(CPortDiagnosticsView::ringLines, port.capacity());
    frame.showWindow(swMinimize);
    QCoreApplication::processEvents();
    // Without a window that is really minimised, the check after the second open would pass with
    // nothing restored.
    ASSERT_TRUE(frame.isMinimized());

    EXPECT_TRUE(CPortDiagnosticsThread::open(port));
    EXPECT_EQ(&frame, CPortDiagnosticsFrame::findFor(port)) << "no second window";
    EXPECT_FALSE(frame.isMinimized());
}

// Its help items show the operator's manual, F1 at the capture window's own page.
TEST_F(portCapture, TheHelpItemsShowTheManualAtTheCaptureWindowsPage)
{
    CPortDiagnosticsFrame& frame = openWindow();
    for (uint32_t id : {captureCommand::help, captureCommand::helpContents})
        EXPECT_TRUE(frame.queryCommand(id).enabled) << id;
    // The key goes to the view's widget, not to the frame, so this also covers F1 being passed on
    // from where the operator's focus is.
    QTest::keyClick(view().qwidget(), Qt::Key_F1);
    ASSERT_TRUE(eventually([] { return helpViewerShown(); }));
    EXPECT_EQ("capture", helpViewerAnchor());
    EXPECT_EQ("M.O.R.V.I.K. \x96 Manuel de l'op\xe9rateur", helpViewerDocumentTitle());
    ASSERT_TRUE(frame.runCommand(captureCommand::helpContents));
    // The viewer is still open at the capture page from F1, so an empty anchor shows that the
    // contents command moved it away from there.
    EXPECT_EQ("", helpViewerAnchor());
    // The viewer is not part of the capture window, and closing that would leave it open for the
    // next test. The wait makes sure it is gone.
    closeHelpViewer();
    EXPECT_TRUE(eventually([] { return !helpViewerShown(); }));
}

TEST_F(portCapture, AViewAtTheEndFollowsAndAViewScrolledUpKeepsItsLinesWhileTheRingDrops)
{
    openWindow();
    deliver(0, 50);
    ASSERT_TRUE(view().hasScrollBar(sbVert));
    EXPECT_EQ(view().scrollLimit(sbVert), view().topLine()) << "at the end";
    deliver(50, 60);
    EXPECT_EQ(view().scrollLimit(sbVert), view().topLine()) << "still following";

    view().scrollBarAction(sbVert, sbThumbTrack, 30);
    const std::string shownFirst = lineText(view().topLine());
    // Nothing leaves the ring yet, so keeping the lines in sight means keeping the same top line
    // number. The text is compared as well, because the number alone would not show that the lines
    // are the same.
    deliver(60, 70);
    EXPECT_EQ(30, view().topLine());
    EXPECT_EQ(shownFirst, lineText(view().topLine()));

    // A small ring makes old lines leave: the same lines stay in sight.
    port.allocateRing(40);
    // Twenty entries of two lines fill the ring of 40 exactly, so from here each further line
    // pushes out an old one.
    deliver(0, 20);
    view().scrollBarAction(sbVert, sbThumbTrack, 10);
    const std::string before = lineText(view().topLine());
    // Five entries push out ten lines, and the top line goes from 10 to 10 - 10 = 0. That is as
    // far as this can be tested: one more entry would drop the very line at the top.
    deliver(20, 25);
    EXPECT_EQ(40, port.lineCount());
    EXPECT_EQ(0, view().topLine()) << "ten lines dropped";
    EXPECT_EQ(before, lineText(view().topLine()));
}

TEST_F(portCapture, NewDataShowsFromTheLeftEdgeAndTheFocusLineStartsAtTheFirstDelivery)
{
    openWindow();
    EXPECT_EQ(-1, view().focusLine()) << "no data yet";
    deliver(0, 1, std::string(300, 'x'));
    EXPECT_EQ(0, view().focusLine());
    ASSERT_TRUE(view().hasScrollBar(sbHorz));
    view().scrollBarAction(sbHorz, sbThumbTrack, 40);
    // Checked first, so that the 0 after the next delivery can only come from that delivery.
    ASSERT_EQ(40, view().leftColumn());
    // The short entry does not make the 300-character line go away, so the return to column 0 is
    // not caused by a narrower content.
    deliver(1, 2);
    EXPECT_EQ(0, view().leftColumn());
}

TEST_F(portCapture, ShiftDownWithoutAnAnchorAnchorsAtTheFocusTarget)
{
    openWindow();
    deliver(0, 3);
    ASSERT_EQ(-1, port.anchor);
    view().setFocus();
    QTest::keyClick(view().qwidget(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ((std::vector<int32_t>{1}), selectedLines());
    EXPECT_EQ(1, port.anchor);
    // The anchor now exists and stays at 1 while the focus goes on to 2, so the selection grows to
    // both lines.
    QTest::keyClick(view().qwidget(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ((std::vector<int32_t>{1, 2}), selectedLines());
    EXPECT_EQ(2, view().focusLine());
}

TEST_F(portCapture, SelectAllThenShiftClickAfterTheRingWrappedSelectsFromTheFirstLine)
{
    openWindow();
    port.allocateRing(40);
    deliver(0, 30); // 60 lines through a ring of 40
    ASSERT_TRUE(view().runCommand(captureCommand::selectAll));
    view().scrollBarAction(sbVert, sbThumbTrack, 0);
    clickLine(5, Qt::ShiftModifier);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5}), selectedLines());
}

TEST_F(portCapture, TheRingWrappingDuringADragKeepsTheDragOnItsLines)
{
    openWindow();
    port.allocateRing(40);
    deliver(0, 20);
    view().scrollBarAction(sbVert, sbThumbTrack, 0);
    const int32_t h = view().lineHeight();
    QTest::mousePress(view().qwidget(), Qt::LeftButton, {}, QPoint(20, 10 * h + 1));
    ASSERT_EQ(10, port.lastClicked);
    deliver(20, 23); // six lines dropped under the drag
    // The line pressed has moved from 10 to 10 - 6 = 4, and the anchor with it. Numbers left
    // unadjusted would make the drag go on from a line six further down.
    EXPECT_EQ(4, port.lastClicked);
    EXPECT_EQ(4, port.anchor);
    QTest::mouseMove(view().qwidget(), QPoint(20, 2 * h + 1));
    QTest::mouseRelease(view().qwidget(), Qt::LeftButton, {}, QPoint(20, 2 * h + 1));
    EXPECT_EQ((std::vector<int32_t>{2}), selectedLines()) << "a plain drag selects the line under the mouse";
    // The release ends the drag; -1 means that no line is held.
    EXPECT_EQ(-1, port.lastClicked);
}

TEST_F(portCapture, CopyUsesCrLfAndWorksWhileCapturingWhenSaveAndPrintWait)
{
    openWindow();
    deliver(0, 1);
    EXPECT_FALSE(enabled(captureCommand::copy)) << "nothing selected";
    ASSERT_TRUE(view().runCommand(captureCommand::selectAll));
    EXPECT_TRUE(enabled(captureCommand::copy));
    EXPECT_FALSE(enabled(captureCommand::saveAs));
    EXPECT_FALSE(enabled(captureCommand::saveSelection));
    EXPECT_FALSE(enabled(captureCommand::print));
    ASSERT_TRUE(view().runCommand(captureCommand::copy));
    // Every line ends with CR LF, the last one included, and the blank after the last byte of the
    // data line is kept.
    EXPECT_EQ("12:00:00.000 - commande 0\r\n41 42 43 \r\n", textOf(clipboardText()));

    ASSERT_TRUE(view().runCommand(captureCommand::stop));
    EXPECT_EQ(0, port.capturing.load());
    EXPECT_TRUE(enabled(captureCommand::saveAs));
    EXPECT_TRUE(enabled(captureCommand::saveSelection));
    EXPECT_TRUE(enabled(captureCommand::print));
    EXPECT_TRUE(enabled(captureCommand::start));
}

TEST_F(portCapture, ZeroLengthDataLongLinesAndBinaryBytesAreShownSavedAndCopiedWhole)
{
    openWindow();
    // Zero-length data: the head line alone.
    port.postTraceEntry("", 0,
                        gstr("donn\xe9"
                             "es vides"));
    // Six bytes: 00, 01, the letter A, a backslash, a carriage return and FF. The length is given
    // because the first byte would otherwise end the string, and the literal is split because A
    // would be read as part of the \x01 escape.
    const std::string binary("\x00\x01"
                             "A\\\r\xff",
                             6);
    port.postTraceEntry(binary.data(), static_cast<int32_t>(binary.size()), gstr("binaire"));
    EXPECT_TRUE(eventually([&] { return port.lineCount() == 3; }));
    // Zero shows as \0, 01 as \x01, the letter as itself, the backslash doubled, the carriage
    // return as \r and FF as \xFF. Doubling the backslash keeps a real one apart from the start of
    // an escape.
    EXPECT_EQ("\\0\\x01A\\\\\\r\\xFF", lineText(2));
    // Longer than 65535, so a length or column held in 16 bits would show up in the width, the
    // copy or the file.
    const std::string longLine(70000, 'z');
    deliver(0, 1, longLine);
    EXPECT_EQ(70000, port.widest);

    ASSERT_TRUE(view().runCommand(captureCommand::selectAll));
    ASSERT_TRUE(view().runCommand(captureCommand::copy));
    const std::string copied = textOf(clipboardText());
    EXPECT_NE(std::string::npos, copied.find("\r\n" + longLine + "\r\n"));

    view().runCommand(captureCommand::stop);
    const std::string path = env.dir().path() + "/capture.txt";
    ASSERT_TRUE(view().writeText(gstr(path.c_str()), false));
    // The file holds what the window shows, each entry's first line beginning with its day (the
    // entry delivered by hand has none): read later, the file says which day it was.
    gstr time, today;
    formatTimeOfDay(time, &today);
    std::string asOnLinux;
    int line = 0;
    for (size_t at = 0; at < copied.size(); ++at) {
        if (at == 0 || (at >= 2 && copied.compare(at - 2, 2, "\r\n") == 0))
            if (line++ < 2)
                asOnLinux += std::string(today.c_str()) + " ";
        // Only the CR of a CR LF pair is left out; its line feed is added on the next pass. The
        // carriage return in the binary data is shown as an escape and is not touched.
        if (copied.compare(at, 2, "\r\n") != 0)
            asOnLinux += copied[at];
    }
    EXPECT_EQ(cp1252ToUtf8(asOnLinux), readFile(path)) << "every line, in UTF-8, each ended by a line feed";
    EXPECT_NE(std::string::npos, readFile(path).find("donn\xc3\xa9"
                                                     "es vides\n"));
    savePicture(view().frame(), "portCapture-long-and-binary.png");
}

TEST_F(portCapture, TheDisplayModeChangesTheLinesAlreadyShownAndThoseOnTheirWay)
{
    openWindow();
    port.postTraceEntry("AB\r", 3, gstr("un"));
    ASSERT_TRUE(eventually([&] { return port.lineCount() == 2; }));
    EXPECT_EQ("AB\\r", lineText(1));
    ASSERT_TRUE(view().runCommand(captureCommand::numeric));
    EXPECT_EQ("41 42 0D ", lineText(1));
    // Composed as text, delivered once the mode changed: shown as the others.
    view().runCommand(captureCommand::text);
    port.postTraceEntry("C", 1, gstr("deux"));
    // Nothing handles events between the post and this command, so the entry is still on its way
    // when the mode changes. Waiting for it first would only repeat the case above.
    ASSERT_TRUE(view().runCommand(captureCommand::numeric));
    ASSERT_TRUE(eventually([&] { return port.lineCount() == 4; }));
    EXPECT_EQ("43 ", lineText(3));
    ASSERT_TRUE(view().runCommand(captureCommand::text));
    EXPECT_EQ((std::vector<std::string>{"AB\\r", "C"}), (std::vector<std::string>{lineText(1), lineText(3)}));
    const std::string head = textOf(port.line(0).text());
    // The head line begins with the time, which differs from run to run, so only what follows the
    // separator is compared.
    EXPECT_EQ("un", head.substr(head.find(" - ") + 3)) << "the labels stay as they are";
}

TEST_F(portCapture, PiecesKeepToTheColumnsAtEverySizeOfTheDesktopsFont)
{
    atEachDesktopFontSize([&](int pixels) {
        CPortDiagnosticsFrame& frame = openWindow();
        auto entry = std::make_unique<gcaptureEntry>(3);
        entry->lines[0].addPart(gstr("0"), captureKind::header); // the focus line, framed
        entry->lines[1].addPart(gstr("R"), captureKind::header);
        // These are 15 characters, so the next part must start at column 15. Drawn at the text's
        // own measured width instead of at its column, it could land beside the cell.
        entry->lines[2].addPart(gstr("12:00:00.000 - "), captureKind::header);
        entry->lines[2].addPart(gstr("R\xe9ponse valide re\xe7ue"), captureKind::header);
        port.postEntry(std::move(entry), 3);
        ASSERT_TRUE(eventually([&] { return port.lineCount() == 3; }));
        const QImage picture = renderWindow(view());
        const int32_t w = view().characterWidth();
        const int32_t h = view().lineHeight();
        // Cuts out one character cell, counted from the left margin. Both cells compared hold the
        // same letter in the same kind of text, so they must be equal pixel by pixel.
        const auto cell = [&](int32_t line, int32_t column) {
            return picture.copy(CPortDiagnosticsView::leftMargin + column * w, line * h, w, h);
        };
        EXPECT_TRUE(cell(1, 0) == cell(2, 15)) << "the label's first letter in its own column";
        if (pixels == 13)
            savePicture(frame, "portCapture-columns.png");
        // The next font size opens a window of its own with an empty ring, which the wait for
        // exactly three lines depends on.
        frame.destroyWindow();
    });
}

TEST_F(portCapture, ReceivedBytesAreAReadableGreyInTheDesktopsColours)
{
    // The desktop's scheme, whose grey for disabled text is pale.
    const QPalette harness = QApplication::palette();
    QApplication::setPalette(QApplication::style()->standardPalette());
    openWindow();
    auto received = std::make_unique<gcaptureEntry>(3);
    received->lines[0].addPart(gstr("0"), captureKind::header); // the focus line, framed
    received->lines[1].addPart(gstr("MMMM"), captureKind::around);
    received->lines[2].addPart(gstr("MMMM"), captureKind::data);
    port.postEntry(std::move(received), 3);
    ASSERT_TRUE(eventually([&] { return port.lineCount() == 3; }));
    const QImage picture = renderWindow(view());
    // The palette belongs to the whole application. It is put back as soon as the picture is
    // taken, as the rest only reads the picture.
    QApplication::setPalette(harness);
    const int32_t w = view().characterWidth();
    const int32_t h = view().lineHeight();
    // How much darker than the background the darkest pixel of the line's text is.
    const auto ink = [&](int32_t line) {
        const QImage piece = picture.copy(CPortDiagnosticsView::leftMargin, line * h, 4 * w, h);
        // The corner pixel stands for the background, and the darkest pixel is taken because
        // smoothed letter edges would pull an average towards the background.
        const int background = qGray(piece.pixel(0, 0));
        int darkest = background;
        for (int y = 0; y < piece.height(); ++y)
            for (int x = 0; x < piece.width(); ++x)
                darkest = std::min(darkest, qGray(piece.pixel(x, y)));
        return background - darkest;
    };
    const int text = ink(1);
    const int bytes = ink(2);
    // Received bytes need at least two thirds of the text's contrast and less than four fifths of
    // it. With a text contrast of 240, that allows 160 to 191. Multiplying both sides avoids the
    // rounding of whole-number division.
    EXPECT_GE(3 * bytes, 2 * text) << "received bytes " << bytes << ", text " << text;
    EXPECT_LT(5 * bytes, 4 * text) << "still apart from the text";
}

TEST_F(portCapture, TheHelpMenuAndThePrinterSetUpAreTheApplications)
{
    CPortDiagnosticsFrame& frame = openWindow();
    EXPECT_TRUE(frame.queryCommand(captureCommand::about).enabled);
    EXPECT_TRUE(frame.queryCommand(captureCommand::printSetup).enabled);
    std::vector<uint32_t> shown;
    // The hook is called for a dialog about to run modally. It notes which one came up and ends it
    // by a command, as nobody is there to close it.
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        shown.push_back(d.dialogTemplate().id);
        d.runCommand(2);
    });
    frame.runCommand(captureCommand::printSetup);
    // The hook is shared by all dialogs and this one refers to local variables, so the previous
    // one is put back before the test returns.
    gdialog::setModalHook(previous);
    EXPECT_EQ((std::vector<uint32_t>{iddPageLayout}), shown);
}

TEST_F(portCapture, ASaveThatCannotWriteEveryByteShowsTheCauseAndTheFileDialogComesBack)
{
    openWindow();
    deliver(0, 2);
    view().runCommand(captureCommand::stop);
    answers.answer(messageAnswer::ok);
    // On Linux /dev/full can be opened, but writing to it fails for want of space. The failure
    // therefore appears only if the result of writing is checked, not just that of opening.
    EXPECT_FALSE(view().writeText(gstr("/dev/full"), false));
    ASSERT_EQ(1u, answers.questions().size());
    EXPECT_EQ("Le fichier /dev/full n'a pas pu \xeatre \xe9"
              "crit en entier\xa0: le disque est plein.",
              answers.questions()[0].text);

    // Through the command: the dialog comes back after the failure; the second file is written.
    const std::string good = env.dir().path() + "/bon.txt";
    // The answers are queued in the order they will be asked for: the file dialog, the failure
    // message, then the file dialog again.
    answers.answerFile("/dev/full");
    answers.answer(messageAnswer::ok);
    answers.answerFile(good);
    ASSERT_TRUE(view().runCommand(captureCommand::saveAs));
    // One question from the direct call above, then three from the command: two file dialogs with
    // the message between them.
    EXPECT_EQ(4u, answers.questions().size());
    const std::string written = readFile(good);
    EXPECT_EQ(4, std::count(written.begin(), written.end(), '\n'));
}

TEST_F(portCapture, ASaveIntoAFolderWithoutWritePermissionAsksAboutTheFileAndWritesNothing)
{
    openWindow();
    deliver(0, 1);
    view().runCommand(captureCommand::stop);
    tempDir folder;
    const std::string locked = folder.path() + "/ferme";
    // The folder can be read and entered but not written to. Root is not held back by these bits,
    // which is why the save runs as an unprivileged user.
    ASSERT_EQ(0, ::mkdir(locked.c_str(), 0555));
    CPortDiagnosticsView* shown = &view();
    EXPECT_TRUE(runAsUnprivileged(
        [&] {
            answers.answer(messageAnswer::cancel);
            const std::string path = locked + "/capture.txt";
            EXPECT_FALSE(shown->writeText(gstr(path.c_str()), false));
            ASSERT_EQ(1u, answers.questions().size());
            EXPECT_NE(std::string::npos, answers.questions()[0].text.find("permission")) << answers.questions()[0].text;
            struct stat st;
            // No file may be left behind, not even an empty one.
            EXPECT_NE(0, ::stat(path.c_str(), &st));
        },
        {folder.path()}));
}

TEST_F(portCapture, PrintingWrapsLongLinesStartsANewPageForALineThatWouldCrossAndTakesTheSelection)
{
    openWindow();
    deliver(0, 3, "aaaa bbbb cccc dddd"); // head lines of 26 characters, data lines of 19
    // Ten columns and five rows a page: each head line takes three rows, each data line two.
    const auto pages = view().layoutPrint(10, 5, false);
    std::vector<std::vector<int32_t>> shape;
    for (const auto& page : pages) {
        shape.emplace_back();
        for (const auto& line : page)
            shape.back().push_back(line.line);
    }
    // The three rows of a head line and the two of its data line fill a page of five exactly, so
    // each entry has a page to itself.
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 1}, {2, 3}, {4, 5}}), shape);
    // Cut after the last blank that fits, else at the column.
    const auto piecesOf = [](const CPortDiagnosticsView::printedLine& line) {
        std::vector<std::string> out;
        for (const gstr& piece : line.pieces)
            out.push_back(textOf(piece));
        return out;
    };
    // The first ten characters hold no blank, so the cut is at the column. In the next ten, "00 -
    // comma", the last blank is the fifth character, so the cut comes after it. What remains is
    // exactly ten long and needs no cut.
    EXPECT_EQ((std::vector<std::string>{"12:00:00.0", "00 - ", "commande 0"}), piecesOf(pages[0][0]));
    EXPECT_EQ((std::vector<std::string>{"aaaa bbbb ", "cccc dddd"}), piecesOf(pages[0][1]));

    clickLine(1);
    clickLine(5, Qt::ControlModifier);
    const auto selected = view().layoutPrint(10, 5, true);
    ASSERT_EQ(1u, selected.size());
    ASSERT_EQ(2u, selected[0].size());
    EXPECT_EQ(1, selected[0][0].line);
    EXPECT_EQ(5, selected[0][1].line);
    EXPECT_EQ(2, selected[0][1].row);

    // A line longer than a page starts a page of its own and goes on over the next one.
    deliver(3, 4, std::string(70, 'q'));
    const auto longOne = view().layoutPrint(10, 5, false);
    ASSERT_EQ(6u, longOne.size());
    EXPECT_EQ(7, longOne[4][0].line);
    EXPECT_EQ(5u, longOne[4][0].pieces.size());
    EXPECT_EQ(7, longOne[5][0].line);
    EXPECT_EQ(2u, longOne[5][0].pieces.size());

    const std::string pdf = env.dir().path() + "/capture.pdf";
    gprinter printer(pdf, 300, {8500, 11000});
    // Called directly, as the layouts above are, because the print command is disabled while the
    // port is capturing.
    EXPECT_TRUE(view().printTo(printer, false));
    EXPECT_GT(readFile(pdf).size(), 0u);
}

TEST_F(portCapture, SuspendAndResumeJournalTheirLinesAndSendOneReleasesOnlyTheWaitingCommand)
{
    openWindow();
    EXPECT_FALSE(enabled(captureCommand::resume));
    EXPECT_FALSE(enabled(captureCommand::sendOne));
    ASSERT_TRUE(view().runCommand(captureCommand::suspend));
    EXPECT_FALSE(enabled(captureCommand::sendOne)) << "no command waits";

    std::atomic<int> passed{0};
    // The wait blocks its caller until the port lets it pass, so it needs a thread of its own;
    // this one has to stay free to run the commands.
    std::thread command([&] {
        if (port.waitUntilResumed())
            ++passed;
    });
    // The send-one command is enabled only while a command waits, so the test must see the waiter
    // arrive before going on.
    ASSERT_TRUE(eventually([&] { return port.runWaiters > 0; }));
    ASSERT_TRUE(enabled(captureCommand::sendOne));
    ASSERT_TRUE(view().runCommand(captureCommand::sendOne));
    command.join();
    EXPECT_EQ(1, passed.load());
    // A zero timeout only looks at the event. It is no longer set, so the release was used up by
    // the one command that waited and the port is still suspended.
    EXPECT_FALSE(port.runEvent.wait(gtimeout(0))) << "the next command waits again";
    EXPECT_EQ(1, port.suspended.load());

    ASSERT_TRUE(view().runCommand(captureCommand::resume));
    // The list is compared whole, so it also shows that sending one command writes no such line.
    // The journal is read as UTF-8, unlike the window's text.
    EXPECT_EQ((std::vector<std::string>{"Op\xc3\xa9ration interrompue sur Ligne A", "Op\xc3\xa9ration reprise sur Ligne A"}),
              [&] {
                  std::vector<std::string> found;
                  for (const std::string& l : linesWith("Op\xc3\xa9ration "))
                      found.push_back(l.substr(l.find("Op\xc3\xa9ration ")));
                  return found;
              }());
}

TEST_F(portCapture, ClosingTheWindowResumesQuietlyUnlessTheDiagnosticsDialogShowsThePort)
{
    struct row {
        const char* name;
        bool shownInDialog;
        int suspendedAfter;
    };
    for (const row& r : {row{"quiet resume", false, 0}, row{"dialog keeps it", true, 1}}) {
        SCOPED_TRACE(r.name);
        CPortDiagnosticsFrame& frame = openWindow();
        view().runCommand(captureCommand::suspend);
        setSelectedPort(r.shownInDialog ? &port : nullptr);
        // Counted before the close, because the journal may already hold such lines; only a new
        // one would be wrong.
        const size_t journaled = linesWith("reprise").size();
        frame.runCommand(captureCommand::close);
        QCoreApplication::processEvents();
        EXPECT_EQ(nullptr, CPortDiagnosticsFrame::findFor(port));
        EXPECT_EQ(r.suspendedAfter, port.suspended.load());
        EXPECT_EQ(journaled, linesWith("reprise").size()) << "no journal line";
        EXPECT_EQ(0, port.capacity()) << "the ring is freed";
        // The second row leaves the port suspended on purpose. It is released here so that the
        // state does not outlast the row.
        port.resume(true);
    }
}

TEST_F(portCapture, DataAfterTheViewIsDestroyedIsDroppedAndPendingDataIsFreed)
{
    CPortDiagnosticsFrame& frame = openWindow();
    port.postTraceEntry("ab", 2, gstr("en attente"));
    port.postTraceEntry("cd", 2, gstr("en attente"));
    // No events have been handled since the posts, so both entries are still waiting. Handling
    // events here would leave nothing pending for the destruction to free.
    EXPECT_EQ(2, port.windowLink.pendingCount());
    frame.destroyWindow(); // before the posts are handled: they go with the view
    EXPECT_FALSE(port.windowLink.isBound());
    EXPECT_EQ(0, port.windowLink.pendingCount());
    // Turned on by hand so that the late entry is not refused just because capture is off; what
    // must stop it is the link having no window.
    port.capturing = 1;
    port.postTraceEntry("ef", 2, gstr("trop tard"));
    EXPECT_EQ(0, port.windowLink.pendingCount());
    // A post still queued for the destroyed view would be handled now, inside the test, and not in
    // a later one.
    QCoreApplication::processEvents();
}

TEST_F(portCapture, ClosingTheStationClosesTheCaptureWindowBeforeThePortsGo)
{
    // The close waits for the window while the user-interface thread keeps handling events,
    // whether the close runs there or on another thread.
    for (const bool fromWorker : {false, true}) {
        SCOPED_TRACE(fromWorker ? "from another thread" : "from the user-interface thread");
        open("PORT LIGNE\n    TITLE \"Ligne capt\xe9"
             "e\"\n    DEVICE_PATH \"" +
             device.devicePath() + "\"\n    SETTINGS 9600,8,NONE,1\n    LINE_TERM CR\nEND\n");
        jserialPort* stationPort = gportTable.findElement(gstr("LIGNE"));
        ASSERT_NE(nullptr, stationPort);
        ASSERT_TRUE(CPortDiagnosticsThread::open(*stationPort));
        // A suspended port makes the case harder, as the close also has to deal with a port that
        // is holding its commands back.
        CPortDiagnosticsFrame::findFor(*stationPort)->view().runCommand(captureCommand::suspend);
        if (fromWorker) {
            std::atomic<bool> closed{false};
            std::thread closer([&] {
                closeStation();
                closed = true;
            });
            // Joining straight away would block the user-interface thread, which the close needs
            // in order to end the window, and neither would finish. An EXPECT is used so that the
            // join below is reached even on failure: destroying a thread not joined ends the
            // program.
            EXPECT_TRUE(eventually([&] { return closed.load(); }));
            closer.join();
        } else {
            closeStation();
        }
        EXPECT_EQ(nullptr, CPortDiagnosticsFrame::findFor(*stationPort));
    }
}

TEST_F(portCapture, TheWindowWithASelectionIsRenderedForReview)
{
    CPortDiagnosticsFrame& frame = openWindow();
    port.postTraceEntry("\x02"
                        "ETAT?\x03",
                        7, gstr("Caract\xe8res superflus dans la m\xe9moire tampon"));
    EXPECT_TRUE(eventually([&] { return port.lineCount() == 2; }));
    auto entry = std::make_unique<gcaptureEntry>(2);
    entry->lines[0].addPart(gstr("12:00:01.250 - Lecture de l'\xe9tat"), captureKind::header);
    entry->lines[1].addPart(gstr("02 45 54 41 54 "), captureKind::data);
    // One data line carries three kinds of part, so the picture shows their colours side by side.
    entry->lines[1].addPart(gstr("3D 31 "), captureKind::matched);
    entry->lines[1].addPart(gstr("03 "), captureKind::around);
    port.postEntry(std::move(entry), 2);
    deliver(0, 6);
    // Two lines from the trace entry, two from the entry built by hand and twelve from the six
    // delivered make 16.
    EXPECT_TRUE(eventually([&] { return port.lineCount() == 16; }));
    clickLine(2);
    clickLine(5, Qt::ShiftModifier);
    // The selection has just changed, so the commands' states are brought up to date before the
    // picture is taken.
    frame.refreshCommandStates();
    QCoreApplication::processEvents();
    EXPECT_EQ((std::vector<int32_t>{2, 3, 4, 5}), selectedLines());
    savePicture(frame, "portCapture-selection.png");
}
