/*
 * Runs the page setup on working copies of the layout and the printer setup, which runPageSetup
 * writes back after OK. The printer setup and the layout must be given to the dialog before run(),
 * which settles the printer; OnInitDialog then fills the controls from the members. Notifications
 * from the controls update those members and repaint the preview, while OnOK reads the scale and
 * the margins afresh and keeps the dialog open until they are valid. Margins are held in the
 * dialog's unit, hundredths of a millimetre or thousandths of an inch, and storeLayout converts
 * them for printing.
 */
#include "ui/windows/pageLayoutDialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/locale.h"
#include "platform/messagebox.h"
#include "ui/qt/paintedwidget.h"
#include "ui/qt/printer.h"
#include "platform/textcodec.h"
#include "resources/dialogs.h"

namespace {
constexpr uint32_t scaleChoices[] = {10, 25, 50, 75, 100, 150, 200, 250, 300, 400, 500, 600, 700, 800};
// Lies above scaleMaximum on purpose: a typed 1000 is read as 1000 and refused by OnOK, instead of
// quietly becoming 800.
constexpr uint32_t scaleReadMaximum = 6400;
// Room for "6400%", the longest text that normalise can write back.
constexpr int scaleTextLimit = 5;
constexpr gsize samplePictureSize{245, 205};
// In the same order as the margins array, so one index addresses both the control and its value.
constexpr uint32_t marginIds[4] = {idMarginLeft, idMarginTop, idMarginRight, idMarginBottom};

const char rangeMessage[] = "Entrez un entier compris entre 10 et 800.";
const char marginMessage[] = "Entrez des marges positives qui laissent de la place sur le papier.";
const char noPrinterMessage[] = "Aucune imprimante n'est installée. Installez une imprimante pour mettre en page et imprimer.";

// a × b / c rounded to the nearest, halves away from zero; 0 for a zero divisor.
int32_t mulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return 0;
    const int64_t product = int64_t{a} * b;
    // Half the divisor is added to the magnitude before the truncating division, and the sign is
    // put back afterwards: -5 × 1 / 2 gives (5 + 1) / 2 = 3, so -3.
    const int64_t q = (std::llabs(product) + std::llabs(c) / 2) / std::llabs(c);
    return static_cast<int32_t>(((product < 0) != (c < 0)) ? -q : q);
}

void tell(const char* utf8, uint32_t style) { showMessage(utf8ToCp1252(utf8).c_str(), style); }

// The preview's sample: a small synoptic, what a printed screen looks like.
QImage makeSamplePicture()
{
    QImage picture(samplePictureSize.cx, samplePictureSize.cy, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 128));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(0, 0, 245, 18, QColor(192, 192, 192));
    p.fillRect(6, 4, 90, 10, QColor(0, 0, 0));
    // Three tanks with their levels.
    const int levels[] = {70, 40, 90};
    for (int i = 0; i < 3; ++i) {
        const QRect tank(14 + i * 40, 34, 28, 100);
        p.fillRect(tank, QColor(128, 128, 128));
        // The bar grows upwards from the tank's bottom, y = 133: a level of 70 starts at y = 63
        // and is 67 high, so it ends just above the outline.
        p.fillRect(tank.left() + 3, tank.bottom() - levels[i], tank.width() - 6, levels[i] - 3,
                   i == 2 ? QColor(255, 0, 0) : QColor(0, 255, 0));
        p.setPen(QColor(255, 255, 255));
        p.drawRect(tank);
    }
    // A pipe joining them to a pump.
    p.setPen(QPen(QColor(255, 255, 0), 3));
    p.drawLine(28, 150, 200, 150);
    p.drawLine(200, 150, 200, 120);
    p.setBrush(QColor(0, 255, 255));
    p.setPen(QColor(255, 255, 255));
    p.drawEllipse(QPoint(200, 106), 16, 16);
    // A trend of the last hour.
    p.fillRect(136, 30, 98, 56, QColor(0, 0, 0));
    p.setPen(QPen(QColor(0, 255, 0), 2));
    const QPoint trend[] = {{140, 70}, {152, 62}, {164, 66}, {176, 48}, {188, 52}, {200, 40}, {212, 44}, {228, 36}};
    p.drawPolyline(trend, 8);
    // The value indicators along the bottom.
    for (int i = 0; i < 4; ++i) {
        p.fillRect(14 + i * 56, 168, 48, 22, QColor(0, 0, 0));
        p.fillRect(18 + i * 56, 174, 40 - i * 6, 10, i == 3 ? QColor(255, 0, 0) : QColor(0, 255, 255));
    }
    return picture;
}

