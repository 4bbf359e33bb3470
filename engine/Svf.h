#pragma once

namespace quorvane::space::engines
{
/** Topology-preserving state-variable filter for up to 16 channels.
    Coefficients are doubles, states floats; a new filter passes its input.
*/
struct Svf
{
    static constexpr int maxChannels = 16;

    /** Response kinds of the Butterworth sections and the band-pass. */
    enum class Kind
    {
        lowPass,
        highPass
    };

    /** Shapes of `design`, numbered as the callers store them. */
    enum Shape : int
    {
        bell = 0,
        highPass = 3,
        lowPass = 4
    };

    double sampleRate = 48000.0;
    int channels = 1;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double m0 = 1.0, m1 = 0.0, m2 = 0.0;
    float ic1[maxChannels] = {};
    float ic2[maxChannels] = {};

    /** A rate that is not a positive finite number is taken as 48000;
        channels are limited to 1..16. Coefficients are left as they are.
    */
    void init (double newSampleRate, int numChannels) noexcept;

    float tick (int channel, float x) noexcept
    {
        const double e = static_cast<double> (x) - ic2[channel];
        const double p = a1 * ic1[channel] + a2 * e;
        const double q = ic2[channel] + a2 * ic1[channel] + a3 * e;
        ic1[channel] = static_cast<float> (2.0 * p - ic1[channel]);
        ic2[channel] = static_cast<float> (2.0 * q - ic2[channel]);
        return static_cast<float> (m0 * x + m1 * p + m2 * q);
    }

    /** Both states of a channel become zero when either is not finite;
        otherwise states below 1e-15 in magnitude become zero.
    */
    void flush() noexcept;
    /** Only the first rule of `flush`. */
    void flushNonFinite() noexcept;
    void clear() noexcept;
    /** True when every state of every channel is +0. */
    bool isSilent() const noexcept;

    /** Butterworth section with damping k = 1/q. */
    void designButterworth (Kind kind, double frequency, double q) noexcept;
    /** The same section with its damping given directly. */
    void designSection (Kind kind, double frequency, double k) noexcept;
    /** Band-pass with unity gain at its peak. */
    void designBandPass (double frequency, double q) noexcept;
    /** Bell, high-pass or low-pass; any other shape passes the input. */
    void design (int shape, double frequency, double q, double gainDb) noexcept;

    /** Sets a1..a3 from the prewarped gain g and damping k, and the mix. */
    void setCoefficients (double g, double k, double newM0, double newM1, double newM2) noexcept;

    /** tan(pi f'/fs) with f' limited to [1, 0.49 fs]. */
    double prewarp (double frequency) const noexcept;
};

} // namespace quorvane::space::engines
