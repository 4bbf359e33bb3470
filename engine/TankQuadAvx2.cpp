// The lane-parallel path of the tanks. Compiled with -mavx2 but without
// -mfma, and with contraction off: every operation rounds exactly as the
// scalar code's does. Only TankQuad::process enters this file, and only once
// TankQuad::available() has found AVX2.
//
// Nothing here may be an inline function that other files also compile: the
// linker could pick this file's AVX2 copy for the scalar code as well. The
// helpers have internal linkage, and a tank's own code is reached through
// its out-of-line members (a test checks the object for shared symbols and
// fused instructions).

#include "engine/TankQuad.h"

#include "engine/Tank.h"
#include "engine/TankTopology.h"

#include <immintrin.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstring>

namespace quorvane::space::engines
{
namespace
{
constexpr int lanes = TankQuad::lanes;
constexpr int maxEarlyLfos = 16;

// Four floats, four doubles ---------------------------------------------------

inline __m128 flush4 (__m128 x)
{
    const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), x);
    return _mm_andnot_ps (_mm_cmplt_ps (magnitude, _mm_set1_ps (flushThresholdFloat)), x);
}

inline __m256 flush8 (__m256 x)
{
    const __m256 magnitude = _mm256_andnot_ps (_mm256_set1_ps (-0.0f), x);
    return _mm256_andnot_ps (_mm256_cmp_ps (magnitude, _mm256_set1_ps (flushThresholdFloat), _CMP_LT_OQ), x);
}

inline float flush1 (float x) { return std::fabs (x) < flushThresholdFloat ? 0.0f : x; }

inline __m128 laneMask (bool l0, bool l1, bool l2, bool l3)
{
    return _mm_castsi128_ps (_mm_set_epi32 (l3 ? -1 : 0, l2 ? -1 : 0, l1 ? -1 : 0, l0 ? -1 : 0));
}

template <typename Get>
inline __m128 floats (Get&& get)
{
    return _mm_set_ps (get (3), get (2), get (1), get (0));
}

template <typename Get>
inline __m256d doubles (Get&& get)
{
    return _mm256_set_pd (get (3), get (2), get (1), get (0));
}

inline float lane (__m128 x, int k)
{
    alignas (16) float v[4];
    _mm_store_ps (v, x);
    return v[k];
}

/** DelayLine::readCubic's arithmetic on four reads, the samples as doubles. */
inline __m128 cubic (__m256d y2, __m256d y1, __m256d y0, __m256d yn, __m256d f)
{
    const __m256d half = _mm256_set1_pd (0.5);
    const __m256d c1 = _mm256_mul_pd (half, _mm256_sub_pd (y1, yn));
    const __m256d c2 = _mm256_sub_pd (_mm256_add_pd (_mm256_sub_pd (yn, _mm256_mul_pd (_mm256_set1_pd (2.5), y0)),
                                                     _mm256_mul_pd (_mm256_set1_pd (2.0), y1)),
                                      _mm256_mul_pd (half, y2));
    const __m256d c3 = _mm256_add_pd (_mm256_mul_pd (_mm256_set1_pd (1.5), _mm256_sub_pd (y0, y1)),
                                      _mm256_mul_pd (half, _mm256_sub_pd (y2, yn)));
    const __m256d r = _mm256_add_pd (
        _mm256_mul_pd (_mm256_add_pd (_mm256_mul_pd (_mm256_add_pd (_mm256_mul_pd (c3, f), c2), f), c1), f), y0);
    return _mm256_cvtpd_ps (r);
}

/** Svf::tick, channel 0, one filter per lane. */
struct SvfLanes
{
    __m256d a1, a2, a3, m0, m1, m2;
    __m128 ic1, ic2;

    template <typename Filter>
    void load (Filter&& filter)
    {
        a1 = doubles ([&] (int k) { return filter (k).a1; });
        a2 = doubles ([&] (int k) { return filter (k).a2; });
        a3 = doubles ([&] (int k) { return filter (k).a3; });
        m0 = doubles ([&] (int k) { return filter (k).m0; });
        m1 = doubles ([&] (int k) { return filter (k).m1; });
        m2 = doubles ([&] (int k) { return filter (k).m2; });
        ic1 = floats ([&] (int k) { return filter (k).ic1[0]; });
        ic2 = floats ([&] (int k) { return filter (k).ic2[0]; });
    }

    template <typename Filter>
    void store (Filter&& filter, __m128 which) const
    {
        const int lanesToStore = _mm_movemask_ps (which);
        for (int k = 0; k < 4; ++k)
            if (lanesToStore & (1 << k))
            {
                filter (k).ic1[0] = lane (ic1, k);
                filter (k).ic2[0] = lane (ic2, k);
            }
    }

    __m128 tick (__m128 x)
    {
        const __m256d xd = _mm256_cvtps_pd (x), s1 = _mm256_cvtps_pd (ic1), s2 = _mm256_cvtps_pd (ic2);
        const __m256d e = _mm256_sub_pd (xd, s2);
        const __m256d p = _mm256_add_pd (_mm256_mul_pd (a1, s1), _mm256_mul_pd (a2, e));
        const __m256d q = _mm256_add_pd (_mm256_add_pd (s2, _mm256_mul_pd (a2, s1)), _mm256_mul_pd (a3, e));
        const __m256d two = _mm256_set1_pd (2.0);
        ic1 = _mm256_cvtpd_ps (_mm256_sub_pd (_mm256_mul_pd (two, p), s1));
        ic2 = _mm256_cvtpd_ps (_mm256_sub_pd (_mm256_mul_pd (two, q), s2));
        return _mm256_cvtpd_ps (
            _mm256_add_pd (_mm256_add_pd (_mm256_mul_pd (m0, xd), _mm256_mul_pd (m1, p)), _mm256_mul_pd (m2, q)));
    }
};

/** BiquadSection::tick, one section per lane. */
struct BiquadLanes
{
    __m128 b0, b1, b2, a1, a2, s1, s2;

    template <typename Section>
    void load (Section&& section)
    {
        b0 = floats ([&] (int k) { return section (k).b0; });
        b1 = floats ([&] (int k) { return section (k).b1; });
        b2 = floats ([&] (int k) { return section (k).b2; });
        a1 = floats ([&] (int k) { return section (k).a1; });
        a2 = floats ([&] (int k) { return section (k).a2; });
        s1 = floats ([&] (int k) { return section (k).s1; });
        s2 = floats ([&] (int k) { return section (k).s2; });
    }

    template <typename Section>
    void store (Section&& section, __m128 which) const
    {
        const int lanesToStore = _mm_movemask_ps (which);
        for (int k = 0; k < 4; ++k)
            if (lanesToStore & (1 << k))
            {
                section (k).s1 = lane (s1, k);
                section (k).s2 = lane (s2, k);
            }
    }

    __m128 tick (__m128 x)
    {
        const __m128 y = _mm_add_ps (_mm_mul_ps (b0, x), s1);
        s1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1, x), _mm_mul_ps (a1, y)), s2);
        s2 = _mm_sub_ps (_mm_mul_ps (b2, x), _mm_mul_ps (a2, y));
        const __m128 threshold = _mm_set1_ps (flushThresholdFloat), sign = _mm_set1_ps (-0.0f);
        const __m128 both = _mm_and_ps (_mm_cmplt_ps (_mm_andnot_ps (sign, s1), threshold),
                                        _mm_cmplt_ps (_mm_andnot_ps (sign, s2), threshold));
        s1 = _mm_andnot_ps (both, s1);
        s2 = _mm_andnot_ps (both, s2);
        return y;
    }
};

/** The candidate a settled slope fader passes, per lane. */
inline __m128 pick (__m128 c0, __m128 c1, __m128 c2, __m128 c3, __m128i index)
{
    const auto is = [&] (int k) { return _mm_castsi128_ps (_mm_cmpeq_epi32 (index, _mm_set1_epi32 (k))); };
    __m128 r = _mm_blendv_ps (c0, c1, is (1));
    r = _mm_blendv_ps (r, c2, is (2));
    return _mm_blendv_ps (r, c3, is (3));
}

