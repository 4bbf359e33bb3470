/*
 * Turns a decay time and a tone setting into the gain a tank applies per pass, by interpolating a
 * calibration grid of decay rows and tone columns. EngineParams::decayGain shows the order of
 * calls: clampDecay limits the time, dampingFrequency and then toneFloor convert the tone, and
 * decayModel takes both results. The model finds the tone column and the two decay rows around the
 * request, then blends them on logarithmic scales. The functions keep no state of their own; the
 * tables are constant.
 */
#include "engine/DecayModel.h"

#include "engine/Clamp.h"

#include <algorithm>
#include <cmath>

namespace quorvane::space::engines
{
namespace
{
constexpr int numTones = 8;
// Grid columns in Hz. They must ascend, because tonePosition counts the points passed, and its
// loop ends at index 6 so that column c + 1 exists; changing the number of tones means changing
// that loop too.
constexpr double tonePoints[numTones] = { 1500, 2200, 3300, 5000, 7500, 11000, 16000, 20000 };

using GridRow = double[numTones];

// Per-pass gain for the decay points D0..D10 (0.4 s to 10 s).
constexpr GridRow grid[numTanks][11] = {
    // Plate
    {
        { 0.005000, 0.005000, 0.005000, 0.005000, 0.005000, 0.005000, 0.005000, 0.005000 }, // D0
        { 0.005000, 0.005000, 0.005000, 0.005000, 0.005000, 0.005000, 0.005000, 0.005000 }, // D1
        { 0.171698, 0.163343, 0.158129, 0.155334, 0.154071, 0.153543, 0.153320, 0.153188 }, // D2
        { 0.287724, 0.274491, 0.266092, 0.261636, 0.259646, 0.258802, 0.258442, 0.258225 }, // D3
        { 0.423682, 0.403334, 0.390210, 0.383215, 0.379811, 0.378682, 0.378094, 0.377649 }, // D4
        { 0.554279, 0.533697, 0.523573, 0.515191, 0.511369, 0.510157, 0.509656, 0.509275 }, // D5
        { 0.664878, 0.643398, 0.629546, 0.621474, 0.617123, 0.615065, 0.614092, 0.613443 }, // D6
        { 0.758317, 0.737948, 0.723323, 0.714527, 0.709838, 0.707743, 0.706757, 0.706222 }, // D7
        { 0.835844, 0.816891, 0.803467, 0.794002, 0.788499, 0.785799, 0.784498, 0.783633 }, // D8
        { 0.890254, 0.872536, 0.859052, 0.849577, 0.843971, 0.841190, 0.839861, 0.838967 }, // D9
        { 0.929553, 0.911525, 0.899061, 0.890808, 0.885620, 0.882965, 0.881622, 0.880716 }, // D10
    },
    // Hall
    {
        { 0.026805, 0.026958, 0.027100, 0.027197, 0.027169, 0.025276, 0.024260, 0.023906 }, // D0
        { 0.073778, 0.074072, 0.074436, 0.074786, 0.074880, 0.070096, 0.067537, 0.066648 }, // D1
        { 0.159773, 0.160214, 0.160740, 0.161246, 0.161346, 0.154845, 0.151252, 0.149984 }, // D2
        { 0.261907, 0.263705, 0.265842, 0.267771, 0.268652, 0.258984, 0.253042, 0.250846 }, // D3
        { 0.399748, 0.400837, 0.402346, 0.403600, 0.404313, 0.392223, 0.385485, 0.382984 }, // D4
        { 0.522662, 0.523327, 0.525102, 0.524782, 0.525656, 0.514640, 0.510337, 0.506993 }, // D5
        { 0.623928, 0.626216, 0.629127, 0.631952, 0.633340, 0.619499, 0.610090, 0.606422 }, // D6
        { 0.714067, 0.716059, 0.718513, 0.721040, 0.722314, 0.706795, 0.698102, 0.694166 }, // D7
        { 0.791141, 0.793215, 0.795831, 0.798367, 0.799582, 0.787320, 0.777815, 0.773728 }, // D8
        { 0.853228, 0.854818, 0.855637, 0.857402, 0.858351, 0.846548, 0.836913, 0.832672 }, // D9
        { 0.894654, 0.896179, 0.898074, 0.899591, 0.900197, 0.888312, 0.880667, 0.876746 }, // D10
    },
    // Ambience
    {
        { 0.214454, 0.215779, 0.216741, 0.211088, 0.206636, 0.204550, 0.203619, 0.203320 }, // D0
        { 0.339718, 0.341824, 0.343187, 0.335172, 0.328664, 0.325343, 0.323652, 0.323070 }, // D1
        { 0.483202, 0.483437, 0.484251, 0.470041, 0.458965, 0.453337, 0.450486, 0.449538 }, // D2
        { 0.597457, 0.598867, 0.599832, 0.581955, 0.567883, 0.560737, 0.557125, 0.555898 }, // D3
        { 0.688696, 0.690396, 0.691556, 0.674409, 0.660353, 0.653422, 0.649799, 0.648620 }, // D4
        { 0.765778, 0.767749, 0.769058, 0.753524, 0.739923, 0.732643, 0.728879, 0.727613 }, // D5
        { 0.832173, 0.833813, 0.834912, 0.820528, 0.807922, 0.800345, 0.796332, 0.794983 }, // D6
        { 0.880264, 0.881690, 0.882663, 0.869334, 0.857632, 0.850886, 0.846933, 0.845551 }, // D7
        { 0.919038, 0.920170, 0.920722, 0.908593, 0.897926, 0.891411, 0.887723, 0.886502 }, // D8
        { 0.947617, 0.948256, 0.948774, 0.938193, 0.928716, 0.922428, 0.918861, 0.917440 }, // D9
        { 0.967152, 0.967590, 0.967980, 0.958190, 0.950355, 0.945508, 0.942066, 0.940725 }, // D10
    },
    // Room
    {
        { 0.032916, 0.032608, 0.031195, 0.030486, 0.030115, 0.029939, 0.029854, 0.029828 }, // D0
        { 0.101207, 0.100084, 0.095957, 0.093774, 0.092746, 0.092317, 0.092228, 0.092256 }, // D1
        { 0.230092, 0.229223, 0.222800, 0.218979, 0.216911, 0.215880, 0.215374, 0.215211 }, // D2
        { 0.346446, 0.344784, 0.337908, 0.333747, 0.331654, 0.330724, 0.330229, 0.330077 }, // D3
        { 0.466250, 0.464651, 0.460881, 0.455358, 0.452597, 0.451056, 0.450320, 0.450170 }, // D4
        { 0.597509, 0.594862, 0.582179, 0.574671, 0.570444, 0.568396, 0.567469, 0.567265 }, // D5
        { 0.690183, 0.687821, 0.675273, 0.667100, 0.662572, 0.660342, 0.659280, 0.658937 }, // D6
        { 0.769115, 0.766653, 0.754141, 0.746155, 0.741575, 0.739194, 0.738123, 0.737746 }, // D7
        { 0.835359, 0.832927, 0.822176, 0.814258, 0.809905, 0.807451, 0.806249, 0.805870 }, // D8
        { 0.884256, 0.881733, 0.871226, 0.863511, 0.858657, 0.856035, 0.854723, 0.854303 }, // D9
        { 0.920368, 0.917723, 0.908251, 0.901377, 0.896698, 0.894074, 0.892730, 0.892297 }, // D10
    },
};

// Hall, Ambience and Room below 0.4 s: D-1 is tabulated, D-2..D-4 hold 0.005.
constexpr GridRow shortRowMinus1[3] = {
    { 0.016634, 0.016866, 0.017123, 0.017345, 0.017444, 0.016372, 0.015796, 0.015593 }, // Hall
    { 0.064787, 0.065320, 0.065188, 0.062133, 0.059793, 0.059012, 0.058683, 0.058575 }, // Ambience
    { 0.014219, 0.014524, 0.014570, 0.014670, 0.014785, 0.014786, 0.014782, 0.014780 }, // Room
};
constexpr GridRow floorRow = { 0.005, 0.005, 0.005, 0.005, 0.005, 0.005, 0.005, 0.005 };

// Equals decayPoint (-4). Holding d at or above it keeps h from going negative, which would
// extrapolate past the last row.
constexpr double shortestDecayPoint = 0.11037837291689719; // D-4

// Needs k in -4..10. A negative k is valid only for tanks after Plate: the short table starts at
// Hall, so tank - 1 would index before it for Plate. decayModel keeps to this by sending Plate
// down its other branch.
const GridRow& gridRow (int tank, int k)
{
    if (k >= 0)
        return grid[tank][k];
    return k == -1 ? shortRowMinus1[tank - 1] : floorRow;
}

// A place between two grid columns: ty is 0 at column c and 1 at column c + 1. `log` gives the
// log10 of the geometric blend and so needs gains above zero; `linear` gives the arithmetic blend,
// which is never the lower of the two.
struct TonePosition
{
    int c;
    double ty;

