/*
 * Converts raw values to calibrated ones along a curve given by points, read from the station file
 * or loaded from the store. fitPolynomial first gives each point a straight line and then, when
 * smoothing is set, fits a polynomial by least squares; apply uses the polynomial when it is in
 * force and the lines otherwise. A change of points or smoothing therefore needs a new fit before
 * apply. The point list is kept in ascending raw order, which both the lines and the comparison of
 * two curves rely on.
 */
#include "registers/gcalibration.h"

#include <cmath>
#include <vector>

#include "base/gexception.h"
#include "definition/gkeywordTokens.h"
#include "registers/registerData.h"

gregisterCalibrationPoint::gregisterCalibrationPoint(double raw, double calibratedValue) : calibrated(calibratedValue)
{
    key = raw;
}

gregisterCalibrationPoint::gregisterCalibrationPoint(const gregisterCalibrationPoint& other)
    : calibrated(other.calibrated), slope(other.slope), intercept(other.intercept)
{
    key = other.key;
}

int gregisterCalibrationPoint::parse(const char* text)
{
    const char* next = nullptr;
    double raw = 0, cal = 0;
    if (parseDoubleItem(text, next, raw) != 2)
        return 0;
    // The result is 1 when the text ends after the second number and 2 when more follows;
    // setAttribute takes only 1.
    int result = parseDoubleItem(next, next, cal);
    // A point that is not a number has no place on the curve.
    if (result == 0 || !std::isfinite(raw) || !std::isfinite(cal))
        return 0;
    key = raw;
    calibrated = cal;
    // Until a fit replaces it, the line runs through the origin: raw 4 and calibrated 10 give
    // slope 2.5. At raw 0 that division is impossible, so slope 1 with an offset is used.
    if (raw != 0) {
        slope = cal / raw;
        intercept = 0;
    } else {
        slope = 1.0;
        intercept = cal;
    }
    return result;
}

void gregisterCalibrationPoint::setLineTo(const gregisterCalibrationPoint& other)
{
    if (other.key == key)
        throw gtextException("line vertical in gregisterCalibrationPoint::setLineTo()");
    // From (2, 10) to (4, 14) the slope is 2 and the intercept 10 - 2 x 2 = 6.
    slope = (other.calibrated - calibrated) / (other.key - key);
    intercept = calibrated - slope * key;
}

gregisterCalibrationPoint* gregisterCalibrationPoint::copyChain(const gregisterCalibrationPoint* first)
{
    gregisterCalibrationPoint* head = nullptr;
    // link is the place where the next copy's address goes, first head and then each copy's next,
    // so the order is kept without a special case for the first point.
    gregisterCalibrationPoint** link = &head;
    for (const gregisterCalibrationPoint* p = first; p; p = p->next) {
        *link = new gregisterCalibrationPoint(*p);
        link = &(*link)->next;
    }
    return head;
}

gcalibration::gcalibration(const gcalibration& other) : gparseObject() { *this = other; }

gcalibration& gcalibration::operator=(const gcalibration& other)
{
    // Without this test, clearing the points would destroy the very chain that is about to be
    // copied.
    if (this == &other)
        return *this;
    points.clear();
    points.first = gregisterCalibrationPoint::copyChain(other.points.first);
    coefficients = other.coefficients;
    firstExponent = other.firstExponent;
    logFlag = other.logFlag;
    fitted = other.fitted;
    return *this;
}

int gcalibration::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwPOINT: {
        auto* point = new gregisterCalibrationPoint;
        // A point the list does not take still belongs to this function and is deleted here.
        if (point->parse(value.c_str()) != 1 || !points.insert(point)) {
            delete point;
            return setter::badValue;
        }
        return setter::accepted;
    }
    case kwSMOOTHING: {
        // A non-zero coefficient count is the mark that SMOOTHING was given.
        if (coefficients.count != 0)
            return setter::givenTwice;
        const char* next = nullptr;
        int32_t first = 0, last = 0;
        if (parseIntegerItem(value.c_str(), next, first) != 2 || (first != 0 && first != 1))
            return setter::badValue;
        if (parseIntegerItem(next, next, last) != 2 || last < 1 || last > 10)
            return setter::badValue;
        int32_t word = -1;
        if (parseKeyword(next, word) != 1 || (word != kwYES && word != kwNO))
            return setter::badValue;
        firstExponent = first;
        logFlag = word == kwYES ? 1 : 0;
        // One coefficient per exponent, both ends included: 1 to 3 gives three, 0 to 10 gives
        // eleven.
        coefficients.setSize(last - first + 1);
        fitted = false;
        return setter::accepted;
    }
    default: return gparseObject::setAttribute(token, value);
    }
}

