// The worker relay on a real main frame: a worker's box shows on the user-interface thread,
// nothing shows without a frame, and every posted payload is freed once, taken or not.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <thread>
#include <vector>

#include "network/glinkEvent.h"
#include "network/gremoteStation.h"
#include "platform/messagebox.h"
#include "platform/qt/screens.h"
#include "platform/registry.h"
#include "support/qt/uiharness.h"
#include "support/scriptedAnswers.h"
#include "support/tempdir.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/messageRelay.h"

namespace {
// Counts its deletions.
class countedEvent : public glinkMessageEvent {
public:
    countedEvent(gremoteStation* s, int& deleted) : glinkMessageEvent(s, 0), deleted(deleted) {}
    ~countedEvent() override { ++deleted; }
    // A reference to the test's own counter, so the count can be read after the event is gone; the
    // counter has to outlive every event built on it.
    int& deleted;
};

// No frame is made in SetUp: each test calls make() when it wants one, which lets it post first
// without a frame.
struct relayFixture : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        setScreensOverride(&displays);
    }
    void TearDown() override
    {
        // The frame goes while the screen override is still in place, and the override is cleared
        // before the vector it points to is destroyed with the fixture.
        frame.reset();
        setScreensOverride(nullptr);
        registryClose();
    }
    void make()
    {
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->LoadFrame());
    }
    // Joining means the post is complete when this returns. It also blocks the user-interface
    // thread meanwhile, so a box call that waited for its answer would hang here.
    static void fromWorker(const std::function<void()>& work)
    {
        std::thread worker(work);
        worker.join();
    }

    isolatedEnvironment env;
    std::vector<gscreenInfo> displays{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    std::unique_ptr<CMainFrame> frame;
};
}

TEST_F(relayFixture, AWorkersBoxShowsThroughTheFrameAndOnlyWhileThereIsOne)
{
    scriptedAnswers user;
    fromWorker([] { gwarningBox(gstr("Avant le cadre"), 1); });
    // Gives a message left in the queue its chance to show; without this the empty list of
    // questions would prove nothing.
    processEventsFor(20);
    EXPECT_TRUE(user.questions().empty()) << "no frame yet: dropped";

    make();
    // The answer is lined up first because the box is shown, and answered, inside the
    // processEvents() call below.
    user.answer(messageAnswer::ok);
    fromWorker([] { gerrorBox(gstr("Port COM3 perdu"), 1); });
    EXPECT_TRUE(user.questions().empty()) << "the worker does not wait";
    QCoreApplication::processEvents();
    ASSERT_EQ(1u, user.questions().size());
    EXPECT_EQ("Port COM3 perdu", user.questions()[0].text);
    // The style holds more than the icon, so it is masked down to the icon bits before the
    // comparison.
    EXPECT_EQ(messageStyle::iconStop, user.questions()[0].style & messageStyle::iconMask);
    EXPECT_EQ(std::this_thread::get_id(), user.questions()[0].thread) << "shown on the user-interface thread";

    frame.reset();  // shutdown: the frame is gone for the workers
    fromWorker([] { ginformationBox(gstr("Apr\xe8s"), 1); });
    processEventsFor(20);
    EXPECT_EQ(1u, user.questions().size());
}

TEST_F(relayFixture, APostedEventIsFreedOnceWithOrWithoutAFrame)
{
    gremoteStation station;
    int deleted = 0;
    // Ownership passes with the unique_ptr, so the counter is the one way left to see when the
    // event dies: 1 after this call, still 1 after the post with a frame, and 2 once the events
    // are processed.
    gforwardLinkEvent(std::make_unique<countedEvent>(&station, deleted));
    EXPECT_EQ(1, deleted) << "no frame: freed at once";

    make();
    gforwardLinkEvent(std::make_unique<countedEvent>(&station, deleted));
    EXPECT_EQ(1, deleted) << "the message owns it now";
    QCoreApplication::processEvents();
    EXPECT_EQ(2, deleted) << "freed by the frame's message";

    // The stream holds a single integer, so reading the event fails partway through and has to
    // throw.
    gmemoryStream link;
    link.writeInt32(9);  // the title never comes
    link.flush();
    // The station only borrows this local stream. Clearing the pointer after the first throw also
    // sets up the next case, a station with no link at all.
    station.linkStream = &link;
    EXPECT_THROW(gpostLinkMessage(&station, 1), fsocketError);
    station.linkStream = nullptr;
    EXPECT_THROW(gpostLinkInput(&station), fsocketError) << "no link";
    // A count above zero would mean that an event abandoned by the throw still held its station.
    EXPECT_EQ(0, static_cast<int32_t>(station.useCount)) << "the half-read events let go of the station";
}
