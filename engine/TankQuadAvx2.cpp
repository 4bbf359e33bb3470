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

#include <immintrin.h>

#include <cfloat>
#include <cstdint>

namespace quorvane::space::engines
{
namespace
{
constexpr int lanes = TankQuad::lanes;
constexpr int segmentMax = 64; // Tank::tapBlock, the longest run the tanks sum taps over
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

inline bool anyLane (__m128 mask) { return _mm_movemask_ps (mask) != 0; }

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

/** DelayLine::readCubic's arithmetic on four gathered reads. */
inline __m128 cubic (__m128 y2f, __m128 y1f, __m128 y0f, __m128 ynf, __m256d f)
{
    const __m256d y2 = _mm256_cvtps_pd (y2f), y1 = _mm256_cvtps_pd (y1f);
    const __m256d y0 = _mm256_cvtps_pd (y0f), yn = _mm256_cvtps_pd (ynf);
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

/** Four cubic reads, one per lane: line data, the line's write index and
    mask, and the delay in samples. Lanes in `exact` give the sample at the
    whole delay, as DelayLine::read does. */
inline __m128 readCubic4 (const float* const* data, __m128i write, __m128i mask, __m256d delay, __m128 exact)
{
    const __m128i whole = _mm256_cvttpd_epi32 (delay);
    const __m256d f = _mm256_sub_pd (delay, _mm256_cvtepi32_pd (whole));
    const __m128i index = _mm_and_si128 (_mm_sub_epi32 (_mm_sub_epi32 (write, whole), _mm_set1_epi32 (2)), mask);
    alignas (16) int at[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (at), index);
    __m128 y2 = _mm_loadu_ps (data[0] + at[0]);
    __m128 y1 = _mm_loadu_ps (data[1] + at[1]);
    __m128 y0 = _mm_loadu_ps (data[2] + at[2]);
    __m128 yn = _mm_loadu_ps (data[3] + at[3]);
    _MM_TRANSPOSE4_PS (y2, y1, y0, yn);
    return _mm_blendv_ps (cubic (y2, y1, y0, yn, f), y0, exact);
}

/** DelayLine::push on four lines at once (each lane its own line). */
inline void push4 (float* const* data, const int* size, __m128i write, __m128 x)
{
    alignas (16) int at[4];
    alignas (16) float v[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (at), write);
    _mm_store_ps (v, x);
    for (int k = 0; k < 4; ++k)
    {
        data[k][at[k]] = v[k];
        if (at[k] < DelayLine::guard)
            data[k][at[k] + size[k]] = v[k];
    }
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
    for (int i = 0; i < first; ++i)
        out[i] = data[start + i];
    for (int i = first; i < count; ++i)
        out[i] = data[i - first];
}

/** count pushes of a line, the mirrored guard kept. */
void pushRun (DelayLine& line, const float* in, int count)
{
    float* data = line.line.data();
    const int size = line.size();
    const int start = line.write;
    const int first = std::min (count, size - start);
    for (int i = 0; i < first; ++i)
        data[start + i] = in[i];
    for (int i = first; i < count; ++i)
        data[i - first] = in[i];
    for (int i = 0; i < DelayLine::guard; ++i)
        data[size + i] = data[i];
    line.write = (start + count) & line.mask;
}

/** Four cubic reads of one line for four consecutive samples: lane u reads
    delay[u] back from the write index writeAt + u. While the four whole
    delays agree, the four reads are four overlapping windows of one run. */
inline __m128 readCubicRun4 (const DelayLine& line, int writeAt, __m256d delay)
{
    const __m128i whole = _mm256_cvttpd_epi32 (delay);
    const __m256d f = _mm256_sub_pd (delay, _mm256_cvtepi32_pd (whole));
    const float* data = line.line.data();
    const __m128i same = _mm_cmpeq_epi32 (whole, _mm_shuffle_epi32 (whole, 0));
    const int start = (writeAt - _mm_cvtsi128_si32 (whole) - 2) & line.mask;
    __m128 y2, y1, y0, yn;
    if (_mm_movemask_ps (_mm_castsi128_ps (same)) == 0xF && start <= line.size() - 4)
    {
        const float* p = data + start;
        y2 = _mm_loadu_ps (p);
        y1 = _mm_loadu_ps (p + 1);
        y0 = _mm_loadu_ps (p + 2);
        yn = _mm_loadu_ps (p + 3);
    }
    else
    {
        const __m128i at =
            _mm_sub_epi32 (_mm_add_epi32 (_mm_set1_epi32 (writeAt - 2), _mm_setr_epi32 (0, 1, 2, 3)), whole);
        alignas (16) int index[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (index), _mm_and_si128 (at, _mm_set1_epi32 (line.mask)));
        y2 = _mm_loadu_ps (data + index[0]);
        y1 = _mm_loadu_ps (data + index[1]);
        y0 = _mm_loadu_ps (data + index[2]);
        yn = _mm_loadu_ps (data + index[3]);
        _MM_TRANSPOSE4_PS (y2, y1, y0, yn);
    }
    return cubic (y2, y1, y0, yn, f);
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
void schroederRun (DelayLine& line, int length, float q, float* x, int count)
{
    alignas (32) float t[segmentMax];
    alignas (32) float v[segmentMax];
    for (int start = 0; start < count; start += length)
    {
        const int n = std::min (length, count - start);
        readRun (line, (line.write - length) & line.mask, t, n);
        float* y = x + start;
        const __m256 q8 = _mm256_set1_ps (q);
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            const __m256 ti = _mm256_load_ps (t + i);
            const __m256 vi = _mm256_sub_ps (_mm256_loadu_ps (y + i), _mm256_mul_ps (q8, ti));
            _mm256_store_ps (v + i, flush8 (vi));
            _mm256_storeu_ps (y + i, _mm256_add_ps (_mm256_mul_ps (q8, vi), ti));
        }
        for (; i < n; ++i)
        {
            const float vi = y[i] - q * t[i];
            v[i] = flush1 (vi);
            y[i] = q * vi + t[i];
        }
        pushRun (line, v, n);
    }
}

/** The onset chain's twenty first-order all-passes in series, in place. They
    run as a wavefront: stage k works on sample i - k while stage 0 takes
    sample i, so all twenty stages step together in three registers. */
void onsetAllpasses (float* states, float a, float* x, int count)
{
    constexpr int stages = 20;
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

    for (int step = 0; step < count + stages - 1; ++step)
    {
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
            const __m256i working =
                _mm256_andnot_si256 (_mm256_cmpgt_epi32 (stage[r], now), _mm256_cmpgt_epi32 (stage[r], first));
            state[r] = _mm256_blendv_ps (state[r], next, _mm256_castsi256_ps (working));
        }
        if (step >= stages - 1)
            x[step - (stages - 1)] = _mm_cvtss_f32 (_mm_permute_ps (_mm256_castps256_ps128 (y[2]), 3));
    }

    _mm256_store_ps (s, state[0]);
    _mm256_store_ps (s + 8, state[1]);
    _mm256_store_ps (s + 16, state[2]);
    for (int k = 0; k < stages; ++k)
        states[k] = s[k];
}

/** n groups of four samples into four rows of n. */
void deinterleave (const float* in, float (*rows)[segmentMax], int n)
{
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 4; ++k)
            rows[k][i] = in[4 * i + k];
}
} // namespace

