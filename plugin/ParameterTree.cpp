/*
 * Checks and cleans parameter state that arrives as a tree. isAcceptable tests the values without
 * changing anything, and normalised then turns them into real numbers in a copy. Both rely on
 * finiteNumber, so whatever passes the check can also be converted.
 */
#include "plugin/ParameterTree.h"

#include "plugin/StateIds.h"

#include <cmath>

namespace reverb::paramtree
{
namespace
{
// Optional sign, digits with an optional fraction, an optional exponent.
bool isDecimalNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    while (p.isDigit())
    {
        ++p;
        ++digits;
    }
    if (*p == '.')
    {
        ++p;
        while (p.isDigit())
        {
            ++p;
            ++digits;
        }
    }
    // At least one digit is required on either side of the point: "5." and ".5" pass, "." and "+"
    // do not.
    if (digits == 0)
        return false;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (! p.isDigit())
            return false;
        while (p.isDigit())
            ++p;
    }
    // Anything left over refuses the text, so "1.5 dB" is no number here although getDoubleValue
    // would read 1.5 from it.
    return p.isEmpty();
}

// True when no property is selected, so a child without a "value" passes.
template <typename Fn>
bool allNumbers (const juce::ValueTree& tree, Fn&& selectsProperty)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        if (selectsProperty (name) && ! finiteNumber (tree[name]))
            return false;
    }
    return true;
}

void numbersInPlace (juce::ValueTree& tree, const juce::Identifier& name)
{
    // Replaces an existing property, so the count and order stay the same while normalised loops
    // over them by index. The null argument keeps the change out of any undo history.
    if (auto number = finiteNumber (tree[name]))
        tree.setProperty (name, *number, nullptr);
}
} // namespace

std::optional<double> finiteNumber (const juce::var& value)
{
    double number;
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        number = (double)value;
    else if (value.isString() && isDecimalNumber (value.toString().trim()))
        number = value.toString().trim().getDoubleValue();
    else
        return std::nullopt;

    // A stored double can itself be infinite or NaN, which the type test lets through.
    if (! std::isfinite (number))
        return std::nullopt;
    return number;
}

bool isAcceptable (const juce::ValueTree& tree)
{
    const auto& ids = stateIds();
    if (! tree.hasType (ids.reverb))
        return false;

    for (const auto& child : tree)
    {
        // The framework binds a parameter to any child carrying its id, whatever its type.
        if (! allNumbers (child, [&] (const juce::Identifier& n) { return n == ids.value; }))
            return false;
        if (child.hasType (ids.presetRef) && ! allNumbers (child, [] (const juce::Identifier&) { return true; }))
            return false;
    }
    return true;
}

juce::ValueTree normalised (const juce::ValueTree& tree)
{
    const auto& ids = stateIds();
    auto copy = tree.createCopy();
    // A ValueTree is a handle to shared data, so the by-value child still edits the copy, while
    // createCopy keeps the caller's tree untouched.
    for (auto child : copy)
    {
        if (child.hasProperty (ids.value))
            numbersInPlace (child, ids.value);
        if (child.hasType (ids.presetRef))
            for (int i = 0; i < child.getNumProperties(); ++i)
                numbersInPlace (child, child.getPropertyName (i));
    }
    return copy;
}
} // namespace reverb::paramtree
