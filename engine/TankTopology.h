#pragma once

/*  The figure-eight plate that every tank is, written once for both tank
    paths: the scalar reference (Tank.cpp) and the vector path with four
    tanks in lanes (TankQuadAvx2.cpp). The two must agree bit for bit, so
    they number, wire, sign and scale the plate from the same tables.

    Constants only: the vector path's file is compiled for AVX2 and must
    share no inline function with the other files.

    In signal order:
    1. Scale and intervals
    2. Input diffusion: four diffusers or the onset chain, and how density
       sets their coefficients
    3. Motion modulators
    4. Loop: two halves of four stages, and what a half reads
    5. Outputs: the plate's fourteen taps, the output scale, the lines that
       tap tables name
*/
namespace quorvane::space::engines::topology
{
// 1. Scale and intervals ------------------------------------------------------

/** Delay lengths below are samples at this rate: a tank scales them by its
    rate over this one, times its voicing's size. */
constexpr double referenceRate = 29761.0;

// Every flushInterval samples (engine/Flush.h) a tank flushes its filter
// states and its coefficient glides take a step; the vector path's segments
// end there.

/** Samples between two steps of a bass glide, each of which designs the low
    shelves anew. */
constexpr int bassStepInterval = 32;

// 2. Input diffusion ----------------------------------------------------------

/** Four Schroeder all-passes in series: their lengths, and which of the two
    input diffusion coefficients each one uses. */
constexpr int inputDiffuserCount = 4;
constexpr double diffuserLengths[inputDiffuserCount] = { 142, 107, 379, 277 };
constexpr int diffuserCoefficient[inputDiffuserCount] = { 0, 0, 1, 1 };

/** The onset chain, which onset voicings run in place of the input
    diffusers: first-order all-passes, then Schroeder all-passes whose
    lengths are the primes at or above these times (not scaled by size). */
constexpr int onsetAllpassCount = 20;
constexpr int onsetDiffuserCount = 8;
constexpr double onsetMs[onsetDiffuserCount] = { 0.7, 1, 1.45, 2.1, 3, 4.3, 6.2, 9 };

/** The diffusion coefficients per unit of density (0 to maxDensity) and of
    the voicing's diffusion scale: the two input diffusions, and the onset
    chain's, which stays at or below maxOnsetDiffusion. */
constexpr double maxDensity = 1.25;
constexpr double inputDiffusionPerDensity[2] = { 0.75, 0.625 };
constexpr double onsetDiffusionPerDensity = 0.6;
constexpr double maxOnsetDiffusion = 0.75;

/** Decay diffusion 1 per unit of the voicing's decay diffusion scale. */
constexpr double decayDiffusion1PerScale = 0.7;

/** Decay diffusion 2 of a voicing that asks for the automatic value: the
    decay gain plus the offset, within [min, max]. */
constexpr float autoDecayDiffusion2Offset = 0.15f;
constexpr float autoDecayDiffusion2Min = 0.25f;
constexpr float autoDecayDiffusion2Max = 0.5f;

// 3. Motion modulators --------------------------------------------------------

/** The motion voicings' modulators, which tick together, in this order: A and
    B move the halves' decay diffusers 1, six inner ones the other loop
    reads, fourteen outer ones the plate's output taps (outer i moves tap i). */
constexpr int lfoA = 0, lfoB = 1, firstInner = 2, firstOuter = 8, motionLfos = 22;

// 4. Loop ---------------------------------------------------------------------

constexpr int leftHalf = 0, rightHalf = 1;

/** The stages of each half, in loop order. */
enum LoopStage : int
{
    dd1 = 0,    // decay diffuser 1
    delay1 = 1, // delay 1
    dd2 = 2,    // decay diffuser 2
    delay2 = 3  // delay 2
};
constexpr int loopStages = 4;

constexpr double loopLengths[2][loopStages] = { { 672, 4453, 1800, 3720 }, { 908, 4217, 2656, 3163 } };

/** One line of the loop: a half and a stage. */
struct LoopLine
{
    int half;
    int stage;
};

/** What a half reads before any line is written in a sample, in this order;
    the feedback is the other half's delay 2. */
enum LoopRead : int
{
    feedbackRead = 0,
    dd1Read = 1,
    delay1Read = 2,
    dd2Read = 3
};
constexpr int loopReadsPerHalf = 4;

/** A loop read, and the motion modulator that moves it. */
struct ModulatedRead
{
    LoopLine line;
    int modulator;
};

constexpr ModulatedRead loopReads[2][loopReadsPerHalf] = {
    { { { rightHalf, delay2 }, firstInner + 5 },
      { { leftHalf, dd1 }, lfoA },
      { { leftHalf, delay1 }, firstInner + 2 },
      { { leftHalf, dd2 }, firstInner + 0 } },
    { { { leftHalf, delay2 }, firstInner + 4 },
      { { rightHalf, dd1 }, lfoB },
      { { rightHalf, delay1 }, firstInner + 3 },
      { { rightHalf, dd2 }, firstInner + 1 } },
};

// 5. Outputs ------------------------------------------------------------------

/** One of the plate's output taps: the line it reads, how far back from the
    newest sample written (at the reference rate), and its sign in its side's
    sum. */
struct PlateTap
{
    LoopLine line;
    double position;
    float sign;
};

/** The left output's seven taps, then the right's; each side sums its taps
    in this order, starting from its first tap. */
constexpr int plateTapsPerSide = 7;
constexpr int plateTapCount = 2 * plateTapsPerSide;
constexpr PlateTap plateTaps[plateTapCount] = {
    { { rightHalf, delay1 }, 266, +1.0f },  { { rightHalf, delay1 }, 2974, +1.0f }, { { rightHalf, dd2 }, 1913, -1.0f },
    { { rightHalf, delay2 }, 1996, +1.0f }, { { leftHalf, delay1 }, 1990, -1.0f },  { { leftHalf, dd2 }, 187, -1.0f },
    { { leftHalf, delay2 }, 1066, -1.0f },

    { { leftHalf, delay1 }, 353, +1.0f },   { { leftHalf, delay1 }, 3627, +1.0f },  { { leftHalf, dd2 }, 1228, -1.0f },
    { { leftHalf, delay2 }, 2673, +1.0f },  { { rightHalf, delay1 }, 2111, -1.0f }, { { rightHalf, dd2 }, 335, -1.0f },
    { { rightHalf, delay2 }, 121, -1.0f },
};
// A sum starts from its first tap, unsigned: 0 - t would turn a -0 into +0.
static_assert (plateTaps[0].sign > 0.0f && plateTaps[plateTapsPerSide].sign > 0.0f,
               "each side's first plate tap must add");

/** The scale of each output sum: the plate's taps, or a voicing's tap table
    in their place. */
constexpr float outputScale = 0.6f;

/** The lines a voicing's tap table names by number (TapRow::line). */
constexpr int tapTableLineCount = 6;
constexpr LoopLine tapTableLines[tapTableLineCount] = { { leftHalf, delay1 }, { rightHalf, delay1 },
                                                        { leftHalf, dd2 },    { rightHalf, dd2 },
                                                        { leftHalf, delay2 }, { rightHalf, delay2 } };

} // namespace quorvane::space::engines::topology
