#pragma once

namespace quorvane::space::engines
{
/** Every setting of the reverb engine, as 25 plain floats in a fixed order.

    The engine never reads parameters itself: callers fill one of these and
    the engine sanitises its own copy. Range limits are applied by the stages
    that use a field; the sanitiser only replaces non-finite values.
*/
struct EngineParams
{
    float mode = 0.0f;        // 0 Plate, 1 Hall, 2 Ambience, 3 Room
    float variant = 3.0f;     // fixed, read by no stage
    float decay = 2.0f;       // s
    float predelay = 10.0f;   // ms
    float tone = 5000.0f;     // Hz
    float density = 100.0f;   // %
    float mod = 100.0f;       // %
    float lowcut = 150.0f;    // Hz
    float mix = 30.0f;        // %
    float lpf = 8000.0f;      // Hz
    float lpfslope = 0.0f;    // 0 = 6, 1 = 12, 2 = 24 dB/oct
    float cutslope = 1.0f;    // same coding
    float bass = 1.0f;        // ×
    float cuton = 1.0f;       // switch
    float lpfon = 0.0f;       // switch
    float width = 100.0f;     // %
    float duck = 0.0f;        // fixed, read by no stage
    float monoon = 0.0f;      // switch
    float monobass = 120.0f;  // Hz
    float deesson = 0.0f;     // switch
    float deesslo = 5000.0f;  // Hz
    float deesshi = 9000.0f;  // Hz
    float deessthr = -45.0f;  // dB
    float deessrange = 12.0f; // dB, fixed in every record the plug-in builds
    float duckon = 0.0f;      // fixed, read by no stage

    static constexpr int numFields = 25;

    /** A copy in which every non-finite field holds that field's default. */
    static EngineParams sanitised (const EngineParams& in) noexcept;

    /** Tank selected by `mode`: trunc(mode) limited to 0 Plate .. 3 Room. */
    int tankIndex() const noexcept;
    /** `decay` limited for the selected tank. */
    double effectiveDecay() const;
    /** Per-pass decay gain that the engine computes for `tank`. */
    double decayGain (int tank) const;
    /** Low-cut corner in force: `lowcut` while `cuton` is on, else 20 Hz. */
    double effectiveLowCut() const noexcept;
    /** Low-pass corner in force; 20000 Hz or more means the low-pass is off. */
    double effectiveLowPass() const noexcept;
    /** Slope choice 0, 1, 2 (and beyond) as 6, 12 or 24 dB/oct. */
    static int slopeDb (float choice) noexcept;
    /** Centre and q of the de-ess band from `deesslo` and `deesshi`. */
    void deessBand (double& centreHz, double& q) const noexcept;

    /** Field access by slot number 0..24, in the order above. */
    float& operator[] (int slot) noexcept;
    float operator[] (int slot) const noexcept;
};

static_assert (sizeof (EngineParams) == EngineParams::numFields * sizeof (float),
               "EngineParams must stay 25 packed floats");

/** A switch field counts as on from 0.5 upwards. */
inline bool isOn (float switchValue) noexcept { return switchValue >= 0.5f; }

} // namespace quorvane::space::engines
