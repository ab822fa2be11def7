#pragma once
// The printer that prints go to, as the page setup leaves it, and the printers the desktop
// offers. Names are UTF-8, as the desktop gives them; sizes are in thousandths of an inch.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/drawing.h"

struct gprinterSetup {
    std::string printer;
    std::string paper;  // the paper's name as its printer lists it
    gsize paperSize;    // the sheet upright, whatever the orientation
    std::string source; // the paper feed
    bool landscape = false;
};

struct gpaperChoice {
    std::string name;
    gsize size; // upright
};

// The printer that writes a PDF file, which every desktop offers beside its real printers (and
// in place of them on a machine that has none): the print dialog asks for the file.
extern const char pdfFilePrinter[];

// The desktop's printers come through Qt's printer information unless a test installs a
// catalogue of its own: tests never need a real printer.
class gprinterCatalogue {
public:
    virtual ~gprinterCatalogue() = default;
    virtual std::vector<std::string> printers() const = 0;
    // Empty when no printer is installed.
    virtual std::string defaultPrinter() const = 0;
    // The papers of a printer, its default one first; empty for a printer that is not there.
    virtual std::vector<gpaperChoice> papers(const std::string& printer) const = 0;
    // The paper feeds of a printer, its default one first.
    virtual std::vector<std::string> sources(const std::string& printer) const = 0;

    bool has(const std::string& printer) const;
    // The set-up of a printer with its default paper and feed, upright.
    gprinterSetup defaultSetup(const std::string& printer) const;

    // The catalogue in force.
    static const gprinterCatalogue& current();
    // Installs a catalogue (null: the desktop's own again); returns the previous one, null
    // for the desktop's.
    static const gprinterCatalogue* install(const gprinterCatalogue* catalogue);
};

// The console's measurement system is metric: a page setup without units of its own shows
// millimetres, as a French desktop's does, whatever the machine's locale.
bool desktopMeasuresInMillimetres();
