// The shapes of register indicators: bounded ones and the spline, their keywords, extents,
// drawing and link forms, and the two factories.
#include <gtest/gtest.h>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "screens/gdrawContext.h"
#include "screens/gindObjectInfo.h"
#include "screens/gshapeBounded.h"
#include "screens/gshapeLine.h"
#include "screens/gshapeSpline.h"
#include "support/recordingContext.h"

namespace {
// Gives the corners as "x1,y1,x2,y2" so that a failed comparison prints readable numbers. A null
// rectangle has its own word, which keeps "no bounds yet" apart from any real corners.
std::string text(const grectangle& r)
{
    if (r.isNull())
        return "null";
    return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," + std::to_string(r.y2);
}

// The state comes from the shape's own createInfo, so it takes just the styles that shape draws
// with. Pass a null fill for a line or spline: their state would answer unknown to FILL_STYLE. The
// state must be complete before it goes to extent or draw.
std::unique_ptr<gindObjectInfo> lineAndFill(const gshape& shape, const char* line, const char* fill)
{
    auto info = shape.createInfo();
    EXPECT_EQ(setter::accepted, info->setAttribute(kwLINE_STYLE, gstr(line)));
    if (fill) {
        EXPECT_EQ(setter::accepted, info->setAttribute(kwFILL_STYLE, gstr(fill)));
    }
    EXPECT_EQ(1, info->isComplete());
    return info;
}

// The version is set before writing because the spline's form depends on it, and the stream is
// flushed before its bytes are copied. The first byte is the shape's type.
std::vector<uint8_t> written(const gshape& shape, int32_t version)
{
    gmemoryStream out;
    out.version = version;
    shape.writeTo(out);
    out.flush();
    return std::vector<uint8_t>(out.bytes(), out.bytes() + out.size());
}
}

TEST(gshape, FactoriesByKeywordAndByType)
{
    EXPECT_NE(nullptr, dynamic_cast<gshapeEllipse*>(createShapeForKeyword(kwELLIPSE).get()));
    EXPECT_NE(nullptr, dynamic_cast<gshapeRectangle*>(createShapeForKeyword(kwRECTANGLE).get()));
    EXPECT_NE(nullptr, dynamic_cast<gshapeSpline*>(createShapeForKeyword(kwSPLINE).get()));
    EXPECT_NE(nullptr, dynamic_cast<gshapeLine*>(createShapeForKeyword(kwLINE).get()));
    EXPECT_NE(nullptr, dynamic_cast<gshapeLine*>(createShapeForType(1).get()));
    // For TEXT and type 4 it is checked only that a shape is made, not which class it has.
    EXPECT_NE(nullptr, createShapeForKeyword(kwTEXT));
    EXPECT_NE(nullptr, createShapeForType(4));
    EXPECT_EQ(nullptr, createShapeForKeyword(kwDIAL));
    EXPECT_NE(nullptr, dynamic_cast<gshapeSpline*>(createShapeForType(2).get()));
    EXPECT_NE(nullptr, dynamic_cast<gshapeRectangle*>(createShapeForType(5).get()));
    EXPECT_NE(nullptr, dynamic_cast<gshapeEllipse*>(createShapeForType(6).get()));
    // Types outside the known range give null, not an exception, so a caller has to test the
    // result. Type 3 is not covered here.
    for (int32_t type : {0, 7, 255, -1})
        EXPECT_EQ(nullptr, createShapeForType(type)) << type;
}

TEST(gshapeBounded, Bounds)
{
    // The first row shows the corners being sorted: 10,20 and 5,2 become 5,2,10,20. The last row's
    // 2147483648 is one more than a signed 32-bit number holds.
    struct row {
        const char* value;
        int answer;
        const char* bounds;
    } rows[] = {
        {"10,20,5,2", setter::accepted, "5,2,10,20"},
        {"10,20,5", setter::badValue, "null"},
        {"10,20,5,2 x", setter::badValue, "null"},
        {"10,20,5,2147483648", setter::badValue, "null"},
    };
    for (const row& r : rows) {
        gshapeEllipse e;
        EXPECT_EQ(r.answer, e.setAttribute(kwBOUNDS, gstr(r.value))) << r.value;
        // A refused value must leave the bounds null, even when its first numbers were good.
        EXPECT_EQ(r.bounds, text(e.bounds)) << r.value;
        EXPECT_EQ(r.answer == setter::accepted, e.isComplete() == 1) << r.value;
    }
    gshapeRectangle twice;
    ASSERT_EQ(setter::accepted, twice.setAttribute(kwBOUNDS, gstr("0,0,1,1")));
    // The second BOUNDS is refused although its value is well formed.
    EXPECT_EQ(setter::givenTwice, twice.setAttribute(kwBOUNDS, gstr("0,0,2,2")));
    EXPECT_EQ(setter::unknown, twice.setAttribute(kwPOINTS, gstr("0,0,2,2")));
}

