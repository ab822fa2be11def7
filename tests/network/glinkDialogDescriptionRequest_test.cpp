// A dialog description passed on through this console: read whole from the origin, written to
// the computer the task runs for in that computer's form, its answer read there and written
// back to the origin under the origin's number.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/fsocketError.h"
#include "network/glinkChannel.h"
#include "network/glinkDialogDescriptionRequest.h"
#include "network/gremoteStation.h"
#include "script/sclThreadTask.h"
#include "support/dialogDescriptionBytes.h"
#include "support/peerBytes.h"
#include "support/recordingLinkSession.h"
#include "support/scriptValues.h"
#include "support/stationLinkDoor.h"
#include "support/waitUntil.h"

namespace {

// The two numbers differ so that a message written under the wrong one fails the byte comparison:
// the description goes out under 77, and the answer goes back under 9.
enum : int32_t { originNumber = 9, relayNumber = 77, handle = 0x1234 };

// A text, a list of two lines (12 characters wide from 600), a check box; "Un" and "Annuler".
void writeDescription(gbyteStream& s)
{
    // The builder takes the form from the stream's version, so the same call gives the expected
    // bytes for a 599 and a 600 computer; the width 12 is in the bytes only from 600.
    dialogDescriptionBytes("Fiche")
        .text("Note")
        .list("Liste", {"a", "b"}, 12)
        .checkBox("Oui")
        .button("Un")
        .button("Annuler", gruntimeDialog::cancelButton)
        .writeTo(s);
}

// What the origin sends after code 50.
linkBytes fromOrigin(int32_t version, const std::vector<sclValue>& values)
{
    // The code byte is left out because readRequest starts after it. The version decides whether
    // an end word follows the values: a zero at 600, nothing at 599.
    return bytesOf(
        [&](gbyteStream& s) {
            s.writeInt32(originNumber);
            writeDescription(s);
            writeDialogValues(s, values);
        },
        version);
}

// The session of the computer the task runs for, over memory.
class memoryChannel : public glinkChannel {
public:
    // The version must be set before anything is relayed, since both what is written to this
    // computer and the answer built for it take their form from it.
    explicit memoryChannel(int32_t version)
    {
        out.version = version;
        state = loggedOn;
    }
    gbyteStream& stream() override { return out; }
    void closeSocket() override {}
    gqueue& pendingRequests() override { return pending; }
    // Tells the test that the relaying thread has queued its request. The queue belongs to both
    // threads, so it is looked at under its own mutex. Answering before this is true would find no
    // request to complete.
    bool waiting()
    {
        gmutexLock hold(pending.mutex);
        return pending.oldest != nullptr;
    }
    // Copies the bytes under the channel's lock, because they are written by the relaying thread
    // while the test thread reads them here.
    linkBytes written()
    {
        gmutexLock hold(lock());
        return linkBytes(out.bytes(), out.bytes() + out.size());
    }
    // The answer as that computer's link reader takes it.
    void answer(const std::function<void(gbyteStream&)>& write)
    {
        // Puts the relay's number in front of the caller's bytes, so the answer is matched to the
        // request sent under 77. Reading happens on the calling thread, so an error in the bytes
        // is thrown out of this method.
        peerBytes in(
            [&](gbyteStream& s) {
                s.writeInt32(relayNumber);
                write(s);
            },
            out.version);
        completeLinkRequest(pending, in);
    }

    gmemoryStream out;
    gqueue pending;
};

// Stands in for the origin: what is sent to the station lands in originLink, and toOrigin flushes
// that stream before copying it. The door is declared last so that it is destroyed before the
// station and the stream it was made with.
class relayedDescription : public ::testing::Test {
protected:
    void SetUp() override
    {
        sclThreadTask::resetBookkeeping();
        // A 600 origin is the default; a test for an older one lowers this before the answer is
        // written back.
        originLink.version = 600;
        door = std::make_unique<stationLinkDoor>(origin, originLink);
    }
    linkBytes toOrigin()
    {
        originLink.flush();
        return linkBytes(originLink.bytes(), originLink.bytes() + originLink.size());
    }

    gremoteStation origin;
    gmemoryStream originLink;
    std::unique_ptr<stationLinkDoor> door;
};

}