// Chooses one of the printers the desktop offers.
class printerChoiceDialog final : public gdialog {
public:
    printerChoiceDialog(std::string current, gwindow* parent)
        : gdialog(dialogTemplateOrEmpty(iddPrinterChoice), parent), chosen(std::move(current))
    {}
    const std::string& choice() const { return chosen; }

protected:
    bool OnInitDialog() override
    {
        auto* list = qobject_cast<QComboBox*>(item(idPrinterName));
        if (!list)
            return true;
        for (const std::string& name : gprinterCatalogue::current().printers())
            list->addItem(QString::fromStdString(name));
        const int at = list->findText(QString::fromStdString(chosen));
        // A printer that is no longer listed gives way to the first one. With an empty list
        // nothing is selected, and OnOK then keeps the name the dialog was given.
        list->setCurrentIndex(at >= 0 ? at : 0);
        return true;
    }
    void OnOK() override
    {
        if (auto* list = qobject_cast<QComboBox*>(item(idPrinterName)); list && list->currentIndex() >= 0)
            chosen = list->currentText().toStdString();
        endDialog(1);
    }

private:
    std::string chosen;
};

// The errors after which a second try on the default printer makes sense. noDefaultPrinter is left
// out, since a new try would meet it again.
bool retriedWithoutPrinter(pageSetupError error)
{
    return error == pageSetupError::printerMismatch || error == pageSetupError::printerNotFound ||
           error == pageSetupError::defaultDifferent;
}
}

// ---- the scale ----

uint32_t parseScalePercent(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at == text.size() || !std::isdigit(static_cast<unsigned char>(text[at])))
        return 0;
    // Saturates rather than wraps: a long run of digits is a large scale.
    uint64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(text[at] - '0'), scaleReadMaximum);
    // Reading stops at the first character that is not a digit, so "75%" gives 75. The clamp lifts
    // "0" and "7" to 10, which keeps 0 free to mean that there was no number.
    return static_cast<uint32_t>(std::clamp<uint64_t>(value, scaleMinimum, scaleReadMaximum));
}

gstr formatScalePercent(uint32_t percent)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u%%", percent);
    return gstr(text);
}

grect placeSamplePicture(const grect& area, gsize picture, bool fillPage, bool centreHorizontally, bool centreVertically)
{
    const int32_t W = area.width(), H = area.height();
    if (picture.cx <= 0 || picture.cy <= 0)
        return {area.left, area.top, area.left, area.top};
    // Each side is derived from the other and capped by the area. A 245 × 205 picture in a 100 ×
    // 140 area gets w = min(167, 100) = 100 and h = min(84, 140) = 84; without filling, these
    // become 80 × 67.
    int32_t w = std::min(mulDiv(picture.cx, H, picture.cy), W);
    int32_t h = std::min(mulDiv(picture.cy, W, picture.cx), H);
    if (!fillPage) {
        w = mulDiv(w, 4, 5);
        h = mulDiv(h, 4, 5);
        // Both sides are replaced together so that the proportions hold. In a 400 × 400 area four
        // fifths would be 320 × 268, so the picture stays at 245 × 205.
        if (picture.cx < w || picture.cy < h) {
            w = picture.cx;
            h = picture.cy;
        }
    }
    const int32_t x = centreHorizontally ? (area.left + area.right - w) / 2 : area.left;
    const int32_t y = centreVertically ? (area.top + area.bottom - h) / 2 : area.top;
    return {x, y, x + w, y + h};
}

