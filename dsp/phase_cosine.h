// The enhanced-bass oscillator's cosine, computed here rather than by the C
// library: every build (the 32-bit DLL, the native tools and plug-ins) gives
// the same bits, and two phases cost one short polynomial in SSE2 lanes
// instead of two calls. Within one ulp of the C library's cosine for the
// phases the oscillator takes.
#pragma once
#include <emmintrin.h>

#include <cmath>

namespace phase_cosine_detail {
// π/2 in three parts; the first two have 33 significant bits, so k times
// either is exact for every quadrant count k below 2^20.
constexpr double half_pi_1 = 0x1.921fb544p+0;
constexpr double half_pi_2 = 0x1.0b4611a6p-34;
constexpr double half_pi_3 = 0x1.3198a2e037073p-69;
constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
// Adding 1.5 × 2^52 rounds to a whole number and leaves it in the low bits.
constexpr double round_to_whole = 0x1.8p52;
// Beyond this the three parts lose exactness; only settings far outside the
// sliders' range take the phase there, and the C library takes over.
constexpr double reduction_limit = 524288.0;

// Near-minimax polynomials in w = r² for |r| ≤ π/4 (Chebyshev fits):
// cos r = 1 + w·C(w), sin r = r + r·w·S(w).
constexpr double cos_coefficients[7] = {
    -0x1.0000000000000p-1, 0x1.5555555555555p-5,  -0x1.6c16c16c16967p-10, 0x1.a01a019f4e9b4p-16,
    -0x1.27e4fa17bf139p-22, 0x1.1eeb68cd22f56p-29, -0x1.907d8f29fe831p-37,
};
constexpr double sin_coefficients[7] = {
    -0x1.5555555555555p-3, 0x1.1111111111111p-7,  -0x1.a01a01a019ed6p-13, 0x1.71de3a550cac6p-19,
    -0x1.ae645534093d7p-26, 0x1.61225b1f9dae7p-33, -0x1.ab93e7b0c7603p-41,
};

inline __m128d polynomial(const double (&c)[7], __m128d w) {
  __m128d p = _mm_set1_pd(c[6]);
  for (int i = 5; i >= 0; --i) p = _mm_add_pd(_mm_set1_pd(c[i]), _mm_mul_pd(w, p));
  return p;
}
inline __m128d cos_of_reduced(__m128d w) {
  return _mm_add_pd(_mm_set1_pd(1.0), _mm_mul_pd(w, polynomial(cos_coefficients, w)));
}
inline __m128d sin_of_reduced(__m128d r, __m128d w) {
  return _mm_add_pd(r, _mm_mul_pd(_mm_mul_pd(r, w), polynomial(sin_coefficients, w)));
}
}  // namespace phase_cosine_detail

// Phases of at most this magnitude need no range check (phase_cosine_pair_near).
constexpr double phase_cosine_near_limit = phase_cosine_detail::reduction_limit;

// The cosines of two phases, lane by lane, each of magnitude below
// phase_cosine_near_limit: the caller has checked the range once for many pairs.
inline __m128d phase_cosine_pair_near(__m128d x) {
  using namespace phase_cosine_detail;
  // x = k·π/2 + r with |r| ≤ π/4: the quadrant k picks ±cos r or ±sin r.
  const __m128d shifted = _mm_add_pd(_mm_mul_pd(x, _mm_set1_pd(two_over_pi)), _mm_set1_pd(round_to_whole));
  const __m128d k = _mm_sub_pd(shifted, _mm_set1_pd(round_to_whole));
  const __m128i quadrant = _mm_castpd_si128(shifted);  // k in the low bits of each lane
  __m128d r = _mm_sub_pd(x, _mm_mul_pd(k, _mm_set1_pd(half_pi_1)));
  r = _mm_sub_pd(r, _mm_mul_pd(k, _mm_set1_pd(half_pi_2)));
  r = _mm_sub_pd(r, _mm_mul_pd(k, _mm_set1_pd(half_pi_3)));
  const __m128d w = _mm_mul_pd(r, r);

  // Odd quadrants take the sine; the oscillator's consecutive phases nearly
  // always share a quadrant, so one polynomial usually serves both lanes.
  const __m128i one = _mm_set_epi32(0, 1, 0, 1);
  const __m128i odd_low = _mm_cmpeq_epi32(_mm_and_si128(quadrant, one), one);
  const __m128d odd = _mm_castsi128_pd(_mm_shuffle_epi32(odd_low, _MM_SHUFFLE(2, 2, 0, 0)));
  __m128d v;
  switch (_mm_movemask_pd(odd)) {
    case 0: v = cos_of_reduced(w); break;
    case 3: v = sin_of_reduced(r, w); break;
    default:
      v = _mm_or_pd(_mm_and_pd(odd, sin_of_reduced(r, w)), _mm_andnot_pd(odd, cos_of_reduced(w)));
  }
  // Quadrants 1 and 2 (mod 4) are negative: bit 1 of k + 1 moved to the sign.
  const __m128i negative = _mm_slli_epi64(_mm_and_si128(_mm_add_epi64(quadrant, _mm_set_epi32(0, 1, 0, 1)),
                                                        _mm_set_epi32(0, 2, 0, 2)), 62);
  return _mm_xor_pd(v, _mm_castsi128_pd(negative));
}

// The cosines of two phases of any magnitude, lane by lane.
inline __m128d phase_cosine_pair(__m128d x) {
  using namespace phase_cosine_detail;
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), x);
  if (_mm_movemask_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(reduction_limit))) == 3) return phase_cosine_pair_near(x);
  double lanes[2];
  _mm_storeu_pd(lanes, x);
  for (double& v : lanes)
    v = std::fabs(v) < reduction_limit ? _mm_cvtsd_f64(phase_cosine_pair_near(_mm_set1_pd(v))) : std::cos(v);
  return _mm_loadu_pd(lanes);
}

inline double phase_cosine(double x) { return _mm_cvtsd_f64(phase_cosine_pair(_mm_set1_pd(x))); }
