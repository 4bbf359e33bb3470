#pragma once

#include "engine/Engine.h"
#include "engine/TankState.h"
#include "engine/TankTopology.h"
#include "engine/Voicing.h"

#include <cstdint>
#include <vector>

namespace quorvane::space::engines
{
/** What one tank needs of the user's settings (the core builds it per tank). */
struct TankSettings
{
    double predelayMs = 10.0;
    double lowCutHz = 150.0;
    double dampingHz = 5000.0;
    double density = 1.0;       // density / 100
    double modulation = 1.0;    // mod / 100
    int lowCutSlopeDb = 12;     // 6, 12 or 24
    double lowPassHz = 20000.0; // 20000 = off
    int lowPassSlopeDb = 6;     // 6, 12 or 24
    double bass = 1.0;
};

/** Early-reflection taps spread over [a, b] samples with a plateau and an
    exponential fade, signs shuffled from `seed`, gains of unit energy.
*/
void makeEarlyTaps (int count, double a, double b, std::uint32_t seed, double plateau, double fade,
                    std::vector<double>& positions, std::vector<double>& gains);

/** One reverberator: a figure-eight plate loop (two cross-coupled halves)
    fed by a mono input stage and read in stereo through taps, shaped by a
    voicing. Its wiring and delay lengths are in engine/TankTopology.h, what
    it holds in engine/TankState.h.
*/
class Tank final : public Engine, private TankState
{
public:
    /** Lowest corners the filters are designed at: at or below 0 Hz they
        would be unstable or not a number.
    */
    static constexpr double minimumLowCutHz = 1.0;
    static constexpr double minimumLowPassHz = 20.0;
    /** Time constant of the glides that carry a new decay gain, damping and
        diffusion to the loop. They move every flush interval; in between, the
        coefficients ramp from one point to the next sample by sample.
        Shorter glides let a jump of density brighten the tail audibly (a
        diffuser's stored energy comes out at once); longer ones make a moved
        fader lag. */
    static constexpr double coefficientGlideMs = 50.0;
    /** Length of the crossfades that carry a pre-delay change from the old
        read position to the new one, and a low-pass corner change from the
        sections of the old design to sections of the new one. A read
        position that jumps splices the input, which splashes through the
        tank; one that moves would sweep the pitch. Sections whose design
        jumps ring: their states do not fit it. A change that comes while a
        crossfade runs waits for its end, then the next one starts toward the
        latest setting (one asking for where the crossfade came from turns
        it round): two sources at most, whatever the automation does.
        Shorter crossfades let a steady low tone tick. */
    static constexpr double changeFadeMs = 20.0;

    /** Sizes every line for the rate and voicing, seeds the modulators and
        builds the taps, then resets. Allocates.
    */
    void build (double sampleRate, const Voicing& v);

    /** Takes new settings; the first call after `build` takes every value at
        once, later ones ramp: slopes, pre-delay and low-pass corner
        crossfade, the bass steps, modulation depths, decay gain, damping and
        diffusion glide. Filters are designed only when their corner changed.
        Does not allocate.
    */
    void apply (const TankSettings& s, double decayGain);

    void reset() override;
    void process (const float* inL, const float* inR, float* outL, float* outR, int n) override;

    /** True when every delay line and every filter state holds exact zeros:
        the tank then answers silent input with silence, bit for bit.
        Reads the whole state; meant for an occasional check.
    */
    bool isSilent() const noexcept;

    /** Stands in for `process` of n silent samples while the tank is silent:
        modulators, glides, faders and counters move on exactly as they would,
        and the state stays zero.
    */
    void idle (int n) noexcept;

    /** True when a tank hears silence from these inputs: their mono sum
        flushes to zero at every sample.
    */
    static bool inputIsSilent (const float* inL, const float* inR, int n) noexcept;

