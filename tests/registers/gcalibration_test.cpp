/*
 * Exercises the curve that turns raw values into calibrated ones, either by line segments between
 * points or by a polynomial fitted through them by least squares. Points and smoothing arrive as
 * keyword lines, and the END line runs the fit, so a curve is applied after its block is complete.
 * When a fit fails, the segments remain in force. The last tests store points under a register's
 * name and load them back, replacing the points held before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gexception.h"
#include "base/gstationPath.h"
#include "definition/gkeywordTokens.h"
#include "platform/registry.h"
#include "registers/gcalibration.h"
#include "registers/registerData.h"
#include "support/tempdir.h"
#include "support/keywordLines.h"

namespace {
// Builds a complete calibration from lines that must all be accepted. A smoothing that cannot be
// fitted to the points makes the END check fail, so such cases feed their lines themselves.
gcalibration made(const std::vector<const char*>& points, const char* smoothing = nullptr)
{
    gcalibration c;
    for (const char* p : points) {
        EXPECT_EQ(setter::accepted, c.parseAttribute(kwPOINT, gstr(p))) << p;
    }
    if (smoothing) {
        EXPECT_EQ(setter::accepted, c.parseAttribute(kwSMOOTHING, gstr(smoothing)));
    }
    EXPECT_EQ(setter::complete, c.parseAttribute(kwEND, gstr("")));
    return c;
}
}

// No points give the identity and a single point a constant. Outside the points the nearest
// segment is extended: between (10, 100) and (20, 150) the slope is 5, so raw 30 gives 200, while
// raw -10 follows the first segment, of slope 10, to -100.
TEST(gcalibration, SegmentsFollowThePointsAndContinueBeyondThem)
{
    struct {
        std::vector<const char*> points;
        std::vector<std::pair<double, double>> rawToCalibrated;
    } cases[] = {
        {{}, {{-3, -3}, {0, 0}, {42.5, 42.5}}},
        {{"2, 10"}, {{-100, 10}, {2, 10}, {1e6, 10}}},
        {{"0, 0", "10, 100"}, {{5, 50}, {-5, -50}, {20, 200}}},
        {{"0,0", "10,100", "20 , 150"}, {{10, 100}, {15, 125}, {30, 200}, {0, 0}, {-10, -100}}},
        {{"20, 150", "0, 0", "10, 100"}, {{15, 125}, {5, 50}}}, // given out of order
    };
    for (auto& c : cases) {
        gcalibration cal = made(c.points);
        for (auto& v : c.rawToCalibrated) {
            EXPECT_DOUBLE_EQ(v.second, cal.apply(v.first)) << "raw " << v.first << " with " << c.points.size() << " points";
        }
    }
}

TEST(gcalibration, EachPointGetsTheLineToItsNeighbour)
{
    gcalibration cal = made({"0, 0", "10, 100", "20, 150"});
    const gregisterCalibrationPoint* p = cal.points.first;
    // The line of a point runs to the next one: (100 - 0) / 10 = 10 here, then (150 - 100) / 10 =
    // 5 with the intercept 100 - 5 * 10 = 50.
    EXPECT_DOUBLE_EQ(10, p->slope);
    EXPECT_DOUBLE_EQ(0, p->intercept);
    p = p->next;
    EXPECT_DOUBLE_EQ(5, p->slope);
    EXPECT_DOUBLE_EQ(50, p->intercept);
    p = p->next;
    EXPECT_DOUBLE_EQ(5, p->slope) << "the last point continues the last segment";
    EXPECT_DOUBLE_EQ(50, p->intercept);

    // With no neighbour the line is flat, which makes the curve constant at 10.
    gcalibration lone = made({"2, 10"});
    EXPECT_DOUBLE_EQ(0, lone.points.first->slope);
    EXPECT_DOUBLE_EQ(10, lone.points.first->intercept);
}

TEST(gcalibration, PointsParseAsTwoNumbers)
{
    gregisterCalibrationPoint p;
    // The answer is 1 for exactly two finite numbers, 2 when something follows them and 0
    // otherwise. Parsing alone gives the point a line of its own: 20 / 4 = 5.
    EXPECT_EQ(1, p.parse(" 4 , 20 "));
    EXPECT_DOUBLE_EQ(4, p.raw());
    EXPECT_DOUBLE_EQ(5, p.slope) << "the default line runs through the origin";
    EXPECT_DOUBLE_EQ(0, p.intercept);
    // A raw value of 0 cannot be divided by, so the line gets the slope 1 and passes through the
    // point.
    EXPECT_EQ(1, p.parse("0, 7"));
    EXPECT_DOUBLE_EQ(1, p.slope);
    EXPECT_DOUBLE_EQ(7, p.intercept);
    EXPECT_EQ(2, p.parse("1, 2, 3"));
    EXPECT_EQ(0, p.parse("1"));
    EXPECT_EQ(0, p.parse("x, 2"));
    EXPECT_EQ(0, p.parse(""));
    EXPECT_EQ(0, p.parse("nan, 2")) << "not a number";
    EXPECT_EQ(0, p.parse("1, -nan"));
    // The number overflows to infinity, which is refused like a value that is not a number.
    EXPECT_EQ(0, p.parse("1e999, 2"));

    // Equal raw values would mean a division by zero; setLineTo() throws instead.
    gregisterCalibrationPoint a(3, 1), b(3, 2);
    try {
        a.setLineTo(b);
        FAIL() << "a vertical line";
    } catch (const gtextException& e) {
        EXPECT_STREQ("line vertical in gregisterCalibrationPoint::setLineTo()", e.what());
    }
}

TEST(gcalibration, TheBlockRefusesBadPointsAndSmoothing)
{
    gcalibration c;
    // The answers are plain numbers, 0 for accepted and 3 for a bad value. A second point at raw 5
    // is refused even with another calibrated value, since a curve has one value for each raw
    // value.
    EXPECT_EQ((std::vector<int>{0, 3, 3, 3, 3, 3}), answersOf(c, {{kwPOINT, "5, 9"},
                                                                  {kwPOINT, "5, 7"},
                                                                  {kwPOINT, "1, 2, 3"},
                                                                  {kwPOINT, "1"},
                                                                  {kwSMOOTHING, "2, 3, NO"},
                                                                  {kwSMOOTHING, "0, 11, NO"}}));
    // The points are kept in the order of their raw values, so the list is now 1, 5, 7 and the
    // second entry is the point first given as "5, 9".
    EXPECT_EQ((std::vector<int>{0, 3, 0, 3}),
              answersOf(c, {{kwPOINT, "7, 1"}, {kwPOINT, "5, 1"}, {kwPOINT, "1, 1"}, {kwPOINT, "1, 5"}}));
    EXPECT_EQ(3, c.pointCount());
    EXPECT_DOUBLE_EQ(9, c.points.first->next->calibrated) << "the first point of raw 5 stays";

    const char* badSmoothing[] = {"0, 3", "0, 3, MAYBE", "0, 0, NO", "-1, 2, NO", "0 3 NO", "0, 3, NO, 4", "1,"};
    for (const char* s : badSmoothing) {
        gcalibration fresh;
        EXPECT_EQ(setter::badValue, fresh.parseAttribute(kwSMOOTHING, gstr(s))) << s;
        // A refused line must leave the count at 0, as a count that is not 0 stands for a
        // smoothing that was asked for.
        EXPECT_EQ(0, fresh.coefficients.count) << s;
    }
    // The two SMOOTHING lines refused earlier do not count as given, so this one is accepted and
    // the next one is the duplicate. It is also the upper limit: 10 terms pass, 11 did not.
    EXPECT_EQ(setter::accepted, c.parseAttribute(kwSMOOTHING, gstr("1, 10, YES")));
    EXPECT_EQ(10, c.coefficients.count);
    EXPECT_EQ(1, c.firstExponent);
    EXPECT_EQ(1, c.logFlag);
    EXPECT_EQ(setter::givenTwice, c.parseAttribute(kwSMOOTHING, gstr("0, 1, NO")));
    EXPECT_EQ(setter::badValue, c.parseAttribute(kwEND, gstr("x")));
    EXPECT_EQ(setter::unknown, c.parseAttribute(kwCALIBRATION, gstr("")));
}

TEST(gcalibration, LeastSquaresFitsThePolynomial)
{
    gcalibration line = made({"0, 1", "1, 3", "2, 5"}, "0, 1, NO");
    ASSERT_EQ(2, line.coefficients.count);
    // With the first exponent 0, coefficient 0 is the constant and coefficient 1 belongs to x: 1 +
    // 2 * 4 = 9 for raw 4.
    EXPECT_NEAR(1, line.coefficients[0], 1e-12);
    EXPECT_NEAR(2, line.coefficients[1], 1e-12);
    EXPECT_NEAR(9, line.apply(4), 1e-12);

    gcalibration more = made({"1, 2", "3, 5"}, "0, 3, NO");
    ASSERT_EQ(4, more.coefficients.count) << "the count stays as asked";
    EXPECT_NEAR(0.5, more.coefficients[0], 1e-12);
    EXPECT_NEAR(1.5, more.coefficients[1], 1e-12);
    EXPECT_EQ(0, more.coefficients[2]);
    EXPECT_EQ(0, more.coefficients[3]);

    // A parabola through three points, from the first exponent 1: y = 2x + 3x^2.
    gcalibration parabola = made({"1, 5", "2, 16", "-1, 1"}, "1, 2, NO");
    // With the first exponent 1 there is no constant term, so coefficient 0 belongs to x and
    // coefficient 1 to x^2.
    EXPECT_NEAR(2, parabola.coefficients[0], 1e-9);
    EXPECT_NEAR(3, parabola.coefficients[1], 1e-9);
    EXPECT_NEAR(2 * 3 + 3 * 9, parabola.apply(3), 1e-9);

    // In the logarithm: ln y = 1 + 2x.
    gcalibration exponential = made({"0, 2.718281828459045", "1, 20.085536923187668"}, "0, 1, YES");
    // The fit works on the logarithms of the calibrated values, here 1 and 3, and apply() takes
    // the exponential of the result: exp(1 + 2 * 2).
    EXPECT_NEAR(std::exp(5.0), exponential.apply(2), 1e-6);

    gcalibration none = made({}, "0, 2, NO");
    EXPECT_EQ(12.5, none.apply(12.5)) << "without points the curve is the identity, smoothing or not";
}

TEST(gcalibration, ASingularFitIsReportedAndTheSegmentsStay)
{
    // The first exponent 1 cannot fit a point at raw 0 with as many terms as points.
    gcalibration c;
    // At raw 0 both x and x^2 are 0, so the point (0, 1) says nothing about the coefficients and
    // one point is left for two terms. END then answers 5 instead of complete.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 5}),
              answersOf(c, {{kwPOINT, "0, 1"}, {kwPOINT, "2, 3"}, {kwSMOOTHING, "1, 2, NO"}, {kwEND, ""}}));
    EXPECT_EQ(0, c.fitPolynomial());
    EXPECT_EQ(0, c.polynomialInForce());
    // The segment from (0, 1) to (2, 3) gives 2 at raw 1.
    EXPECT_DOUBLE_EQ(2, c.apply(1)) << "the line segments, not meaningless coefficients";

    // The same with more points: the fit cannot determine three terms from two non-zero
    // raw values, however close rounding brings its pivot to something else than 0.
    gcalibration three;
    EXPECT_EQ(
        (std::vector<int>{0, 0, 0, 0, 5}),
        answersOf(three, {{kwPOINT, "0, 1"}, {kwPOINT, "2, 3"}, {kwPOINT, "4, 5"}, {kwSMOOTHING, "1, 3, NO"}, {kwEND, ""}}));
    EXPECT_DOUBLE_EQ(4, three.apply(3));
    gcalibration fewerTerms = made({"0, 0", "2, 4", "4, 16"}, "1, 2, NO");
    // The value tells the two curves apart: the segment from (2, 4) to (4, 16) would give 10 at
    // raw 3, the polynomial gives 9.
    EXPECT_NEAR(9, fewerTerms.apply(3), 1e-9) << "fewer terms than points: x^2 is determined";

    // The calibrated value 0 has no logarithm, so the fit fails at END.
    gcalibration logZero;
    EXPECT_EQ((std::vector<int>{0, 0, 5}), answersOf(logZero, {{kwPOINT, "1, 0"}, {kwSMOOTHING, "0, 1, YES"}, {kwEND, ""}}));
}

TEST(gcalibration, CopiesComparisonsAndSettings)
{
    gcalibration source = made({"0, 1", "1, 3", "2, 5"}, "0, 1, NO");
    gcalibration copy(source);
    EXPECT_EQ(1, copy.samePoints(source));
    EXPECT_NE(source.points.first, copy.points.first) << "the points are copied, not shared";
    EXPECT_DOUBLE_EQ(source.apply(7), copy.apply(7));
    EXPECT_EQ(source.points.first->next->slope, copy.points.first->next->slope);

    // Changes the copy alone; the comparison looks at calibrated values as well as raw ones.
    copy.points.first->next->calibrated = 4;
    EXPECT_EQ(0, copy.samePoints(source));
    gcalibration shorter = made({"0, 1", "1, 3"});
    // Compared both ways round because the shorter list matches the start of the longer one; the
    // difference is that one of them ends first.
    EXPECT_EQ(0, shorter.samePoints(source));
    EXPECT_EQ(0, source.samePoints(shorter));

    gcalibration settings = made({"0, 1", "1, 2"});
    // Takes over the exponent, the count and the logarithm flag but neither points nor fitted
    // values. The later fit uses the calibration's own points, so 1 + x gives 3 at raw 2, where
    // the source would give 5.
    settings.copySettings(source);
    EXPECT_EQ(2, settings.coefficients.count);
    EXPECT_EQ(0, settings.polynomialInForce()) << "until the next fit";
    EXPECT_EQ(1, settings.fitPolynomial());
    EXPECT_NEAR(3, settings.apply(2), 1e-12);

    // Assigning an empty calibration removes the smoothing along with the points.
    settings = made({});
    EXPECT_EQ(0, settings.pointCount());
    EXPECT_EQ(0, settings.coefficients.count);
    source.clearPoints();
    // The fitted line would give 17; without points it is no longer used.
    EXPECT_EQ(8, source.apply(8));
}

namespace {
// An isolated settings store in which the station's path names the calibrations' keys; both
// are undone at the end.
struct stationStore {
    stationStore()
    {
        registryClose();
        gstationPath::set("/srv/stations/Nord.stn");
    }
    ~stationStore()
    {
        gstationPath::set(gstr());
        registryClose();
    }
    // A member exists before the constructor's body runs and outlives the destructor's body, so
    // the store is closed at both ends while the isolated environment is in place.
    isolatedEnvironment env;
};
}

TEST(gcalibration, StoredPointsReplaceThePointsAndAreFitted)
{
    stationStore store;
    gcalibration c = made({"100, 100"}, "0, 1, NO");
    // A failed load still removes the point (100, 100) that was there before.
    EXPECT_EQ(0, c.loadFromRegistry("A1")) << "nothing stored";
    EXPECT_EQ(0, c.pointCount());

    ASSERT_TRUE(saveRegisterCalibrationPoints({{10, 21}, {0, 1}}, "A1"));
    EXPECT_EQ(1, c.loadFromRegistry("A1"));
    EXPECT_EQ(2, c.pointCount());
    // The stored points (10, 21) and (0, 1) lie on 1 + 2x, which gives 41 at raw 20; the smoothing
    // set before the load is used for the new points.
    EXPECT_NEAR(41, c.apply(20), 1e-9);

    ASSERT_TRUE(saveRegisterCalibrationPoints({}, "A0"));
    gcalibration identity = made({"1, 5"});
    // An empty list that was stored is a successful load, unlike a name under which nothing is
    // stored.
    EXPECT_EQ(1, identity.loadFromRegistry("A0"));
    EXPECT_EQ(3, identity.apply(3));

    ASSERT_TRUE(saveRegisterCalibrationPoints({{1, 0}}, "L1"));
    gcalibration logarithmic = made({"1, 1"}, "0, 1, YES");
    EXPECT_EQ(0, logarithmic.loadFromRegistry("L1")) << "no logarithm of 0";

    ASSERT_TRUE(saveRegisterCalibrationPoints({{0, 1}, {2, 3}}, "S1"));
    gcalibration singular = made({"5, 5"}, "1, 2, NO");
    EXPECT_EQ(0, singular.loadFromRegistry("S1")) << "a singular fit is a failure";

    // Saving accepts the infinite raw value; it is the load that refuses it.
    ASSERT_TRUE(saveRegisterCalibrationPoints({{1, 2}, {HUGE_VAL, 3}}, "N1"));
    gcalibration notANumber = made({"1, 1"});
    EXPECT_EQ(0, notANumber.loadFromRegistry("N1")) << "a point edited into one that is not finite";
}

TEST(gcalibration, PointsSavedReadBackAndStoresThatCannotBeReadLeaveNoPoints)
{
    stationStore store;
    // 0.1 has no exact binary form and 1e-300 is tiny, so too few stored digits would show up in
    // the comparison below.
    gcalibration saved = made({"4, 20", "0.1, 1e-300", "-7, 2"});
    ASSERT_TRUE(saved.savePoints("A1"));
    std::string text;
    registryKeyContents key;
    ASSERT_EQ(0, registryReadKey(registryHive::machine, registerDataKeyPath("A1").c_str(), key));
    // The entries are numbered from 0 in the order of the raw values -7, 0.1, 4, so the point
    // given first is stored as CalPoint2.
    ASSERT_TRUE(key.find("CalPoint2")->asString(text));
    EXPECT_EQ("(4; 20)", text);
    gcalibration loaded = made({"1, 1"});
    ASSERT_EQ(1, loaded.loadPoints("A1"));
    EXPECT_EQ(1, loaded.samePoints(saved)) << "every digit back";

    struct stored {
        const char* what;
        uint32_t count;
        std::vector<const char*> points;
    } unreadable[] = {
        {"a raw value twice", 2, {"(1; 2)", "(1; 3)"}},
        {"a count far above what is stored", 2000000000, {"(1; 2)"}},
        {"the largest count", 0xffffffffu, {"(1; 2)"}},
        {"a number that is not finite", 1, {"(1; inf)"}},
    };
    for (const stored& s : unreadable) {
        // Removes the entries of the row before, which could otherwise fill in for points that
        // this row leaves out.
        ASSERT_TRUE(gcalibration::deletePoints("B1"));
        registryEditKey(registryHive::machine, registerDataKeyPath("B1").c_str(), true, [&](registryKeyContents& k) {
            k.set(registryValue::dword("nCalPoints", s.count));
            for (size_t i = 0; i < s.points.size(); ++i)
                k.set(registryValue::string("CalPoint" + std::to_string(i), s.points[i]));
            return true;
        });
        gcalibration c = made({"1, 1"});
        EXPECT_EQ(0, c.loadPoints("B1")) << s.what;
        // Neither the old point (1, 1) nor those read before the failure may remain.
        EXPECT_EQ(0, c.pointCount()) << s.what;
    }
    ASSERT_TRUE(gcalibration::deletePoints("A1"));
    EXPECT_EQ(0, loaded.loadPoints("A1")) << "nothing stored any more";
}
