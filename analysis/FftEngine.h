#pragma once

#include <cstdint>

namespace reverb
{
/** A forward real FFT of one fixed power-of-two size.

    Owns its transform plan and two 64-byte-aligned float buffers. All
    allocation and planning happens in prepare(), which runs on the
    message thread; forward() only executes the plan.

    The output layout is "ordered": element 0 holds the DC term, element 1
    the Nyquist term, then the real and imaginary parts of bins 1 to N/2-1
    in pairs. No scaling is applied.
*/
class FftEngine
{
public:
    FftEngine() = default;
    ~FftEngine();

    FftEngine (const FftEngine&) = delete;
    FftEngine& operator= (const FftEngine&) = delete;

    /** Sets up a transform of n points: n a power of two in [32, 2^26].
        Returns false (and leaves the engine empty) for any other n or when
        the plan or the buffers cannot be made. */
    bool prepare (int n);

    /** Transforms size() floats from in into size() floats at out, in the
        ordered layout. Does nothing while not prepared. */
    void forward (const float* in, float* out) noexcept;

    /** The transform's own input buffer of size() floats (nullptr while not
        prepared): fill it, then call transform(). Spares forward()'s two
        copies when the caller reads only part of the result. */
    float* inputBuffer() noexcept { return input; }

    /** Transforms inputBuffer(), whose contents it may overwrite, and
        returns bins 0 to N/2 as (re, im) pairs, 2 * (N/2 + 1) floats,
        valid until the next transform; nullptr while not prepared. */
    const float* transform() noexcept;

    int size() const noexcept { return size_; }

private:
    void release() noexcept;

    void* setup = nullptr;   // the library's plan
    float* input = nullptr;  // size floats
    float* output = nullptr; // size + 2 floats: bins 0 to N/2 as complex pairs
    std::int32_t size_ = 0;
};

} // namespace reverb