// Runs of a delay line -------------------------------------------------------

/** count samples of a line from index `start` on, wrapping. */
void readRun (const DelayLine& line, int start, float* out, int count)
{
    const float* data = line.line.data();
    const int first = std::min (count, line.size() - start);
    std::memcpy (out, data + start, sizeof (float) * (size_t)first);
    std::memcpy (out + first, data, sizeof (float) * (size_t)(count - first));
}

/** count pushes of a line, the mirrored guard kept. */
void pushRun (DelayLine& line, const float* in, int count)
{
    float* data = line.line.data();
    const int size = line.size();
    const int start = line.write;
    const int first = std::min (count, size - start);
    std::memcpy (data + start, in, sizeof (float) * (size_t)first);
    std::memcpy (data, in + first, sizeof (float) * (size_t)(count - first));
    for (int i = 0; i < DelayLine::guard; ++i)
        data[size + i] = data[i];
    line.write = (start + count) & line.mask;
}

/** A delay line as the runs below read it. */
struct Ring
{
    const float* data;
    int mask;
    int lastWindow;     // the last start of eight samples in a row (the guard continues the ring)
    int lastWideWindow; // the same for twelve

    explicit Ring (const DelayLine& line)
        : data (line.line.data()), mask (line.mask), lastWindow (line.size() + DelayLine::guard - 8),
          lastWideWindow (line.size() + DelayLine::guard - 12)
    {}
};

/** count samples of a line from index `start` on: the line itself when the
    run (and the group of eight it ends in) does not wrap, else a copy. */
const float* viewRun (const DelayLine& line, int start, float* copy, int count)
{
    if (start + (count + 7) / 8 * 8 <= line.size() + DelayLine::guard)
        return line.line.data() + start;
    readRun (line, start, copy, count);
    return copy;
}

/** count pushes computed eight at a time: `valuesAt (i)` gives samples i to
    i + 7. Written into the line itself unless the run wraps. */
template <typename Values>
void pushEach (DelayLine& line, int count, Values&& valuesAt)
{
    float* data = line.line.data();
    const int start = line.write;
    if (start + count > line.size())
    {
        alignas (32) float copy[flushInterval + 8];
        for (int i = 0; i < count; i += 8)
            _mm256_store_ps (copy + i, valuesAt (i));
        pushRun (line, copy, count);
        return;
    }
    float* out = data + start;
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps (out + i, valuesAt (i));
    if (i < count)
    {
        alignas (32) float last[8];
        _mm256_store_ps (last, valuesAt (i));
        for (int u = 0; i + u < count; ++u)
            out[i + u] = last[u];
    }
    for (int g = 0; g < DelayLine::guard; ++g)
        data[line.size() + g] = data[g];
    line.write = (start + count) & line.mask;
}

/** Four cubic reads of one line for four consecutive samples: lane u reads
    delay[u] back from the write index writeAt + u. While the four whole
    delays agree, the four reads are overlapping windows of one run. */
inline __m128 readCubicRun4 (const Ring& line, int writeAt, __m256d delay)
{
    const __m128i whole = _mm256_cvttpd_epi32 (delay);
    const __m256d f = _mm256_sub_pd (delay, _mm256_cvtepi32_pd (whole));
    const __m128i same = _mm_cmpeq_epi32 (whole, _mm_shuffle_epi32 (whole, 0));
    const int start = (writeAt - _mm_cvtsi128_si32 (whole) - 2) & line.mask;
    if (_mm_movemask_ps (_mm_castsi128_ps (same)) == 0xF && start <= line.lastWindow)
    {
        const float* p = line.data + start;
        const __m256d y2 = _mm256_cvtps_pd (_mm_loadu_ps (p));        // p[0..3]
        const __m256d ahead = _mm256_cvtps_pd (_mm_loadu_ps (p + 4)); // p[4..7]
        const __m256d y0 = _mm256_permute2f128_pd (y2, ahead, 0x21);  // p[2..5]
        const __m256d y1 = _mm256_shuffle_pd (y2, y0, 5);             // p[1..4]
        const __m256d yn = _mm256_shuffle_pd (y0, ahead, 5);          // p[3..6]
        return cubic (y2, y1, y0, yn, f);
    }
    const __m128i at = _mm_sub_epi32 (_mm_add_epi32 (_mm_set1_epi32 (writeAt - 2), _mm_setr_epi32 (0, 1, 2, 3)), whole);
    alignas (16) int index[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (index), _mm_and_si128 (at, _mm_set1_epi32 (line.mask)));
    __m128 y2 = _mm_loadu_ps (line.data + index[0]);
    __m128 y1 = _mm_loadu_ps (line.data + index[1]);
    __m128 y0 = _mm_loadu_ps (line.data + index[2]);
    __m128 yn = _mm_loadu_ps (line.data + index[3]);
    _MM_TRANSPOSE4_PS (y2, y1, y0, yn);
    return cubic (_mm256_cvtps_pd (y2), _mm256_cvtps_pd (y1), _mm256_cvtps_pd (y0), _mm256_cvtps_pd (yn), f);
}

/** readCubicRun4 for eight consecutive samples: while all eight whole delays
    agree, the reads share one window of eleven samples. */
inline __m256 readCubicRun8 (const Ring& line, int writeAt, __m256d delayLow, __m256d delayHigh)
{
    const __m128i low = _mm256_cvttpd_epi32 (delayLow), high = _mm256_cvttpd_epi32 (delayHigh);
    const __m128i first = _mm_shuffle_epi32 (low, 0);
    const __m128i same = _mm_and_si128 (_mm_cmpeq_epi32 (low, first), _mm_cmpeq_epi32 (high, first));
    const int start = (writeAt - _mm_cvtsi128_si32 (low) - 2) & line.mask;
    if (_mm_movemask_ps (_mm_castsi128_ps (same)) != 0xF || start > line.lastWideWindow)
        return _mm256_setr_m128 (readCubicRun4 (line, writeAt, delayLow), readCubicRun4 (line, writeAt + 4, delayHigh));

    const float* p = line.data + start;
    const __m256d a = _mm256_cvtps_pd (_mm_loadu_ps (p));     // p[0..3]
    const __m256d b = _mm256_cvtps_pd (_mm_loadu_ps (p + 4)); // p[4..7]
    const __m256d c = _mm256_cvtps_pd (_mm_loadu_ps (p + 8)); // p[8..11]
    const __m256d ab = _mm256_permute2f128_pd (a, b, 0x21);   // p[2..5]
    const __m256d bc = _mm256_permute2f128_pd (b, c, 0x21);   // p[6..9]
    const __m256d fLow = _mm256_sub_pd (delayLow, _mm256_cvtepi32_pd (low));
    const __m256d fHigh = _mm256_sub_pd (delayHigh, _mm256_cvtepi32_pd (high));
    return _mm256_setr_m128 (cubic (a, _mm256_shuffle_pd (a, ab, 5), ab, _mm256_shuffle_pd (ab, b, 5), fLow),
                             cubic (b, _mm256_shuffle_pd (b, bc, 5), bc, _mm256_shuffle_pd (bc, c, 5), fHigh));
}

/** RandomLfo::next's shape for four positions. */
inline __m256d lfoShape (__m256d from, __m256d delta, __m256d x)
{
    const __m256d inner = _mm256_add_pd (
        _mm256_mul_pd (x, _mm256_sub_pd (_mm256_mul_pd (x, _mm256_set1_pd (6.0)), _mm256_set1_pd (15.0))),
        _mm256_set1_pd (10.0));
    return _mm256_add_pd (from, _mm256_mul_pd (delta, _mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (x, x), x), inner)));
}