struct TankQuad::Kernel
{
    using Tanks = std::array<Tank, lanes>;
    static_assert (segmentMax == Tank::tapBlock);

    // The scratch below is written before it is read: left uninitialised.
    Kernel (Tanks& t, const float* l, const float* r, float* const* ol, float* const* orr)
        : tanks (t), inL (l), inR (r), outL (ol), outR (orr)
    {}

    Tanks& tanks;
    const float* inL;
    const float* inR;
    float* const* outL;
    float* const* outR;

    // One segment's signals: the diffused input and the early reflections
    // per tank, and four to a sample while the tanks share the lanes.
    alignas (32) float diffused[lanes][segmentMax];
    alignas (32) float early[lanes][2][segmentMax];
    alignas (32) float quad[4 * segmentMax];

    Tank& tank (int k) { return tanks[(size_t)k]; }

    void run (int n)
    {
        for (int offset = 0; offset < n;)
        {
            // A segment ends where the first tank's 64-sample flush falls.
            int count = std::min (n - offset, segmentMax);
            for (auto& t : tanks)
                count = std::min (count, 64 - t.flushCounter);
            segment (offset, count);
            offset += count;
        }
    }

    void segment (int offset, int count)
    {
        if (! readyFor (count))
        {
            for (int k = 0; k < lanes; ++k)
                tank (k).processBlock (inL + offset, inR + offset, outL[k] + offset, outR[k] + offset, count);
            return;
        }

        if (inputFadersSettled())
        {
            inputStage (offset, count);
            diffusion (count);
        }
        else
        {
            // A slope crossfade: the tanks' own code, one tank at a time.
            for (int k = 0; k < lanes; ++k)
                tank (k).inputAndDiffusion (inL + offset, inR + offset, diffused[k], count);
        }
        for (int k = 0; k < lanes; ++k)
            if (! tank (k).early[0].positions.empty())
                earlyReflections (k, count);

        loop (offset, count);

        for (int k = 0; k < lanes; ++k)
        {
            Tank& t = tank (k);
            if (! t.taps[0].empty())
            {
                tapRows (k, count);
                t.finishTapOutputs (outL[k] + offset, outR[k] + offset, count);
            }
            t.flushCounter += count;
            if (t.flushCounter >= 64)
            {
                t.flushCounter = 0;
                t.flushFilters();
            }
        }
    }

