// "À propos de M.O.R.V.I.K.": the version line with the build's version or the stand-in, and the
// logo drawn over the box's face through its mask; and its picture.
#include <gtest/gtest.h>

#include <string>

#include "resources/bitmaps.h"
#include "support/qt/modalRun.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "ui/dialogs/aboutDialog.h"

TEST(aboutDialog, TheVersionLineCarriesTheBuildsVersionOrTheStandIn)
{
    const gstr line("M.O.R.V.I.K. version %s\n(Logiciel)");
    const struct {
        const char* version;
        const char* shown;
    } rows[] = {
        {"0.1.0", "M.O.R.V.I.K. version 0.1.0\n(Logiciel)"},
        {"", "M.O.R.V.I.K. version 5.5.??\n(Logiciel)"},
        {nullptr, "M.O.R.V.I.K. version 5.5.??\n(Logiciel)"},
        {"%s", "M.O.R.V.I.K. version %s\n(Logiciel)"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.shown, std::string(CAboutDialog::versionLine(line, r.version).c_str())) << (r.version ? r.version : "none");
}

TEST(aboutDialog, TheBoxShowsThisBuildAndItsLogoOverTheFace)
{
    CAboutDialog box(MORVIK_VERSION_TEXT);
    EXPECT_EQ(1, runModal(box, [](gdialog& d) {
                  const std::string line = d.itemText(CAboutDialog::idVersion).c_str();
                  // The expected text holds single-byte accents, and the literal is split because
                  // the c of "commande" would be taken as one more digit of \xe9.
                  EXPECT_EQ(std::string("M.O.R.V.I.K. version ") + MORVIK_VERSION_TEXT +
                                "\n(Logiciel de contr\xf4le et de t\xe9l\xe9"
                                "commande programmable par l'usager)",
                            line);
                  const QImage image = renderWindow(d);
                  const int x = CAboutDialog::logoX, y = CAboutDialog::logoY;
                  // Point 2, 2 lies on the bare face, so an equal colour at the logo's origin
                  // means the mask let the face through.
                  EXPECT_EQ(pixelAt(image, 2, 2), pixelAt(image, x, y)) << "the mask's corner shows the face";
                  EXPECT_EQ(rgbColour(0, 0, 0), pixelAt(image, x + 30, y + 29)) << "the dial's hub";
                  EXPECT_EQ(rgbColour(0, 0, 128), pixelAt(image, x + 30, y + 2)) << "its ring";
                  savePicture(d, "aboutDialog.png");
                  // Ends the dialog with 1, the result expected around the run.
                  d.runCommand(1);
              }));
}
