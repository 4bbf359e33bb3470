#include "appkit/ColourRules.h"

#include <algorithm>
#include <cmath>

namespace reverb::ui
{
namespace
{
// Decimal alphas such as 0.3 are not exact in binary: a product within this
// distance of a half counts as the half.
constexpr double halfTolerance = 1e-9;

std::uint8_t roundHalfEven (double value)
{
    const double clamped = std::clamp (value, 0.0, 255.0);
    const double below = std::floor (clamped);
    const double fraction = clamped - below;

    double result = below;
    if (std::abs (fraction - 0.5) <= halfTolerance)
        result = std::fmod (below, 2.0) == 0.0 ? below : below + 1.0;
    else if (fraction > 0.5)
        result = below + 1.0;

    return static_cast<std::uint8_t> (std::min (result, 255.0));
}
} // namespace

std::uint8_t alphaByte (double alpha)
{
    if (! (alpha > 0.0)) // also NaN
        return 0;
    return roundHalfEven (std::min (alpha, 1.0) * 255.0);
}

juce::Colour atAlpha (juce::Colour colour, double alpha)
{
    if (! (alpha > 0.0))
        return colour.withAlpha (static_cast<juce::uint8> (0));
    return colour.withAlpha (roundHalfEven (std::min (alpha, 1.0) * colour.getAlpha()));
}

juce::Colour brightened (juce::Colour colour, double amount)
{
    if (! (amount > 0.0)) // also NaN
        return colour;

    const double factor = 1.0 / (1.0 + amount);
    const auto channel = [factor] (juce::uint8 c) {
        // The small bias keeps exact results (104 / 1.3 = 80) from falling
        // one below through rounding noise.
        const double v = 255.0 - (255.0 - c) * factor;
        return static_cast<juce::uint8> (std::clamp (std::floor (v + halfTolerance), 0.0, 255.0));
    };
    return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()),
                         colour.getAlpha());
}

} // namespace reverb::ui