    /** True when every slope fader of the input stage rests on one slope. */
    bool inputFadersSettled()
    {
        for (auto& t : tanks)
            if (! t.cutFader.settled || ! t.lpFader.settled)
                return false;
        return true;
    }

    /** The loop lines of a tank move together, so one write count serves
        all eight: that of the longest line, whose index the others mask. */
    static int loopCounter (const Tank& t)
    {
        int longest = 0;
        for (int h = 0; h < 2; ++h)
            for (int s = 0; s < 4; ++s)
                longest = std::max (longest, t.halves[h].line[s].mask);
        for (int h = 0; h < 2; ++h)
            for (int s = 0; s < 4; ++s)
                if (t.halves[h].line[s].mask == longest)
                    return t.halves[h].line[s].write;
        return 0;
    }

    /** The conditions this path relies on: the loop lines of each tank in
        step, and lines long enough that a segment's reads can wait for its
        writes. Otherwise the segment runs the tanks' own code. */
    bool readyFor (int count)
    {
        for (auto& t : tanks)
        {
            const int counter = loopCounter (t);
            for (int h = 0; h < 2; ++h)
                for (int s = 0; s < 4; ++s)
                    if (t.halves[h].line[s].write != (counter & t.halves[h].line[s].mask))
                        return false;

            if (! t.early[0].positions.empty())
            {
                if (t.early[0].lfos.size() > maxEarlyLfos || t.early[1].lfos.size() > maxEarlyLfos)
                    return false;
                double longest = 0.0;
                for (const auto& side : t.early)
                    for (double position : side.positions)
                        longest = std::max (longest, position);
                const double swing = std::max (std::fabs (t.earlyCurrent), std::fabs (t.earlyTarget));
                if (! (longest + swing + count + 4.0 <= t.earlyLine.size()))
                    return false;
            }
            const double depth = std::max (std::fabs (t.tapDepthCurrent), std::fabs (t.tapDepthTarget));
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

    /** `count` values of a modulator, as `count` calls of RandomLfo::next. */
    static void lfoRun (RandomLfo& lfo, double* out, int count)
    {
        for (int i = 0; i < count;)
        {
            if (lfo.position >= lfo.length)
                Tank::startLfoSegment (lfo);
            const int run = std::min (count - i, lfo.length - lfo.position);
            const __m256d from = _mm256_set1_pd (lfo.from), delta = _mm256_set1_pd (lfo.to - lfo.from);
            const __m256d step = _mm256_set1_pd (lfo.step);
            int j = 0;
            for (; j + 4 <= run; j += 4)
            {
                const __m256d position =
                    _mm256_cvtepi32_pd (_mm_add_epi32 (_mm_set1_epi32 (lfo.position + j), _mm_setr_epi32 (0, 1, 2, 3)));
                _mm256_storeu_pd (out + i + j, lfoShape (from, delta, _mm256_mul_pd (position, step)));
            }
            for (; j < run; ++j)
            {
                const double x = static_cast<double> (lfo.position + j) * lfo.step;
                out[i + j] = lfo.from + (lfo.to - lfo.from) * (x * x * x * (x * (x * 6.0 - 15.0) + 10.0));
            }
            lfo.position += run;
            i += run;
        }
    }

    // Input stage: pre-delay, low cut, bandwidth and low-pass, four tanks in
    // the lanes, for a whole segment. Leaves each tank's result in `diffused`.
    void inputStage (int offset, int count);

    // Diffusion: each voicing's own chain, one tank at a time, stage by stage.
    void diffusion (int count)
    {
        for (int k = 0; k < lanes; ++k)
        {
            Tank& t = tank (k);
            float* x = diffused[k];
            if (t.voicing.onset)
            {
                onsetAllpasses (t.onsetStates, t.onsetAllpass, x, count);
                for (int i = 0; i < 8; ++i)
                    schroederRun (t.onsetLines[i], t.onsetLengths[i], t.onsetDiffusion, x, count);
            }
            else
            {
                const float q[4] = { t.inputDiffusion1, t.inputDiffusion1, t.inputDiffusion2, t.inputDiffusion2 };
                for (int i = 0; i < 4; ++i)
                    schroederRun (t.diffusers[i], t.diffuserLength[i], q[i], x, count);
            }
        }
    }

    // Early reflections of one tank for the segment: the segment's input goes
    // into the line first, then every tap reads its run of the segment.
    void earlyReflections (int k, int count)
    {
        Tank& t = tank (k);
        alignas (32) double depth[segmentMax + 3];
        for (int i = 0; i < count; ++i)
        {
            glideDepth (t.earlyCurrent, t.earlyTarget, t.slow);
            depth[i] = t.earlyCurrent;
        }

        const int writeAt = t.earlyLine.write;
        alignas (32) float input[segmentMax];
        for (int i = 0; i < count; ++i)
            input[i] = flush1 (diffused[k][i]);
        pushRun (t.earlyLine, input, count);

        const int groups = (count + 3) / 4;
        for (int s = 0; s < 2; ++s)
        {
            auto& side = t.early[s];
            alignas (32) double swing[maxEarlyLfos][segmentMax + 3];
            const int lfos = (int)side.lfos.size();
            for (int g = 0; g < lfos; ++g)
            {
                lfoRun (side.lfos[(size_t)g], swing[g], count);
                for (int i = 0; i < count; ++i)
                    swing[g][i] *= depth[i];
                for (int i = count; i < 4 * groups; ++i)
                    swing[g][i] = 0.0;
            }

            float* sum = early[k][s];
            for (int q = 0; q < groups; ++q)
                _mm_store_ps (sum + 4 * q, _mm_setzero_ps());
            const int taps = (int)side.positions.size();
            for (int j = 0; j < taps; ++j)
            {
                const __m256d position = _mm256_set1_pd (side.positions[(size_t)j]);
                const double* moved = swing[side.lfoOfTap[(size_t)j]];
                const __m128 gain = _mm_set1_ps (side.gains[(size_t)j]);
                for (int q = 0; q < groups; ++q)
                {
                    const __m256d delay =
                        _mm256_max_pd (_mm256_add_pd (position, _mm256_load_pd (moved + 4 * q)), _mm256_set1_pd (2.0));
                    const __m128 value = readCubicRun4 (t.earlyLine, writeAt + 4 * q, delay);
                    _mm_store_ps (sum + 4 * q, _mm_add_ps (_mm_load_ps (sum + 4 * q), _mm_mul_ps (gain, value)));
                }
            }
        }
    }

    // The modulated rows of a tap table for the segment, read once the loop
    // has written it; Tank::finishTapOutputs then sums the table.
    void tapRows (int k, int count)
    {
        Tank& t = tank (k);
        alignas (32) double depth[segmentMax];
        for (int i = 0; i < count; ++i)
        {
            t.tapDepthCurrent += (t.tapDepthTarget - t.tapDepthCurrent) * t.slow;
            depth[i] = t.tapDepthCurrent;
        }
        const int groups = (count + 3) / 4;
        for (int s = 0; s < 2; ++s)
            for (const int r : t.modulatedRows[s])
            {
                const auto& tap = t.taps[s][(size_t)r];
                const DelayLine& line = t.halves[tap.half].line[tap.stage];
                alignas (32) double delay[segmentMax + 3];
                lfoRun (t.tapLfos[s][(size_t)r], delay, count);
                for (int i = 0; i < count; ++i)
                    delay[i] = std::max (2.0, tap.position + 1 + delay[i] * depth[i] * tap.modulationSamples);
                for (int i = count; i < 4 * groups; ++i)
                    delay[i] = 2.0;
                // Sample i reads after its own write.
                const int writeAt = line.write - count + 1;
                alignas (16) float value[segmentMax + 3];
                for (int q = 0; q < groups; ++q)
                    _mm_store_ps (value + 4 * q, readCubicRun4 (line, writeAt + 4 * q, _mm256_load_pd (delay + 4 * q)));
                for (int i = 0; i < count; ++i)
                    t.tapValues[s][r][i] = value[i];
            }
    }

    /** Tank's `glide` of a modulation depth. */
    static void glideDepth (double& current, double target, double coefficient)
    {
        current += (target - current) * coefficient;
        if (std::fabs (current) < DBL_MIN)
            current = 0.0;
    }

    // The figure-eight loop of all four tanks, sample by sample: tank k in
    // lane k, each half in its own registers; then the plate outputs.
    void loop (int offset, int count);
};

void TankQuad::Kernel::inputStage (int offset, int count)
{
    alignas (32) float mono[segmentMax];
    for (int i = 0; i < count; ++i)
        mono[i] = flush1 ((inL[offset + i] + inR[offset + i]) * 0.5f);

    // Pre-delay: every read of the segment comes before its writes.
    for (int k = 0; k < lanes; ++k)
    {
        DelayLine& line = tank (k).predelay;
        const int n = tank (k).predelaySamples;
        for (int i = 0; i < count; ++i)
            quad[4 * i + k] = i >= n ? mono[i - n] : line.line[(size_t)((line.write + i - n) & line.mask)];
        pushRun (line, mono, count);
    }

    SvfLanes cut12, cut24a, cut24b;
    cut12.load ([&] (int k) -> Svf& { return tank (k).cut12; });
    cut24a.load ([&] (int k) -> Svf& { return tank (k).cut24a; });
    cut24b.load ([&] (int k) -> Svf& { return tank (k).cut24b; });
    BiquadLanes input, lp6, lp12, lp24a, lp24b;
    input.load ([&] (int k) -> BiquadSection& { return tank (k).inputFilter; });
    lp6.load ([&] (int k) -> BiquadSection& { return tank (k).lp6; });
    lp12.load ([&] (int k) -> BiquadSection& { return tank (k).lp12; });
    lp24a.load ([&] (int k) -> BiquadSection& { return tank (k).lp24a; });
    lp24b.load ([&] (int k) -> BiquadSection& { return tank (k).lp24b; });

    const __m128 c = floats ([&] (int k) { return tank (k).cutC; });
    const __m128 half = floats ([&] (int k) { return (1.0f + tank (k).cutC) * 0.5f; });
    __m128 previous = floats ([&] (int k) { return tank (k).cutPrevious; });
    __m128 cut6 = floats ([&] (int k) { return tank (k).cut6; });
    const __m128i cutIndex = _mm_setr_epi32 (tank (0).cutFader.index, tank (1).cutFader.index, tank (2).cutFader.index,
                                             tank (3).cutFader.index);
    const __m128 shaped = laneMask (tank (0).shaped, tank (1).shaped, tank (2).shaped, tank (3).shaped);
    const __m128 bandwidth = floats ([&] (int k) { return tank (k).bandwidth; });
    const __m128 keep = floats ([&] (int k) { return 1.0f - tank (k).bandwidth; });
    __m128 bandwidthState = floats ([&] (int k) { return tank (k).bandwidthState; });
    // Until its first design a resting low-pass passes its input untouched.
    const auto lpIdle = [&] (int k) {
        const Tank& t = tank (k);
        return t.lpCorner < 0.0 && t.lpFader.settled && t.lpFader.index == 0;
    };
    const __m128 lpSkipped = laneMask (lpIdle (0), lpIdle (1), lpIdle (2), lpIdle (3));
    const bool lowPass = _mm_movemask_ps (lpSkipped) != 0xF;
    const __m128i lpIndex =
        _mm_setr_epi32 (tank (0).lpFader.index, tank (1).lpFader.index, tank (2).lpFader.index, tank (3).lpFader.index);

    for (int i = 0; i < count; ++i)
    {
        const __m128 p = _mm_load_ps (quad + 4 * i);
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
            const __m128 y6 = lp6.tick (l);
            const __m128 y12 = lp12.tick (l);
            const __m128 y24 = lp24b.tick (lp24a.tick (l));
            g = _mm_blendv_ps (pick (f, y6, y12, y24, lpIndex), f, lpSkipped);
        }
        _mm_store_ps (quad + 4 * i, g);
    }

    const __m128 all = _mm_castsi128_ps (_mm_set1_epi32 (-1));
    cut12.store ([&] (int k) -> Svf& { return tank (k).cut12; }, all);
    cut24a.store ([&] (int k) -> Svf& { return tank (k).cut24a; }, all);
    cut24b.store ([&] (int k) -> Svf& { return tank (k).cut24b; }, all);
    input.store ([&] (int k) -> BiquadSection& { return tank (k).inputFilter; }, shaped);
    const __m128 running = _mm_andnot_ps (lpSkipped, all);
    lp6.store ([&] (int k) -> BiquadSection& { return tank (k).lp6; }, running);
    lp12.store ([&] (int k) -> BiquadSection& { return tank (k).lp12; }, running);
    lp24a.store ([&] (int k) -> BiquadSection& { return tank (k).lp24a; }, running);
    lp24b.store ([&] (int k) -> BiquadSection& { return tank (k).lp24b; }, running);
    for (int k = 0; k < lanes; ++k)
    {
        Tank& t = tank (k);
        t.cutPrevious = lane (previous, k);
        t.cut6 = lane (cut6, k);
        t.bandwidthState = lane (bandwidthState, k);
    }
    deinterleave (quad, diffused, count);
}

namespace
{
constexpr int dd1 = 0, delay1 = 1, dd2 = 2, delay2 = 3;

/** The lines the plate's fourteen output taps read: loop half, stage. */
struct PlateTap
{
    int half, stage;
};
constexpr PlateTap plateTaps[14] = { { 1, delay1 }, { 1, delay1 }, { 1, dd2 },    { 1, delay2 }, { 0, delay1 },
                                     { 0, dd2 },    { 0, delay2 }, { 0, delay1 }, { 0, delay1 }, { 0, dd2 },
                                     { 0, delay2 }, { 1, delay1 }, { 1, dd2 },    { 1, delay2 } };

/** Four output taps of one tank, read together. */
struct TapGroup
{
    const float* line[4];
    __m128i mask;
    __m256d plusOne; // tap length + 1: taps read after the sample's writes
};
} // namespace

void TankQuad::Kernel::loop (int offset, int count)
{
    // Lines and masks: [half][stage], lane = tank. One write count per tank.
    float* data[2][4][lanes];
    int size[2][4][lanes];
    __m128i mask[2][4];
    __m256d length[2][4];
    for (int h = 0; h < 2; ++h)
        for (int s = 0; s < 4; ++s)
        {
            for (int k = 0; k < lanes; ++k)
            {
                data[h][s][k] = tank (k).halves[h].line[s].line.data();
                size[h][s][k] = tank (k).halves[h].line[s].size();
            }
            mask[h][s] = _mm_setr_epi32 (tank (0).halves[h].line[s].mask, tank (1).halves[h].line[s].mask,
                                         tank (2).halves[h].line[s].mask, tank (3).halves[h].line[s].mask);
            length[h][s] = doubles ([&] (int k) { return (double)tank (k).halves[h].length[s]; });
        }
    const int start[lanes] = { loopCounter (tank (0)), loopCounter (tank (1)), loopCounter (tank (2)),
                               loopCounter (tank (3)) };
    __m128i counter = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (start));

