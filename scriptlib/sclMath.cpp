// The numeric functions. Domain checks look at the value rounded to the precision of script
// comparisons, so that noise in the last bits of a computed value decides no sign.
#include "scriptlib/sclMath.h"

#include <cfloat>
#include <cmath>

#include "script/sclArgumentList.h"
#include "script/sclTask.h"

namespace {

double argument(const sclArgumentList& arguments, size_t i) { return arguments.values[i].number; }

// x for a logarithm: script error 29 unless it is above 0.
double logarithmArgument(const sclArgumentList& arguments)
{
    double x = argument(arguments, 0);
    if (!(roundToValuePrecision(x) > 0))
        sclTask::raiseAt(arguments.starts[0], sclError::illegalValue);
    return x;
}

}

void functionAbs(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(std::fabs(argument(arguments, 0)));
}

void functionSin(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(std::sin(argument(arguments, 0)));
}

void functionCos(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(std::cos(argument(arguments, 0)));
}

void functionTan(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    double x = argument(arguments, 0);
    double t = std::tan(x);
    if (!std::isfinite(t)) {
        if (std::isinf(x) || std::isnan(x))
            sclTask::raiseAt(arguments.starts[0], sclError::illegalValue);
        sclTask::raiseAt(position, sclError::overflow);
    }
    // Near a pole tan is about 1 / (distance to the pole). A distance within the rounding of x
    // itself cannot be told from the pole: the result would be noise of any size and sign.
    if (std::fabs(t) * DBL_EPSILON * std::fmax(1.0, std::fabs(x)) >= 1)
        sclTask::raiseAt(arguments.starts[0], sclError::illegalValue);
    result.setNumber(t);
}

void functionExp(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    double y = std::exp(argument(arguments, 0));
    if (std::isinf(y))
        sclTask::raiseAt(position, sclError::overflow);
    result.setNumber(y);
}

void functionLn(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(std::log(logarithmArgument(arguments)));
}

void functionLog10(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(std::log10(logarithmArgument(arguments)));
}

void functionLog2(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(std::log2(logarithmArgument(arguments)));
}

void functionSqrt(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    double x = argument(arguments, 0);
    if (roundToValuePrecision(x) < 0)
        sclTask::raiseAt(arguments.starts[0], sclError::illegalValue);
    result.setNumber(x > 0 ? std::sqrt(x) : 0);
}

void functionRnd(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(std::floor(argument(arguments, 0) + 0.5));
}

void functionRndDown(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(std::floor(roundToValuePrecision(argument(arguments, 0))));
}

void functionRndUp(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(std::ceil(roundToValuePrecision(argument(arguments, 0))));
}

void functionMod(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    double a = argument(arguments, 0), b = argument(arguments, 1);
    if (b == 0)
        sclTask::raiseAt(position, sclError::divisionByZero);
    // fmod is exact at any size; only the operands themselves carry rounding (0.3 is not three
    // tenths), so a remainder within a few units of their last place from 0 or from |b| is a
    // whole quotient.
    double m = std::fabs(b);
    double r = std::fmod(a, m);
    if (r < 0)
        r += m;
    double noise = 4 * DBL_EPSILON * std::fmax(std::fabs(a), m);
    if (r <= noise || m - r <= noise)
        r = 0;
    result.setNumber(r);
}