TEST_F(relayedDescription, ToA599PeerTheEndMarkerStaysHereAndTheOriginGetsItBack)
{
    memoryChannel relay(599);
    glinkDialogDescriptionRequest request(&relay, &origin, relayNumber);
    const linkBytes described = fromOrigin(600, {number(1), truth(1)});
    peerBytes described600(described.data(), described.size());
    described600.version = 600;
    request.readRequest(described600);
    EXPECT_EQ(originNumber, request.peerId);
    // The end marker is kept as a value of its own, so two dialog values give a size of 3. Code
    // that counts the dialog's values must allow for it.
    ASSERT_EQ(3u, request.values.size()) << "two values and the end marker";

    // relay() does not return until the answer is in, so it runs on its own thread while the test
    // thread plays the other computer.
    std::thread relaying([&] { request.relay(); });
    ASSERT_TRUE(waitUntil([&] { return relay.waiting(); }));
    EXPECT_EQ(linkBytes{50} + bytesOf(
                                  [](gbyteStream& s) {
                                      s.writeInt32(relayNumber);
                                      writeDescription(s);
                                      number(1).writeTo(s);
                                      truth(1).writeTo(s);
                                  },
                                  599),
              relay.written())
        << "no list width, no end marker";
    // A 599 computer ends its answer with the last value. The zero the 600 origin expects after
    // the values must therefore be added here, on the way back.
    relay.answer([](gbyteStream& s) {
        s.writeInt32(handle);
        s.writeInt32(1);
        number(2).writeTo(s);
        truth(0).writeTo(s);
    });
    relaying.join();
    EXPECT_EQ(linkBytes{51} + bytesOf(
                                  [](gbyteStream& s) {
                                      s.writeInt32(originNumber);
                                      s.writeInt32(handle);
                                      s.writeInt32(1);
                                      number(2).writeTo(s);
                                      truth(0).writeTo(s);
                                      s.writeInt32(0);
                                  },
                                  600),
              toOrigin());
}

TEST_F(relayedDescription, AnAnswerWithoutAButtonCarriesNoValues)
{
    memoryChannel relay(600);
    glinkDialogDescriptionRequest request(&relay, &origin, relayNumber);
    const linkBytes described = fromOrigin(600, {number(1), truth(1)});
    peerBytes in(described.data(), described.size());
    in.version = 600;
    request.readRequest(in);

    std::thread relaying([&] { request.relay(); });
    ASSERT_TRUE(waitUntil([&] { return relay.waiting(); }));
    EXPECT_EQ(linkBytes{50} + bytesOf(
                                  [](gbyteStream& s) {
                                      s.writeInt32(relayNumber);
                                      writeDescription(s);
                                      writeDialogValues(s, {number(1), truth(1)});
                                  },
                                  600),
              relay.written())
        << "a peer of 600 gets the end marker";
    // Button 0 means no button was pressed. The message stops there: neither values nor an end
    // word follow, even between two 600 computers.
    relay.answer([](gbyteStream& s) {
        s.writeInt32(handle);
        s.writeInt32(0);
    });
    relaying.join();
    EXPECT_EQ(linkBytes{51} + bytesOf([](gbyteStream& s) {
                  s.writeInt32(originNumber);
                  s.writeInt32(handle);
                  s.writeInt32(0);
              }),
              toOrigin());
    EXPECT_EQ(1, request.values[0].number) << "the values are left as they were";

    // Nobody to pass it on to: the origin hears its dialog was cancelled.
    originLink.setBytes(nullptr, 0);
    // Without a channel there is no answer to wait for, so relay() can run on the test's own
    // thread. The origin gets handle 0 and button 0 under its number 9. The stream was emptied
    // first so that only this message is compared.
    glinkDialogDescriptionRequest orphan(nullptr, &origin, relayNumber);
    peerBytes again(described.data(), described.size());
    again.version = 600;
    orphan.readRequest(again);
    orphan.relay();
    EXPECT_EQ(linkBytes{51} + bytesOf([](gbyteStream& s) {
                  s.writeInt32(originNumber);
                  s.writeInt32(0);
                  s.writeInt32(0);
              }),
              toOrigin());
}

TEST_F(relayedDescription, AnOriginOlderThan600SendsNoEndWordAndGetsNone)
{
    memoryChannel relay(600);
    glinkDialogDescriptionRequest request(&relay, &origin, relayNumber);
    // The message that follows the description is not taken for a value.
    const linkBytes described = fromOrigin(599, {number(1), truth(1)}) + linkBytes{31, 0, 0, 0, 5};
    peerBytes in(described.data(), described.size());
    in.version = 599;
    request.readRequest(in);
    // With no end word, the reader has to know from the description how many values follow: one
    // for the list and one for the check box, none for the text. The five bytes of the next
    // message stay unread.
    EXPECT_EQ(5u, in.left());
    // The marker is in the values although this origin sent none, so they have the same shape
    // whatever version they came from.
    ASSERT_EQ(3u, request.values.size());
    originLink.version = 599;

    std::thread relaying([&] { request.relay(); });
    ASSERT_TRUE(waitUntil([&] { return relay.waiting(); }));
    // This answer comes from a 600 computer and so carries the end word, which must be dropped for
    // the 599 origin.
    relay.answer([](gbyteStream& s) {
        s.writeInt32(handle);
        s.writeInt32(1);
        writeDialogValues(s, {number(2), truth(0)});
    });
    relaying.join();
    EXPECT_EQ(linkBytes{51} + bytesOf([](gbyteStream& s) {
                  s.writeInt32(originNumber);
                  s.writeInt32(handle);
                  s.writeInt32(1);
                  number(2).writeTo(s);
                  truth(0).writeTo(s);
              }),
              toOrigin());
}

