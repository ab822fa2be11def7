// A dialog update passed on by a console in the middle: read as the third computer sent it,
// passed on in the form of the next computer's version, and its button answered back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "network/glinkDialogUpdateRequest.h"
#include "script/sclDialogList.h"
#include "support/peerBytes.h"
#include "support/scriptValues.h"

namespace {
using bytes = std::vector<uint8_t>;

bytes written(int32_t version, const std::function<void(gbyteStream&)>& write)
{
    gmemoryStream s;
    s.version = version;
    write(s);
    s.flush();
    return bytes(s.bytes(), s.bytes() + s.size());
}

// The answer of a 600 peer: the handle, the button and two values.
void pressed(gbyteStream& s, int32_t button, double first, double second)
{
    s.writeInt32(0x1234);
    s.writeInt32(button);
    number(first).writeTo(s);
    number(second).writeTo(s);
    s.writeInt32(0);
}

// An update at 600 and later after its code byte and number: handle 0x1234, two values, focus
// 1, the list's new lines and the menu unchanged.
void updateBody(gbyteStream& s)
{
    s.writeInt32(0x1234);
    s.writeByte(0);
    number(2).writeTo(s);
    number(1).writeTo(s);
    s.writeInt32(0);
    s.writeInt32(1);
    sclDialogList list;
    list.lines.lines = {gstr("a"), gstr("c")};
    list.lines.changed = true;
    list.writeLineChanges(s);
    sclDialogMenu menu;
    menu.writeLineChanges(s);
    s.writeByte(0);
}

// The same as the origin sends it, with its id 9.
void update(gbyteStream& s)
{
    s.writeInt32(9);
    updateBody(s);
}
}

TEST(glinkDialogUpdateRequest, PassedOnInTheFormOfTheNextComputersVersion)
{
    peerBytes in(update, 601);
    glinkDialogUpdateRequest r(nullptr, nullptr);
    r.readRequest(in);
    EXPECT_EQ(0u, in.left());
    EXPECT_EQ(9, r.peerId);
    EXPECT_FALSE(r.isOneWay());

    const bytes to601 = written(601, [&](gbyteStream& s) { r.transmitState(s); });
    const bytes expected601 = written(601, [&](gbyteStream& s) {
        s.writeByte(51);
        s.writeInt32(r.id);
        updateBody(s);
    });
    EXPECT_EQ(expected601, to601);
    const bytes to599 = written(599, [&](gbyteStream& s) { r.transmitState(s); });
    const bytes expected599 = written(599, [&](gbyteStream& s) {
        s.writeByte(51);
        s.writeInt32(r.id);
        s.writeInt32(0x1234);
        s.writeByte(0);
        number(2).writeTo(s);
        number(1).writeTo(s);
        s.writeInt32(1);
    });
    EXPECT_EQ(expected599, to599) << "no end marker, no line changes";

    // The button comes back with the values, and goes to the origin under its id.
    peerBytes reply([](gbyteStream& s) { pressed(s, 2, 3, 4); }, 601);
    r.onReply(reply);
    EXPECT_EQ(0u, reply.left());
    const bytes answer = written(601, [&](gbyteStream& s) { r.writeAnswer(s); });
    const bytes expectedAnswer = written(601, [&](gbyteStream& s) {
        s.writeByte(51);
        s.writeInt32(9);
        s.writeInt32(0x1234);
        s.writeInt32(2);
        number(3).writeTo(s);
        number(4).writeTo(s);
        s.writeInt32(0);
    });
    EXPECT_EQ(expectedAnswer, answer);
}

TEST(glinkDialogUpdateRequest, ACloseIsFourFieldsAndOneWay)
{
    peerBytes in(
        [](gbyteStream& s) {
            s.writeInt32(9);
            s.writeInt32(0x1234);
            s.writeByte(1);
        },
        601);
    glinkDialogUpdateRequest r(nullptr, nullptr);
    r.readRequest(in);
    EXPECT_TRUE(r.isOneWay());
    const bytes out = written(601, [&](gbyteStream& s) { r.transmitState(s); });
    EXPECT_EQ(written(601,
                      [&](gbyteStream& s) {
                          s.writeByte(51);
                          s.writeInt32(r.id);
                          s.writeInt32(0x1234);
                          s.writeByte(1);
                      }),
              out);
}

TEST(glinkDialogUpdateRequest, ALineChangeOfAnItemWithoutLinesIsBadData)
{
    peerBytes in(
        [](gbyteStream& s) {
            s.writeInt32(9);
            s.writeInt32(0x1234);
            s.writeByte(0);
            s.writeInt32(0);
            s.writeInt32(-1);
            s.writeByte(sclDialogItem::editType);
        },
        601);
    glinkDialogUpdateRequest r(nullptr, nullptr);
    try {
        r.readRequest(in);
        ADD_FAILURE() << "read";
    } catch (fsocketError e) {
        EXPECT_EQ(fsocketError::badData, e);
    }
}

TEST(glinkDialogUpdateRequest, FromAnOlderOriginTheValuesAreCountedByTheDialog)
{
    auto olderUpdate = [](gbyteStream& s) {
        s.writeInt32(9);
        s.writeInt32(0x1234);
        s.writeByte(0);
        number(2).writeTo(s);
        number(1).writeTo(s);
        s.writeInt32(1);
    };
    peerBytes in(olderUpdate, 599);
    glinkDialogUpdateRequest r(nullptr, nullptr);
    r.valueCountOf = [](int32_t handle) { return handle == 0x1234 ? 2 : -1; };
    r.readRequest(in);
    EXPECT_EQ(0u, in.left());
    ASSERT_EQ(2u, r.values.size());
    EXPECT_EQ(1, r.focus);

    // The answer goes back to the older origin without the end word it would not read.
    peerBytes reply([](gbyteStream& s) { pressed(s, 1, 5, 6); }, 601);
    r.onReply(reply);
    EXPECT_EQ(written(599,
                      [](gbyteStream& s) {
                          s.writeByte(51);
                          s.writeInt32(9);
                          s.writeInt32(0x1234);
                          s.writeInt32(1);
                          number(5).writeTo(s);
                          number(6).writeTo(s);
                      }),
              written(599, [&](gbyteStream& s) { r.writeAnswer(s); }));

    // A dialog it never passed on, or no way to know: its values cannot be told apart.
    for (bool withLookUp : {true, false}) {
        peerBytes unknown(olderUpdate, 599);
        glinkDialogUpdateRequest u(nullptr, nullptr);
        if (withLookUp)
            u.valueCountOf = [](int32_t) { return -1; };
        EXPECT_THROW(u.readRequest(unknown), fsocketError);
    }
}
