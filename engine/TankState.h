#pragma once

#include "engine/Biquad.h"
#include "engine/Crossfade.h"
#include "engine/DelayLine.h"
#include "engine/Flush.h"
#include "engine/Glide.h"
#include "engine/PredelayLine.h"
#include "engine/RandomLfo.h"
#include "engine/SlopeFader.h"
#include "engine/Svf.h"
#include "engine/TankTopology.h"
#include "engine/Voicing.h"

#include <vector>

namespace quorvane::space::engines
{
/** Everything one tank holds: its settings as built and applied, its
    coefficients and their glides, its lines and filter states, modulators
    and counters. Both tank paths run on it: the tank's own code (Tank, whose
    members these are) and the vector path (TankQuad), which runs four tanks
    side by side on their states, so either path may follow the other at any
    block.

    Plain data without functions of its own: the vector path's file is
    compiled for AVX2 and must share no inline code with the other files.
*/
struct TankState
{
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
