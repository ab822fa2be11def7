// A linked computer's run-time dialog shown here: the computer is scripted at the other end of a
// loopback link, the window is played by the scripted presenter on a thread of its own, as the
// main window's handler would run it, and the receive loop runs on a third.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/fsocketError.h"
#include "base/gsocketStream.h"
#include "network/gmainWindowMessages.h"
#include "network/gremoteDialog.h"
#include "network/gremoteRuntimeDialogs.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "script/sclDialogItem.h"
#include "script/sclDialogList.h"
#include "support/dialogDescriptionBytes.h"
#include "support/loopbackLink.h"
#include "support/peerBytes.h"
#include "support/recordingPoster.h"
#include "support/scriptValues.h"
#include "support/scriptedAnswers.h"
#include "support/scriptedDialogs.h"
#include "support/scriptedLinkServer.h"
#include "support/stationLinkDoor.h"
#include "support/tempdir.h"
#include "support/waitUntil.h"
#include "support/stationTablesDoor.h"

namespace {

using bytes = std::vector<uint8_t>;
constexpr gwindowHandle mainView = 121;
constexpr int32_t serverDialogId = 0x5a0001;

// What the computer's program describes: an edit (item 0, valued), a text (item 1, without a
// value) and a check box (item 2, valued), so that the values travel as item 2, then item 0.
class description : public gruntimeDialog {
public:
    explicit description(bool numeric = false)
    {
        title = gstr("R\xe9glage");
        auto edit = std::make_unique<sclDialogEdit>();
        edit->label = gstr("Consigne");
        edit->kind = numeric ? sclDialogEdit::numberEdit : sclDialogEdit::stringEdit;
        addItem(std::move(edit));
        addItem(std::make_unique<sclDialogText>(gstr("Choisir puis appliquer")));
        addItem(std::make_unique<sclDialogCheckBox>(gstr("Automatique")));
        addButton(gstr("Appliquer"), normalButton);
        addButton(gstr("Fermer"), cancelButton);
    }
    int onInit() override { return 1; }
    int32_t onButton(int32_t) override { return 0; }
};

// Bytes as the computer writes them to a peer of that version.
struct computerBytes {
    explicit computerBytes(int32_t version) { out.version = version; }
    gmemoryStream out;
    computerBytes& byte(int32_t b)
    {
        out.writeByte(static_cast<uint8_t>(b));
        return *this;
    }
    computerBytes& int32(int32_t v)
    {
        out.writeInt32(v);
        return *this;
    }
    computerBytes& values(std::initializer_list<sclValue> list)
    {
        writeDialogValues(out, list);
        return *this;
    }
    computerBytes& described(const gruntimeDialog& d)
    {
        byte(50).int32(serverDialogId);
        d.writeTo(out);
        return *this;
    }
    bytes done()
    {
        out.flush();
        return bytes(out.bytes(), out.bytes() + out.size());
    }
};

class remoteDialogLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        poster.addWindow(mainView);
        registerMainWindow(mainView);
        door = std::make_unique<stationLinkDoor>(station, ntohl(testLinkAddress(121)), ntohl(testLinkAddress(122)));
        server = door->peer();
        server->socket.setReceiveTimeout(5000);
        station.name = gstr("NORD");
        station.allowUserInterface(true);
    }
    void TearDown() override
    {
        station.link().socket.shutdown();
        if (receiver.joinable())
            receiver.join();
        if (window.joinable())
            window.join();
        poster.take();
        registerMainWindow(noWindow);
        EXPECT_TRUE(waitUntil([&] { return station.useCount() == 0; })) << "the dialogs and the requests let the station go";
        door.reset();
    }
    void startReceiving(int32_t version)
    {
        station.link().version = version;
        server->version = version;
        receiver = std::thread([this] {
            try {
                station.link().receiveMessages(gremoteLink::receiveMode::station);
            } catch (fsocketError e) {
                ended = static_cast<int32_t>(e);
            }
        });
    }
    void send(const bytes& b)
    {
        server->writeBytes(b.data(), static_cast<int32_t>(b.size()));
        server->flush();
    }
    bytes read(size_t n)
    {
        bytes got(n);
        try {
            server->readRaw(got.data(), static_cast<int32_t>(n));
        } catch (fsocketError) {
            got.clear();
        }
        return got;
    }
    // What the main window's handler does with the show: the dialog is shown on a thread of
    // its own, which plays the user-interface thread; the dialog, or null.
    uint32_t postedHandle = 0;
    gremoteDialog* showPosted()
    {
        gremoteDialog* dialog = nullptr;
        waitUntil([&] {
            for (auto& p : poster.take())
                if (p.message.message == msgShowRuntimeDialog)
                    dialog = reinterpret_cast<gremoteDialog*>(static_cast<intptr_t>(p.message.lParam));
            return dialog != nullptr;
        });
        if (!dialog)
            return nullptr;
        EXPECT_TRUE(station.hasRuntimeDialog(dialog));
        // Taken before the window runs: a run that ends at once deletes the dialog.
        postedHandle = dialog->handle;
        window = std::thread([this, dialog] {
            dialog->layOut(sclDialogMeasure());
            result = dialog->show(nullptr);
        });
        return dialog;
    }
    // The request the dialog's button or cancel wrote, as the computer reads it.
    bytes request(uint32_t handle, uint32_t argument, std::initializer_list<sclValue> values, int32_t version)
    {
        computerBytes w(version);
        w.byte(linkCode::dialogUpdate)
            .int32(serverDialogId)
            .int32(static_cast<int32_t>(handle))
            .int32(static_cast<int32_t>(argument));
        if (argument != 0)
            w.values(values);
        return w.done();
    }

    isolatedEnvironment env;
    recordingPoster poster;
    gremoteStation station;
    std::unique_ptr<stationLinkDoor> door;
    fsocketStream* server = nullptr;
    std::thread receiver;
    std::thread window;
    std::atomic<int32_t> ended{-1};
    std::atomic<int32_t> result{1000};
};

}

