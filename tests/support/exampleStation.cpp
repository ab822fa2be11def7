/*
 * Reads the pump example from the source tree and returns its text with the port's link replaced
 * by devicePath; the file itself stays unchanged.
 */
#include "support/exampleStation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

std::string exampleStation(const std::string& devicePath)
{
    std::ifstream in(std::filesystem::path(MORVIK_SOURCE_DIR) / "examples" / "pompe.stn");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const std::string setting = "DEVICE_PATH \"";
    // The closing quote belongs to the match, so a longer path with this beginning is not taken.
    const std::string link = "/tmp/morvik-exemple-pompe\"";
    const size_t at = s.find(setting + link);
    EXPECT_NE(std::string::npos, at) << "the example's port names its link";
    if (at != std::string::npos)
        s.replace(at + setting.size(), link.size(), devicePath + "\"");
    return s;
}