TEST_F(relayedDescription, MalformedDescriptionsAreBadData)
{
    // Writes the description by hand so that a row can break one part and keep the rest well
    // formed; the zero byte closes the items.
    auto described = [](const std::function<void(gbyteStream&)>& items, const std::function<void(gbyteStream&)>& rest) {
        return bytesOf(
            [&](gbyteStream& s) {
                s.writeInt32(originNumber);
                gstr("Fiche").writeTo(s);
                items(s);
                s.writeByte(0);
                rest(s);
            },
            600);
    };
    auto noItems = [](gbyteStream&) {};
    auto oneButton = [](gbyteStream& s) {
        gstr("Un").writeTo(s);
        s.writeByte(0);
        gstr().writeTo(s);
    };
    struct row {
        const char* name;
        linkBytes bytes;
    } rows[] = {
        {"an item kind 8", described([](gbyteStream& s) { s.writeByte(8); }, oneButton)},
        {"more items than a dialog holds", described(
                                               [](gbyteStream& s) {
                                                   // The loop includes its limit, so with a limit of N
                                                   // it writes N + 1 items, the smallest number that is
                                                   // too many. The values row below does the same.
                                                   for (int i = 0; i <= gruntimeDialog::maximumItems; ++i)
                                                       s.writeByte(2);
                                               },
                                               oneButton)},
        {"a button kind 3", described(noItems,
                                      [](gbyteStream& s) {
                                          gstr("Un").writeTo(s);
                                          s.writeByte(3);
                                      })},
        {"more values than a dialog holds", described(noItems,
                                                      [&](gbyteStream& s) {
                                                          oneButton(s);
                                                          for (int i = 0; i <= glinkDialogDescriptionRequest::maximumValues; ++i)
                                                              number(i).writeTo(s);
                                                      })},
        {"a list of a count below -1", described(
                                           [](gbyteStream& s) {
                                               s.writeByte(6);
                                               gstr("L").writeTo(s);
                                               s.writeInt32(-2);
                                           },
                                           oneButton)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row gets a fresh request, so nothing read from one row reaches the next. No channel
        // is needed, as the reading fails before anything is relayed.
        glinkDialogDescriptionRequest request(nullptr, &origin, relayNumber);
        peerBytes in(r.bytes.data(), r.bytes.size());
        in.version = 600;
        // The error is caught by hand because its value matters: EXPECT_THROW would check only the
        // type and accept another socket error.
        try {
            request.readRequest(in);
            ADD_FAILURE() << "read whole";
        } catch (fsocketError e) {
            EXPECT_EQ(fsocketError::badData, e);
        }
    }
}

TEST_F(relayedDescription, AnAnswerWhoseEndWordIsNotZeroIsBadDataAndTheOriginHearsACancel)
{
    memoryChannel relay(600);
    glinkDialogDescriptionRequest request(&relay, &origin, relayNumber);
    const linkBytes described = fromOrigin(600, {number(1), truth(1)});
    peerBytes in(described.data(), described.size());
    in.version = 600;
    request.readRequest(in);

    std::thread relaying([&] { request.relay(); });
    ASSERT_TRUE(waitUntil([&] { return relay.waiting(); }));
    // The bad end word 7 is found after the handle, the button and both values have been read. The
    // error reaches the thread that reads the answer, and relay() must still be woken, or the join
    // below would never return.
    EXPECT_THROW(relay.answer([](gbyteStream& s) {
        s.writeInt32(handle);
        s.writeInt32(1);
        number(2).writeTo(s);
        truth(0).writeTo(s);
        s.writeInt32(7);
    }),
                 fsocketError);
    relaying.join();
    // The handle read before the error is kept, but button 1 is turned into 0 and the values are
    // left out, so the origin sees a cancel and not a half-read answer.
    EXPECT_EQ(linkBytes{51} + bytesOf([](gbyteStream& s) {
                  s.writeInt32(originNumber);
                  s.writeInt32(handle);
                  s.writeInt32(0);
              }),
              toOrigin());
}
