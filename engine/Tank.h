#pragma once

#include "engine/Biquad.h"
#include "engine/Crossfade.h"
#include "engine/DelayLine.h"
#include "engine/Engine.h"
#include "engine/Flush.h"
#include "engine/Glide.h"
#include "engine/PredelayLine.h"
#include "engine/RandomLfo.h"
#include "engine/SlopeFader.h"
#include "engine/Svf.h"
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
    voicing. Its wiring and delay lengths are in engine/TankTopology.h.
*/
class Tank final : public Engine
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

private:
    friend class TankQuad; // runs four tanks side by side on their own state

    struct Half
    {
        // Indexed by topology::LoopStage.
        DelayLine line[topology::loopStages];
        int length[topology::loopStages] = { 1, 1, 1, 1 };
        float dampState = 0.0f;
        Svf shelf;
    };

    struct Tap
    {
        int line;        // voicing numbering, see TapRow
        int half, stage; // where that line is
        int position;
        float gain;
        double modulationSamples;
    };

    struct EarlySide
    {
        std::vector<double> positions;
        std::vector<float> gains;
        std::vector<int> lfoOfTap; // which modulator moves each tap
        std::vector<RandomLfo> lfos;
        std::vector<double> values;
    };

    int scaled (double referenceSamples) const noexcept;

    DelayLine& loopLine (topology::LoopLine at) noexcept { return halves[at.half].line[at.stage]; }
    int loopLineLength (topology::LoopLine at) const noexcept { return halves[at.half].length[at.stage]; }
    void designShelves() noexcept;
    void glideBass() noexcept;
    void designStaleShelves() noexcept;
    void stepBassGlide() noexcept;
    void restartModulators() noexcept;
    void jumpModulationDepths() noexcept;
    // The coefficients that glide when the settings move them.
    enum GlidedCoefficient
    {
        glidedDecayGain,
        glidedDamping,
        glidedDiffusion1,
        glidedDiffusion2,
        glidedOnset,
        glidedCount
    };
    void setCoefficientTargets (float gain, float newDamping, float diffusion1, float diffusion2, float onset) noexcept;
    void stepCoefficientGlides (bool designShelvesNow) noexcept;
    void takeCoefficients (const float (&values)[glidedCount]) noexcept;
    void finishCoefficientGlides() noexcept;
    float glidePoint (int which) const noexcept { return static_cast<float> (coefficientGlides[which].current); }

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

    /** The pre-delay for a run of samples whose input is already flushed:
        the lane-parallel path's stand-in while a crossfade runs. */
    void predelayRun (const float* flushedInput, float* out, int count) noexcept;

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
    /** What ends every flush interval: filter states are flushed and the
        coefficient glides take a step. */
    void endFlushInterval() noexcept;

    // The input stage for a block, as `processBlock` runs it: the
    // lane-parallel path's stand-in while a slope or a corner crossfades.
    void inputStageRun (const float* inL, const float* inR, float* out, int count) noexcept;
    void startMotionSegments() noexcept;
    static void startLfoSegment (RandomLfo& lfo) noexcept;

    double sampleRate = 48000.0;
    double k = 1.0;
    Voicing voicing;
    bool shaped = false;
    bool immediate = true;
    bool built = false;

    // Input stage
    PredelayLine predelay;
    Svf cut12, cut24a, cut24b;
    float cutC = 0.0f, cutPrevious = 0.0f, cut6 = 0.0f;
    SlopeFader cutFader;
    double cutCorner = -1.0;

    // Coefficients
    float decayGain = 0.5f;
    float decayDiffusion1 = 0.7f;
    float decayDiffusion2 = 0.5f;
    float inputDiffusion1 = 0.75f;
    float inputDiffusion2 = 0.625f;
    float bandwidth = 0.9995f;
    float damping = 0.0005f;
    double dampingCorner = -1.0; // the damping frequency `damping` was computed for
    float onsetDiffusion = 0.6f;
    float onsetAllpass = -0.9f;

    // Where decay gain, damping and diffusion glide; the floats above are
    // what the loop uses: the glides' points, or ramps between them.
    Glide coefficientGlides[glidedCount];
    bool gliding = false; // a glide has not reached its target
    // This flush interval's ramps: sample j gets from + step * (j + 1).
    bool ramping = false;
    float rampFrom[glidedCount] = {};
    float rampStep[glidedCount] = {};

    // Diffusion
    DelayLine diffusers[topology::inputDiffuserCount];
    int diffuserLength[topology::inputDiffuserCount] = { 1, 1, 1, 1 };
    float onsetStates[topology::onsetAllpassCount] = {};
    DelayLine onsetLines[topology::onsetDiffuserCount];
    int onsetLengths[topology::onsetDiffuserCount] = { 1, 1, 1, 1, 1, 1, 1, 1 };

    // Loop
    Half halves[2];
    float bandwidthState = 0.0f;
    int outputTaps[topology::plateTapCount] = {}; // scaled positions

    // Low-pass
    SlopeFader lpFader;
    double lpCorner = -1.0; // the corner lp6 .. lp24b are designed at
    double lpTarget = -1.0; // the corner apply asks for
    bool lpActive = false;
    BiquadSection lp6, lp12, lp24a, lp24b;
    // While a corner change crossfades: the sections of the new design, in
    // the order above, started from silence, and their corner.
    BiquadSection lpIncoming[4];
    double lpIncomingCorner = -1.0;
    Crossfade lpFade;
    BiquadSection inputFilter;

    // Modulation
    RandomLfoBank<topology::motionLfos> motion;
    double motionValues[topology::motionLfos] = {};
    double innerBase = 0.0, outerBase = 0.0, excursionBase = 0.0, earlyBase = 0.0;
    int room = 4;
    double fast = 0.0, slow = 0.0;
    double excursionTarget = 0.0, excursionCurrent = 0.0;
    double innerTarget = 0.0, innerCurrent = 0.0;
    double outerTarget = 0.0, outerCurrent = 0.0;
    double earlyTarget = 0.0, earlyCurrent = 0.0;
    double tapDepthTarget = 0.0, tapDepthCurrent = 0.0;

    // Bass
    double bassCurrent = 1.0, bassTarget = 1.0;
    double bassGlideFactor = 1.0; // ratio of one glide step, 2^(1/64); set by build
    double shelfDb = 0.0;
    // What the shelves were designed for, and the parts of the design that
    // only change with the decay gain or the rate.
    float shelfDecayGain = -1.0f;
    double shelfBass = 0.0;
    double shelfLevel = 0.0;   // 20 log10 of the decay gain
    double shelfPrewarp = 0.0; // tan (pi f / fs) of the 250 Hz corner
    bool shelvesStale = false; // the bass moved while the tank slept
    bool bassGliding = false;
    int bassCounter = 0;

    // Early reflections
    DelayLine earlyLine;
    EarlySide early[2];
    int earlyGroup = 1;

    // Tap tables. The taps are summed for a block of samples at a time, once
    // its lines are written: unmodulated taps then read runs of samples. A
    // block is at most one flush interval, the vector path's longest segment.
    std::vector<Tap> taps[2];
    std::vector<RandomLfo> tapLfos[2];
    std::vector<int> modulatedRows[2];                        // rows with a modulation depth
    float tapValues[2][Voicing::maxTaps][flushInterval] = {}; // modulated taps
    float tapSum[2][flushInterval] = {};
    float earlyBlock[2][flushInterval] = {};

    int flushCounter = 0;
};

} // namespace quorvane::space::engines