/** Schroeder all-passes (Tank's `schroeder`) over a run of samples, in place:
    in stretches no longer than the line's length no sample reads what
    another one of them writes. */
void schroederRun (DelayLine& line, int length, float q, const float* ramp, float* x, int count)
{
    float* data = line.line.data();
    const int size = line.size();
    alignas (32) float copyT[flushInterval];
    alignas (32) float copyV[flushInterval];
    for (int start = 0; start < count; start += length)
    {
        const int n = std::min (length, count - start);
        // Runs that do not wrap work in the line itself.
        const int from = (line.write - length) & line.mask, to = line.write;
        const bool inPlace = from + n <= size && to + n <= size;
        const float* t = copyT;
        float* v = copyV;
        if (inPlace)
        {
            t = data + from;
            v = data + to;
        }
        else
        {
            readRun (line, from, copyT, n);
        }

        float* y = x + start;
        const float* qs = ramp != nullptr ? ramp + start : nullptr;
        const __m256 q8 = _mm256_set1_ps (q);
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            const __m256 qi = qs != nullptr ? _mm256_loadu_ps (qs + i) : q8;
            const __m256 ti = _mm256_loadu_ps (t + i);
            const __m256 vi = _mm256_sub_ps (_mm256_loadu_ps (y + i), _mm256_mul_ps (qi, ti));
            _mm256_storeu_ps (v + i, flush8 (vi));
            _mm256_storeu_ps (y + i, _mm256_add_ps (_mm256_mul_ps (qi, vi), ti));
        }
        for (; i < n; ++i)
        {
            const float qi = qs != nullptr ? qs[i] : q;
            const float vi = y[i] - qi * t[i];
            v[i] = flush1 (vi);
            y[i] = qi * vi + t[i];
        }

        if (inPlace)
        {
            for (int g = 0; g < DelayLine::guard; ++g)
                data[size + g] = data[g];
            line.write = (to + n) & line.mask;
        }
        else
        {
            pushRun (line, copyV, n);
        }
    }
}

/** The onset chain's twenty first-order all-passes in series, in place. They
    run as a wavefront: stage k works on sample i - k while stage 0 takes
    sample i, so all twenty stages step together in three registers. */
void onsetAllpasses (float* states, float a, float* x, int count)
{
    constexpr int stages = topology::onsetAllpassCount;
    static_assert (stages <= 24, "the onset all-passes fill at most three registers");
    const __m256 coefficient = _mm256_set1_ps (a);
    const __m256i rotate = _mm256_setr_epi32 (7, 0, 1, 2, 3, 4, 5, 6);
    const __m256i stage[3] = { _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7),
                               _mm256_setr_epi32 (8, 9, 10, 11, 12, 13, 14, 15),
                               _mm256_setr_epi32 (16, 17, 18, 19, 20, 21, 22, 23) };
    alignas (32) float s[24] = {};
    for (int k = 0; k < stages; ++k)
        s[k] = states[k];
    __m256 state[3] = { _mm256_load_ps (s), _mm256_load_ps (s + 8), _mm256_load_ps (s + 16) };
    __m256 y[3] = { _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps() };

    const auto advance = [&] (int step, bool everyStage) {
        // Each stage's input is the previous stage's output of the last step.
        const __m256 r0 = _mm256_permutevar8x32_ps (y[0], rotate);
        const __m256 r1 = _mm256_permutevar8x32_ps (y[1], rotate);
        const __m256 r2 = _mm256_permutevar8x32_ps (y[2], rotate);
        const __m256 in = _mm256_set1_ps (step < count ? x[step] : 0.0f);
        const __m256 xs[3] = { _mm256_blend_ps (r0, in, 1), _mm256_blend_ps (r1, r0, 1), _mm256_blend_ps (r2, r1, 1) };
        // Stage k is at work while it has a sample: step - count < k <= step.
        const __m256i now = _mm256_set1_epi32 (step), first = _mm256_set1_epi32 (step - count);
        for (int r = 0; r < 3; ++r)
        {
            y[r] = _mm256_add_ps (_mm256_mul_ps (coefficient, xs[r]), state[r]);
            const __m256 next = flush8 (_mm256_sub_ps (xs[r], _mm256_mul_ps (coefficient, y[r])));
            if (everyStage)
            {
                state[r] = next;
                continue;
            }
            const __m256i working =
                _mm256_andnot_si256 (_mm256_cmpgt_epi32 (stage[r], now), _mm256_cmpgt_epi32 (stage[r], first));
            state[r] = _mm256_blendv_ps (state[r], next, _mm256_castsi256_ps (working));
        }
        if (step >= stages - 1)
            x[step - (stages - 1)] = _mm_cvtss_f32 (_mm_permute_ps (_mm256_castps256_ps128 (y[2]), 3));
    };
    // Filling, every stage at work (the lanes past the twentieth as well:
    // they feed no stage and are not kept), draining.
    const int full = std::min (stages - 1, count);
    for (int step = 0; step < full; ++step)
        advance (step, false);
    for (int step = full; step < count; ++step)
        advance (step, true);
    for (int step = std::max (full, count); step < count + stages - 1; ++step)
        advance (step, false);

    _mm256_store_ps (s, state[0]);
    _mm256_store_ps (s + 8, state[1]);
    _mm256_store_ps (s + 16, state[2]);
    for (int k = 0; k < stages; ++k)
        states[k] = s[k];
}

} // namespace

namespace
{
namespace topo = topology;
using topo::dd1, topo::delay1, topo::dd2, topo::delay2;
using topo::feedbackRead, topo::dd1Read, topo::delay1Read, topo::dd2Read;

/** The rows of TankQuad::ramps. */
enum Ramped
{
    rampedGain,
    rampedDamping,
    rampedDiffusion2,
    rampedInput1,
    rampedInput2,
    rampedOnset
};

/** Eight samples from i on of one of a tank's coefficients: its row of
    TankQuad::ramps while the tank's coefficients ramp, otherwise its value. */
template <bool ramps>
struct RampedOr
{
    const float* row;
    __m256 fixed;

    __m256 operator() (int i) const
    {
        if constexpr (ramps)
            return _mm256_load_ps (row + i);
        else
            return fixed;
    }
};

/** One side's plate output for eight samples from i on: `tap (j, i)` summed
    in table order with the taps' signs, scaled. */
template <typename Tap>
inline __m256 plateSide (Tap&& tap, int side, int i)
{
    const int first = side * topo::plateTapsPerSide;
    __m256 sum = tap (first, i);
    for (int j = first + 1; j < first + topo::plateTapsPerSide; ++j)
        sum = topo::plateTaps[j].sign > 0.0f ? _mm256_add_ps (sum, tap (j, i)) : _mm256_sub_ps (sum, tap (j, i));
    return _mm256_mul_ps (_mm256_set1_ps (topo::outputScale), sum);
}

/** count cubic reads of one line: sample i (in groups of eight) reads
    delayAt (i) back from write index writeAt + i. */
template <typename Delay>
void cubicRun (const DelayLine& line, int writeAt, Delay&& delayAt, float* out, int count)
{
    const Ring ring (line);
    for (int i = 0; i < count; i += 8)
        _mm256_store_ps (out + i, readCubicRun8 (ring, writeAt + i, delayAt (i), delayAt (i + 4)));
}
} // namespace

struct TankQuad::Kernel
{
    using Tanks = std::array<Tank, lanes>;
    static constexpr int run = TankQuad::run;
    static constexpr int shortestSegment = 4;

    TankQuad& q;
    Tanks& tanks;
    const float* inL;
    const float* inR;
    float* const* outL;
    float* const* outR;

    // Each read of the loop for the segment: a row of `q.reads`, or for an
    // exact read the line itself where the run does not wrap.
    const float* reads[lanes][2][4];