TEST(gshapeBounded, ExtentDrawingAndLinkForm)
{
    gshapeEllipse e;
    ASSERT_EQ(setter::accepted, e.setAttribute(kwBOUNDS, gstr("10,10,20,30")));
    auto wide = lineAndFill(e, "SOLID, 3, 00-00-00", "COLOR, 10-20-30");
    // A line of width 3 reaches (3 + 1) / 2 = 2 beyond the bounds on each side: 10 - 2 = 8 and 30
    // + 2 = 32.
    EXPECT_EQ("8,8,22,32", text(e.extent(*wide)));

    recordingContext dc;
    {
        // The inner block ends the context before the recorded calls are searched.
        gdrawContext context(dc);
        e.draw(context, *wide, nullptr);
    }
    // The device gets the right and bottom edges one larger than the bounds: 20,30 is drawn as
    // 21,31.
    EXPECT_NE(dc.calls.end(), std::find(dc.calls.begin(), dc.calls.end(), "ellipse 10,10,21,31"));

    gshapeRectangle r;
    ASSERT_EQ(setter::accepted, r.setAttribute(kwBOUNDS, gstr("0,0,5,5")));
    recordingContext rdc;
    {
        gdrawContext context(rdc);
        // The temporary state lives until the end of this statement, so the reference stays valid
        // throughout draw.
        r.draw(context, *lineAndFill(r, "SOLID, 1, 00-00-00", "EMPTY"), nullptr);
    }
    EXPECT_NE(rdc.calls.end(), std::find(rdc.calls.begin(), rdc.calls.end(), "rectangle 0,0,6,6"));

    auto bytes = written(e, gbyteStream::ownVersion);
    // One byte of type and four corners of four bytes each.
    ASSERT_EQ(17u, bytes.size());
    EXPECT_EQ(6, bytes[0]);
    EXPECT_EQ(5, written(r, gbyteStream::ownVersion)[0]);
    gmemoryStream in;
    // readFrom expects the type to have been consumed already, since the type is what chooses the
    // class to create. Hence the step over the first byte.
    in.setBytes(bytes.data() + 1, bytes.size() - 1);
    gshapeEllipse back;
    back.readFrom(in);
    EXPECT_EQ("10,10,20,30", text(back.bounds));
}

TEST(gindLineFillInfo, BothStylesOnce)
{
    gindLineFillInfo info;
    EXPECT_EQ(setter::accepted, info.setAttribute(kwLINE_STYLE, gstr("SOLID, 1, 00-00-00")));
    EXPECT_EQ(setter::givenTwice, info.setAttribute(kwLINE_STYLE, gstr("SOLID, 1, 00-00-00")));
    // SOLID is a line style; as a fill it is a bad value, and the fill stays missing.
    EXPECT_EQ(setter::badValue, info.setAttribute(kwFILL_STYLE, gstr("SOLID")));
    // END is answered with incomplete because only the line style has been given.
    EXPECT_EQ(setter::incomplete, info.setAttribute(kwEND, gstr("")));
    EXPECT_THROW(info.getText(), std::exception) << "not a text kind";

    // A state with a line only does not know the fill keyword, and asking it for a fill throws.
    gindLineInfo line;
    EXPECT_EQ(setter::unknown, line.setAttribute(kwFILL_STYLE, gstr("EMPTY")));
    EXPECT_THROW(line.getFillInfo(), std::exception);
}

