// The oscillator's own cosine against the C library's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/phase_cosine.h"

namespace {

// Distance in units in the last place, across zero too.
int64_t ulps_apart(double a, double b) {
  auto ordered = [](double x) {
    int64_t i;
    std::memcpy(&i, &x, sizeof i);
    return i < 0 ? INT64_MIN - i : i;
  };
  const int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

TEST(PhaseCosine, WithinOneUlpOverEveryPhaseTheOscillatorTakes) {
  // Steps of about 2e-6 rad across the whole period: every quadrant and each
  // boundary between them, where the reduction switches polynomial and sign.
  int64_t worst = 0;
  double worst_at = 0.0;
  for (int i = 0; i <= 3000000; ++i) {
    const double x = i * (6.28318 / 3000000.0);
    const int64_t d = ulps_apart(phase_cosine(x), std::cos(x));
    if (d > worst) worst = d, worst_at = x;
  }
  EXPECT_LE(worst, 1) << "at " << worst_at;
}

TEST(PhaseCosine, EachLaneOfAPairIsTheCosineOfItsOwnPhase) {
  // Pairs of consecutive phases, as the oscillator makes them, across every
  // quadrant boundary: the lanes may need different polynomials and signs.
  for (double step : {0.00569902947845805, 0.0113980589569161, 0.3}) {
    for (int i = 0; i < 200000; ++i) {
      const double x = i * (6.28318 / 200000.0), y = x + step;
      double lanes[2];
      _mm_storeu_pd(lanes, phase_cosine_pair(_mm_set_pd(y, x)));
      ASSERT_EQ(lanes[0], phase_cosine(x)) << x;
      ASSERT_EQ(lanes[1], phase_cosine(y)) << y;
    }
  }
  double lanes[2];
  _mm_storeu_pd(lanes, phase_cosine_pair(_mm_set_pd(1e9, 2.0)));  // one lane beyond the reduction
  EXPECT_EQ(lanes[0], phase_cosine(2.0));
  EXPECT_EQ(lanes[1], std::cos(1e9));
}

TEST(PhaseCosine, ExactWhereTheValueIsExact) {
  EXPECT_EQ(phase_cosine(0.0), 1.0);
  EXPECT_EQ(phase_cosine(-0.0), 1.0);
  for (double x : {M_PI_2, M_PI, 3 * M_PI_2, 2 * M_PI, 6.28318})
    EXPECT_LE(ulps_apart(phase_cosine(x), std::cos(x)), 1) << x;
}

TEST(PhaseCosine, NegativeAndLargePhasesStayCosines) {
  // Settings beyond the sliders' range step the phase backwards or past the
  // wrap for good: the value stays the cosine, never a runaway polynomial.
  for (double x : {-0.3, -2.0, -6.28318, -1000.5, 7.0, 1000.25, 524287.0}) {
    SCOPED_TRACE(x);
    EXPECT_LE(ulps_apart(phase_cosine(x), std::cos(x)), 2);
  }
  for (double x : {524288.0, -1e9, 1e300}) EXPECT_EQ(phase_cosine(x), std::cos(x)) << x;
  EXPECT_TRUE(std::isnan(phase_cosine(NAN)));
}

}  // namespace