    const __m128 plain = laneMask (! tank (0).voicing.motion, ! tank (1).voicing.motion, ! tank (2).voicing.motion,
                                   ! tank (3).voicing.motion);
    __m128 decayGain, diffusion1, diffusion2, damping, keep, bassOn;
    SvfLanes shelf[2];
    const auto loadCoefficients = [&] {
        decayGain = floats ([&] (int k) { return tank (k).decayGain; });
        diffusion1 = floats ([&] (int k) { return tank (k).decayDiffusion1; });
        diffusion2 = floats ([&] (int k) { return tank (k).decayDiffusion2; });
        damping = floats ([&] (int k) { return tank (k).damping; });
        keep = floats ([&] (int k) { return 1.0f - tank (k).damping; });
        bassOn = laneMask (tank (0).bassCurrent != 1.0, tank (1).bassCurrent != 1.0, tank (2).bassCurrent != 1.0,
                           tank (3).bassCurrent != 1.0);
    };
    loadCoefficients();
    for (int h = 0; h < 2; ++h)
        shelf[h].load ([&] (int k) -> Svf& { return tank (k).halves[h].shelf; });
    __m128 dampState[2] = { floats ([&] (int k) { return tank (k).halves[0].dampState; }),
                            floats ([&] (int k) { return tank (k).halves[1].dampState; }) };