bool CNumericComboEdit::OnCharacter(uint32_t character) { return (character >= '0' && character <= '9') || character == '%'; }

CNumericComboBox::CNumericComboBox(QWidget* parent) : geditComboBox(new CNumericComboEdit, parent)
{
    limitText(scaleTextLimit);
    // The blank entry holds no number: normalise leaves it alone and OnOK refuses it.
    addEntry(gstr());
    for (uint32_t choice : scaleChoices)
        addEntry(formatScalePercent(choice));
}

void CNumericComboBox::normalise()
{
    const gstr typed = text();
    const uint32_t value = parseScalePercent(typed.c_str());
    // A text without a number stays as it is, for the dialog to refuse when it closes.
    if (value == 0)
        return;
    const gstr tidy = formatScalePercent(value);
    // Only a text that differs is written back: "75" becomes "75%" and "7" becomes "10%", while
    // "75%" is not touched.
    if (std::string_view(typed.c_str()) != tidy.c_str())
        setText(tidy);
}

// ---- the dialog ----

CPageLayoutDialog::CPageLayoutDialog(gwindow* parent) : gdialog(dialogTemplateOrEmpty(iddPageLayout), parent)
{
    onCommand(idChoosePrinter, [this] { choosePrinter(); });
}

CPageLayoutDialog::~CPageLayoutDialog() = default;

void CPageLayoutDialog::loadLayout(const gpageLayout& layout)
{
    centreHorizontally = layout.centreHorizontally;
    centreVertically = layout.centreVertically;
    fillPage = layout.fillPage;
    // A negative scale is raised to 0 first, as the conversion to unsigned would turn it into a
    // huge one.
    scale = static_cast<uint32_t>(std::max(layout.scale, 0));
    std::copy(layout.dialogMargins, layout.dialogMargins + 4, margins);
    flags = layout.dialogFlags;
    // Millimetres win if both unit flags are set. With neither, the desktop's measure decides, and
    // storeLayout then records that unit, so later dialogs keep it.
    if (flags & pageSetupFlag::inHundredthsOfMillimetres)
        metric = true;
    else if (flags & pageSetupFlag::inThousandthsOfInches)
        metric = false;
    else
        metric = desktopMeasuresInMillimetres();
}

void CPageLayoutDialog::storeLayout(gpageLayout& layout) const
{
    layout.centreHorizontally = centreHorizontally;
    layout.centreVertically = centreVertically;
    layout.fillPage = fillPage;
    layout.scale = static_cast<int32_t>(scale);
    std::copy(margins, margins + 4, layout.dialogMargins);
    layout.dialogFlags = (flags & ~pageSetupFlag::units) |
                         (metric ? pageSetupFlag::inHundredthsOfMillimetres : pageSetupFlag::inThousandthsOfInches);
    // 254 hundredths of a millimetre are 100 thousandths of an inch, so a margin of 20 mm, held as
    // 2000, is stored as 787. Margins already in inches are copied unchanged.
    for (int i = 0; i < 4; ++i)
        layout.printMargins[i] = metric ? mulDiv(margins[i], 100, 254) : margins[i];
}