void gcalibration::setDefaults()
{
    gparseObject::setDefaults();
    // isComplete looks at fitted, so the fit has to come before it.
    fitPolynomial();
}

int gcalibration::isComplete()
{
    // The logarithm exists only above 0; written as a negated comparison, the test refuses NaN
    // too.
    if (logFlag)
        for (const gregisterCalibrationPoint* p = points.first; p; p = p->next)
            if (!(p->calibrated > 0))
                return 0;
    // Smoothing that the points cannot determine is an error of the station file, not a
    // curve to use.
    if (coefficients.count > 0 && points.first && !fitted)
        return 0;
    return gparseObject::isComplete();
}

void gcalibration::copySettings(const gcalibration& other)
{
    // Only the settings are taken over, not the points or the coefficients, so a fit is due
    // afterwards.
    coefficients.setSize(other.coefficients.count);
    firstExponent = other.firstExponent;
    logFlag = other.logFlag;
    fitted = false;
}

int gcalibration::samePoints(const gcalibration& other) const
{
    const gregisterCalibrationPoint* a = points.first;
    const gregisterCalibrationPoint* b = other.points.first;
    for (; a && b; a = a->next, b = b->next)
        if (a->key != b->key || a->calibrated != b->calibrated)
            return 0;
    // Both chains must end together; a longer one differs even when its first points are equal.
    return a == nullptr && b == nullptr ? 1 : 0;
}

void gcalibration::clearPoints() { points.clear(); }

int32_t gcalibration::pointCount() const
{
    int32_t n = 0;
    for (const gregisterCalibrationPoint* p = points.first; p; p = p->next)
        ++n;
    return n;
}

int gcalibration::loadPoints(const gstr& registerName)
{
    // The old points go first, so a failed load leaves no points and apply then returns raw values
    // unchanged.
    clearPoints();
    gcalibrationPoints stored;
    if (!loadRegisterCalibrationPoints(stored, registerName, logFlag != 0))
        return 0;
    // The store gives them in ascending raw order without repeats; insert keeps that anyway.
    for (const auto& s : stored) {
        auto* point = new gregisterCalibrationPoint(s.first, s.second);
        // One unusable point discards the whole set rather than leaving part of a curve.
        if (!std::isfinite(s.first) || !std::isfinite(s.second) || !points.insert(point)) {
            delete point;
            clearPoints();
            return 0;
        }
    }
    return 1;
}

bool gcalibration::savePoints(const gstr& registerName) const
{
    gcalibrationPoints stored;
    for (const gregisterCalibrationPoint* p = points.first; p; p = p->next)
        stored.emplace_back(p->raw(), p->calibrated);
    return saveRegisterCalibrationPoints(stored, registerName);
}

bool gcalibration::deletePoints(const gstr& registerName) { return deleteRegisterCalibrationPoints(registerName); }

int gcalibration::loadFromRegistry(const gstr& registerName) { return loadPoints(registerName) ? fitPolynomial() : 0; }

