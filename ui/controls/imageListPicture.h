#pragma once
// A picture of one image of an image list, centred in the window (the class
// "MORVIK_ImageListPicture"), as the blink sample of the general preferences shows the
// alarm indicators' two looks. The images lie side by side in one bitmap, each as wide as the
// list says; pixels of the transparent colour show the dialog's face behind the image.
// User-interface thread.
#include <cstdint>

#include "platform/drawing.h"
#include "ui/qt/window.h"

class CImageListPicture : public gwindow {
public:
    static const char className[];

    // Registers the window class when it is not yet.
    CImageListPicture();
    ~CImageListPicture() override;

    // The bitmap must outlive the picture; null or an image width of 0 holds no image.
    void setImageList(const gbitmapObject* images, int32_t imageWidth, gcolour transparent);
    int32_t imageCount() const;
    // Shows that image (-1: none; one the list does not hold shows none).
    void setImage(int32_t index);
    int32_t image() const { return current; }
    // Image 0 becomes 1 and any other becomes 0.
    void toggle() { setImage(current == 0 ? 1 : 0); }
    // Where the image is drawn, in client coordinates (empty while none is shown).
    grect imageRect() const;

protected:
    void OnPaint(gdeviceContext& dc, const grect& area) override;

private:
    const gbitmapObject* list = nullptr;
    int32_t width = 0;
    gcolour clear = 0;
    int32_t current = -1;
};