TEST(gshapeSpline, PointsBoundsAndLinkForms)
{
    gshapeSpline s;
    EXPECT_EQ(0, s.isComplete());
    // Exactly eight numbers are needed: four and nine are both refused. A refusal does not count
    // as given, so the good value after them is still accepted.
    EXPECT_EQ(setter::badValue, s.setAttribute(kwPOINTS, gstr("0,0,10,0")));
    EXPECT_EQ(setter::badValue, s.setAttribute(kwPOINTS, gstr("0,0,10,0,20,10,20,0,5")));
    ASSERT_EQ(setter::accepted, s.setAttribute(kwPOINTS, gstr("0,0,10,0,20,10,20,0")));
    EXPECT_EQ(setter::givenTwice, s.setAttribute(kwPOINTS, gstr("1,1,1,1,1,1,1,1")));
    // The start holds the first point and its control, the end holds the last point and its
    // control. They are kept as written, not sorted: 20,10,20,0 keeps its larger y first.
    EXPECT_EQ("0,0,10,0", text(s.start));
    EXPECT_EQ("20,10,20,0", text(s.end));
    EXPECT_TRUE(s.bounds.isNull());
    // The bounds stay null until finish works them out from the four points: x runs from 0 to 20
    // and y from 0 to 10.
    s.finish();
    EXPECT_EQ("0,0,20,10", text(s.bounds));
    auto line = lineAndFill(s, "SOLID, 3, 00-00-00", nullptr);
    // Width 3 grows the bounds by 2 on each side, which may give negative coordinates.
    EXPECT_EQ("-2,-2,22,12", text(s.extent(*line)));

    recordingContext dc;
    {
        gdrawContext context(dc);
        s.draw(context, *line, nullptr);
    }
    EXPECT_NE(dc.calls.end(), std::find(dc.calls.begin(), dc.calls.end(), "polyBezierTo 10,0 20,0 20,10"))
        << "from the start, by both controls, to the end";

    // Versions 511 and 512 lie on either side of a change of form. The older has the type and
    // eight numbers, 1 + 32 = 33 bytes; the newer adds the four numbers of the bounds, 16 bytes
    // more.
    auto old = written(s, 511);
    auto recent = written(s, 512);
    EXPECT_EQ(33u, old.size());
    EXPECT_EQ(49u, recent.size());
    EXPECT_EQ(2, old[0]);
    for (int32_t version : {511, 512}) {
        auto bytes = version == 511 ? old : recent;
        gmemoryStream in;
        // The reader must be told the version the bytes were written for, or it would expect
        // bounds that are not there, or leave them unread.
        in.version = version;
        in.setBytes(bytes.data() + 1, bytes.size() - 1);
        gshapeSpline back;
        back.readFrom(in);
        EXPECT_EQ("0,0,20,10", text(back.bounds)) << version << ": read or computed";
        // Nothing may be left over, since whatever follows a shape in a longer record is read from
        // this position.
        EXPECT_EQ(in.size(), in.readPosition());
    }

    // Without points, finish leaves the bounds null, and the extent stays null instead of being
    // grown by the line's width.
    gshapeSpline none;
    none.finish();
    EXPECT_TRUE(none.bounds.isNull());
    EXPECT_TRUE(none.extent(*line).isNull());
}

TEST(gshapeLine, PointsAndLineStyleOnceEach)
{
    struct row {
        const char* what;
        int keyword;
        const char* value;
        int answer;
    } rows[] = {
        {"two positions", kwPOINTS, "10,20,0,5", setter::accepted},
        {"three numbers", kwPOINTS, "10,20,0", setter::badValue},
        {"five numbers", kwPOINTS, "10,20,0,5,6", setter::badValue},
        {"a line style", kwLINE_STYLE, "DASHED, 3, FF-00-00", setter::accepted},
        {"a width of 0", kwLINE_STYLE, "SOLID, 0, 00-00-00", setter::badValue},
        {"bounds", kwBOUNDS, "0,0,1,1", setter::unknown},
    };
    for (const row& r : rows) {
        // Each row needs a new line, because a second accepted value for the same keyword would be
        // answered with givenTwice.
        gshapeLine l;
        EXPECT_EQ(r.answer, l.setAttribute(r.keyword, gstr(r.value))) << r.what;
    }
    gshapeLine l;
    EXPECT_EQ(0, l.isComplete());
    ASSERT_EQ(setter::accepted, l.setAttribute(kwPOINTS, gstr("10,20,0,5")));
    EXPECT_EQ(setter::givenTwice, l.setAttribute(kwPOINTS, gstr("1,1,2,2")));
    EXPECT_EQ(0, l.isComplete()) << "no line style yet";
    ASSERT_EQ(setter::accepted, l.setAttribute(kwLINE_STYLE, gstr("SOLID, 3, 00-00-00")));
    EXPECT_EQ(setter::givenTwice, l.setAttribute(kwLINE_STYLE, gstr("SOLID, 1, 00-00-00")));
    EXPECT_EQ(1, l.isComplete());
    // Unlike the bounds of a rectangle, the two ends are not sorted.
    EXPECT_EQ("10,20,0,5", text(l.points)) << "kept in the order written";
}

