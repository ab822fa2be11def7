#pragma once
// The calibration of an analog register: calibration points (a raw value and the calibrated
// value it stands for) joined by straight lines, or a polynomial fitted to them by least
// squares, optionally to the logarithm of the calibrated value. The CALIBRATION block of the
// station file is read by the calibration itself.
#include <cstdint>

#include "base/garray.h"
#include "base/gsortedList.h"
#include "base/gstr.h"
#include "definition/gparseObject.h"

// One point; its list key is the raw value.
class gregisterCalibrationPoint : public gsortedListNode<gregisterCalibrationPoint, double> {
public:
    double calibrated = 0;
    // The line that gives calibrated values around this point.
    double slope = 0;
    double intercept = 0;

    gregisterCalibrationPoint() = default;
    gregisterCalibrationPoint(double raw, double calibratedValue);
    // Copies the values, not the link: the copy belongs to no list (copyChain copies lists).
    gregisterCalibrationPoint(const gregisterCalibrationPoint& other);
    gregisterCalibrationPoint& operator=(const gregisterCalibrationPoint&) = delete;

    double raw() const { return key; }

    // "raw, calibrated": 0 when it does not parse or a number is not finite, 1 when the
    // text ends after the second number, 2 when a comma follows it. The line becomes the default one: through the
    // origin, or of slope 1 at raw 0.
    int parse(const char* text);
    // The line through this point and the other; throws for two equal raw values.
    void setLineTo(const gregisterCalibrationPoint& other);

    // A copy of the chain that starts at first (values and lines); null for null.
    static gregisterCalibrationPoint* copyChain(const gregisterCalibrationPoint* first);
};

class gcalibration : public gparseObject {
public:
    gsortedList<gregisterCalibrationPoint> points;
    // As many as SMOOTHING asked for terms; none for a curve of line segments.
    gvector<double> coefficients;
    int32_t firstExponent = 0;
    int32_t logFlag = 0;

    gcalibration() = default;
    gcalibration(const gcalibration& other);
    gcalibration& operator=(const gcalibration& other);

    // CALIBRATION block: POINT, SMOOTHING and END.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;

    // Takes the other's smoothing (the count of terms, the first exponent, the log flag);
    // the coefficients wait for the next fit and the points are not touched.
    void copySettings(const gcalibration& other);
    // 1 when both have the same points (raw and calibrated values) in the same order.
    int samePoints(const gcalibration& other) const;
    void clearPoints();
    int32_t pointCount() const;
    // The operator's points of a register, kept in the store (registers/registerData.h).
    // loadPoints replaces the points by the stored ones: 1 when every stored point was read,
    // else 0 and no points (a missing count, a point missing, malformed, not finite, repeating
    // a raw value, or not above 0 for a logarithmic curve). savePoints writes the points in
    // their order; deletePoints removes them from the store. Both answer whether the store now
    // holds what was asked.
    int loadPoints(const gstr& registerName);
    bool savePoints(const gstr& registerName) const;
    static bool deletePoints(const gstr& registerName);
    // Reads the register's stored points and fits them: 1 on success; 0 when none are
    // stored, one is bad, or the fit is singular. The points are cleared first.
    int loadFromRegistry(const gstr& registerName);
    // Computes every point's line and, with smoothing, the coefficients. Returns 0 when the
    // points cannot determine the terms asked for (a point at raw 0 under the first exponent
    // 1 with as many terms as points, a zero pivot, or a result that is not a number): the
    // calibration then keeps to its line segments.
    int fitPolynomial();
    // 1 when the polynomial is in force: smoothing asked for and the last fit succeeded.
    int polynomialInForce() const { return coefficients.count > 0 && fitted; }
    double apply(double raw) const;

private:
    bool fitted = false;
};