    // Which tanks' coefficients ramp in this segment (their rows of
    // `q.ramps` hold them sample by sample), and whether any does.
    bool ramped[lanes] = {};
    bool anyRamped = false;

    // A tank's state, on which the lanes run, and the tank, whose own code
    // runs what they do not.
    TankState& state (int k) { return tanks[(size_t)k].state(); }
    Tank& tank (int k) { return tanks[(size_t)k]; }

    void process (int n)
    {
        for (int offset = 0; offset < n;)
        {
            // A segment ends where the first tank's flush falls: no longer
            // than a tank's own code sums its taps over.
            int count = n - offset;
            for (int k = 0; k < lanes; ++k)
                count = std::min (count, flushInterval - state (k).flushCounter);
            segment (offset, count);
            offset += count;
        }
    }

    void segment (int offset, int count)
    {
        // A few samples cost less in the tanks' own code than the setting up
        // of the lanes.
        if (count < shortestSegment || ! readyFor (count))
        {
            for (int k = 0; k < lanes; ++k)
                tank (k).process (inL + offset, inR + offset, outL[k] + offset, outR[k] + offset, count);
            return;
        }

        rampCoefficients (count);
        if (lanesRunInputStage (count))
            inputStage (offset, count);
        else
        {
            // A slope or corner crossfade: the tanks' own input stage, one
            // tank at a time.
            for (int k = 0; k < lanes; ++k)
                tank (k).inputStageRun (inL + offset, inR + offset, q.diffused[k], count);
        }
        diffusion (count);
        for (int k = 0; k < lanes; ++k)
            if (! state (k).early[0].positions.empty())
                earlyReflections (k, count);

        motion (count);
        loopReads (count);
        firstDiffusers (count);
        damping (count);
        secondDiffusers (count);
        plateOutputs (offset, count);

        for (int k = 0; k < lanes; ++k)
        {
            TankState& t = state (k);
            if (! t.taps[0].empty())
                tapTable (k, offset, count);
            t.flushCounter += count;
            if (t.flushCounter >= flushInterval)
            {
                t.flushCounter = 0;
                tank (k).endFlushInterval();
            }
        }
    }

    /** The ramped coefficients of every sample of the segment, from the
        tanks' own ramps (a segment lies within one flush interval). They
        leave each tank's coefficients where its last sample puts them. */
    void rampCoefficients (int count)
    {
        anyRamped = false;
        for (int k = 0; k < lanes; ++k)
        {
            TankState& t = state (k);
            ramped[k] = t.ramping;
            anyRamped = anyRamped || ramped[k];
        }
        if (! anyRamped)
            return;
        for (int k = 0; k < lanes; ++k)
        {
            TankState& t = state (k);
            auto& row = q.ramps[k];
            if (ramped[k])
            {
                rampRows (t, row, count);
                tank (k).rampTo (t.flushCounter + count - 1);
            }
            else
            {
                const float constants[TankQuad::rampedCoefficients] = { t.decayGain,       t.damping,
                                                                        t.decayDiffusion2, t.inputDiffusion1,
                                                                        t.inputDiffusion2, t.onsetDiffusion };
                for (int r = 0; r < TankQuad::rampedCoefficients; ++r)
                    std::fill (row[r], row[r] + count, constants[r]);
            }
            for (int i = count; i < run; ++i)
                for (auto& r : row)
                    r[i] = r[count - 1];
        }
    }

    /** What `Tank::rampTo` gives each sample of the segment, eight samples
        at a time, in the same operations. */
    static void rampRows (const TankState& t, float (&row)[TankQuad::rampedCoefficients][run], int count)
    {
        constexpr int rowOf[TankState::glidedCount] = { rampedGain, rampedDamping, rampedInput1, rampedInput2,
                                                        rampedOnset };
        const bool fixedDiffusion2 = t.voicing.decayDiffusion2 >= 0.0;
        const __m256 diffusion2 = _mm256_set1_ps (t.decayDiffusion2);
        const __m256i lane = _mm256_setr_epi32 (1, 2, 3, 4, 5, 6, 7, 8);
        for (int i = 0; i < count; i += 8)
        {
            const __m256 at = _mm256_cvtepi32_ps (_mm256_add_epi32 (_mm256_set1_epi32 (t.flushCounter + i), lane));
            for (int c = 0; c < TankState::glidedCount; ++c)
                _mm256_store_ps (row[rowOf[c]] + i, _mm256_add_ps (_mm256_set1_ps (t.rampFrom[c]),
                                                                   _mm256_mul_ps (_mm256_set1_ps (t.rampStep[c]), at)));
            const __m256 gain = _mm256_load_ps (row[rampedGain] + i);
            _mm256_store_ps (
                row[rampedDiffusion2] + i,
                fixedDiffusion2
                    ? diffusion2
                    : _mm256_min_ps (
                          _mm256_max_ps (_mm256_add_ps (gain, _mm256_set1_ps (topo::autoDecayDiffusion2Offset)),
                                         _mm256_set1_ps (topo::autoDecayDiffusion2Min)),
                          _mm256_set1_ps (topo::autoDecayDiffusion2Max)));
        }
    }

    /** True when every slope fader of the input stage rests on one slope
        and no low-pass corner crossfade ends within the next `count`
        samples (at its end the next one may start on a new design). */
    bool lanesRunInputStage (int count)
    {
        for (int k = 0; k < lanes; ++k)
        {
            const TankState& t = state (k);
            if (! t.cutFader.settled || ! t.lpFader.settled ||
                (t.lpFade.running && t.lpFade.done + count >= t.lpFade.length))
                return false;
        }
        return true;
    }

    /** Largest swing of a modulator whose depth glides from `current`
        toward `target` (the modulators stay within [-1, 1]). */
    static double swing (double current, double target) { return std::max (std::fabs (current), std::fabs (target)); }

    /** The conditions the shortcuts rely on: every loop read of the segment
        reaches back before the segment, and the lines are long enough that
        reads made after a segment's writes still find their samples.
        Otherwise the segment runs the tanks' own code. Inlined: as a call
        it costs the path half a percent. */
    [[gnu::always_inline]] bool readyFor (int count)
    {
        for (int k = 0; k < lanes; ++k)
        {
            const TankState& t = state (k);
            for (int h = 0; h < 2; ++h)
                for (int read = 0; read < topo::loopReadsPerHalf; ++read)
                {
                    const auto where = topo::loopReads[h][read].line;
                    const DelayLine& line = t.halves[where.half].line[where.stage];
                    const double length = t.halves[where.half].length[where.stage];
                    double moved = 0.0;
                    if (t.voicing.motion)
                        moved = read == dd1Read ? swing (t.excursionCurrent, t.excursionTarget)
                                                : swing (t.innerCurrent, t.innerTarget);
                    if (! (length - moved - 1.0 >= count + 2.0 && length + moved + count + 4.0 <= line.size()))
                        return false;
                }

            if (t.taps[0].empty())
            {
                const double moved = t.voicing.motion ? swing (t.outerCurrent, t.outerTarget) : 0.0;
                for (int j = 0; j < topo::plateTapCount; ++j)
                {
                    const auto where = topo::plateTaps[j].line;
                    if (! (t.outputTaps[j] + 1 + moved + count + 4.0 <= t.halves[where.half].line[where.stage].size()))
                        return false;
                }
            }

            if (! t.early[0].positions.empty())
            {
                if (t.early[0].lfos.size() > maxEarlyLfos || t.early[1].lfos.size() > maxEarlyLfos)
                    return false;
                double longest = 0.0;
                for (const auto& side : t.early)
                    for (double position : side.positions)
                        longest = std::max (longest, position);
                if (! (longest + swing (t.earlyCurrent, t.earlyTarget) + count + 4.0 <= t.earlyLine.size()))
                    return false;
            }

            const double depth = swing (t.tapDepthCurrent, t.tapDepthTarget);
            for (int s = 0; s < 2; ++s)
                for (const int r : t.modulatedRows[s])
                {
                    const auto& tap = t.taps[s][(size_t)r];
                    const double longest = tap.position + 1 + depth * tap.modulationSamples;
                    if (! (longest + count + 4.0 <= t.halves[tap.half].line[tap.stage].size()))
                        return false;
                }
        }
        return true;
    }