    double log (const GridRow& g) const { return (1.0 - ty) * std::log10 (g[c]) + ty * std::log10 (g[c + 1]); }
    double linear (const GridRow& g) const { return (1.0 - ty) * g[c] + ty * g[c + 1]; }
};

// Spaces the tone logarithmically between columns. 6000 Hz passes 2200, 3300 and 5000, so c = 3
// and ty = ln (1.2) / ln (1.5), about 0.45. At 20000 Hz c stays 6 and ty is 1.
TonePosition tonePosition (double toneHz)
{
    const double t = clampToRange (toneHz, 1500.0, 20000.0);
    int c = 0;
    for (int i = 1; i <= 6; ++i)
        if (tonePoints[i] <= t)
            ++c;
    const double ty = std::log (t / tonePoints[c]) / std::log (tonePoints[c + 1] / tonePoints[c]);
    return { c, std::clamp (ty, 0.0, 1.0) };
}
} // namespace

// Neighbouring points differ by a factor of 25^0.1, about 1.38; k = 5 gives 2 s.
double decayPoint (int k) { return 0.4 * std::pow (25.0, k / 10.0); }

double clampDecay (int tank, double decay) { return clampToRange (decay, tank == plateTank ? 0.6 : 0.25, 10.0); }

double dampingFrequency (int tank, float tone)
{
    const double x = tone;
    // Plate has no tone map to undo; settings from 19990 Hz up snap to the top of the range.
    if (tank <= plateTank)
        return x >= 19990.0 ? 20000.0 : clampToRange (x, 1500.0, 20000.0);

    const auto v = voicingFor (tank);
    const double hi = v.mapTone (20000.0);
    const double lo = v.mapTone (1500.0);
    const double r = clampToRange (x, lo, hi);
    // The inverse of the forward tone map.
    const double o = v.toneScale * toneMapPivot;
    // Above o the map is a plain scale, so division undoes it. Below o the exponent runs from 0 at
    // r = o to -1 at r = 1000, and the max holds it there. Both branches give toneMapPivot at r =
    // o, so the result has no jump.
    const double hz =
        r >= o ? r / v.toneScale
               : toneMapPivot * std::pow (toneMapRatio, -std::log (std::max (1000.0, r) / o) / std::log (1000.0 / o));
    return clampToRange (hz, 1500.0, 20000.0);
}

double toneFloor (int tank, double hz)
{
    if (tank <= plateTank)
        return hz;
    const auto v = voicingFor (tank);
    // The floor is a mapped frequency, so it is divided by toneScale before the comparison with
    // the unmapped hz. A floor of zero or less means none.
    if (v.toneFloorHz > 0.0 && v.toneFloorHz / v.toneScale > hz)
        return v.toneFloorHz / v.toneScale;
    return hz;
}

double decayModel (int tank, double decay, double toneHz)
{
    // The tank indexes the grid, so it is limited before any lookup.
    tank = std::clamp (tank, 0, numTanks - 1);
    const auto tone = tonePosition (toneHz);

    double d;
    int ka, kb; // the bracket's shorter and longer decay points
    if (tank != plateTank && decay < 0.4)
    {
        d = std::max (decay, shortestDecayPoint);
        // Steps down until d lies above the shorter point, stopping at D-4 and D-3. For 0.25 s,
        // D-1 is 0.290 and D-2 is 0.210, so kb ends at -1 and ka at -2.
        kb = 0;
        while (kb > -3 && d <= decayPoint (kb - 1))
            --kb;
        ka = kb - 1;
    }
    else
    {
        d = clampToRange (decay, 0.4, 10.0);
        // Inverts decayPoint and truncates: 3 s gives 6.26, so ka = 6. The limit of 9 matters at
        // 10 s, where the quotient reaches 10 and kb would run past the last row.
        ka = std::min (static_cast<int> (10.0 * std::log (d / 0.4) / std::log (25.0)), 9);
        kb = ka + 1;
    }

    const double da = decayPoint (ka), db = decayPoint (kb);
    const auto& ga = gridRow (tank, ka);
    const auto& gb = gridRow (tank, kb);
    // Position between the points on a log time scale, 0 at da and 1 at db.
    const double h = std::log (d / da) / std::log (db / da);
    // log10 of a per-pass gain times its decay time interpolates smoothly.
    const double l = (1.0 - h) * da * tone.log (ga) + h * db * tone.log (gb);
    // In a plain feedback loop log10 (gain) times decay time is constant, so the product changes
    // slowly where the gain itself does not. Dividing by d turns it back into a gain for this
    // decay. Plate at 3 s and 1500 Hz: rows 0.664878 and 0.758317 with h = 0.26 give l = -0.481
    // and a gain of about 0.691.
    const double gain = std::pow (10.0, l / d);
    if (tank == plateTank)
        return gain;
    // Between two equal rows the formula sags, since the blend of da and db exceeds d. Halfway
    // from D-4 to D-3, both 0.005, it gives about 0.0047; the shorter point's gain serves as the
    // lower limit.
    return std::max (gain, tone.linear (ga));
}

} // namespace quorvane::space::engines
