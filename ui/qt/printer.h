#pragma once
// A printer of the platform: its paper and resolution, pages drawn with a painter, the print
// dialog and the print preview. A printer made on a file path writes a PDF file instead, which
// is how tests print.
#include <QPainter>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/drawing.h"
#include "ui/qt/printerSetup.h"

class QPrinter;
class gwindow;

class gprinter {
public:
    // The desktop's default printer.
    gprinter();
    // A PDF file at that path, at dpi pixels per inch, on paper of that size (thousandths of an
    // inch) with no margins of the printer's own.
    gprinter(const std::string& pdfPath, int32_t dpi, gsize paper);
    // The printer, paper and orientation of a set-up; the desktop's default printer for a
    // printer that is not there, its own paper kept; a PDF file for pdfFilePrinter.
    explicit gprinter(const gprinterSetup& setup);
    ~gprinter();
    gprinter(const gprinter&) = delete;
    gprinter& operator=(const gprinter&) = delete;

    // The whole sheet in thousandths of an inch, and pixels per inch across and down. Pages
    // are drawn in pixels from the sheet's corner.
    gsize paperSize() const;
    gsize resolution() const;
    // Prints into a PDF file rather than on a printer.
    bool printsToFile() const;

    // Pages 1 to pageCount, each drawn by draw on a page of its own; false when the printer
    // cannot start.
    bool printPages(int32_t pageCount, const std::function<void(QPainter&, int32_t page)>& draw);

    // The platform's print dialog (modal) offering pages 1 to lastPage; false when cancelled.
    bool askUser(gwindow* parent, int32_t lastPage);
    // The print dialog without page numbers; its "Selection" choice is offered when
    // offerSelection is set and selectionOnly tells whether it was chosen. False when cancelled.
    bool askUser(gwindow* parent, bool offerSelection, bool& selectionOnly);
    // The platform's preview window (modal): paint prints on the printer it is given.
    void preview(gwindow* parent, const std::function<void(gprinter&)>& paint);
    // How many pages the preview of paint shows.
    int32_t previewPageCount(const std::function<void(gprinter&)>& paint);

private:
    explicit gprinter(QPrinter* borrowed);
    std::unique_ptr<QPrinter> own;
    QPrinter* printer;
};
