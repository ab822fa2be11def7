/*
 * Paints one image cut out of a strip, centred on the dialog's face colour. Changes of strip and
 * of index both end in setImage, which keeps the index either -1 or inside the strip. imageRect
 * and OnPaint rely on that when they read the bitmap.
 */
#include "ui/controls/imageListPicture.h"

const char CImageListPicture::className[] = "MORVIK_ImageListPicture";

CImageListPicture::CImageListPicture()
{
    if (!findWindowClass(className)) {
        gwindowClassInfo info;
        info.name = className;
        info.style = csHRedraw | csVRedraw;
        info.hasBackground = true;
        info.background = gsystemColour::buttonFace;
        registerWindowClass(info);
    }
}

CImageListPicture::~CImageListPicture() = default;

void CImageListPicture::setImageList(const gbitmapObject* images, int32_t imageWidth, gcolour transparent)
{
    list = images;
    width = imageWidth;
    clear = transparent;
    // Checks the kept index against the new strip: index 3 becomes -1 when the strip holds two
    // images. It also redraws an existing window.
    setImage(current);
}

// A partial image at the end does not count: a strip 50 wide with images of 16 holds 3. The width
// test also prevents a division by zero.
int32_t CImageListPicture::imageCount() const { return list && width > 0 ? list->width / width : 0; }

void CImageListPicture::setImage(int32_t index)
{
    current = index >= 0 && index < imageCount() ? index : -1;
    if (exists())
        invalidate();
}

grect CImageListPicture::imageRect() const
{
    if (current < 0 || !exists())
        return {};
    const grect client = clientRect();
    const int32_t left = client.left + (client.width() - width) / 2;
    const int32_t top = client.top + (client.height() - list->height) / 2;
    return {left, top, left + width, top + list->height};
}

void CImageListPicture::OnPaint(gdeviceContext& dc, const grect& area)
{
    const gcolour face = dc.systemColour(gsystemColour::buttonFace);
    dc.fillSolidRect(area, face);
    const grect place = imageRect();
    // No image is shown; the fill above has already erased the previous one.
    if (place.width() <= 0)
        return;
    gbitmapObject shown;
    shown.width = width;
    shown.height = list->height;
    shown.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(list->height));
    for (int32_t y = 0; y < list->height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const gcolour c = list->at(current * width + x, y);
            shown.pixels.push_back(c == clear ? face : c);
        }
    dc.bitBlt(place.left, place.top, width, list->height, shown, 0, 0, grasterOp::copy);
}