int gcalibration::fitPolynomial()
{
    gregisterCalibrationPoint* first = points.first;
    if (!first)
        return 1;
    gregisterCalibrationPoint* previous = nullptr;
    // Each point holds the line to its successor. The last one repeats the line from its
    // predecessor, which carries the curve on beyond the end; a single point gives a constant.
    for (gregisterCalibrationPoint* p = first; p; previous = p, p = p->next) {
        if (p->next)
            p->setLineTo(*p->next);
        else if (previous)
            p->setLineTo(*previous);
        else {
            p->slope = 0;
            p->intercept = p->calibrated;
        }
    }
    int32_t m = coefficients.count;
    if (m == 0)
        return 1;

    fitted = false;
    for (int32_t i = 0; i < m; ++i)
        coefficients[i] = 0;
    int32_t n = pointCount();
    // With fewer points than coefficients only the lowest exponents are determined: 2 points and 4
    // coefficients fit two terms, and the others keep the 0 set above.
    int32_t k = std::min(n, m);
    // From the first exponent 1 every term is 0 at raw 0, so such a point leaves one term
    // fewer to determine than there are points; rounding would hide the zero pivot.
    const gregisterCalibrationPoint* atZero = points.findAtOrBelow(0.0);
    if (firstExponent == 1 && k == n && atZero && atZero->key == 0)
        return 0;
    std::vector<std::vector<double>> a(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(k)));
    std::vector<double> b(static_cast<size_t>(n));
    int32_t r = 0;
    for (const gregisterCalibrationPoint* p = first; p; p = p->next, ++r) {
        for (int32_t c = 0; c < k; ++c)
            a[r][c] = std::pow(p->key, static_cast<double>(firstExponent + c));
        // With the log flag the polynomial describes the logarithm of the calibrated value, and
        // apply takes the exponential to get back.
        b[r] = logFlag ? std::log(p->calibrated) : p->calibrated;
    }

    // The normal matrix and its inverse, by column operations without pivoting.
    std::vector<std::vector<double>> normal(static_cast<size_t>(k), std::vector<double>(static_cast<size_t>(k), 0.0));
    std::vector<std::vector<double>> inverse(static_cast<size_t>(k), std::vector<double>(static_cast<size_t>(k), 0.0));
    for (int32_t i = 0; i < k; ++i) {
        inverse[i][i] = 1.0;
        for (int32_t j = 0; j < k; ++j)
            for (int32_t row = 0; row < n; ++row)
                normal[i][j] += a[row][i] * a[row][j];
    }
    // Every column operation is done on both matrices: while normal becomes the identity, inverse
    // turns from the identity into the inverse.
    for (int32_t i = 0; i < k; ++i) {
        double pivot = normal[i][i];
        // A zero pivot means the points do not determine all terms; fitted stays false and the
        // coefficients stay 0.
        if (pivot == 0 || !std::isfinite(pivot))
            return 0;
        for (int32_t row = 0; row < k; ++row) {
            normal[row][i] /= pivot;
            inverse[row][i] /= pivot;
        }
        for (int32_t j = 0; j < k; ++j) {
            if (j == i)
                continue;
            // Saved beforehand, because the loop overwrites normal[i][j] when row reaches i.
            double f = normal[i][j];
            for (int32_t row = 0; row < k; ++row) {
                normal[row][j] -= normal[row][i] * f;
                inverse[row][j] -= inverse[row][i] * f;
            }
        }
    }

    // coefficient i = sum over the points of (inverse . A-transposed)[i][r] . b[r]
    for (int32_t i = 0; i < k; ++i) {
        double sum = 0;
        for (int32_t row = 0; row < n; ++row) {
            double c = 0;
            for (int32_t j = 0; j < k; ++j)
                c += inverse[i][j] * a[row][j];
            sum += c * b[row];
        }
        // Earlier coefficients may already be stored, so all are cleared rather than leaving a
        // partial polynomial.
        if (!std::isfinite(sum)) {
            for (int32_t j = 0; j < m; ++j)
                coefficients[j] = 0;
            return 0;
        }
        coefficients[i] = sum;
    }
    fitted = true;
    return 1;
}

double gcalibration::apply(double raw) const
{
    const gregisterCalibrationPoint* first = points.first;
    if (!first)
        return raw;
    if (polynomialInForce()) {
        double y = 0;
        // The exponent rises by 1 with each coefficient: from exponent 1, coefficients 2 and 3 at
        // raw 2 give 2 x 2 + 3 x 4 = 16.
        double exponent = firstExponent;
        for (int32_t i = 0; i < coefficients.count; ++i, exponent += 1.0)
            y += coefficients[i] * std::pow(raw, exponent);
        return logFlag ? std::exp(y) : y;
    }
    const gregisterCalibrationPoint* below = points.findBelow(raw);
    // With no point below, the first point's line is carried on downwards: points (2, 10) and (4,
    // 14) give 8 at raw 1 and 16 at raw 5.
    const gregisterCalibrationPoint* p = below ? below : first;
    return p->slope * raw + p->intercept;
}
