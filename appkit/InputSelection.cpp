/*
 * Converts a choice of inputs to and from its text form and its packed word, builds its label, and
 * fits it to the channels a device has active. parse checks only the form and the range 1 to 64,
 * so a parsed choice can still name an inactive channel until validatedAgainst has replaced it.
 */
#include "appkit/InputSelection.h"

#include <algorithm>

namespace quorvane::appkit::standalone_inputs_held
{
namespace
{
using Selection = StandaloneInputs::InputSelection;

// One or two decimal digits with a value 1..64, returned counted from 0.
std::optional<std::int32_t> channelNumber (const juce::String& text)
{
    if (text.length() < 1 || text.length() > 2 || ! text.containsOnly ("0123456789"))
        return std::nullopt;
    const int value = text.getIntValue();
    if (value < 1 || value > 64)
        return std::nullopt;
    return value - 1;
}

bool isActive (std::uint64_t mask, std::int32_t channel)
{
    // The range test must come first, as shifting a 64-bit value by 64 or more is undefined.
    return channel >= 0 && channel < 64 && ((mask >> channel) & 1u) != 0;
}

int lowestActive (std::uint64_t mask, int from)
{
    for (int k = from; k < 64; ++k)
        if (isActive (mask, k))
            return k;
    return -1;
}
} // namespace

juce::String Selection::toText() const
{
    const juce::String a (first + 1);
    if (kind == summed)
        return a + "+" + juce::String (second + 1);
    if (kind == pair)
        return a + "/" + juce::String (second + 1);
    return a;
}

std::optional<Selection> Selection::parse (const juce::String& text)
{
    const int split = text.indexOfAnyOf ("+/");
    if (split < 0)
    {
        if (const auto n = channelNumber (text))
            return one (*n);
        return std::nullopt;
    }

    // The cut is at the first separator, so "1+2/3" fails on its second part "2/3", and "+2" on
    // its empty first part.
    const auto a = channelNumber (text.substring (0, split));
    const auto b = channelNumber (text.substring (split + 1));
    if (! a || ! b)
        return std::nullopt;
    return Selection { text[split] == '+' ? summed : pair, *a, *b };
}

juce::String Selection::label() const
{
    const auto a = "IN " + juce::String (first + 1);
    if (kind == summed)
        return a + " + IN " + juce::String (second + 1);
    if (kind == pair)
        return a + ", IN " + juce::String (second + 1);
    return a;
}

std::int32_t Selection::routingWord() const noexcept
{
    // Clamping keeps each channel inside its 8 bits. A sum of channels 1 and 4 packs to 1 << 16 |
    // 1 << 8 | 4 = 65796.
    const auto a = std::clamp (first, 0, 63), b = std::clamp (second, 0, 63);
    return (std::int32_t)kind << 16 | a << 8 | b;
}

Selection Selection::fromRoutingWord (std::int32_t word) noexcept
{
    return { (std::uint8_t) ((word >> 16) & 0xFF), (word >> 8) & 0xFF, word & 0xFF };
}

Selection Selection::validatedAgainst (std::uint64_t mask) const noexcept
{
    if (isActive (mask, first) && (kind == single || isActive (mask, second)))
        return *this;

    // With channels 1 and 3 active, a pair of 0 and 1 becomes a pair of 1 and 3; with only channel
    // 1 active it becomes channel 1 alone.
    const int a = lowestActive (mask, 0);
    if (a < 0)
        return one (0);
    const int b = lowestActive (mask, a + 1);
    if (kind != single && b >= 0)
        return { kind, a, b };
    return one (a);
}

} // namespace quorvane::appkit::standalone_inputs_held