    // Read by tests and by the analysis of the engine.
    double getSampleRate() const noexcept { return sampleRate; }
    double scale() const noexcept { return k; }
    /** The position the pre-delay reads; while a change crossfades, the
        one it fades from. */
    int getPredelaySamples() const noexcept { return predelay.position; }
    /** The corner the low-pass sections are designed at (-1: none yet);
        while a change crossfades, the one it fades from. */
    double lowPassCorner() const noexcept { return lpCorner; }
    bool lowPassFading() const noexcept { return lpFade.running; }
    float getDecayGain() const noexcept { return decayGain; }
    float getDecayDiffusion2() const noexcept { return decayDiffusion2; }
    float getInputDiffusion1() const noexcept { return inputDiffusion1; }
    float getInputDiffusion2() const noexcept { return inputDiffusion2; }
    float getOnsetDiffusion() const noexcept { return onsetDiffusion; }
    float getDamping() const noexcept { return damping; }
    /** True while decay gain, damping or diffusion move toward new values. */
    bool coefficientsGliding() const noexcept { return gliding || ramping; }
    double getBassMultiplier() const noexcept { return bassCurrent; }
    const SlopeFader& lowCutFader() const noexcept { return cutFader; }
    const SlopeFader& lowPassFader() const noexcept { return lpFader; }
    int loopLength (int half, int stage) const noexcept { return halves[half].length[stage]; }
    int inputDiffuserLength (int i) const noexcept { return diffuserLength[i]; }
    int onsetLength (int i) const noexcept { return onsetLengths[i]; }
    int outputTap (int i) const noexcept { return outputTaps[i]; }

    // The vector path (TankQuad) runs four tanks on their states, and takes
    // these steps of the tank's own code where its lanes stop.
    TankState& state() noexcept { return *this; }
    void designStaleShelves() noexcept;
    /** The ramped coefficients of the sample at `position` of the flush
        interval; only while `ramping`. */
    void rampTo (int position) noexcept;
    /** One sample's bass glide bookkeeping: every bassStepInterval-th
        sample of a glide steps it and redesigns the shelves.
    */
    void countBassSample() noexcept
    {
        if (bassGliding && ++bassCounter >= topology::bassStepInterval)
        {
            bassCounter = 0;
            stepBassGlide();
        }
    }
    /** The input stage for a run, as `process` runs it: the stand-in while
        a slope or a corner crossfades. No coefficient of it ramps. */
    void inputStageRun (const float* inL, const float* inR, float* out, int count) noexcept;
    /** The pre-delay for a run of samples whose input is already flushed:
        the stand-in while a crossfade ends. */
    void predelayRun (const float* flushedInput, float* out, int count) noexcept;
    /** What ends every flush interval: filter states are flushed and the
        coefficient glides take a step. */
    void endFlushInterval() noexcept;
    void startMotionSegments() noexcept;
    static void startLfoSegment (RandomLfo& lfo) noexcept;

private:
    int scaled (double referenceSamples) const noexcept;

    DelayLine& loopLine (topology::LoopLine at) noexcept { return halves[at.half].line[at.stage]; }
    int loopLineLength (topology::LoopLine at) const noexcept { return halves[at.half].length[at.stage]; }
    void designShelves() noexcept;
    void glideBass() noexcept;
    void stepBassGlide() noexcept;
    void restartModulators() noexcept;
    void jumpModulationDepths() noexcept;
    void setCoefficientTargets (float gain, float newDamping, float diffusion1, float diffusion2, float onset) noexcept;
    void stepCoefficientGlides (bool designShelvesNow) noexcept;
    void takeCoefficients (const float (&values)[glidedCount]) noexcept;
    void finishCoefficientGlides() noexcept;
    float glidePoint (int which) const noexcept { return static_cast<float> (coefficientGlides[which].current); }

    // Low-pass corner: the corner apply asks for, the crossfade toward it,
    // the sections' outputs of one sample.
    void retargetLowPass (double corner) noexcept;
    void startLowPassFade() noexcept;
    void arriveLowPass() noexcept;
    void lowPassTick (float l, float& y6, float& y12, float& y24) noexcept;
    void idleFades (int n) noexcept;

    float inputStage (float inL, float inR) noexcept;
    float diffuse (float x) noexcept;
    void earlyReflections (float d, float& earlyL, float& earlyR) noexcept;
    void loopPlain (float d) noexcept;
    void loopModulated (float d) noexcept;
    void loopHalf (int h, float x, float b, float s, float p) noexcept;
    /** Both halves of the loop from the reads of a sample
        (topology::loopReads). */
    void loopHalves (float d, const float (&v)[2][topology::loopReadsPerHalf]) noexcept;
    void plateOutputs (float& outL, float& outR) noexcept;
    void modulatedTaps (int i) noexcept;
    void sumTaps (int count) noexcept;
    void processBlock (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept;
};

} // namespace quorvane::space::engines
