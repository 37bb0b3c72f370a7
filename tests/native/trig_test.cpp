// The simulation's own sine and cosine against the C library's long double
// versions (64-bit mantissa, far finer than a double's last bit).
#include "bwk/arcade/portable_trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

using bwk::arcade::portableCos;
using bwk::arcade::portableSin;
using bwk::arcade::portableSinCos;

// Error of a double result in units of the last place of the exact value.
double ulpError(double got, long double exact)
{
    const double rounded = static_cast<double>(exact);
    const double magnitude = std::fabs(rounded);
    const double ulp = magnitude == 0.0 ? std::numeric_limits<double>::denorm_min()
                                        : std::nextafter(magnitude, 2.0 * magnitude + 1.0) - magnitude;
    return static_cast<double>(std::fabs(static_cast<long double>(got) - exact) / ulp);
}

struct Worst {
    double error = 0.0;
    double at = 0.0;
    void take(double e, double x)
    {
        if (e > error) {
            error = e;
            at = x;
        }
    }
};

void expectAccurate(double x, Worst& sine, Worst& cosine)
{
    sine.take(ulpError(portableSin(x), sinl(static_cast<long double>(x))), x);
    cosine.take(ulpError(portableCos(x), cosl(static_cast<long double>(x))), x);
}

struct Range {
    const char* name;
    double low;
    double high;
};

class TrigAccuracy : public testing::TestWithParam<Range> {};

// The tilt stays within +-0.7 pi; the gust arguments 1.3 t and 2.7 t stay
// below a few hundred (a flight lasts at most a few minutes); the larger
// ranges show the margin.
TEST_P(TrigAccuracy, WithinOneUlp)
{
    const Range r = GetParam();
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> pick(r.low, r.high);
    Worst sine, cosine;
    for (int i = 0; i < 300000; ++i)
        expectAccurate(pick(random), sine, cosine);
    EXPECT_LE(sine.error, 1.0) << "sin at " << sine.at;
    EXPECT_LE(cosine.error, 1.0) << "cos at " << cosine.at;
    RecordProperty("maxSinUlp", std::to_string(sine.error));
    RecordProperty("maxCosUlp", std::to_string(cosine.error));
}

INSTANTIATE_TEST_SUITE_P(Ranges, TrigAccuracy,
                         testing::Values(Range{"Tilt", -2.2, 2.2}, Range{"Small", -1e-3, 1e-3},
                                         Range{"Gusts", 0.0, 1000.0}, Range{"Wide", -1e5, 1e5},
                                         Range{"Far", 1e5, 1.6e6}),
                         [](const testing::TestParamInfo<Range>& info) { return info.param.name; });

TEST(TrigAccuracy, NearMultiplesOfHalfPi)
{
    // Where the reduction cancels most bits: the doubles next to k pi / 2.
    Worst sine, cosine;
    for (int k = 1; k <= 20000; ++k) {
        double x = static_cast<double>(static_cast<long double>(k) * 1.5707963267948966192313216916397514L);
        for (int i = 0; i < 4; ++i)
            x = std::nextafter(x, 0.0);
        for (int i = 0; i < 9; ++i) {
            expectAccurate(x, sine, cosine);
            expectAccurate(-x, sine, cosine);
            x = std::nextafter(x, 1e300);
        }
    }
    EXPECT_LE(sine.error, 1.0) << "sin at " << sine.at;
    EXPECT_LE(cosine.error, 1.0) << "cos at " << cosine.at;
}

TEST(TrigAccuracy, ExactAndSpecialValues)
{
    EXPECT_EQ(portableSin(0.0), 0.0);
    EXPECT_TRUE(std::signbit(portableSin(-0.0)));
    EXPECT_EQ(portableCos(0.0), 1.0);
    EXPECT_EQ(portableCos(-0.0), 1.0);
    EXPECT_EQ(portableSin(1e-300), 1e-300);
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN(), 0x1p62, -1e300}) {
        EXPECT_TRUE(std::isnan(portableSin(bad))) << bad;
        EXPECT_TRUE(std::isnan(portableCos(bad))) << bad;
    }
}

TEST(TrigSymmetry, OddSineEvenCosineAndSinCosAgree)
{
    std::mt19937_64 random(777);
    std::uniform_real_distribution<double> pick(-400.0, 400.0);
    for (int i = 0; i < 100000; ++i) {
        const double x = pick(random);
        double s, c;
        portableSinCos(x, s, c);
        ASSERT_EQ(s, portableSin(x)) << x;
        ASSERT_EQ(c, portableCos(x)) << x;
        ASSERT_EQ(portableSin(-x), -portableSin(x)) << x;
        ASSERT_EQ(portableCos(-x), portableCos(x)) << x;
        ASSERT_LE(std::fabs(s), 1.0);
        ASSERT_LE(std::fabs(c), 1.0);
    }
}

} // namespace
