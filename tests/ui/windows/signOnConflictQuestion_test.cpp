// The sign-on conflict on a real main frame: the link thread's post reaches the frame, the
// operator sees the question in a real box, and OK sends the forced sign-on over the link.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/gthread.h"
#include "network/glinkAnswer.h"
#include "network/gremoteStation.h"
#include "ui/qt/screens.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "support/linkWire.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/scriptedLinkServer.h"
#include "support/tempdir.h"
#include "support/waitUntil.h"
#include "ui/windows/mainFrame.h"

namespace {
using bytes = std::vector<uint8_t>;

// Keeps the test silent: requests are accepted and do nothing.
class silentSounds : public gsoundOutput {
public:
    bool playFile(const std::string&) override { return true; }
    void ringBell() override {}
    void beep(uint32_t, uint32_t) override {}
    void pause(uint32_t) override {}
};
}

TEST(signOnConflictQuestion, ShowsOnTheFrameAndOkSendsTheForcedSignOn)
{
    registryClose();
    isolatedEnvironment env;
    std::vector<gscreenInfo> displays{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    setScreensOverride(&displays);
    silentSounds sounds;
    // Installed by hand, so the earlier output must be put back while sounds still exists, after
    // the frame has gone.
    gsoundOutput* previousSounds = gsoundOutput::install(&sounds);
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->LoadFrame());

    scriptedServer server(testLinkAddress(135));
    ASSERT_TRUE(server.bound);
    gremoteStation station;
    station.name = gstr("Usine");
    station.computers().setComputerCount(1);
    station.computers().setAddresses({testLinkAddress(135)});
    // run() occupies its own thread, leaving this one free to accept the peer and handle events.
    std::thread link([&] { station.link().run(); });
    auto peer = server.acceptViewer(); // a peer of 510: the password comes back as a text
    ASSERT_TRUE(peer);
    // Entry 0 is the single address set above; the conflict is sent only once the station counts
    // as connected there.
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));

    QString text, title;
    QStringList buttons;
    bool exclamation = false;
    QTimer look;
    look.setInterval(10);
    // The box may run an event loop of its own, during which the code below does not go on; a
    // timer still fires inside that loop and can answer the question.
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            // Stopped first, so that a later tick cannot read the box again and append its buttons
            // twice.
            look.stop();
            const std::filesystem::path picture = testOutputPath("signOnConflictQuestion.png");
            EXPECT_TRUE(renderWidget(box).save(QString::fromStdString(picture.string())));
            std::printf("PNG: %s\n", picture.string().c_str());
            text = box->text();
            title = box->windowTitle();
            exclamation = box->icon() == QMessageBox::Warning;
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            // Clicked last, since the answer closes the box whose text, title and icon were read
            // above.
            box->button(QMessageBox::Ok)->click();
        }
    });
    look.start();
    // Leading byte 28, then two texts; the answer expected below leads with 20 and returns the
    // same two texts.
    bytes conflict = {28};
    for (const bytes& part : {wire("marie"), wire("ABCDEFGHIJKLMNOPQRST")})
        conflict.insert(conflict.end(), part.begin(), part.end());
    peer->send(conflict);
    QElapsedTimer waited;
    waited.start();
    // The limit of ten seconds lets the test fail on the comparisons below when no box appears,
    // instead of hanging.
    while (text.isEmpty() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    EXPECT_EQ(QString::fromUtf8("Quelqu'un avec une autorisation inférieure est déjà entré à Usine. Il sera forcé de "
                                "sortir si vous entrez."),
              text);
    EXPECT_EQ(QStringLiteral("M.O.R.V.I.K."), title);
    EXPECT_TRUE(exclamation);
    EXPECT_EQ(2, buttons.size());
    bytes expected = {20};
    for (const bytes& part : {wire("marie"), wire("ABCDEFGHIJKLMNOPQRST")})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(expected, peer->read(expected.size()));

    // The order matters: removing the station lets run() return, so join() can finish; the answer
    // writers are waited for next, while the frame they may post to still exists.
    station.remove();
    link.join();
    EXPECT_TRUE(linkAnswerWriters().waitForZero(gtimeout(10000)));
    linkAnswerWriters().settle();
    frame.reset();
    gsoundOutput::install(previousSounds);
    setScreensOverride(nullptr);
    registryClose();
}
