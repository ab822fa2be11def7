/*
 * Prints pages through a QPrinter, shows Qt's print dialog and preview for it, and lists the
 * printers and papers a page setup can choose from. A gprinter either owns its QPrinter or wraps
 * one that Qt lends during a preview, so the same paint function serves both printing and
 * previewing. The catalogue half turns a printer's name into papers, feeds and a default set-up,
 * which the set-up constructor turns back into a configured printer. Paper sizes travel as
 * thousandths of an inch and become inches at Qt's edge. The catalogue in force is a single
 * unguarded pointer shared by the whole program.
 */
#include "ui/qt/printer.h"

#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/modalGuard.h"
#include "ui/qt/window.h"

// The printer pointer is read from own, which works because own is declared before it in the class
// and so is initialised first.
gprinter::gprinter() : own(std::make_unique<QPrinter>(QPrinter::HighResolution)), printer(own.get())
{
    // Puts the painter's origin at the corner of the sheet instead of the corner of the printable
    // area.
    printer->setFullPage(true);
}

gprinter::gprinter(const std::string& pdfPath, int32_t dpi, gsize paper)
    : own(std::make_unique<QPrinter>(QPrinter::HighResolution)), printer(own.get())
{
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(pdfPath));
    printer->setResolution(dpi);
    printer->setFullPage(true);
    // Thousandths to inches: a paper of 8500 by 11000 becomes 8.5 by 11.
    printer->setPageSize(QPageSize(QSizeF(paper.cx / 1000.0, paper.cy / 1000.0), QPageSize::Inch));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
}

const char pdfFilePrinter[] = "Fichier PDF";

gprinter::gprinter(const gprinterSetup& setup) : own(std::make_unique<QPrinter>(QPrinter::HighResolution)), printer(own.get())
{
    // The PDF printer is recognised by its name alone. An empty name sets nothing, which leaves
    // the default printer QPrinter started with.
    if (setup.printer == pdfFilePrinter)
        printer->setOutputFormat(QPrinter::PdfFormat);
    else if (!setup.printer.empty())
        printer->setPrinterName(QString::fromStdString(setup.printer));
    printer->setFullPage(true);
    // Without a positive width and height the printer keeps its own paper. The fuzzy match lets a
    // size that rounding moved slightly still count as the standard paper it came from.
    if (setup.paperSize.cx > 0 && setup.paperSize.cy > 0)
        printer->setPageSize(QPageSize(QSizeF(setup.paperSize.cx / 1000.0, setup.paperSize.cy / 1000.0), QPageSize::Inch,
                                       QString::fromStdString(setup.paper), QPageSize::FuzzyMatch));
    printer->setPageOrientation(setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// Leaves own empty, so destroying the wrapper does not delete a printer that belongs to Qt.
gprinter::gprinter(QPrinter* borrowed) : printer(borrowed) {}

// Defaulted here and not in the header, where QPrinter is only declared: unique_ptr needs the
// complete type to delete it.
gprinter::~gprinter() = default;

gsize gprinter::paperSize() const
{
    // The layout's rectangle follows the orientation: a sheet of 8.5 by 11 inches answers 8500 by
    // 11000 upright and 11000 by 8500 in landscape.
    const QRectF sheet = printer->pageLayout().fullRect(QPageLayout::Inch);
    return {static_cast<int32_t>(std::lround(sheet.width() * 1000)), static_cast<int32_t>(std::lround(sheet.height() * 1000))};
}

gsize gprinter::resolution() const { return {printer->logicalDpiX(), printer->logicalDpiY()}; }

bool gprinter::printsToFile() const { return printer->outputFormat() == QPrinter::PdfFormat; }

bool gprinter::printPages(int32_t pageCount, const std::function<void(QPainter&, int32_t page)>& draw)
{
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    // A new page is asked for before each page but the first, so no blank sheet trails the last
    // one. Saving and restoring around draw keeps one page's pen, font or transform from reaching
    // the next.
    for (int32_t page = 1; page <= pageCount; ++page) {
        if (page > 1 && !printer->newPage())
            return false;
        painter.save();
        draw(painter, page);
        painter.restore();
    }
    return painter.end();
}

bool gprinter::askUser(gwindow* parent, int32_t lastPage)
{
    refuseModalUnderLock("the print dialog");
    printer->setFromTo(1, lastPage);
    QPrintDialog dialog(printer, parent ? parent->qwidget() : nullptr);
    dialog.setMinMax(1, lastPage);
    return dialog.exec() == QDialog::Accepted;
}

bool gprinter::askUser(gwindow* parent, bool offerSelection, bool& selectionOnly)
{
    refuseModalUnderLock("the print dialog");
    // The printer object keeps the range of an earlier dialog, so it is reset for this one to open
    // on all pages.
    printer->setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(printer, parent ? parent->qwidget() : nullptr);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, offerSelection);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Written on every path, so a cancelled dialog gives false whatever the caller had in the
    // variable.
    selectionOnly = accepted && offerSelection && printer->printRange() == QPrinter::Selection;
    return accepted;
}

void gprinter::preview(gwindow* parent, const std::function<void(gprinter&)>& paint)
{
    refuseModalUnderLock("the print preview");
    QPrintPreviewDialog dialog(printer, parent ? parent->qwidget() : nullptr);
    // Qt asks for painting again whenever the preview must be laid out anew, for instance after a
    // change of orientation, so paint has to be repeatable. Capturing it by reference is enough
    // because exec returns before paint goes out of scope.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&paint](QPrinter* p) {
        gprinter on(p);
        paint(on);
    });
    dialog.exec();
}

