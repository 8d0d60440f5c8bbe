#include "curves/interval.h"
#include "curves/point3.h"

#include <algorithm>
#include <limits>

using intervalArithmetic::outward;
using intervalArithmetic::up;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Past this size an argument of sin, cos or tan is bounded by the whole range: the multiple of
// π/2 it lies nearest can no longer be told from its neighbours with the slack below.
constexpr double kLargestTrigArgument = 1.0e6;
// Slack when asking whether a stretch holds a peak or a pole of sin, cos or tan, in periods per
// period of the argument's size: the quotient by the period errs by a few units in the last place
// of that, so a peak near an end is counted in, never missed, and a stretch beside a pole is not
// taken to hold it.
constexpr double kPeriodSlack = 1.0e-15;

const Interval kNone(kNaN, kNaN, false);

Interval everything(bool gaps)
{
    return {-kInfinity, kInfinity, gaps};
}

template <typename F> Interval increasing(const Interval& a, F f)
{
    if (a.none())
        return kNone;
    return outward(f(a.lo), f(a.hi), a.gaps);
}

template <typename F> Interval decreasing(const Interval& a, F f)
{
    if (a.none())
        return kNone;
    return outward(f(a.hi), f(a.lo), a.gaps);
}

// Whether [lo, hi] may hold offset + k period for some whole k.
bool holdsPhase(double lo, double hi, double offset, double period)
{
    const double slack = kPeriodSlack * (1.0 + std::fmax(std::fabs(lo), std::fabs(hi)) / period);
    const double first = std::ceil((lo - offset) / period - slack);
    const double last = std::floor((hi - offset) / period + slack);
    return first <= last;
}

Interval clampUnit(Interval r)
{
    r.lo = std::max(r.lo, -1.0);
    r.hi = std::min(r.hi, 1.0);
    return r;
}

// The sine or cosine of a stretch: the values at its ends, widened to 1 where it holds a peak
// (at peak + 2kπ) and to -1 where it holds a trough (peak + π + 2kπ).
template <typename F> Interval periodic(const Interval& a, F f, double peak)
{
    if (a.none())
        return kNone;
    if (!(a.hi - a.lo < 2.0 * kPi) || !(std::fabs(a.lo) < kLargestTrigArgument) ||
        !(std::fabs(a.hi) < kLargestTrigArgument))
        return {-1.0, 1.0, a.gaps};
    const double x = f(a.lo);
    const double y = f(a.hi);
    Interval r = outward(std::min(x, y), std::max(x, y), a.gaps);
    if (holdsPhase(a.lo, a.hi, peak, 2.0 * kPi))
        r.hi = 1.0;
    if (holdsPhase(a.lo, a.hi, peak + kPi, 2.0 * kPi))
        r.lo = -1.0;
    return clampUnit(r);
}

// The least and greatest |x| over a.
double leastMagnitude(const Interval& a)
{
    return a.lo > 0.0 ? a.lo : (a.hi < 0.0 ? -a.hi : 0.0);
}
double greatestMagnitude(const Interval& a)
{
    return std::max(std::fabs(a.lo), std::fabs(a.hi));
}

// a^n for a whole n > 0.
Interval wholePower(const Interval& a, double n)
{
    const bool even = std::fmod(n, 2.0) == 0.0;
    if (even)
        return outward(std::pow(leastMagnitude(a), n), std::pow(greatestMagnitude(a), n), a.gaps);
    return outward(std::pow(a.lo, n), std::pow(a.hi, n), a.gaps);
}

}  // namespace

Interval operator/(const Interval& a, const Interval& b)
{
    if (a.none() || b.none())
        return kNone;
    // By exactly 0 everywhere there is no value; by a stretch holding 0, a pole may lie inside.
    if (b.lo == 0.0 && b.hi == 0.0)
        return kNone;
    if (b.lo <= 0.0 && b.hi >= 0.0)
        return everything(true);
    const double q[4] = {a.lo / b.lo, a.lo / b.hi, a.hi / b.lo, a.hi / b.hi};
    for (const double v : q) {
        if (std::isnan(v))
            return everything(a.gaps || b.gaps);
    }
    return outward(*std::min_element(q, q + 4), *std::max_element(q, q + 4), a.gaps || b.gaps);
}

Interval sqrt(const Interval& a)
{
    if (a.none() || a.hi < 0.0)
        return kNone;
    Interval r = increasing({std::max(a.lo, 0.0), a.hi, a.gaps || a.lo < 0.0},
                            [](double x) { return std::sqrt(x); });
    r.lo = std::max(r.lo, 0.0);
    return r;
}

Interval abs(const Interval& a)
{
    if (a.none())
        return kNone;
    return {leastMagnitude(a), greatestMagnitude(a), a.gaps};
}

Interval sin(const Interval& a)
{
    return periodic(
        a, [](double x) { return std::sin(x); }, 0.5 * kPi);
}

Interval cos(const Interval& a)
{
    return periodic(
        a, [](double x) { return std::cos(x); }, 0.0);
}

Interval tan(const Interval& a)
{
    if (a.none())
        return kNone;
    if (!(a.hi - a.lo < kPi) || !(std::fabs(a.lo) < kLargestTrigArgument) ||
        !(std::fabs(a.hi) < kLargestTrigArgument) || holdsPhase(a.lo, a.hi, 0.5 * kPi, kPi))
        return everything(true);
    return increasing(a, [](double x) { return std::tan(x); });
}

