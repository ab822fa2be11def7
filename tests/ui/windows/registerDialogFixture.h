#pragma once
// What the tests of the operator's register and hardware dialogs share: a station opened
// through the real sequence in a settings folder and journal of their own, message boxes
// answered from a script, a dialog run modally while the test acts on it, and its picture
// saved for a person to look at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "base/gstationPath.h"
#include "platform/locale.h"
#include "platform/registry.h"
#include "registers/gregister.h"
#include "registers/gregisterTable.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/drainRequests.h"
#include "support/openStationText.h"
#include "support/qt/dialogItems.h"
#include "support/qt/modalRun.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/scriptedAnswers.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "ui/qt/dialog.h"

// The register list and the Apply and Revert buttons that these dialogs share.
constexpr uint32_t idList = 1081, idApply = 1078, idRevert = 1164;

struct registerDialogFixture : ::testing::Test {
    void SetUp() override { registryClose(); }
    void TearDown() override
    {
        closeStation();
        QCoreApplication::processEvents();
        setUserLocale(nullptr);
        gstationPath::set(gstr());
        registryClose();
    }
    void open(const std::string& stationText)
    {
        ASSERT_TRUE(openStationText(journal, stationText));
        drainRequests();
        QCoreApplication::processEvents();
    }
    // Decimal comma or point in what dialogs show and read.
    void useDecimalSeparator(const char* separator)
    {
        conventions.decimalSeparator = separator;
        setUserLocale(&conventions);
    }
    static gregister& reg(const char* name)
    {
        gregister* r = gregisterTable.findElement(gstr(name));
        EXPECT_NE(nullptr, r) << name;
        return *r;
    }
    // The journal lines that hold the text, in order.
    std::vector<std::string> linesWith(const std::string& text) const
    {
        std::vector<std::string> found;
        for (const std::string& line : journal.lines())
            if (line.find(text) != std::string::npos)
                found.push_back(line);
        return found;
    }

    isolatedEnvironment env;
    testJournal journal;
    scriptedAnswers answers;
    localeConventions conventions;
};
