#include "plugin/ParameterWatch.h"

#include <cstring>

namespace reverb
{
ParameterWatch::ParameterWatch (juce::AudioProcessor& p) : processor (p) {}

// A float parameter's own value, not its normalised one, which is worked
// out through the range (a power for a skewed one) at every call.
float ParameterWatch::Watched::read() const
{
    return real != nullptr ? real->get() : parameter->getValue();
}

void ParameterWatch::collect()
{
    watched.clear();
    for (auto* parameter : processor.getParameters())
        watched.push_back ({ parameter, dynamic_cast<juce::AudioParameterFloat*> (parameter), 0.0f });
}

bool ParameterWatch::moved()
{
    bool changed = ! looked || watched.size() != (size_t)processor.getParameters().size();
    if (changed)
        collect();
    for (auto& w : watched)
    {
        const float value = w.read();
        // Bitwise, so that a NaN counts as still when it stays.
        if (std::memcmp (&value, &w.seen, sizeof (float)) != 0)
        {
            w.seen = value;
            changed = true;
        }
    }
    looked = true;
    return changed;
}
} // namespace reverb