Interval asin(const Interval& a)
{
    if (a.none() || a.hi < -1.0 || a.lo > 1.0)
        return kNone;
    const Interval inside(std::max(a.lo, -1.0), std::min(a.hi, 1.0),
                          a.gaps || a.lo < -1.0 || a.hi > 1.0);
    return increasing(inside, [](double x) { return std::asin(x); });
}

Interval acos(const Interval& a)
{
    if (a.none() || a.hi < -1.0 || a.lo > 1.0)
        return kNone;
    const Interval inside(std::max(a.lo, -1.0), std::min(a.hi, 1.0),
                          a.gaps || a.lo < -1.0 || a.hi > 1.0);
    Interval r = decreasing(inside, [](double x) { return std::acos(x); });
    r.lo = std::max(r.lo, 0.0);
    return r;
}

Interval atan(const Interval& a)
{
    return increasing(a, [](double x) { return std::atan(x); });
}

Interval sinh(const Interval& a)
{
    return increasing(a, [](double x) { return std::sinh(x); });
}

Interval cosh(const Interval& a)
{
    if (a.none())
        return kNone;
    Interval r = outward(std::cosh(leastMagnitude(a)), std::cosh(greatestMagnitude(a)), a.gaps);
    r.lo = std::max(r.lo, 1.0);
    return r;
}

Interval tanh(const Interval& a)
{
    return clampUnit(increasing(a, [](double x) { return std::tanh(x); }));
}

Interval exp(const Interval& a)
{
    Interval r = increasing(a, [](double x) { return std::exp(x); });
    r.lo = std::max(r.lo, 0.0);
    return r;
}

Interval log(const Interval& a)
{
    // ln 0 is -infinity: no value, as the curve sees it.
    if (a.none() || a.hi <= 0.0)
        return kNone;
    if (a.lo <= 0.0)
        return {-kInfinity, up(std::log(a.hi)), true};
    return increasing(a, [](double x) { return std::log(x); });
}

Interval log10(const Interval& a)
{
    if (a.none() || a.hi <= 0.0)
        return kNone;
    if (a.lo <= 0.0)
        return {-kInfinity, up(std::log10(a.hi)), true};
    return increasing(a, [](double x) { return std::log10(x); });
}

Interval pow(const Interval& a, const Interval& b)
{
    if (a.none() || b.none())
        return kNone;
    if (b.lo == b.hi && !b.gaps) {
        const double n = b.lo;
        if (n == 0.0)
            return {1.0, 1.0, a.gaps};
        if (n == std::floor(n) && std::fabs(n) < 9.0e15) {
            if (n > 0.0)
                return wholePower(a, n);
            return Interval(1.0) / wholePower(a, -n);
        }
        // A fractional power: a value only for a >= 0, and 0^n a pole for n < 0.
        if (a.hi < 0.0)
            return kNone;
        const Interval base(std::max(a.lo, 0.0), a.hi, a.gaps || a.lo < 0.0);
        if (n > 0.0)
            return increasing(base, [n](double x) { return std::pow(x, n); });
        if (base.lo == 0.0)
            return {std::pow(base.hi, n), kInfinity, true};
        return decreasing(base, [n](double x) { return std::pow(x, n); });
    }
    // A varying exponent: e^(b ln a), with a value only for a > 0.
    return exp(b * log(a));
}

Interval signum(const Interval& a)
{
    if (a.none())
        return kNone;
    if (a.lo > 0.0)
        return {1.0, 1.0, a.gaps};
    if (a.hi < 0.0)
        return {-1.0, -1.0, a.gaps};
    return {-1.0, 1.0, a.gaps};
}

Interval signumSlope(const Interval& a)
{
    if (a.none())
        return kNone;
    if (a.lo > 0.0 || a.hi < 0.0)
        return {0.0, 0.0, a.gaps};
    return everything(true);
}

bool isZero(const Interval& a)
{
    return a.lo == 0.0 && a.hi == 0.0 && !a.gaps;
}

Interval atan2(const Interval& y, const Interval& x)
{
    if (y.none() || x.none())
        return kNone;
    if (x.lo <= 0.0 && y.lo <= 0.0 && y.hi >= 0.0)
        return outward(-kPi, kPi, true);
    // Off the cut and away from the origin, the angle over a box is least and greatest at
    // corners.
    const double corners[4] = {std::atan2(y.lo, x.lo), std::atan2(y.lo, x.hi),
                               std::atan2(y.hi, x.lo), std::atan2(y.hi, x.hi)};
    return outward(*std::min_element(corners, corners + 4), *std::max_element(corners, corners + 4),
                   y.gaps || x.gaps);
}

Interval hypot(const Interval& x, const Interval& y)
{
    if (x.none() || y.none())
        return kNone;
    Interval r = outward(std::hypot(leastMagnitude(x), leastMagnitude(y)),
                         std::hypot(greatestMagnitude(x), greatestMagnitude(y)), x.gaps || y.gaps);
    r.lo = std::max(r.lo, 0.0);
    return r;
}

Interval min(const Interval& a, const Interval& b)
{
    if (a.none() || b.none())
        return kNone;
    return {std::min(a.lo, b.lo), std::min(a.hi, b.hi), a.gaps || b.gaps};
}

Interval max(const Interval& a, const Interval& b)
{
    if (a.none() || b.none())
        return kNone;
    return {std::max(a.lo, b.lo), std::max(a.hi, b.hi), a.gaps || b.gaps};
}

bool certainlyBelow(const Interval& a, const Interval& b)
{
    return a.hi < b.lo;
}

Interval either(const Interval& a, const Interval& b)
{
    if (a.none() || b.none())
        return kNone;
    return {std::min(a.lo, b.lo), std::max(a.hi, b.hi), true};
}
