#pragma once
// The page setup: the printer's paper, orientation and margins, the program's scale and
// position, and a preview of the page with a sample picture where the screen will print.
// The command "Mise en page..." joins it to the application's layout and printer.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "base/gstr.h"
#include "ui/qt/dialog.h"
#include "ui/qt/editcombo.h"
#include "ui/qt/painter.h"
#include "ui/qt/printerSetup.h"
#include "ui/windows/pageLayout.h"

constexpr uint32_t idFilePageSetup = 57605;
constexpr uint32_t iddPageLayout = 1546;
constexpr uint32_t iddPrinterChoice = 1547;

// Controls of the page setup.
constexpr uint32_t idPagePreview = 1080;
constexpr uint32_t idPaperSize = 1137;
constexpr uint32_t idPaperSource = 1138;
constexpr uint32_t idPortrait = 1056;
constexpr uint32_t idLandscape = 1057;
constexpr uint32_t idMarginLeft = 1155;
constexpr uint32_t idMarginTop = 1156;
constexpr uint32_t idMarginRight = 1157;
constexpr uint32_t idMarginBottom = 1158;
constexpr uint32_t idChoosePrinter = 1026;
constexpr uint32_t idScale = 1211;
constexpr uint32_t idCentreHorizontally = 1212;
constexpr uint32_t idFillPage = 1213;
constexpr uint32_t idCentreVertically = 1214;
constexpr uint32_t idScaleLabel = 1215;
// The printer chooser's list.
constexpr uint32_t idPrinterName = 1136;

constexpr uint32_t scaleMinimum = 10;
constexpr uint32_t scaleMaximum = 800;

// A typed scale: leading white space skipped, then a decimal number clamped to 10..6400; 0
// when the text holds no number, which no scale accepts.
uint32_t parseScalePercent(std::string_view text);
// "75%".
gstr formatScalePercent(uint32_t percent);

// Where the sample picture goes in the preview page's text area: fitted to the area keeping
// its proportions, four fifths of that when the page is not filled (never larger than the
// picture itself then), at the area's corner or centred.
grect placeSamplePicture(const grect& area, gsize picture, bool fillPage, bool centreHorizontally, bool centreVertically);

// Why the page setup could not open. For a saved printer that is gone or no longer matches,
// the command tries again on the desktop's default printer; with no printer at all it stops.
enum class pageSetupError : uint32_t {
    none = 0,
    noDefaultPrinter = 0x1008,
    printerMismatch = 0x1009,
    printerNotFound = 0x100B,
    defaultDifferent = 0x100C,
};

// The scale's edit: digits, control characters and '%' only; anything else is refused with
// a beep. Pasted text is not filtered: the dialog checks the scale when it closes.
class CNumericComboEdit : public gfilteredEdit {
public:
    explicit CNumericComboEdit(QWidget* parent = nullptr) : gfilteredEdit(parent) {}

protected:
    bool OnCharacter(uint32_t character) override;
};

// The scale box: the usual scales to choose from, any other typed; what was typed is read
// and written back as a percentage when the box loses the focus or opens its list.
class CNumericComboBox : public geditComboBox {
public:
    explicit CNumericComboBox(QWidget* parent = nullptr);
    void normalise();

protected:
    void OnLeave() override { normalise(); }
};

class CPageLayoutDialog : public gdialog {
public:
    explicit CPageLayoutDialog(gwindow* parent = nullptr);
    ~CPageLayoutDialog() override;

    // The printer the dialog starts from; none: the desktop's default printer.
    void setPrinterSetup(const std::optional<gprinterSetup>& setup) { startSetup = setup; }
    // The printer, paper and orientation as the dialog left them.
    const gprinterSetup& printerSetup() const { return setup; }

    void loadLayout(const gpageLayout& layout);
    // After OK. Margins typed in millimetres are converted to thousandths of an inch.
    void storeLayout(gpageLayout& layout) const;

    // The dialog, modal: 1 for OK, 2 for Cancel, 0 when it could not open (openError says
    // why; with no printer at all the operator has been told).
    int64_t run();
    pageSetupError openError() const { return failure; }
    bool inMillimetres() const { return metric; }

    // The preview's sample text area: the sample picture is drawn there instead.
    void OnDrawPage(QPainter& painter, const grect& textArea);
    void paintPreview(QPainter& painter, const grect& area);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    void fillPrinterLists();
    void applyFillPageRule();
    void choosePrinter();
    void readMargins();
    gstr formatMargin(int32_t value) const;
    bool parseMargin(const gstr& text, int32_t& value) const;
    gsize paperInDialogUnits() const;
    void repaintPreview();

    std::optional<gprinterSetup> startSetup;
    gprinterSetup setup;
    pageSetupError failure = pageSetupError::none;
    int32_t centreHorizontally = 0;
    int32_t centreVertically = 0;
    int32_t fillPage = 1;
    uint32_t scale = 100;
    int32_t margins[4] = {0, 0, 0, 0}; // left, top, right, bottom in the dialog's units
    uint32_t flags = 0;
    bool metric = true;
    bool filling = false; // the lists are being filled: their notifications change nothing
    QImage sample;
    CNumericComboBox* scaleBox = nullptr;
    QWidget* preview = nullptr;
};

// The command "Mise en page...": the application's layout and printer, changed only on OK.
void runPageSetup(gwindow* parent);