int64_t CPageLayoutDialog::run()
{
    failure = pageSetupError::none;
    const gprinterCatalogue& printers = gprinterCatalogue::current();
    if (startSetup) {
        // A saved printer must still be in the catalogue; otherwise the dialog does not open, and
        // the caller decides from openError whether to try again.
        if (!printers.has(startSetup->printer)) {
            failure = pageSetupError::printerNotFound;
            return 0;
        }
        setup = *startSetup;
    } else {
        std::string name = printers.defaultPrinter();
        // Without a usable default printer the first one in the catalogue serves, so only an empty
        // catalogue leads to the message below.
        if (name.empty() || !printers.has(name)) {
            const std::vector<std::string> all = printers.printers();
            name = all.empty() ? std::string() : all.front();
        }
        if (name.empty()) {
            tell(noPrinterMessage, messageStyle::ok | messageStyle::iconExclamation);
            failure = pageSetupError::noDefaultPrinter;
            return 0;
        }
        setup = printers.defaultSetup(name);
    }
    const int64_t result = doModal();
    // A -1 from doModal becomes 0 while failure stays none, so runPageSetup does not try again.
    // Everything other than 1 and -1 counts as Cancel.
    return result == 1 ? 1 : result == -1 ? 0 : 2;
}

bool CPageLayoutDialog::OnInitDialog()
{
    // Drawn before the preview is put in place, because OnDrawPage reads it at every paint.
    sample = makeSamplePicture();
    scaleBox = new CNumericComboBox();
    // If the template's control cannot be replaced, the new box is deleted here and its pointer
    // cleared. The other methods test for null, and OnOK then keeps the scale that was loaded.
    if (!replaceItem(idScale, scaleBox)) {
        delete scaleBox;
        scaleBox = nullptr;
    }
    preview = new gpaintedWidget([this](QPainter& p, const grect& area) { paintPreview(p, area); });
    if (!replaceItem(idPagePreview, preview)) {
        delete preview;
        preview = nullptr;
    }
    fillPrinterLists();
    for (int i = 0; i < 4; ++i)
        setItemText(marginIds[i], formatMargin(margins[i]));
    checkItem(idCentreHorizontally, centreHorizontally != 0);
    checkItem(idCentreVertically, centreVertically != 0);
    checkItem(idFillPage, fillPage != 0);
    if (scaleBox) {
        const gstr text = formatScalePercent(scale);
        // One of the listed scales is selected as an entry; another, such as 120%, is only written
        // as text.
        const int at = scaleBox->findExact(text);
        if (at >= 0)
            scaleBox->setCurrentIndex(at);
        else
            scaleBox->setText(text);
    }
    applyFillPageRule();
    return true;
}

void CPageLayoutDialog::fillPrinterLists()
{
    // Clearing and filling a list moves its selection. While this flag is set, OnControlNotify
    // ignores those changes, which would otherwise overwrite the paper or the source in setup.
    filling = true;
    const gprinterCatalogue& printers = gprinterCatalogue::current();
    if (auto* papers = qobject_cast<QComboBox*>(item(idPaperSize))) {
        papers->clear();
        const std::vector<gpaperChoice> list = printers.papers(setup.printer);
        int chosen = -1;
        for (size_t i = 0; i < list.size(); ++i) {
            papers->addItem(QString::fromStdString(list[i].name));
            // The first entry that matches by name or by size is taken, so a paper that goes by
            // another name on this printer is still found by its dimensions.
            if (chosen < 0 && (list[i].name == setup.paper || list[i].size == setup.paperSize))
                chosen = static_cast<int>(i);
        }
        // A paper the printer no longer offers gives way to its default one.
        if (chosen < 0 && !list.empty()) {
            chosen = 0;
            setup.paper = list.front().name;
            setup.paperSize = list.front().size;
        }
        // chosen is still -1 when the printer lists no papers; the box then shows no selection and
        // setup keeps its paper.
        papers->setCurrentIndex(chosen);
    }
    if (auto* sources = qobject_cast<QComboBox*>(item(idPaperSource))) {
        sources->clear();
        const std::vector<std::string> list = printers.sources(setup.printer);
        for (const std::string& s : list)
            sources->addItem(QString::fromStdString(s));
        int at = sources->findText(QString::fromStdString(setup.source));
        if (at < 0 && !list.empty()) {
            at = 0;
            setup.source = list.front();
        }
        sources->setCurrentIndex(at);
    }
    checkItem(idPortrait, !setup.landscape);
    checkItem(idLandscape, setup.landscape);
    filling = false;
}