    /** `count` values of a modulator, as `count` calls of RandomLfo::next
        (out has room for a last group of four). */
    static void lfoRun (RandomLfo& lfo, double* out, int count)
    {
        for (int i = 0; i < count;)
        {
            if (lfo.position >= lfo.length)
                Tank::startLfoSegment (lfo);
            const int n = std::min (count - i, lfo.length - lfo.position);
            const __m256d from = _mm256_set1_pd (lfo.from), delta = _mm256_set1_pd (lfo.to - lfo.from);
            const __m256d step = _mm256_set1_pd (lfo.step);
            for (int j = 0; j < n; j += 4)
            {
                const __m256d position =
                    _mm256_cvtepi32_pd (_mm_add_epi32 (_mm_set1_epi32 (lfo.position + j), _mm_setr_epi32 (0, 1, 2, 3)));
                _mm256_storeu_pd (out + i + j, lfoShape (from, delta, _mm256_mul_pd (position, step)));
            }
            lfo.position += n;
            i += n;
        }
    }

    /** Tank's `glide` of a modulation depth. */
    static void glideDepth (double& current, double target, double coefficient)
    {
        current += (target - current) * coefficient;
        if (std::fabs (current) < DBL_MIN)
            current = 0.0;
    }

    /** `count` steps of a glide, each value into `out`. Once a step changes
        nothing, no later one will: the rest repeat the value. */
    template <typename Step>
    static void glideRun (double& current, Step&& step, double* out, int count)
    {
        int i = 0;
        while (i < count)
        {
            const double before = current;
            step();
            out[i++] = current;
            if (current == before)
                break;
        }
        for (; i < count; ++i)
            out[i] = current;
    }

    // Input stage: pre-delay, low cut, bandwidth and low-pass, four tanks in
    // the lanes, sample by sample. Leaves each tank's result in `diffused`.
    void inputStage (int offset, int count);

    /** What Crossfade::next gives for the i-th sample from here on, while
        the crossfade does not end. */
    static float fadeWeight (const Crossfade& fade, int i)
    {
        const float u = fade.step * (float)(fade.done + i + 1);
        return u * u * (3.0f - 2.0f * u);
    }

    // Diffusion: each voicing's own chain, one tank at a time, stage by stage.
    void diffusion (int count)
    {
        for (int k = 0; k < lanes; ++k)
        {
            TankState& t = state (k);
            float* x = q.diffused[k];
            const auto row = [&] (int which) { return ramped[k] ? q.ramps[k][which] : nullptr; };
            if (t.voicing.onset)
            {
                onsetAllpasses (t.onsetStates, t.onsetAllpass, x, count);
                for (int i = 0; i < topo::onsetDiffuserCount; ++i)
                    schroederRun (t.onsetLines[i], t.onsetLengths[i], t.onsetDiffusion, row (rampedOnset), x, count);
            }
            else
            {
                const float c[2] = { t.inputDiffusion1, t.inputDiffusion2 };
                const int rows[2] = { rampedInput1, rampedInput2 };
                for (int i = 0; i < topo::inputDiffuserCount; ++i)
                {
                    const int which = topo::diffuserCoefficient[i];
                    schroederRun (t.diffusers[i], t.diffuserLength[i], c[which], row (rows[which]), x, count);
                }
            }
        }
    }

    // Early reflections of one tank: the segment's input goes into the line
    // first, then every tap reads its run of the segment.
    void earlyReflections (int k, int count)
    {
        TankState& t = state (k);
        alignas (32) double depth[run];
        glideRun (
            t.earlyCurrent, [&] { glideDepth (t.earlyCurrent, t.earlyTarget, t.slow); }, depth, count);
        const int padded = (count + 7) / 8 * 8;
        for (int i = count; i < padded; ++i)
            depth[i] = 0.0;

        const int writeAt = t.earlyLine.write;
        alignas (32) float input[run];
        for (int i = 0; i < count; ++i)
            input[i] = flush1 (q.diffused[k][i]);
        pushRun (t.earlyLine, input, count);

        for (int s = 0; s < 2; ++s)
        {
            auto& side = t.early[s];
            alignas (32) double moved[maxEarlyLfos][run];
            for (size_t g = 0; g < side.lfos.size(); ++g)
            {
                lfoRun (side.lfos[g], moved[g], count);
                for (int i = 0; i < padded; ++i)
                    moved[g][i] = i < count ? moved[g][i] * depth[i] : 0.0;
            }

            // Sample groups outside, taps inside: every sample adds its taps
            // in table order, as the tank does.
            const Ring ring (t.earlyLine);
            for (int i = 0; i < count; i += 8)
            {
                __m256 sum = _mm256_setzero_ps();
                for (size_t j = 0; j < side.positions.size(); ++j)
                {
                    const __m256d position = _mm256_set1_pd (side.positions[j]);
                    const double* swingOf = moved[side.lfoOfTap[j]] + i;
                    const __m256d two = _mm256_set1_pd (2.0);
                    const __m256 value = readCubicRun8 (
                        ring, writeAt + i, _mm256_max_pd (_mm256_add_pd (position, _mm256_load_pd (swingOf)), two),
                        _mm256_max_pd (_mm256_add_pd (position, _mm256_load_pd (swingOf + 4)), two));
                    sum = _mm256_add_ps (sum, _mm256_mul_ps (_mm256_set1_ps (side.gains[j]), value));
                }
                _mm256_store_ps (q.early[k][s] + i, sum);
            }
        }
    }

    // The motion modulators of the segment, scaled by their gliding depths
    // (decay diffusers, inner delays, output taps), per tank with motion.
    void motion (int count)
    {
        for (int k = 0; k < lanes; ++k)
        {
            TankState& t = state (k);
            if (! t.voicing.motion)
                continue;

            alignas (32) double depth[3][run] = {};
            glideRun (
                t.excursionCurrent, [&] { glideDepth (t.excursionCurrent, t.excursionTarget, t.fast); }, depth[0],
                count);
            glideRun (
                t.innerCurrent, [&] { glideDepth (t.innerCurrent, t.innerTarget, t.fast); }, depth[1], count);
            glideRun (
                t.outerCurrent, [&] { glideDepth (t.outerCurrent, t.outerTarget, t.fast); }, depth[2], count);

            // Between two segment starts of the bank every modulator's value
            // is its shape at a position that counts up by one.
            auto& bank = t.motion;
            auto& value = q.modulation[k];
            for (int i = 0; i < count;)
            {
                if (bank.untilSegmentEnd <= 0.0)
                    tank (k).startMotionSegments();
                const int n = std::min (count - i, (int)bank.untilSegmentEnd);
                for (int m = 0; m < topo::motionLfos; ++m)
                {
                    const __m256d from = _mm256_set1_pd (bank.from[m]), delta = _mm256_set1_pd (bank.delta[m]);
                    const __m256d step = _mm256_set1_pd (bank.step[m]);
                    const __m256d start =
                        _mm256_add_pd (_mm256_set1_pd (bank.position[m]), _mm256_setr_pd (0.0, 1.0, 2.0, 3.0));
                    const double* d = depth[m < topo::firstInner ? 0 : m < topo::firstOuter ? 1 : 2];
                    for (int j = 0; j < n; j += 4)
                    {
                        const __m256d position = _mm256_add_pd (start, _mm256_set1_pd ((double)j));
                        const __m256d shape = lfoShape (from, delta, _mm256_mul_pd (position, step));
                        _mm256_storeu_pd (value[m] + i + j, _mm256_mul_pd (shape, _mm256_loadu_pd (d + i + j)));
                    }
                    bank.position[m] += n;
                }
                bank.untilSegmentEnd -= n;
                i += n;
            }
        }
    }

