/*
 * Wraps a QPrinter so that the same drawing code can serve a printer, a PDF file and Qt's preview.
 * The object either owns its QPrinter or borrows the one a preview hands over, and the methods
 * work through one pointer in both cases. Paper sizes are in thousandths of an inch.
 */
#include "platform/qt/printer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <cmath>

#include "platform/qt/window.h"

gprinter::gprinter() : own(std::make_unique<QPrinter>(QPrinter::HighResolution)), printer(own.get())
{
    // Puts the origin at the sheet's corner instead of the printable area's, so the drawing has to
    // keep its own margins.
    printer->setFullPage(true);
}

gprinter::gprinter(const std::string& pdfPath, int32_t dpi, gsize paper)
    : own(std::make_unique<QPrinter>(QPrinter::HighResolution)), printer(own.get())
{
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(pdfPath));
    printer->setResolution(dpi);
    printer->setFullPage(true);
    // A paper of 8500 by 11000 becomes 8.5 by 11 inches.
    printer->setPageSize(QPageSize(QSizeF(paper.cx / 1000.0, paper.cy / 1000.0), QPageSize::Inch));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
}

// The owning pointer stays empty, so the borrowed printer outlives this object.
gprinter::gprinter(QPrinter* borrowed) : printer(borrowed) {}

gprinter::~gprinter() = default;

gsize gprinter::paperSize() const
{
    const QRectF sheet = printer->pageLayout().fullRect(QPageLayout::Inch);
    return {static_cast<int32_t>(std::lround(sheet.width() * 1000)),
            static_cast<int32_t>(std::lround(sheet.height() * 1000))};
}

gsize gprinter::resolution() const
{
    return {printer->logicalDpiX(), printer->logicalDpiY()};
}

bool gprinter::printPages(int32_t pageCount, const std::function<void(QPainter&, int32_t page)>& draw)
{
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    for (int32_t page = 1; page <= pageCount; ++page) {
        // Beginning the painter already opens the first page, so only later ones ask for a new
        // sheet. On failure the painter's destructor ends the job.
        if (page > 1 && !printer->newPage())
            return false;
        // Keeps a pen, font or transform set for one page from reaching the next.
        painter.save();
        draw(painter, page);
        painter.restore();
    }
    return painter.end();
}

bool gprinter::askUser(gwindow* parent, int32_t lastPage)
{
    printer->setFromTo(1, lastPage);
    QPrintDialog dialog(printer, parent ? parent->qwidget() : nullptr);
    dialog.setMinMax(1, lastPage);
    return dialog.exec() == QDialog::Accepted;
}

bool gprinter::askUser(gwindow* parent, bool offerSelection, bool& selectionOnly)
{
    // Clears a range left by an earlier dialog on the same printer.
    printer->setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(printer, parent ? parent->qwidget() : nullptr);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, offerSelection);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Stays false after a cancel or when no selection was offered, whatever range the printer
    // holds.
    selectionOnly = accepted && offerSelection && printer->printRange() == QPrinter::Selection;
    return accepted;
}

void gprinter::preview(gwindow* parent, const std::function<void(gprinter&)>& paint)
{
    QPrintPreviewDialog dialog(printer, parent ? parent->qwidget() : nullptr);
    // Qt asks for painting again when the user changes the page setup, so paint may run several
    // times.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&paint](QPrinter* p) {
        gprinter on(p);
        paint(on);
    });
    dialog.exec();
}

int32_t gprinter::previewPageCount(const std::function<void(gprinter&)>& paint)
{
    QPrintPreviewWidget widget(printer);
    QObject::connect(&widget, &QPrintPreviewWidget::paintRequested, [&paint](QPrinter* p) {
        gprinter on(p);
        paint(on);
    });
    // Paints at once although the widget is never shown, so the page count is ready on the next
    // line.
    widget.updatePreview();
    return widget.pageCount();
}
