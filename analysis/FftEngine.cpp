#include "analysis/FftEngine.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fftw3.h>

namespace reverb
{
namespace
{
// The library's planner keeps global state (wisdom, twiddle tables), so
// creating or destroying plans on two threads at once corrupts it. Two
// guards: our own process-wide mutex serialises every plan call this
// code makes, and the library's own hook (from its threads add-on)
// serialises planner calls of every other user of the same shared
// library in the process, such as another plug-in in the host.
std::mutex& plannerMutex()
{
    static std::mutex m;
    return m;
}

void makePlannerThreadSafe()
{
    static std::once_flag once;
    std::call_once (once, [] { fftwf_make_planner_thread_safe(); });
}

float* allocateAligned (int count)
{
    const std::size_t bytes = ((sizeof (float) * (std::size_t)count + 63) / 64) * 64;
    auto* p = static_cast<float*> (std::aligned_alloc (64, bytes));
    if (p != nullptr)
        std::memset (p, 0, bytes);
    return p;
}

bool isPowerOfTwo (int n) noexcept { return n > 0 && (n & (n - 1)) == 0; }
} // namespace

FftEngine::~FftEngine() { release(); }

void FftEngine::release() noexcept
{
    if (setup != nullptr)
    {
        makePlannerThreadSafe();
        std::lock_guard<std::mutex> lock (plannerMutex());
        fftwf_destroy_plan (static_cast<fftwf_plan> (setup));
        setup = nullptr;
    }
    size_ = 0;
    std::free (input);
    std::free (output);
    input = output = nullptr;
}

bool FftEngine::prepare (int n)
{
    release();
    if (! isPowerOfTwo (n) || n < 32 || n > (1 << 26))
        return false;

    input = allocateAligned (n);
    output = allocateAligned (n + 2);
    if (input == nullptr || output == nullptr)
    {
        release();
        return false;
    }

    makePlannerThreadSafe();
    {
        std::lock_guard<std::mutex> lock (plannerMutex());
        // Estimate, not measure: measuring would take long enough to stall
        // the editor's opening, and it would overwrite the buffers.
        setup = fftwf_plan_dft_r2c_1d (n, input, reinterpret_cast<fftwf_complex*> (output),
                                       FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    }
    if (setup == nullptr)
    {
        release();
        return false;
    }
    size_ = n;
    return true;
}

const float* FftEngine::transform() noexcept
{
    if (size_ <= 0)
        return nullptr;
    fftwf_execute (static_cast<fftwf_plan> (setup));
    return output;
}

void FftEngine::forward (const float* in, float* out) noexcept
{
    if (size_ <= 0)
        return;
    const int n = size_;
    std::memcpy (input, in, sizeof (float) * (std::size_t)n);
    transform();

    // The complex layout already has bin j at [2j, 2j + 1]; only the DC
    // term's (always zero) imaginary slot is replaced by the Nyquist term.
    std::memcpy (out, output, sizeof (float) * (std::size_t)n);
    out[1] = output[n];
}

} // namespace reverb