    // Every read of the loop for the segment, before any of its writes.
    void loopReads (int count)
    {
        for (int k = 0; k < lanes; ++k)
        {
            TankState& t = state (k);
            for (int h = 0; h < 2; ++h)
                for (int read = 0; read < topo::loopReadsPerHalf; ++read)
                {
                    const auto where = topo::loopReads[h][read].line;
                    const DelayLine& line = t.halves[where.half].line[where.stage];
                    const int length = t.halves[where.half].length[where.stage];
                    float* out = q.reads[k][h][read];
                    if (! t.voicing.motion)
                    {
                        reads[k][h][read] = viewRun (line, (line.write - length) & line.mask, out, count);
                        continue;
                    }
                    reads[k][h][read] = out;
                    const double* moved = q.modulation[k][topo::loopReads[h][read].modulator];
                    const __m256d whole = _mm256_set1_pd ((double)length);
                    cubicRun (
                        line, line.write, [&] (int i) { return _mm256_add_pd (whole, _mm256_load_pd (moved + i)); },
                        out, count);
                }
        }
    }

    // Decay diffuser 1 and delay 1 of every half, for the segment.
    void firstDiffusers (int count)
    {
        for (int k = 0; k < lanes; ++k)
            ramped[k] ? firstDiffusersOf<true> (k, count) : firstDiffusersOf<false> (k, count);
    }

    /** Decay diffuser 1 and delay 1 of tank k's halves. While its
        coefficients ramp, the decay gain comes from the segment's row.
        Inlined, so that the AVX2 file holds no shared copy of it. */
    template <bool ramps>
    [[gnu::always_inline]] void firstDiffusersOf (int k, int count)
    {
        TankState& t = state (k);
        const __m256 c = _mm256_set1_ps (t.decayDiffusion1);
        const RampedOr<ramps> gain { q.ramps[k][rampedGain], _mm256_set1_ps (t.decayGain) };
        for (int h = 0; h < 2; ++h)
        {
            const float* fb = reads[k][h][feedbackRead];
            const float* b = reads[k][h][dd1Read];
            const auto v = [&] (int i) {
                const __m256 x = _mm256_add_ps (_mm256_load_ps (q.diffused[k] + i),
                                                _mm256_mul_ps (gain (i), _mm256_loadu_ps (fb + i)));
                return _mm256_add_ps (x, _mm256_mul_ps (c, _mm256_loadu_ps (b + i)));
            };
            pushEach (t.halves[h].line[dd1], count, [&] (int i) { return flush8 (v (i)); });
            pushEach (t.halves[h].line[delay1], count, [&] (int i) {
                return flush8 (_mm256_sub_ps (_mm256_loadu_ps (b + i), _mm256_mul_ps (c, v (i))));
            });
        }
    }

    // Damping and low shelf, the loop's recursion: sample by sample, tank k
    // half h in lane 4h + k.
    void damping (int count)
    {
        __m256 keep, damp, bassOn;
        SvfLanes shelf[2];
        const auto loadCoefficients = [&] {
            const auto each = [&] (auto&& get) {
                return _mm256_setr_ps (get (0), get (1), get (2), get (3), get (0), get (1), get (2), get (3));
            };
            keep = each ([&] (int k) { return 1.0f - state (k).damping; });
            damp = each ([&] (int k) { return state (k).damping; });
            const auto on = [&] (int k) { return state (k).bassCurrent != 1.0 ? -1 : 0; };
            bassOn = _mm256_castsi256_ps (
                _mm256_setr_epi32 (on (0), on (1), on (2), on (3), on (0), on (1), on (2), on (3)));
            for (int h = 0; h < 2; ++h)
            {
                const __m128 ic1 = shelf[h].ic1, ic2 = shelf[h].ic2;
                shelf[h].load ([&] (int k) -> Svf& { return state (k).halves[h].shelf; });
                shelf[h].ic1 = ic1;
                shelf[h].ic2 = ic2;
            }
        };
        for (int h = 0; h < 2; ++h)
            shelf[h].load ([&] (int k) -> Svf& { return state (k).halves[h].shelf; });
        loadCoefficients();
        __m256 dampStates =
            _mm256_setr_ps (state (0).halves[0].dampState, state (1).halves[0].dampState, state (2).halves[0].dampState,
                            state (3).halves[0].dampState, state (0).halves[1].dampState, state (1).halves[1].dampState,
                            state (2).halves[1].dampState, state (3).halves[1].dampState);

        bool anyGliding = false;
        for (int k = 0; k < lanes; ++k)
            anyGliding = anyGliding || state (k).bassGliding;

        const auto& r = reads;
        for (int i = 0; i < count; ++i)
        {
            // Every bassStepInterval-th sample of a bass glide steps it: new
            // shelves from here.
            if (anyGliding)
            {
                bool stepped = false;
                anyGliding = false;
                for (int k = 0; k < lanes; ++k)
                {
                    const TankState& t = state (k);
                    const bool gliding = t.bassGliding;
                    tank (k).countBassSample();
                    stepped = stepped || (gliding && t.bassCounter == 0);
                    anyGliding = anyGliding || t.bassGliding;
                }
                if (stepped)
                    loadCoefficients();
            }

            if (anyRamped)
            {
                const auto& d = q.ramps;
                damp = _mm256_setr_ps (d[0][rampedDamping][i], d[1][rampedDamping][i], d[2][rampedDamping][i],
                                       d[3][rampedDamping][i], d[0][rampedDamping][i], d[1][rampedDamping][i],
                                       d[2][rampedDamping][i], d[3][rampedDamping][i]);
                keep = _mm256_sub_ps (_mm256_set1_ps (1.0f), damp);
            }
            const __m256 s = _mm256_setr_ps (r[0][0][delay1Read][i], r[1][0][delay1Read][i], r[2][0][delay1Read][i],
                                             r[3][0][delay1Read][i], r[0][1][delay1Read][i], r[1][1][delay1Read][i],
                                             r[2][1][delay1Read][i], r[3][1][delay1Read][i]);
            dampStates = flush8 (_mm256_add_ps (_mm256_mul_ps (keep, s), _mm256_mul_ps (damp, dampStates)));
            const __m256 shelved = _mm256_setr_m128 (shelf[0].tick (_mm256_castps256_ps128 (dampStates)),
                                                     shelf[1].tick (_mm256_extractf128_ps (dampStates, 1)));
            alignas (32) float out[8];
            _mm256_store_ps (out, _mm256_blendv_ps (dampStates, shelved, bassOn));
            for (int k = 0; k < lanes; ++k)
            {
                q.damped[k][0][i] = out[k];
                q.damped[k][1][i] = out[4 + k];
            }
        }

        alignas (32) float states[8];
        _mm256_store_ps (states, dampStates);
        const __m128 all = _mm_castsi128_ps (_mm_set1_epi32 (-1));
        for (int h = 0; h < 2; ++h)
        {
            shelf[h].store ([&] (int k) -> Svf& { return state (k).halves[h].shelf; }, all);
            for (int k = 0; k < lanes; ++k)
                state (k).halves[h].dampState = states[4 * h + k];
        }
    }

    // Decay gain, decay diffuser 2 and delay 2 of every half, for the segment.
    void secondDiffusers (int count)
    {
        for (int k = 0; k < lanes; ++k)
            ramped[k] ? secondDiffusersOf<true> (k, count) : secondDiffusersOf<false> (k, count);
    }