int32_t gprinter::previewPageCount(const std::function<void(gprinter&)>& paint)
{
    // The widget is never shown; updatePreview makes it request the painting, and the pages are
    // counted from what paint produced.
    QPrintPreviewWidget widget(printer);
    QObject::connect(&widget, &QPrintPreviewWidget::paintRequested, [&paint](QPrinter* p) {
        gprinter on(p);
        paint(on);
    });
    widget.updatePreview();
    return widget.pageCount();
}

// ---- the printers the desktop offers ----

namespace {
gsize thousandthsOfInch(const QPageSize& size)
{
    const QSizeF inches = size.size(QPageSize::Inch);
    return {static_cast<int32_t>(std::lround(inches.width() * 1000)), static_cast<int32_t>(std::lround(inches.height() * 1000))};
}

// The papers of the PDF file printer: the desktop's usual one first.
std::vector<gpaperChoice> pdfPapers()
{
    const bool metric = desktopMeasuresInMillimetres();
    std::vector<QPageSize::PageSizeId> ids = {QPageSize::A4, QPageSize::Letter, QPageSize::Legal,   QPageSize::A3,
                                              QPageSize::A5, QPageSize::B5,     QPageSize::Tabloid, QPageSize::Executive};
    // Only the first two change places: Letter leads and A4 follows when the measurements are not
    // metric.
    if (!metric)
        std::swap(ids[0], ids[1]);
    std::vector<gpaperChoice> list;
    for (QPageSize::PageSizeId id : ids) {
        const QPageSize size(id);
        list.push_back({size.name().toStdString(), thousandthsOfInch(size)});
    }
    return list;
}

// Reads Qt's printer information afresh on each call and adds the PDF file printer, which Qt does
// not list.
class desktopPrinters final : public gprinterCatalogue {
public:
    std::vector<std::string> printers() const override
    {
        std::vector<std::string> names;
        for (const QString& name : QPrinterInfo::availablePrinterNames())
            names.push_back(name.toStdString());
        // Added last and unconditionally, so the list has an entry even on a machine without
        // printers.
        names.push_back(pdfFilePrinter);
        return names;
    }
    std::string defaultPrinter() const override
    {
        const std::string name = QPrinterInfo::defaultPrinterName().toStdString();
        return name.empty() ? std::string(pdfFilePrinter) : name;
    }
    std::vector<gpaperChoice> papers(const std::string& name) const override
    {
        if (name == pdfFilePrinter)
            return pdfPapers();
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
        std::vector<gpaperChoice> list;
        if (info.isNull())
            return list;
        const QPageSize first = info.defaultPageSize();
        if (first.isValid())
            list.push_back({first.name().toStdString(), thousandthsOfInch(first)});
        // The default paper already stands at the front, so its equivalent is skipped here and not
        // listed twice.
        for (const QPageSize& size : info.supportedPageSizes())
            if (size.isValid() && !size.isEquivalentTo(first))
                list.push_back({size.name().toStdString(), thousandthsOfInch(size)});
        return list;
    }
    // Qt names no paper feeds of its own: the printer picks one.
    std::vector<std::string> sources(const std::string&) const override { return {"Automatique"}; }
};

const desktopPrinters desktop;
// Null means the desktop's catalogue. The pointer is not owned: an installed catalogue must live
// until another is installed in its place.
const gprinterCatalogue* installed = nullptr;
}

bool gprinterCatalogue::has(const std::string& name) const
{
    const std::vector<std::string> all = printers();
    // An empty name is refused even if a catalogue should list one.
    return !name.empty() && std::find(all.begin(), all.end(), name) != all.end();
}

// Relies on papers and sources putting the default first. A printer without papers leaves the
// paper's name empty, and the set-up constructor then keeps the printer's own sheet.
gprinterSetup gprinterCatalogue::defaultSetup(const std::string& name) const
{
    gprinterSetup setup;
    setup.printer = name;
    const std::vector<gpaperChoice> list = papers(name);
    if (!list.empty()) {
        setup.paper = list.front().name;
        setup.paperSize = list.front().size;
    }
    const std::vector<std::string> feeds = sources(name);
    if (!feeds.empty())
        setup.source = feeds.front();
    return setup;
}

const gprinterCatalogue& gprinterCatalogue::current() { return installed ? *installed : desktop; }

// Handing the returned pointer back to install restores the earlier state, null included.
const gprinterCatalogue* gprinterCatalogue::install(const gprinterCatalogue* catalogue)
{
    const gprinterCatalogue* previous = installed;
    installed = catalogue;
    return previous;
}

bool desktopMeasuresInMillimetres()
{
    // The console's conventions are French whatever the machine's locale (platform/locale.h).
    return QLocale(QLocale::French, QLocale::France).measurementSystem() == QLocale::MetricSystem;
}