void CPageLayoutDialog::applyFillPageRule()
{
    // Reads the check box rather than the member, so OnInitDialog must set the box before calling
    // this.
    const bool fill = isChecked(idFillPage);
    enableItem(idScale, !fill);
    enableItem(idScaleLabel, !fill);
    repaintPreview();
}

void CPageLayoutDialog::repaintPreview()
{
    if (preview)
        preview->repaint();
}

bool CPageLayoutDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    switch (controlId) {
    case idFillPage:
        if (code == notifyClicked) {
            fillPage = isChecked(idFillPage);
            applyFillPageRule();
        }
        return true;
    case idCentreHorizontally:
    case idCentreVertically:
        if (code == notifyClicked) {
            centreHorizontally = isChecked(idCentreHorizontally);
            centreVertically = isChecked(idCentreVertically);
            repaintPreview();
        }
        return true;
    case idPortrait:
    case idLandscape:
        if (code == notifyClicked) {
            // Either radio button leads here, and the state of the landscape one settles both
            // cases.
            setup.landscape = isChecked(idLandscape);
            repaintPreview();
        }
        return true;
    case idPaperSize:
        if (code == notifySelectionChanged && !filling) {
            const std::vector<gpaperChoice> list = gprinterCatalogue::current().papers(setup.printer);
            const auto* papers = qobject_cast<QComboBox*>(item(idPaperSize));
            const int at = papers ? papers->currentIndex() : -1;
            // fillPrinterLists adds the papers in catalogue order, so the box's index also
            // addresses this list. The list is fetched anew, hence the check against its present
            // size.
            if (at >= 0 && static_cast<size_t>(at) < list.size()) {
                setup.paper = list[static_cast<size_t>(at)].name;
                setup.paperSize = list[static_cast<size_t>(at)].size;
            }
            repaintPreview();
        }
        return true;
    case idPaperSource:
        if (code == notifySelectionChanged && !filling)
            if (const auto* sources = qobject_cast<QComboBox*>(item(idPaperSource)))
                setup.source = sources->currentText().toStdString();
        return true;
    case idMarginLeft:
    case idMarginTop:
    case idMarginRight:
    case idMarginBottom:
        if (code == notifyEditChanged) {
            // Runs at each change of the text, so the preview follows the typing.
            readMargins();
            repaintPreview();
        }
        return true;
    default: return gdialog::OnControlNotify(controlId, code);
    }
}

void CPageLayoutDialog::choosePrinter()
{
    printerChoiceDialog chooser(setup.printer, this);
    if (chooser.doModal() != 1 || chooser.choice() == setup.printer)
        return;
    // Only the orientation survives a change of printer; paper and source come from the new
    // printer's defaults. setup must be complete before fillPrinterLists, which looks up the lists
    // by setup.printer.
    const bool landscape = setup.landscape;
    setup = gprinterCatalogue::current().defaultSetup(chooser.choice());
    setup.landscape = landscape;
    fillPrinterLists();
    repaintPreview();
}

void CPageLayoutDialog::readMargins()
{
    for (int i = 0; i < 4; ++i) {
        int32_t value = 0;
        // A half-typed or invalid text leaves the last valid margin in place, so the preview does
        // not jump. OnOK makes the strict check.
        if (parseMargin(itemText(marginIds[i]), value))
            margins[i] = value;
    }
}