    /** Decay diffuser 2 and delay 2 of tank k's halves. While its
        coefficients ramp, decay gain and diffusion come from the segment's
        rows. Inlined, as the first diffusers are. */
    template <bool ramps>
    [[gnu::always_inline]] void secondDiffusersOf (int k, int count)
    {
        TankState& t = state (k);
        const RampedOr<ramps> gain { q.ramps[k][rampedGain], _mm256_set1_ps (t.decayGain) };
        const RampedOr<ramps> c { q.ramps[k][rampedDiffusion2], _mm256_set1_ps (t.decayDiffusion2) };
        for (int h = 0; h < 2; ++h)
        {
            const float* p = reads[k][h][dd2Read];
            const auto w = [&] (int i) {
                return _mm256_sub_ps (_mm256_mul_ps (gain (i), _mm256_load_ps (q.damped[k][h] + i)),
                                      _mm256_mul_ps (c (i), _mm256_loadu_ps (p + i)));
            };
            pushEach (t.halves[h].line[dd2], count, [&] (int i) { return flush8 (w (i)); });
            pushEach (t.halves[h].line[delay2], count, [&] (int i) {
                return flush8 (_mm256_add_ps (_mm256_mul_ps (c (i), w (i)), _mm256_loadu_ps (p + i)));
            });
        }
    }

    // The plate's output taps of the tanks without tap tables, read once the
    // segment is written: sample i reads after its own writes.
    void plateOutputs (int offset, int count)
    {
        for (int k = 0; k < lanes; ++k)
        {
            TankState& t = state (k);
            if (! t.taps[0].empty())
                continue;
            for (int j = 0; j < topo::plateTapCount; ++j)
            {
                const auto where = topo::plateTaps[j].line;
                const DelayLine& line = t.halves[where.half].line[where.stage];
                const int writeAt = line.write - count + 1;
                if (! t.voicing.motion)
                {
                    readRun (line, (writeAt - t.outputTaps[j] - 1) & line.mask, q.taps[j], count);
                    continue;
                }
                const double* moved = q.modulation[k][topo::firstOuter + j];
                const __m256d base = _mm256_set1_pd ((double)(t.outputTaps[j] + 1));
                cubicRun (
                    line, writeAt,
                    [&] (int i) {
                        return _mm256_max_pd (_mm256_add_pd (base, _mm256_load_pd (moved + i)), _mm256_set1_pd (2.0));
                    },
                    q.taps[j], count);
            }

            const auto tap = [&] (int j, int i) { return _mm256_load_ps (q.taps[j] + i); };
            alignas (32) float left[run], right[run];
            for (int i = 0; i < count; i += 8)
            {
                _mm256_store_ps (left + i, plateSide (tap, 0, i));
                _mm256_store_ps (right + i, plateSide (tap, 1, i));
            }
            emit (k, offset, count, left, right);
        }
    }

    // A tap table (it replaces the plate's outputs) for the segment, read
    // once the loop has written it: every sample sums the rows in table
    // order, as Tank::sumTaps does.
    void tapTable (int k, int offset, int count)
    {
        TankState& t = state (k);
        alignas (32) double depth[run];
        glideRun (
            t.tapDepthCurrent, [&] { t.tapDepthCurrent += (t.tapDepthTarget - t.tapDepthCurrent) * t.slow; }, depth,
            count);
        const int padded = (count + 7) / 8 * 8;
        alignas (32) float sums[2][run];
        for (int s = 0; s < 2; ++s)
        {
            float* sum = sums[s];
            for (int i = 0; i < padded; i += 8)
                _mm256_store_ps (sum + i, _mm256_setzero_ps());
            for (size_t r = 0; r < t.taps[s].size(); ++r)
            {
                const auto& tap = t.taps[s][r];
                const DelayLine& line = t.halves[tap.half].line[tap.stage];
                alignas (32) float copy[run];
                const float* value = copy;
                if (tap.modulationSamples > 0.0)
                {
                    alignas (32) double delays[run];
                    lfoRun (t.tapLfos[s][r], delays, count);
                    for (int i = 0; i < padded; ++i)
                        delays[i] =
                            i < count ? std::max (2.0, tap.position + 1 + delays[i] * depth[i] * tap.modulationSamples)
                                      : 2.0;
                    // Sample i reads after its own write.
                    cubicRun (
                        line, line.write - count + 1, [&] (int i) { return _mm256_load_pd (delays + i); }, copy, count);
                }
                else
                {
                    value = viewRun (line, (line.write - count - tap.position) & line.mask, copy, count);
                }
                const __m256 gain = _mm256_set1_ps (tap.gain);
                for (int i = 0; i < padded; i += 8)
                    _mm256_store_ps (sum + i, _mm256_add_ps (_mm256_load_ps (sum + i),
                                                             _mm256_mul_ps (gain, _mm256_loadu_ps (value + i))));
            }
        }
        const __m256 scale = _mm256_set1_ps (topo::outputScale);
        for (int i = 0; i < padded; i += 8)
        {
            _mm256_store_ps (sums[0] + i, _mm256_mul_ps (scale, _mm256_load_ps (sums[0] + i)));
            _mm256_store_ps (sums[1] + i, _mm256_mul_ps (scale, _mm256_load_ps (sums[1] + i)));
        }
        emit (k, offset, count, sums[0], sums[1]);
    }

    // The tank's outputs from its loop's: early reflections and cross feed
    // on top (Tank's finishOutputs).
    void emit (int k, int offset, int count, const float* left, const float* right)
    {
        TankState& t = state (k);
        const bool hasEarly = ! t.early[0].positions.empty();
        const float crossFeed = static_cast<float> (t.voicing.crossFeed);
        const __m256 cf = _mm256_set1_ps (crossFeed);
        for (int i = 0; i < count; i += 8)
        {
            __m256 l = _mm256_load_ps (left + i), r = _mm256_load_ps (right + i);
            if (hasEarly)
            {
                l = _mm256_add_ps (l, _mm256_load_ps (q.early[k][0] + i));
                r = _mm256_add_ps (r, _mm256_load_ps (q.early[k][1] + i));
            }
            if (crossFeed != 0.0f)
            {
                const __m256 l0 = l;
                l = _mm256_add_ps (l0, _mm256_mul_ps (cf, r));
                r = _mm256_add_ps (r, _mm256_mul_ps (cf, l0));
            }
            alignas (32) float lo[8], ro[8];
            _mm256_store_ps (lo, l);
            _mm256_store_ps (ro, r);
            for (int u = 0; u < 8 && i + u < count; ++u)
            {
                outL[k][offset + i + u] = lo[u];
                outR[k][offset + i + u] = ro[u];
            }
        }
    }
};

