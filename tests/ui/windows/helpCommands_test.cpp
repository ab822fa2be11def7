// The operator's manual: where it is found (a site's own, the installed one, the copy built into
// the program), F1 on the main window showing it in a window of the console, and the manual's
// own links, each of which leads to a place in it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "ui/qt/helpviewer.h"
#include "ui/qt/screens.h"
#include "platform/registry.h"
#include "platform/textcodec.h"
#include "platform/uithread.h"
#include "support/environmentScope.h"
#include "support/qt/uiharness.h"
#include "support/tempdir.h"
#include "ui/windows/helpCommands.h"
#include "ui/windows/mainFrame.h"

namespace {
struct operatorManual : ::testing::Test {
    // The site's manual path and the screens override outlive a single test, so both are set here
    // whatever ran before.
    void SetUp() override
    {
        registryClose();
        setScreensOverride(&screens);
        setSiteHelpFile(gstr());
    }
    // The viewer closes before the frame, and the screens override is lifted only once the frame
    // is gone, because it points at a member of this fixture.
    void TearDown() override
    {
        closeHelpViewer();
        QCoreApplication::processEvents();
        frame.reset();
        setSiteHelpFile(gstr());
        setScreensOverride(nullptr);
        registryClose();
    }

    isolatedEnvironment env;
    tempDir data;
    // Reads data.path() while the fixture is being constructed, so data must stay declared above
    // it.
    environmentScope dataFolder{"MORVIK_DATA_DIR", data.path()};
    std::vector<gscreenInfo> screens{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    std::unique_ptr<CMainFrame> frame;
};
}

TEST_F(operatorManual, TheSitesManualElseTheInstalledOneElseTheBuiltInOne)
{
    EXPECT_EQ(":/aide/manuel.html", operatorManualPage());
    std::filesystem::create_directories(data.file("aide"));
    const std::string installed = data.write("aide/manuel.html", "<html><title>install\xc3\xa9</title></html>");
    // The helper gives a UTF-8 path and operatorManualPage answers in Windows-1252, so the path is
    // converted before the comparison.
    EXPECT_EQ(utf8ToCp1252(installed), operatorManualPage());
    const std::string site = data.write("site/manuel du site.html", "<html><title>site</title></html>");
    setSiteHelpFile(gstr(utf8ToCp1252(site).c_str()));
    EXPECT_EQ(utf8ToCp1252(site), operatorManualPage());
    // The fallback goes one step at a time: with the site's file missing, the installed manual is
    // taken, not the built-in one.
    setSiteHelpFile(gstr(utf8ToCp1252(data.file("absent/manuel.html")).c_str()));
    EXPECT_EQ(utf8ToCp1252(installed), operatorManualPage()) << "a site's manual that is not there is passed over";
}

TEST_F(operatorManual, F1ShowsTheManualInAWindowOfTheConsole)
{
    frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->LoadFrame());
    frame->showWindow(swShowNormal);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->queryCommand(idHelpContents).enabled);
    QTest::keyClick(frame->qwidget(), Qt::Key_F1);
    // The viewer may come up some time after the key press, so the test waits for it, for ten
    // seconds at most.
    ASSERT_TRUE(guiThread::current().waitUntil([] { return helpViewerShown(); }, 10000));
    // The title is in Windows-1252, where \x96 is the en dash and \xe9 the accented e.
    EXPECT_EQ("M.O.R.V.I.K. \x96 Manuel de l'op\xe9rateur", helpViewerDocumentTitle());
    EXPECT_EQ("", helpViewerAnchor());
    ASSERT_TRUE(showOperatorManual(*frame, "alarmes"));
    EXPECT_EQ("alarmes", helpViewerAnchor()) << "asked again, the same window goes to the place";
    // The window belongs to the main window and goes with it.
    frame.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(helpViewerShown());
}

TEST_F(operatorManual, EveryLinkOfTheManualLeadsToAPlaceInIt)
{
    QFile file(QStringLiteral(":/aide/manuel.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    std::set<QString> places;
    // A set keeps a repeated name once, so each count below is either 0 or 1.
    for (const auto& m : QRegularExpression(QStringLiteral("name=\"([^\"]+)\"")).globalMatch(html))
        places.insert(m.captured(1));
    int links = 0;
    // Only links starting with # are matched; a link to anywhere else is not checked.
    for (const auto& m : QRegularExpression(QStringLiteral("href=\"#([^\"]+)\"")).globalMatch(html)) {
        ++links;
        EXPECT_EQ(1u, places.count(m.captured(1))) << m.captured(1).toStdString();
    }
    // Without a minimum, a pattern that matched nothing would let the loop above pass without
    // checking a link.
    EXPECT_GT(links, 10);
    // This anchor comes from a constant in the program, so the loop over the manual's own links
    // does not guarantee that it is covered.
    EXPECT_EQ(1u, places.count(QString::fromLatin1(captureHelpAnchor))) << "the capture window's page";
    EXPECT_EQ(1u, places.count(QStringLiteral("sommaire")));
}