TEST(gshapeLine, ExtentAndDrawingFollowTheStatesLineOrTheShapes)
{
    gshapeLine l;
    ASSERT_EQ(setter::accepted, l.setAttribute(kwPOINTS, gstr("10,20,0,5")));
    ASSERT_EQ(setter::accepted, l.setAttribute(kwLINE_STYLE, gstr("SOLID, 3, 00-00-00")));
    auto plain = l.createInfo();
    EXPECT_EQ(setter::complete, plain->setAttribute(kwEND, gstr(""))) << "a state's own line is optional";
    // The state has no line, so the shape's width of 3 counts. The ends are sorted first, to
    // 0,5,10,20, and then grown by 2.
    EXPECT_EQ("-2,3,12,22", text(l.extent(*plain))) << "grown by (3 + 1) / 2";
    // The state's line takes precedence over the shape's own. The division drops the remainder: 7
    // / 2 = 3.
    auto wide = lineAndFill(l, "SOLID, 6, FF-00-00", nullptr);
    EXPECT_EQ("-3,2,13,23", text(l.extent(*wide))) << "grown by (6 + 1) / 2";

    struct row {
        const gindObjectInfo* state;
        int32_t width;
    } rows[] = {{plain.get(), 3}, {wide.get(), 6}};
    for (const row& r : rows) {
        recordingContext dc;
        gdrawContext context(dc);
        l.draw(context, *r.state, nullptr);
        // Only the last two calls are compared, as the styles are selected before the line is
        // drawn.
        EXPECT_EQ((std::vector<std::string>{"moveTo 10,20", "lineTo 0,5"}),
                  std::vector<std::string>(dc.calls.end() - 2, dc.calls.end()));
        // The pen is read while the context is still open, so it is the one the line was drawn
        // with.
        EXPECT_EQ(r.width, dc.pen->width);
    }
}

TEST(gshapeLine, LinkFormIsTypeOnePointsAndStyle)
{
    gshapeLine l;
    ASSERT_EQ(setter::accepted, l.setAttribute(kwPOINTS, gstr("1,2,3,4")));
    ASSERT_EQ(setter::accepted, l.setAttribute(kwLINE_STYLE, gstr("DOTTED, 2, 10-20-30")));
    auto bytes = written(l, gbyteStream::ownVersion);
    ASSERT_EQ(1 + 16 + 1 + 4 + 4u, bytes.size()) << "type, points, then style, width and colour";
    EXPECT_EQ(1, bytes[0]);
    // Offset 0 is the type and offsets 1 to 16 are the points, which puts the style at 17.
    EXPECT_EQ(3, bytes[17]) << "DOTTED";
    gmemoryStream in;
    in.setBytes(bytes.data() + 1, bytes.size() - 1);
    gshapeLine back;
    back.readFrom(in);
    EXPECT_EQ("1,2,3,4", text(back.points));
    EXPECT_EQ(written(l, gbyteStream::ownVersion), written(back, gbyteStream::ownVersion));

    // A line without a style cannot be drawn: the record is refused.
    std::vector<uint8_t> styleless(bytes.begin() + 1, bytes.begin() + 17);
    // A style byte of 0 is what an ungiven line style writes; no width or colour follows it.
    styleless.push_back(0);
    gmemoryStream bad;
    bad.setBytes(styleless.data(), styleless.size());
    gshapeLine refused;
    EXPECT_THROW(refused.readFrom(bad), fsocketError);
}