gstr CPageLayoutDialog::formatMargin(int32_t value) const
{
    // Hundredths of a millimetre or thousandths of an inch, without the zeros that say nothing.
    const int32_t unit = metric ? 100 : 1000;
    std::string text = std::to_string(value / unit);
    // Adding the unit keeps the leading zeros: 1905 in metric leaves 5, and 5 + 100 = "105"
    // without its first digit is "05", so the text reads 19.05 with the user's separator. For 2000
    // the fraction "00" is stripped away and "20" remains.
    std::string fraction = std::to_string(std::abs(value % unit) + unit).substr(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty())
        text += userLocale().decimalSeparator + fraction;
    text += metric ? "\xa0mm" : "\"";
    return gstr(text.c_str());
}

bool CPageLayoutDialog::parseMargin(const gstr& text, int32_t& value) const
{
    // The unit the dialog writes may be typed or left out.
    std::string s = text.c_str();
    while (!s.empty() &&
           (std::isspace(static_cast<unsigned char>(s.back())) || s.back() == '"' || s.back() == 'm' || s.back() == 'M'))
        s.pop_back();
    double typed = 0;
    // On failure value is left as it was, which readMargins relies on. The upper limit keeps the
    // product below at 100,000,000 at most, well within int32_t.
    if (!readUserNumber(s.c_str(), typed) || typed < 0 || typed > 100000)
        return false;
    // Hundredths of a millimetre or thousandths of an inch; finer digits are dropped.
    const double unit = metric ? 100 : 1000;
    // The small addition makes up for binary fractions: 0.29 × 100 comes out just under 29, and
    // floor alone would give 28.
    value = static_cast<int32_t>(std::floor(typed * unit + 1e-6));
    return true;
}

gsize CPageLayoutDialog::paperInDialogUnits() const
{
    gsize paper = setup.paperSize;
    if (setup.landscape)
        std::swap(paper.cx, paper.cy);
    // Converts thousandths of an inch to hundredths of a millimetre: 8268 × 11693 becomes 21001 ×
    // 29700. The result is in the same unit as margins, so the two can be compared directly.
    if (metric)
        return {mulDiv(paper.cx, 254, 100), mulDiv(paper.cy, 254, 100)};
    return paper;
}

void CPageLayoutDialog::OnOK()
{
    const uint32_t typed = scaleBox ? parseScalePercent(scaleBox->text().c_str()) : scale;
    if (typed < scaleMinimum || typed > scaleMaximum) {
        tell(rangeMessage, messageStyle::ok | messageStyle::iconExclamation);
        focusItem(idScale);
        if (scaleBox)
            scaleBox->lineEdit()->selectAll();
        return;
    }
    // The margins are read into a local array and the members are assigned only after every check
    // has passed, so a refused OK does not store part of the input.
    int32_t typedMargins[4];
    const gsize paper = paperInDialogUnits();
    for (int i = 0; i < 4; ++i) {
        if (!parseMargin(itemText(marginIds[i]), typedMargins[i])) {
            tell(marginMessage, messageStyle::ok | messageStyle::iconExclamation);
            focusItem(marginIds[i]);
            selectItemText(marginIds[i]);
            return;
        }
    }
    // A paper of unknown size cannot be checked and is let through. The comparison is strict: on a
    // width of 21001, margins of 10500 and 10501 leave nothing and are refused.
    const bool fits = paper.cx <= 0 || paper.cy <= 0 ||
                      (typedMargins[0] + typedMargins[2] < paper.cx && typedMargins[1] + typedMargins[3] < paper.cy);
    if (!fits) {
        tell(marginMessage, messageStyle::ok | messageStyle::iconExclamation);
        focusItem(idMarginLeft);
        selectItemText(idMarginLeft);
        return;
    }
    scale = typed;
    std::copy(typedMargins, typedMargins + 4, margins);
    centreHorizontally = isChecked(idCentreHorizontally);
    centreVertically = isChecked(idCentreVertically);
    fillPage = isChecked(idFillPage);
    endDialog(1);
}

