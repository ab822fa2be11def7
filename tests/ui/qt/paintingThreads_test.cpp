#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <filesystem>

#include "ui/qt/paintingThreads.h"

namespace {
size_t threadsOfThisProcess()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}
}

// Made once and kept: however much Qt paints afterwards, its pool asks the system for no other
// thread, so a system that refuses one can never leave the window thread waiting for a piece.
TEST(paintingThreads, AreMadeOnceAndKeptAndNoOtherIsAskedFor)
{
    const int kept = reservePaintingThreads();
    QThreadPool* pool = QThreadPool::globalInstance();
    ASSERT_LE(1, kept);
    EXPECT_EQ(kept, pool->maxThreadCount());
    EXPECT_EQ(-1, pool->expiryTimeout());

    const size_t before = threadsOfThisProcess();
    // Large enough that Qt splits the work over its pool.
    QImage image(4096, 4096, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (int round = 0; round < 3; ++round) {
        QImage converted = image.convertToFormat(QImage::Format_RGB16);
        QImage scaled = image.scaled(3000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&image);
        painter.drawImage(0, 0, scaled);
        EXPECT_EQ(QImage::Format_RGB16, converted.format());
    }
    EXPECT_EQ(before, threadsOfThisProcess());
}
