#pragma once

#include <cstddef>
#include <vector>

namespace quorvane::space::engines
{
/** A power-of-two ring of floats: indexes wrap by masking, so reads never
    branch. `write` is the index of the next write.

    The first `guard` samples are mirrored past the end of the ring, so the
    four samples of a cubic read sit side by side after a single mask.
*/
struct DelayLine
{
    static constexpr int guard = 3;

    std::vector<float> line; // size() samples, then the mirrored guard
    int mask = 0;
    int write = 0;

    /** Sizes the line for a longest delay of `longestDelay` samples: the
        smallest power of two of at least longestDelay + 8. Allocates, and
        clears the line.
    */
    void resize (int longestDelay)
    {
        int size = 1;
        while (size < longestDelay + 8)
            size <<= 1;
        line.assign (static_cast<std::size_t> (size + guard), 0.0f);
        mask = size - 1;
        write = 0;
    }

    int size() const noexcept { return mask + 1; }

    void clear() noexcept
    {
        for (auto& s : line)
            s = 0.0f;
        write = 0;
    }

    /** Stores x at the write index and moves it on. */
    void push (float x) noexcept
    {
        line[static_cast<std::size_t> (write)] = x;
        if (write < guard)
            line[static_cast<std::size_t> (write + mask + 1)] = x;
        write = (write + 1) & mask;
    }

    /** The sample n back from the write index: an n-sample delay when read
        before this sample's push, n - 1 when read after it.
    */
    float read (int n) const noexcept { return line[static_cast<std::size_t> ((write - n) & mask)]; }

    /** 4-point Catmull-Rom read, `delay` samples back from the write index. */
    float readCubic (double delay) const noexcept
    {
        const int i = static_cast<int> (delay);
        const double f = delay - i;
        const int base = write - i;
        const double y0 = at (base);
        const double yn = at (base + 1);
        const double y1 = at (base - 1);
        const double y2 = at (base - 2);
        const double c1 = 0.5 * (y1 - yn);
        const double c2 = yn - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
        const double c3 = 1.5 * (y0 - y1) + 0.5 * (y2 - yn);
        return static_cast<float> (((c3 * f + c2) * f + c1) * f + y0);
    }

    float at (int index) const noexcept { return line[static_cast<std::size_t> (index & mask)]; }
};

/** N cubic reads done together: the four samples of every read are gathered
    first and then interpolated in one loop that the compiler runs on vector
    registers. Each result is exactly what DelayLine::readCubic gives.
*/
template <int N>
struct CubicReads
{
    double f[N], y0[N], yn[N], y1[N], y2[N];

    void gather (int k, const DelayLine& line, double delay) noexcept
    {
        const int i = static_cast<int> (delay);
        f[k] = delay - i;
        const float* p = line.line.data() + ((line.write - i - 2) & line.mask);
        y2[k] = p[0];
        y1[k] = p[1];
        y0[k] = p[2];
        yn[k] = p[3];
    }

    /** Results of the first `count` gathered reads. */
    void interpolate (float* out, int count = N) const noexcept
    {
        for (int k = 0; k < count; ++k)
        {
            const double c1 = 0.5 * (y1[k] - yn[k]);
            const double c2 = yn[k] - 2.5 * y0[k] + 2.0 * y1[k] - 0.5 * y2[k];
            const double c3 = 1.5 * (y0[k] - y1[k]) + 0.5 * (y2[k] - yn[k]);
            out[k] = static_cast<float> (((c3 * f[k] + c2) * f[k] + c1) * f[k] + y0[k]);
        }
    }
};

} // namespace quorvane::space::engines