void CPageLayoutDialog::paintPreview(QPainter& painter, const grect& area)
{
    gsize paper = paperInDialogUnits();
    // A printer that names no paper is drawn on A4.
    if (paper.cx <= 0 || paper.cy <= 0)
        paper = metric ? gsize{21000, 29700} : gsize{8268, 11693};
    // The sheet as large as the area allows, with room for its shadow.
    const int32_t shadow = 3;
    const int32_t room = std::max(1, area.height() - shadow - 2);
    int32_t h = room;
    // The height is tried first. In a 200 × 150 area room is 145, and a 29700 × 21001 sheet would
    // be 205 wide; only 195 fit, so w = 195 and h = 138.
    int32_t w = mulDiv(paper.cx, h, paper.cy);
    if (w > area.width() - shadow - 2) {
        w = std::max(1, area.width() - shadow - 2);
        h = mulDiv(paper.cy, w, paper.cx);
    }
    const int32_t x = area.left + (area.width() - shadow - w) / 2;
    const int32_t y = area.top + (area.height() - shadow - h) / 2;
    painter.fillRect(QRect(x + shadow, y + shadow, w, h), QColor(128, 128, 128));
    painter.fillRect(QRect(x, y, w, h), Qt::white);
    painter.setPen(Qt::black);
    // A one-pixel pen outlines a rectangle one pixel wider and higher than its size, hence the -
    // 1.
    painter.drawRect(QRect(x, y, w - 1, h - 1));
    // Margin and paper share a unit, which cancels out: a margin of 2000 on a paper 21001 wide,
    // drawn 103 pixels wide, is 10 pixels.
    const grect text{x + mulDiv(margins[0], w, paper.cx), y + mulDiv(margins[1], h, paper.cy),
                     x + w - mulDiv(margins[2], w, paper.cx), y + h - mulDiv(margins[3], h, paper.cy)};
    // Margins that leave no room show as an empty sheet while they are being typed.
    if (text.width() <= 0 || text.height() <= 0)
        return;
    QPen dotted(QColor(128, 128, 128));
    dotted.setStyle(Qt::DotLine);
    painter.setPen(dotted);
    painter.drawRect(QRect(text.left, text.top, text.width() - 1, text.height() - 1));
    OnDrawPage(painter, text);
}

void CPageLayoutDialog::OnDrawPage(QPainter& painter, const grect& textArea)
{
    // The check boxes are read directly, so a repaint shows their present state. The scale's
    // number plays no part in the preview.
    const grect at = placeSamplePicture(textArea, {sample.width(), sample.height()}, isChecked(idFillPage),
                                        isChecked(idCentreHorizontally), isChecked(idCentreVertically));
    painter.drawImage(QRect(at.left, at.top, at.width(), at.height()), sample);
}

// ---- the command ----

void runPageSetup(gwindow* parent)
{
    // The application's printer is brought up to date: the desktop's default until one is chosen.
    const gprinterCatalogue& printers = gprinterCatalogue::current();
    // The default found here stays in currentPrinterSetup even if the dialog is then cancelled.
    if (!currentPrinterSetup) {
        const std::string name = printers.defaultPrinter();
        if (!name.empty() && printers.has(name))
            currentPrinterSetup = printers.defaultSetup(name);
    }
    std::optional<gprinterSetup> start = currentPrinterSetup;
    for (;;) {
        // Each pass uses a new dialog, loaded again from the application's layout, so nothing is
        // carried over from a failed one.
        CPageLayoutDialog dialog(parent);
        dialog.setPrinterSetup(start);
        dialog.loadLayout(currentPageLayout);
        const int64_t result = dialog.run();
        if (result == 1) {
            currentPrinterSetup = dialog.printerSetup();
            dialog.storeLayout(currentPageLayout);
            return;
        }
        // At most two passes are made: the second has no start setup, so any result other than OK
        // ends the loop here.
        if (result == 2 || !start || !retriedWithoutPrinter(dialog.openError()))
            return;
        // The saved printer is gone: the dialog opens again on the desktop's default.
        start.reset();
    }
}
