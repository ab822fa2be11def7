#pragma once
// A station's text written as essai.stn in the journal's folder and opened through the real
// sequence; a failure shows the open's answer and the journal's last line, which says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "station/gstationReader.h"
#include "support/testJournal.h"

inline ::testing::AssertionResult openStationText(const testJournal& journal, const std::string& stationText)
{
    const std::string path = journal.folder().write("essai.stn", stationText);
    const int result = openStationFile(gstr(path.c_str()));
    if (result == stationResult::opened)
        return ::testing::AssertionSuccess();
    const std::vector<std::string> lines = journal.lines();
    return ::testing::AssertionFailure() << "the open answers " << result << ": "
                                         << (lines.empty() ? std::string() : lines.back());
}
