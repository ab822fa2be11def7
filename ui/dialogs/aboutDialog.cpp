/*
 * Shows the modal about box: the version is put into its line when the dialog opens, and the logo
 * is drawn at each paint from an image and a mask.
 */
#include "ui/dialogs/aboutDialog.h"

#include <string>

#include "resources/bitmaps.h"
#include "resources/dialogs.h"

CAboutDialog::CAboutDialog(const char* version, gwindow* parent)
    : gdialog(dialogTemplateOrEmpty(iddAbout), parent), version(version)
{}

gstr CAboutDialog::versionLine(const gstr& lineTemplate, const char* version)
{
    std::string text(lineTemplate.c_str(), static_cast<size_t>(lineTemplate.length));
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, version && *version ? version : unknownVersion);
    return gstr(text.c_str());
}

bool CAboutDialog::OnInitDialog()
{
    setItemText(idVersion, versionLine(itemText(idVersion), version));
    return true;
}

void CAboutDialog::OnPaint(gdeviceContext& dc, const grect&)
{
    const gbitmapObject* image = findBitmap(logoImage);
    const gbitmapObject* mask = findBitmap(logoMask);
    // Either bitmap alone would leave a wrong patch on the face, so without both no logo is drawn.
    if (!image || !mask)
        return;
    // The mask blackens the logo's place and leaves the rest; the image, black outside the
    // logo, then puts its colours there.
    const gcolour text = dc.setTextColour(rgbColour(0, 0, 0));
    const gcolour back = dc.setBackgroundColour(rgbColour(255, 255, 255));
    dc.bitBlt(logoX, logoY, mask->width, mask->height, *mask, 0, 0, grasterOp::sourceAnd);
    dc.bitBlt(logoX, logoY, image->width, image->height, *image, 0, 0, grasterOp::sourceInvert);
    // The context goes back with the colours it came with.
    dc.setTextColour(text);
    dc.setBackgroundColour(back);
}

void showAboutDialog(gwindow* parent)
{
    CAboutDialog dialog(MORVIK_VERSION_TEXT, parent);
    dialog.doModal();
}