    // Motion: the modulators' values of this sample, scaled by their depths;
    // zero for the tanks without motion.
    constexpr int values = RandomLfoBank<Tank::motionLfos>::padded;
    alignas (32) double motion[lanes][values] = {};
    __m256d depth[lanes], depthTarget[lanes];
    int motionTanks[lanes], motionCount = 0;
    TapGroup taps[lanes][4];
    for (int k = 0; k < lanes; ++k)
    {
        Tank& t = tank (k);
        if (! t.voicing.motion)
            continue;
        motionTanks[motionCount++] = k;
        depth[k] = _mm256_setr_pd (t.excursionCurrent, t.innerCurrent, t.outerCurrent, 0.0);
        depthTarget[k] = _mm256_setr_pd (t.excursionTarget, t.innerTarget, t.outerTarget, 0.0);
        for (int g = 0; g < 4; ++g)
        {
            int m[4];
            for (int j = 0; j < 4; ++j)
            {
                const int tap = std::min (4 * g + j, 13); // the last group repeats tap 13
                const auto& where = plateTaps[tap];
                taps[k][g].line[j] = data[where.half][where.stage][k];
                m[j] = t.halves[where.half].line[where.stage].mask;
            }
            taps[k][g].mask = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (m));
            taps[k][g].plusOne = doubles ([&] (int j) { return (double)(t.outputTaps[std::min (4 * g + j, 13)] + 1); });
        }
    }

    // Which modulator moves each read of the loop: [half][read].
    enum Read
    {
        feedback,
        diffuser1,
        delay,
        diffuser2
    };
    constexpr int modulatorOf[2][4] = {
        { Tank::firstInner + 5, Tank::lfoA, Tank::firstInner + 2, Tank::firstInner + 0 },
        { Tank::firstInner + 4, Tank::lfoB, Tank::firstInner + 3, Tank::firstInner + 1 },
    };
    const auto modulation = [&] (int h, int read) {
        const int m = modulatorOf[h][read];
        return _mm256_setr_pd (motion[0][m], motion[1][m], motion[2][m], motion[3][m]);
    };

    bool anyGliding = false;
    for (auto& t : tanks)
        anyGliding = anyGliding || t.bassGliding;

    for (int i = 0; i < count; ++i)
    {
        if (anyGliding)
        {
            bool stepped = false;
            anyGliding = false;
            for (auto& t : tanks)
            {
                const bool gliding = t.bassGliding;
                t.countBassSample();
                stepped = stepped || (gliding && t.bassCounter == 0);
                anyGliding = anyGliding || t.bassGliding;
            }
            if (stepped)
            {
                loadCoefficients();
                for (int h = 0; h < 2; ++h)
                {
                    const __m128 ic1 = shelf[h].ic1, ic2 = shelf[h].ic2;
                    shelf[h].load ([&] (int k) -> Svf& { return tank (k).halves[h].shelf; });
                    shelf[h].ic1 = ic1;
                    shelf[h].ic2 = ic2;
                }
            }
        }

        for (int m = 0; m < motionCount; ++m)
        {
            const int k = motionTanks[m];
            Tank& t = tank (k);
            __m256d d = _mm256_add_pd (
                depth[k], _mm256_mul_pd (_mm256_sub_pd (depthTarget[k], depth[k]), _mm256_set1_pd (t.fast)));
            const __m256d tiny =
                _mm256_cmp_pd (_mm256_andnot_pd (_mm256_set1_pd (-0.0), d), _mm256_set1_pd (DBL_MIN), _CMP_LT_OQ);
            depth[k] = d = _mm256_andnot_pd (tiny, d);

            auto& bank = t.motion;
            if (bank.untilSegmentEnd <= 0.0)
                t.startMotionSegments();
            bank.untilSegmentEnd -= 1.0;
            const __m256d scale[3] = { _mm256_permute4x64_pd (d, 0x50), _mm256_permute4x64_pd (d, 0x55),
                                       _mm256_permute4x64_pd (d, 0xAA) };
            for (int g = 0; g < values; g += 4)
            {
                const __m256d position = _mm256_load_pd (bank.position + g);
                const __m256d x = _mm256_mul_pd (position, _mm256_load_pd (bank.step + g));
                _mm256_store_pd (bank.position + g, _mm256_add_pd (position, _mm256_set1_pd (1.0)));
                const __m256d value = lfoShape (_mm256_load_pd (bank.from + g), _mm256_load_pd (bank.delta + g), x);
                _mm256_store_pd (motion[k] + g, _mm256_mul_pd (value, scale[std::min (g / 4, 2)]));
            }
        }

        // Every read of the sample comes before its writes.
        __m128 r[2][4];
        for (int h = 0; h < 2; ++h)
        {
            const int other = 1 - h;
            r[h][feedback] = readCubic4 (data[other][delay2], counter, mask[other][delay2],
                                         _mm256_add_pd (length[other][delay2], modulation (h, feedback)), plain);
            r[h][diffuser1] = readCubic4 (data[h][dd1], counter, mask[h][dd1],
                                          _mm256_add_pd (length[h][dd1], modulation (h, diffuser1)), plain);
            r[h][delay] = readCubic4 (data[h][delay1], counter, mask[h][delay1],
                                      _mm256_add_pd (length[h][delay1], modulation (h, delay)), plain);
            r[h][diffuser2] = readCubic4 (data[h][dd2], counter, mask[h][dd2],
                                          _mm256_add_pd (length[h][dd2], modulation (h, diffuser2)), plain);
        }

        const __m128 d = _mm_setr_ps (diffused[0][i], diffused[1][i], diffused[2][i], diffused[3][i]);
        for (int h = 0; h < 2; ++h)
        {
            const auto at = [&] (int stage) { return _mm_and_si128 (counter, mask[h][stage]); };
            const __m128 x = _mm_add_ps (d, _mm_mul_ps (decayGain, r[h][feedback]));
            const __m128 b = r[h][diffuser1];
            const __m128 v = _mm_add_ps (x, _mm_mul_ps (diffusion1, b));
            push4 (data[h][dd1], size[h][dd1], at (dd1), flush4 (v));
            const __m128 y = _mm_sub_ps (b, _mm_mul_ps (diffusion1, v));
            push4 (data[h][delay1], size[h][delay1], at (delay1), flush4 (y));

            dampState[h] = flush4 (_mm_add_ps (_mm_mul_ps (keep, r[h][delay]), _mm_mul_ps (damping, dampState[h])));
            const __m128 shelved = shelf[h].tick (dampState[h]);
            const __m128 damped = _mm_blendv_ps (dampState[h], shelved, bassOn);

            const __m128 p = r[h][diffuser2];
            const __m128 w = _mm_sub_ps (_mm_mul_ps (decayGain, damped), _mm_mul_ps (diffusion2, p));
            push4 (data[h][dd2], size[h][dd2], at (dd2), flush4 (w));
            push4 (data[h][delay2], size[h][delay2], at (delay2), flush4 (_mm_add_ps (_mm_mul_ps (diffusion2, w), p)));
        }
        counter = _mm_add_epi32 (counter, _mm_set1_epi32 (1));

        // The plate outputs, read after every write of the sample. (The tap
        // tables read theirs once the segment is written.)
        alignas (16) int now[lanes];
        _mm_store_si128 (reinterpret_cast<__m128i*> (now), counter);
        for (int m = 0; m < motionCount; ++m)
        {
            const int k = motionTanks[m];
            Tank& t = tank (k);
            if (! t.taps[0].empty())
                continue;
            alignas (16) float tap[16];
            for (int g = 0; g < 4; ++g)
            {
                const __m256d delayed = _mm256_max_pd (
                    _mm256_add_pd (taps[k][g].plusOne, _mm256_load_pd (motion[k] + Tank::firstOuter + 4 * g)),
                    _mm256_set1_pd (2.0));
                _mm_store_ps (tap + 4 * g, readCubic4 (taps[k][g].line, _mm_set1_epi32 (now[k]), taps[k][g].mask,
                                                       delayed, _mm_setzero_ps()));
            }
            float l = 0.6f * (tap[0] + tap[1] - tap[2] + tap[3] - tap[4] - tap[5] - tap[6]);
            float rr = 0.6f * (tap[7] + tap[8] - tap[9] + tap[10] - tap[11] - tap[12] - tap[13]);
            if (! t.early[0].positions.empty())
            {
                l += early[k][0][i];
                rr += early[k][1][i];
            }
            const float crossFeed = static_cast<float> (t.voicing.crossFeed);
            if (crossFeed != 0.0f)
            {
                const float l0 = l;
                l = l0 + crossFeed * rr;
                rr = rr + crossFeed * l0;
            }
            outL[k][offset + i] = l;
            outR[k][offset + i] = rr;
        }
    }

    // State back into the tanks.
    for (int k = 0; k < lanes; ++k)
    {
        Tank& t = tank (k);
        for (int h = 0; h < 2; ++h)
        {
            for (auto& line : t.halves[h].line)
                line.write = (start[k] + count) & line.mask;
            t.halves[h].dampState = lane (dampState[h], k);
        }
        if (t.voicing.motion)
        {
            alignas (32) double current[4];
            _mm256_store_pd (current, depth[k]);
            t.excursionCurrent = current[0];
            t.innerCurrent = current[1];
            t.outerCurrent = current[2];
        }
    }
    const __m128 all = _mm_castsi128_ps (_mm_set1_epi32 (-1));
    for (int h = 0; h < 2; ++h)
        shelf[h].store ([&] (int k) -> Svf& { return tank (k).halves[h].shelf; }, all);
}

void TankQuad::process (std::array<Tank, lanes>& tanks, const float* inL, const float* inR, float* const* outL,
                        float* const* outR, int n) noexcept
{
    for (auto& t : tanks)
        if (! t.built)
        {
            for (int k = 0; k < lanes; ++k)
                tanks[(size_t)k].process (inL, inR, outL[k], outR[k], n);
            return;
        }
    Kernel kernel (tanks, inL, inR, outL, outR);
    kernel.run (n);
}

} // namespace quorvane::space::engines