// The whole exchange at both versions: the caption, the values in value-list order both ways,
// the held window, the computer's update of values and focus, and its close.
class remoteDialogVersions : public remoteDialogLink, public ::testing::WithParamInterface<int32_t> {};

TEST_P(remoteDialogVersions, AButtonSendsTheValuesAndTheComputersUpdateAndCloseReachTheWindow)
{
    {
        const int32_t version = GetParam();
        scriptedDialogs user;
        user.then([](scriptedDialogs& u) {
            u.type(0, "xyz");
            u.press(1);
        });
        startReceiving(version);
        description d;
        send(computerBytes(version).described(d).values({truth(1), text("abc")}).done());
        gremoteDialog* shown = showPosted();
        ASSERT_NE(nullptr, shown);
        const uint32_t handle = postedHandle;

        EXPECT_EQ(request(handle, 1, {truth(1), text("xyz")}, version),
                  read(request(handle, 1, {truth(1), text("xyz")}, version).size()))
            << "the check box's value first, then the edit's as typed";
        computerBytes update(version);
        update.byte(51)
            .int32(serverDialogId)
            .int32(static_cast<int32_t>(handle))
            .byte(0)
            .values({truth(0), text("mis \xe0 jour")})
            .int32(0);
        if (version >= gremoteDialog::endMarkVersion)
            update.byte(0);
        send(update.done());
        ASSERT_TRUE(waitUntil([&] { return user.shownCount.load() == 1 && shown->isOwnerAlive() && !shown->awaitsAnswer(); }));
        send(computerBytes(version).byte(51).int32(serverDialogId).int32(static_cast<int32_t>(handle)).byte(1).done());
        window.join();
        EXPECT_EQ(-1, result.load());

        ASSERT_EQ(1u, user.opened.size());
        EXPECT_EQ("NORD - R\xe9glage", user.opened[0].title);
        EXPECT_EQ("abc", user.opened[0].find(0)->value);
        EXPECT_EQ(1, user.opened[0].find(2 * 256)->state);
        ASSERT_EQ(1u, user.updates.size()) << "held until the computer's update";
        EXPECT_EQ("mis \xe0 jour", user.updates[0].find(0)->value);
        EXPECT_EQ(0, user.updates[0].find(2 * 256)->state);
        EXPECT_EQ(0, user.updates[0].focusId) << "the edit, item 0";
        EXPECT_EQ(1, user.closes);
        EXPECT_EQ(nullptr, gremoteDialog::find(station, handle)) << "ended and deleted";
        EXPECT_EQ(-1, ended.load()) << "the link goes on";
    }
}

INSTANTIATE_TEST_SUITE_P(peers, remoteDialogVersions, ::testing::Values(599, 601));

