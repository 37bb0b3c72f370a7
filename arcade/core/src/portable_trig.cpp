// Argument reduction by pi/2 in three parts (Cody and Waite), then minimax
// polynomials for sine and cosine on [-pi/4, pi/4] that take the reduced
// argument as a head and a tail. See portable_trig.h for why the results are
// the same on every build.
#include "bwk/arcade/portable_trig.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace bwk::arcade {
namespace {

// sin(x) ~ x + S1 x^3 + ... + S6 x^13 on [-pi/4, pi/4].
constexpr double S1 = -0x1.5555555555549p-3;
constexpr double S2 = 0x1.111111110f8a6p-7;
constexpr double S3 = -0x1.a01a019c161d5p-13;
constexpr double S4 = 0x1.71de357b1fe7dp-19;
constexpr double S5 = -0x1.ae5e68a2b9cebp-26;
constexpr double S6 = 0x1.5d93a5acfd57cp-33;

// cos(x) ~ 1 - x^2 / 2 + C1 x^4 + ... + C6 x^14 on [-pi/4, pi/4].
constexpr double C1 = 0x1.555555555554cp-5;
constexpr double C2 = -0x1.6c16c16c15177p-10;
constexpr double C3 = 0x1.a01a019cb1590p-16;
constexpr double C4 = -0x1.27e4f809c52adp-22;
constexpr double C5 = 0x1.1ee9ebdb4b1c4p-29;
constexpr double C6 = -0x1.8fae9be8838d4p-37;

constexpr double kPiOver4 = 0x1.921fb54442d18p-1;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

// pi/2 = kPio2_1 + kPio2_2 + kPio2_3 + ..., each leading part 33 bits wide, so
// that n x part is exact for n < 2^20; the *t constants are the tails after
// the first, second and third part.
constexpr double kPio2_1 = 0x1.921fb544p+0;
constexpr double kPio2_1t = 0x1.0b4611a626331p-34;
constexpr double kPio2_2 = 0x1.0b4611a6p-34;
constexpr double kPio2_2t = 0x1.3198a2e037073p-69;
constexpr double kPio2_3 = 0x1.3198a2ep-69;
constexpr double kPio2_3t = 0x1.b839a252049c1p-104;

constexpr double kTiny = 0x1p-27;      // below this, sin x rounds to x and cos x to 1
constexpr double kReduceLimit = 0x1p62; // the quadrant count must fit an int64

int biasedExponent(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return static_cast<int>((bits >> 52) & 0x7FF);
}

// sin(x + y) for |x| <= about pi/4, |y| far below ulp(x).
double kernelSin(double x, double y, bool hasTail)
{
    const double z = x * x;
    const double w = z * z;
    const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
    const double v = z * x;
    if (!hasTail)
        return x + v * (S1 + z * r);
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) for |x| <= about pi/4, |y| far below ulp(x).
double kernelCos(double x, double y)
{
    const double z = x * x;
    double w = z * z;
    const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const double hz = 0.5 * z;
    w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + (z * r - x * y));
}

// x - n pi/2 = head + tail with |head| <= about pi/4; returns n. Needs a finite
// |x| below kReduceLimit. The second and third parts of pi/2 are used only
// when the first subtraction cancelled many leading bits (x near n pi/2).
std::int64_t reduce(double x, double& head, double& tail)
{
    const double t = std::fabs(x);
    std::int64_t n = static_cast<std::int64_t>(t * kTwoOverPi + 0.5);
    const double fn = static_cast<double>(n);
    double r = t - fn * kPio2_1;
    double w = fn * kPio2_1t;
    head = r - w;
    const int exponent = biasedExponent(t);
    if (exponent - biasedExponent(head) > 16) {
        double u = r;
        w = fn * kPio2_2;
        r = u - w;
        w = fn * kPio2_2t - ((u - r) - w);
        head = r - w;
        if (exponent - biasedExponent(head) > 49) {
            u = r;
            w = fn * kPio2_3;
            r = u - w;
            w = fn * kPio2_3t - ((u - r) - w);
            head = r - w;
        }
    }
    tail = (r - head) - w;
    if (x < 0.0) {
        head = -head;
        tail = -tail;
        n = -n;
    }
    return n;
}

} // namespace

double portableSin(double x)
{
    const double t = std::fabs(x);
    if (t <= kPiOver4)
        return t < kTiny ? x : kernelSin(x, 0.0, false);
    if (!(t < kReduceLimit))
        return std::numeric_limits<double>::quiet_NaN();
    double head, tail;
    switch (reduce(x, head, tail) & 3) {
    case 0: return kernelSin(head, tail, true);
    case 1: return kernelCos(head, tail);
    case 2: return -kernelSin(head, tail, true);
    default: return -kernelCos(head, tail);
    }
}

double portableCos(double x)
{
    const double t = std::fabs(x);
    if (t <= kPiOver4)
        return t < kTiny ? 1.0 : kernelCos(x, 0.0);
    if (!(t < kReduceLimit))
        return std::numeric_limits<double>::quiet_NaN();
    double head, tail;
    switch (reduce(x, head, tail) & 3) {
    case 0: return kernelCos(head, tail);
    case 1: return -kernelSin(head, tail, true);
    case 2: return -kernelCos(head, tail);
    default: return kernelSin(head, tail, true);
    }
}

void portableSinCos(double x, double& sine, double& cosine)
{
    const double t = std::fabs(x);
    if (t <= kPiOver4) {
        sine = t < kTiny ? x : kernelSin(x, 0.0, false);
        cosine = t < kTiny ? 1.0 : kernelCos(x, 0.0);
        return;
    }
    if (!(t < kReduceLimit)) {
        sine = cosine = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    double head, tail;
    const std::int64_t n = reduce(x, head, tail);
    const double s = kernelSin(head, tail, true);
    const double c = kernelCos(head, tail);
    switch (n & 3) {
    case 0: sine = s; cosine = c; break;
    case 1: sine = c; cosine = -s; break;
    case 2: sine = -s; cosine = -c; break;
    default: sine = -c; cosine = s; break;
    }
}

} // namespace bwk::arcade
