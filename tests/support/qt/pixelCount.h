#pragma once
// Counts of pixels in a rendered picture, for tests that look at what was drawn.
#include <QColor>
#include <QImage>
#include <QRect>

// The pixels of the area that accept() takes.
template <class Accept>
int countPixels(const QImage& image, const QRect& area, Accept accept)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += accept(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

// Text drawn red, smoothed edges included.
inline int reddishPixels(const QImage& image, const QRect& area)
{
    return countPixels(image, area, [](const QColor& c) { return c.red() > 150 && c.green() < 120 && c.blue() < 120; });
}

inline int reddishPixels(const QImage& image) { return reddishPixels(image, image.rect()); }