// A number edit left empty refuses the button: nothing goes out and the window takes input
// again; the operator's cancel then sends the argument 0 alone, and an update that names the
// closed dialog ends the link.
TEST_F(remoteDialogLink, ARefusedCollectSendsNothingAndAnUpdateAfterTheCancelIsBadData)
{
    scriptedDialogs user;
    user.then([](scriptedDialogs& u) {
        u.type(0, "");
        u.press(1);
    });
    user.then([](scriptedDialogs& u) { u.cancel(); });
    startReceiving(601);
    scriptedAnswers boxes;
    boxes.answer(messageAnswer::ok);
    description d(true);
    send(computerBytes(601).described(d).values({truth(1), text("")}).done());
    gremoteDialog* shown = showPosted();
    ASSERT_NE(nullptr, shown);
    const uint32_t handle = postedHandle;
    window.join();
    EXPECT_EQ(0, result.load());
    EXPECT_EQ(1u, user.updates.size()) << "the refused press gave the window back";
    EXPECT_EQ(request(handle, 0, {}, 601), read(13)) << "the cancel, and nothing before it";
    EXPECT_EQ(nullptr, gremoteDialog::find(station, handle));

    computerBytes update(601);
    update.byte(51)
        .int32(serverDialogId)
        .int32(static_cast<int32_t>(handle))
        .byte(0)
        .values({truth(0), text("")})
        .int32(-1)
        .byte(0);
    send(update.done());
    receiver.join();
    EXPECT_EQ(static_cast<int32_t>(fsocketError::badData), ended.load());
}

// The window's thread never writes on the link: with the station's lock held elsewhere (a writer
// stuck on a computer that does not read), a press still returns at once and the computer's
// close still reaches the window; the request goes out once the lock is free.
TEST_F(remoteDialogLink, TheRequestIsWrittenByTheLinkSideWhileTheWindowGoesOn)
{
    std::atomic<bool> stuck{false};
    scriptedDialogs user;
    user.then([&](scriptedDialogs& u) {
        waitUntil([&] { return stuck.load(); });
        u.press(1);
    });
    startReceiving(601);
    description d;
    send(computerBytes(601).described(d).values({truth(0), text("a")}).done());
    gremoteDialog* shown = showPosted();
    ASSERT_NE(nullptr, shown);
    const uint32_t handle = postedHandle;
    {
        gmutexLock hold(stationLockOf(station));
        stuck = true;
        ASSERT_TRUE(waitUntil([&] { return shown->awaitsAnswer(); }));
        // The computer writes from a thread of its own: this one holds the station's lock.
        std::thread([&] {
            send(computerBytes(601).byte(51).int32(serverDialogId).int32(static_cast<int32_t>(handle)).byte(1).done());
        }).join();
        window.join();
        EXPECT_EQ(-1, result.load());
    }
    const bytes expected = request(handle, 1, {truth(0), text("a")}, 601);
    EXPECT_EQ(expected, read(expected.size()));
}

// Descriptions that do not read end the link and leave nothing behind; a station without a name
// captions the dialog with the title alone; a 599 peer sends no end word.
TEST(gremoteDialog, BadDescriptionsAreBadDataAndNothingIsShown)
{
    recordingPoster poster;
    poster.addWindow(mainView);
    registerMainWindow(mainView);
    gremoteStation station;
    station.allowUserInterface(true);
    struct row {
        const char* what;
        std::function<void(gbyteStream&)> write;
    };
    const row rows[] = {
        {"item kind 8",
         [](gbyteStream& s) {
             s.writeInt32(1);
             dialogDescriptionBytes("T").unknownItem(8).writeTo(s);
         }},
        {"two cancel buttons",
         [](gbyteStream& s) {
             s.writeInt32(1);
             dialogDescriptionBytes("T")
                 .button("Fermer", gruntimeDialog::cancelButton)
                 .button("Annuler", gruntimeDialog::cancelButton)
                 .writeTo(s);
         }},
        {"a non-zero end word",
         [](gbyteStream& s) {
             s.writeInt32(1);
             dialogDescriptionBytes("T").checkBox("C").values({truth(1)}, 7).writeTo(s);
         }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        peerBytes in(r.write, 601);
        try {
            gremoteDialog::receiveDescription(station, in);
            ADD_FAILURE() << "read";
        } catch (fsocketError e) {
            EXPECT_EQ(fsocketError::badData, e);
        }
    }
    EXPECT_TRUE(poster.take().empty());
    EXPECT_EQ(0, station.useCount()) << "the half-built dialogs were deleted";

    peerBytes old(
        [](gbyteStream& s) {
            s.writeInt32(9);
            dialogDescriptionBytes("Seul").checkBox("C").values({truth(1)}).writeTo(s);
        },
        599);
    gremoteDialog dialog(&station);
    dialog.readFrom(old);
    EXPECT_STREQ("Seul", dialog.title.c_str()) << "no station name";
    EXPECT_EQ(9, dialog.serverId);
    EXPECT_EQ(0u, old.left());
    ASSERT_EQ(1u, dialog.values.size());
    EXPECT_EQ(1, dialog.values[0].value.truth);
    registerMainWindow(noWindow);
}
