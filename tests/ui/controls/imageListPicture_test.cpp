// The picture of one image of an image list: centred, its transparent colour showing the face
// behind it, and toggled between its two images.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "ui/qt/painter.h"
#include "support/qt/uiharness.h"
#include "ui/controls/imageListPicture.h"

namespace {
const char hostClass[] = "MORVIK_PictureTestHost";

// Two images of 3 x 2: the first red with a blue (transparent) corner, the second all green.
gbitmapObject twoImages()
{
    const gcolour r = rgbColour(255, 0, 0);
    const gcolour b = rgbColour(0, 0, 255);
    const gcolour g = rgbColour(0, 128, 0);
    gbitmapObject bitmap;
    bitmap.width = 6;
    bitmap.height = 2;
    bitmap.pixels = {b, r, r, g, g, g, r, r, r, g, g, g};
    return bitmap;
}
}

TEST(imageListPicture, ShowsOneImageCentredOnTheFace)
{
    gwindowClassInfo info;
    info.name = hostClass;
    info.hasBackground = true;
    registerWindowClass(info);
    gwindow host;
    ASSERT_TRUE(host.create(hostClass, "", wsVisible, {0, 0, 100, 60}, nullptr));
    CImageListPicture picture;
    ASSERT_TRUE(picture.create(CImageListPicture::className, "", wsChild | wsVisible, {0, 0, 13, 10}, &host, 1));
    const gbitmapObject bitmap = twoImages();
    picture.setImageList(&bitmap, 3, rgbColour(0, 0, 255));
    EXPECT_EQ(2, picture.imageCount());
    EXPECT_EQ(-1, picture.image()) << "none until one is set";

    picture.setImage(0);
    QCoreApplication::processEvents();
    EXPECT_EQ((grect{5, 4, 8, 6}), picture.imageRect());
    QImage shown = renderWindow(picture);
    const gcolour face = pixelAt(shown, 0, 0);
    EXPECT_EQ(face, pixelAt(shown, 5, 4)) << "the transparent corner";
    EXPECT_EQ(rgbColour(255, 0, 0), pixelAt(shown, 6, 4));
    EXPECT_EQ(rgbColour(255, 0, 0), pixelAt(shown, 7, 5));
    EXPECT_EQ(face, pixelAt(shown, 8, 5));

    picture.toggle();
    EXPECT_EQ(1, picture.image());
    shown = renderWindow(picture);
    EXPECT_EQ(rgbColour(0, 128, 0), pixelAt(shown, 5, 4));
    picture.toggle();
    EXPECT_EQ(0, picture.image());

    picture.setImage(2);
    EXPECT_EQ(-1, picture.image()) << "an image the list does not hold";
    EXPECT_EQ(0, countOtherThan(renderWindow(picture), {0, 0, 13, 10}, face));
}