void TankQuad::Kernel::inputStage (int offset, int count)
{
    alignas (32) float mono[run];
    for (int i = 0; i < count; ++i)
        mono[i] = flush1 ((inL[offset + i] + inR[offset + i]) * 0.5f);

    // Pre-delay: every read of the segment comes before its writes. A
    // crossfade reads a second position; one that ends in the segment (the
    // next may start there) runs the tank's own code.
    for (int k = 0; k < lanes; ++k)
    {
        TankState& t = state (k);
        DelayLine& line = t.predelay.line;
        Crossfade& fade = t.predelay.fade;
        if (fade.running && fade.done + count >= fade.length)
        {
            alignas (32) float delayed[run];
            tank (k).predelayRun (mono, delayed, count);
            for (int i = 0; i < count; ++i)
                q.quad[4 * i + k] = delayed[i];
            continue;
        }
        const auto read = [&] (int i, int n) {
            return i >= n ? mono[i - n] : line.line[(size_t)((line.write + i - n) & line.mask)];
        };
        const int n = t.predelay.position;
        if (fade.running)
        {
            const int incoming = t.predelay.incoming;
            for (int i = 0; i < count; ++i)
            {
                const float y = read (i, n);
                q.quad[4 * i + k] = y + (read (i, incoming) - y) * fadeWeight (fade, i);
            }
            fade.done += count;
        }
        else
        {
            for (int i = 0; i < count; ++i)
                q.quad[4 * i + k] = read (i, n);
        }
        pushRun (line, mono, count);
    }

    SvfLanes cut12, cut24a, cut24b;
    cut12.load ([&] (int k) -> Svf& { return state (k).cut12; });
    cut24a.load ([&] (int k) -> Svf& { return state (k).cut24a; });
    cut24b.load ([&] (int k) -> Svf& { return state (k).cut24b; });
    BiquadLanes input, lp6, lp12, lp24a, lp24b;
    input.load ([&] (int k) -> BiquadSection& { return state (k).inputFilter; });
    lp6.load ([&] (int k) -> BiquadSection& { return state (k).lp6; });
    lp12.load ([&] (int k) -> BiquadSection& { return state (k).lp12; });
    lp24a.load ([&] (int k) -> BiquadSection& { return state (k).lp24a; });
    lp24b.load ([&] (int k) -> BiquadSection& { return state (k).lp24b; });

    const __m128 c = floats ([&] (int k) { return state (k).cutC; });
    const __m128 half = floats ([&] (int k) { return (1.0f + state (k).cutC) * 0.5f; });
    __m128 previous = floats ([&] (int k) { return state (k).cutPrevious; });
    __m128 cut6 = floats ([&] (int k) { return state (k).cut6; });
    const __m128i cutIndex = _mm_setr_epi32 (state (0).cutFader.index, state (1).cutFader.index,
                                             state (2).cutFader.index, state (3).cutFader.index);
    const __m128 shaped = laneMask (state (0).shaped, state (1).shaped, state (2).shaped, state (3).shaped);
    const __m128 bandwidth = floats ([&] (int k) { return state (k).bandwidth; });
    const __m128 keep = floats ([&] (int k) { return 1.0f - state (k).bandwidth; });
    __m128 bandwidthState = floats ([&] (int k) { return state (k).bandwidthState; });
    // Until its first design a resting low-pass passes its input untouched.
    const auto lpIdle = [&] (int k) {
        const TankState& t = state (k);
        return t.lpCorner < 0.0 && t.lpFader.settled && t.lpFader.index == 0;
    };
    const __m128 lpSkipped = laneMask (lpIdle (0), lpIdle (1), lpIdle (2), lpIdle (3));
    const bool lowPass = _mm_movemask_ps (lpSkipped) != 0xF;
    const __m128i lpIndex = _mm_setr_epi32 (state (0).lpFader.index, state (1).lpFader.index, state (2).lpFader.index,
                                            state (3).lpFader.index);

    // A corner crossfade that does not end in the segment: the sections of
    // the new design run beside the old ones, weighted as Crossfade::next
    // weighs them.
    const auto lpFading = [&] (int k) { return state (k).lpFade.running; };
    const __m128 fading = laneMask (lpFading (0), lpFading (1), lpFading (2), lpFading (3));
    const bool anyFading = _mm_movemask_ps (fading) != 0;
    BiquadLanes in6 {}, in12 {}, in24a {}, in24b {};
    alignas (16) float weights[run][lanes];
    if (anyFading)
    {
        in6.load ([&] (int k) -> BiquadSection& { return state (k).lpIncoming[0]; });
        in12.load ([&] (int k) -> BiquadSection& { return state (k).lpIncoming[1]; });
        in24a.load ([&] (int k) -> BiquadSection& { return state (k).lpIncoming[2]; });
        in24b.load ([&] (int k) -> BiquadSection& { return state (k).lpIncoming[3]; });
        for (int k = 0; k < lanes; ++k)
        {
            const Crossfade& fade = state (k).lpFade;
            for (int i = 0; i < count; ++i)
                weights[i][k] = fade.running ? fadeWeight (fade, i) : 0.0f;
        }
    }

    for (int i = 0; i < count; ++i)
    {
        const __m128 p = _mm_load_ps (q.quad + 4 * i);
        const __m128 x12 = cut12.tick (p);
        const __m128 x24 = cut24b.tick (cut24a.tick (p));
        cut6 = flush4 (_mm_add_ps (_mm_mul_ps (half, _mm_sub_ps (p, previous)), _mm_mul_ps (c, cut6)));
        previous = p;
        const __m128 e = pick (x12, cut6, x12, x24, cutIndex);

        const __m128 onePole = flush4 (_mm_add_ps (_mm_mul_ps (keep, bandwidthState), _mm_mul_ps (bandwidth, e)));
        const __m128 filtered = input.tick (e);
        bandwidthState = _mm_blendv_ps (onePole, filtered, shaped);
        const __m128 f = bandwidthState;

        __m128 g = f;
        if (lowPass)
        {
            const __m128 l = _mm_blendv_ps (e, f, shaped);
            __m128 y6 = lp6.tick (l);
            __m128 y12 = lp12.tick (l);
            __m128 y24 = lp24b.tick (lp24a.tick (l));
            if (anyFading)
            {
                const __m128 n6 = in6.tick (l);
                const __m128 n12 = in12.tick (l);
                const __m128 n24 = in24b.tick (in24a.tick (l));
                const __m128 w = _mm_load_ps (weights[i]);
                const auto mix = [&] (__m128 y, __m128 n) {
                    return _mm_blendv_ps (y, _mm_add_ps (y, _mm_mul_ps (_mm_sub_ps (n, y), w)), fading);
                };
                y6 = mix (y6, n6);
                y12 = mix (y12, n12);
                y24 = mix (y24, n24);
            }
            g = _mm_blendv_ps (pick (f, y6, y12, y24, lpIndex), f, lpSkipped);
        }
        _mm_store_ps (q.quad + 4 * i, g);
    }

    const __m128 all = _mm_castsi128_ps (_mm_set1_epi32 (-1));
    cut12.store ([&] (int k) -> Svf& { return state (k).cut12; }, all);
    cut24a.store ([&] (int k) -> Svf& { return state (k).cut24a; }, all);
    cut24b.store ([&] (int k) -> Svf& { return state (k).cut24b; }, all);
    input.store ([&] (int k) -> BiquadSection& { return state (k).inputFilter; }, shaped);
    const __m128 running = _mm_andnot_ps (lpSkipped, all);
    lp6.store ([&] (int k) -> BiquadSection& { return state (k).lp6; }, running);
    lp12.store ([&] (int k) -> BiquadSection& { return state (k).lp12; }, running);
    lp24a.store ([&] (int k) -> BiquadSection& { return state (k).lp24a; }, running);
    lp24b.store ([&] (int k) -> BiquadSection& { return state (k).lp24b; }, running);
    if (anyFading)
    {
        in6.store ([&] (int k) -> BiquadSection& { return state (k).lpIncoming[0]; }, fading);
        in12.store ([&] (int k) -> BiquadSection& { return state (k).lpIncoming[1]; }, fading);
        in24a.store ([&] (int k) -> BiquadSection& { return state (k).lpIncoming[2]; }, fading);
        in24b.store ([&] (int k) -> BiquadSection& { return state (k).lpIncoming[3]; }, fading);
    }
    for (int k = 0; k < lanes; ++k)
    {
        TankState& t = state (k);
        if (t.lpFade.running)
            t.lpFade.done += count; // it does not end here (lanesRunInputStage)
        t.cutPrevious = lane (previous, k);
        t.cut6 = lane (cut6, k);
        t.bandwidthState = lane (bandwidthState, k);
    }
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < lanes; ++k)
            q.diffused[k][i] = q.quad[4 * i + k];
}

void TankQuad::process (std::array<Tank, lanes>& tanks, const float* inL, const float* inR, float* const* outL,
                        float* const* outR, int n) noexcept
{
    for (auto& t : tanks)
        t.designStaleShelves();
    for (auto& t : tanks)
        if (! t.state().built)
        {
            for (int k = 0; k < lanes; ++k)
                tanks[(size_t)k].process (inL, inR, outL[k], outR[k], n);
            return;
        }
    Kernel { *this, tanks, inL, inR, outL, outR, {} }.process (n);
}

} // namespace quorvane::space::engines
