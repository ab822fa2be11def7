#pragma once
// Pictures that the user-interface tests leave for a person to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/qt/uiharness.h"

// Where a picture goes: the folder MORVIK_TEST_OUTPUT names, else the temporary folder.
inline std::filesystem::path testOutputPath(const char* fileName)
{
    const char* folder = std::getenv("MORVIK_TEST_OUTPUT");
    return std::filesystem::path(folder && *folder ? folder : std::filesystem::temp_directory_path().string()) / fileName;
}

// The window as it shows now, saved there; the path is printed.
inline void savePicture(const gwindow& window, const char* fileName)
{
    const std::filesystem::path path = testOutputPath(fileName);
    EXPECT_TRUE(renderWindow(window).save(QString::fromStdString(path.string())));
    std::printf("PNG: %s\n", path.string().c_str());
}
